#!/usr/bin/python3
"""A mail gateway of our own on the loopback, for the transport tests.

    mail_gateway.py SPOOL

Speaks the operator's mail protocol: a POST to /send.cgi stores the request
body (the form the client wrote) byte for byte as SPOOL/sent-N and answers
252; a GET of /a_mes.cgi to /f_mes.cgi hands out the mail box, the files
SPOOL/box-N in order, one per batch, with the range header of the request's
kind ("X-AID: next/count", the last one "xIEOF") so that the client asks for
the next. A file SPOOL/drop-N makes the N-th answer (counting from 1) stop
after half its body and close the connection; a file SPOOL/answer is sent
as it stands in answer to every request; with a file SPOOL/hang no request
is answered; any other GET of /NAME is answered with SPOOL/page-NAME as it
stands (slashes in NAME read as "_"). Every request head is appended
to SPOOL/requests. The port is printed on the first line of output.
"""
import os
import socket
import sys
import threading
import time

SPOOL = sys.argv[1]
RANGE = {"e": "X-EID", "a": "X-AID", "b": "X-BID", "c": "X-CID", "d": "X-DID", "f": "X-FID"}
answers = [0]
lock = threading.Lock()


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        more = conn.recv(65536)
        if not more:
            return None, None
        data += more
    head, body = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        more = conn.recv(65536)
        if not more:
            break
        body += more
    return head, body


def box():
    names = sorted((n for n in os.listdir(SPOOL) if n.startswith("box-")), key=lambda n: int(n[4:]))
    return [open(os.path.join(SPOOL, n), "rb").read() for n in names]


def answer(head, body):
    canned = os.path.join(SPOOL, "answer")
    if os.path.exists(canned):
        return open(canned, "rb").read()
    line = head.split(b"\r\n")[0].decode()
    method, target = line.split(" ")[:2]
    path = target.split("//", 1)[-1]
    path = "/" + path.split("/", 1)[1] if "/" in path else "/"
    if method == "POST" and path.startswith("/send.cgi"):
        n = len([x for x in os.listdir(SPOOL) if x.startswith("sent-")])
        with open(os.path.join(SPOOL, "sent-%d" % n), "wb") as f:
            f.write(body)
        return b"HTTP/1.1 252 Accepted\r\nContent-Length: 0\r\n\r\n"
    kind = path[1:2]
    if method == "GET" and path[2:].startswith("_mes.cgi") and kind in RANGE:
        name = RANGE[kind]
        position = 0
        for l in head.split(b"\r\n"):
            if l.startswith(name.encode() + b": "):
                value = l.split(b": ", 1)[1].decode()
                position = int(value.split("/")[0])
                if "/" in value and value.split("/")[1][2:] in ("END", "EOF"):
                    return b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
        mails = box()
        if position >= len(mails):
            return b"HTTP/1.1 251 Empty\r\nContent-Length: 9\r\n\r\nno mail\r\n"
        last = position + 1 >= len(mails)
        count = kind.upper() + "IEOF" if last else "%05d" % 1
        # The gateway's own lines and the mail's MIME header lines come as the
        # answer's header lines; the mail's body is the answer's body.
        mime, _, text = mails[position].partition(b"\r\n\r\n")
        head = ("HTTP/1.1 200 OK\r\nX-Keywords: FR0/UN\r\n%s: %05d/%s\r\nTransfer-Encoding: chunked\r\n"
                % (name, position + 1, count)).encode() + mime + b"\r\n\r\n"
        half = len(text) // 2
        chunks = b"".join(b"%x\r\n%s\r\n" % (len(c), c) for c in (text[:half], text[half:]) if c)
        return head + chunks + b"0\r\n\r\n"
    page = os.path.join(SPOOL, "page-" + path.strip("/").replace("/", "_"))
    if method == "GET" and os.path.exists(page):
        return open(page, "rb").read()
    return b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"


def serve(conn):
    with conn:
        head, body = read_request(conn)
        if head is None:
            return
        with lock:
            with open(os.path.join(SPOOL, "requests"), "ab") as f:
                f.write(head + b"\r\n\r\n")
            answers[0] += 1
            number = answers[0]
        if os.path.exists(os.path.join(SPOOL, "hang")):
            time.sleep(60)
            return
        reply = answer(head, body)
        if os.path.exists(os.path.join(SPOOL, "drop-%d" % number)):
            split = reply.index(b"\r\n\r\n") + 4
            conn.sendall(reply[: split + (len(reply) - split) // 2])
            time.sleep(0.2)
            conn.shutdown(socket.SHUT_RDWR)
            return
        conn.sendall(reply)


def main():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    # The test closes our input when it is done with us.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
