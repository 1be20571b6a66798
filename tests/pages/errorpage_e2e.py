#!/usr/bin/python3
"""End-to-end: a page that cannot be shown is replaced by the kernel's built-in error page.

    errorpage_e2e.py --list
    errorpage_e2e.py KERNELHOST KERNEL CASE REFERENCE_DIR OUT.png

Each case makes its failure on the loopback: a host the network cannot reach
(an address no route leads to), a port that refuses the connection, a name
that a name server of the run's own says does not exist, a server that takes
the request and never answers (the response time-out, 20 s), a server that
answers 404 without a body, a TLS server whose certificate the kernel
refuses, and a local file that is not there. kernelhost opens the case's URL, waits until the page is done and
writes the kernel window; the picture must equal
REFERENCE_DIR/errorpage-CASE.KERNEL.png, else REFERENCE_DIR/errorpage-CASE.png.
The host must still hear the failure as before (the log's content load error,
except for the empty answer, which the log takes as an answer),
and the window must keep the address that failed, not the error page's own.
With NEXASIM_UPDATE_REFERENCE=1 the picture becomes the reference.
"""
import os
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback import name_server_port, serve  # noqa: E402
from references import written_as_reference  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402

LOAD_ERROR = "コンテンツの読み込みに失敗しました。"
CASES = ("unreachable", "refused", "dns", "timeout", "empty404", "certificate", "nofile")


def read_head(conn):
    data = b""
    conn.settimeout(30)
    try:
        while b"\r\n\r\n" not in data:
            piece = conn.recv(4096)
            if not piece:
                break
            data += piece
    except OSError:
        pass
    return data


def answer_empty_404(conn):
    read_head(conn)
    conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    conn.close()


def answer_never(conn):
    read_head(conn)
    threading.Event().wait(60)
    conn.close()


def name_server():
    """A name server on port 53 of a loopback address of the run's own, that knows no name."""
    udp, address, _ = name_server_port()

    def answer():
        while True:
            query, sender = udp.recvfrom(4096)
            # The question stays, the answer is "no such name".
            udp.sendto(struct.pack(">HHHHHH", struct.unpack(">H", query[:2])[0], 0x8183, 1, 0, 0, 0) + query[12:],
                       sender)

    threading.Thread(target=answer, daemon=True).start()
    return address


def tls_server(folder):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "30", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)

    def answer(conn):
        try:
            with context.wrap_socket(conn, server_side=True) as tls:
                read_head(tls)
                tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<p>secret</p>")
        except (OSError, ssl.SSLError):
            conn.close()

    serve(sock, answer)
    return sock


def setup(case, folder, prefs, keep):
    """The URL that fails in CASE's way."""
    if case == "unreachable":
        return "http://127.255.255.255:8080/"
    if case == "nofile":
        return "file://" + os.path.join(folder, "missing.html")
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    keep.append(sock)
    port = sock.getsockname()[1]
    if case == "refused":
        return "http://127.0.0.1:%d/" % port
    if case == "dns":
        prefs.append("PrimaryDNS=" + name_server())
        return "http://nowhere.nexasim.test/"
    sock.listen(8)
    if case == "timeout":
        serve(sock, answer_never)
        return "http://127.0.0.1:%d/" % port
    if case == "empty404":
        serve(sock, answer_empty_404)
        return "http://127.0.0.1:%d/missing.html" % port
    keep.append(tls_server(folder))
    return "https://127.0.0.1:%d/" % keep[-1].getsockname()[1]


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return
    kernelhost, kernel, case, references, out = sys.argv[1:6]
    kernelhost, out = os.path.abspath(kernelhost), os.path.abspath(out)
    keep, prefs = [], []
    with tempfile.TemporaryDirectory() as folder:
        url = setup(case, folder, prefs, keep)
        env = scratch_env(folder, drop=("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"))
        command = [kernelhost, kernel, "--direct", "--url", url, "--capture", out, "--capture-timeout", "40000"]
        for pref in prefs:
            command += ["--pref", pref]
        proc = subprocess.run(command, env=env, cwd=folder, timeout=120, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    for sock in keep:
        sock.close()
    if proc.returncode != 0:
        print(proc.stdout)
        fail("kernelhost exit code %d" % proc.returncode)
    # An empty error answer is an answer: the log keeps saying so.
    if case != "empty404" and LOAD_ERROR not in proc.stdout:
        print(proc.stdout)
        fail("the host was not told that %s failed" % url)
    if 'NXHTMLExt_NotifyWindowURL 1 "' not in proc.stdout or ('" "%s"' % url) not in proc.stdout:
        print(proc.stdout)
        fail("the window does not keep the address that failed, %s" % url)
    own = os.path.join(references, "errorpage-%s.%s.png" % (case, kernel))
    reference = own if os.path.exists(own) else os.path.join(references, "errorpage-%s.png" % case)
    if written_as_reference(out, reference):
        return
    from PIL import Image, ImageChops

    picture = Image.open(out).convert("RGB")
    if not os.path.exists(reference):
        fail("no reference %s: NEXASIM_UPDATE_REFERENCE=1 writes it from this run" % reference)
    expected = Image.open(reference).convert("RGB")
    if picture.size != expected.size or ImageChops.difference(picture, expected).getbbox():
        fail("the picture %s differs from %s" % (out, reference))
    print("%s: the error page matches %s" % (case, reference))


if __name__ == "__main__":
    main()
