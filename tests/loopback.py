"""Servers of a test run on the loopback: the accept loop of a listening
socket, a small HTTP server, and the port a name server of the run's own
answers on.
"""
import http.server
import random
import socket
import threading

from scratch_user import fail


def serve(sock, handler):
    """Serves each connection SOCK accepts with HANDLER in a thread of its own, until SOCK closes."""
    def accept():
        while True:
            try:
                conn, _ = sock.accept()
            except OSError:
                return
            threading.Thread(target=handler, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()



def http_server(answer):
    """A threading HTTP server on a free loopback port, running until shut down.

    ANSWER(path, headers) gives (status, content type, body bytes, extra
    header pairs) for each GET.
    """
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            status, kind, data, extra = answer(self.path, self.headers)
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            for name, value in extra:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server

def read_request(stream):
    """The path of the request line and the header lines (stripped) of the next request that STREAM, a file of a
    connection, holds; None once the connection has ended."""
    line = stream.readline()
    if not line:
        return None
    lines = []
    while True:
        l = stream.readline()
        if l in (b"\r\n", b"\n", b""):
            return line.split()[1].decode("latin-1"), lines
        lines.append(l.decode("latin-1").strip())


class HTTPServer:
    """An HTTP server on a loopback port of its own (PORT). Each request's path and header lines go into REQUESTS
    and REPLY(path, lines) gives the bytes sent back; AFTER(path), called once they are sent, may hold the
    connection, or end it by answering true."""

    def __init__(self, reply, after=lambda path: False):
        self.requests = []
        self.reply, self.after = reply, after
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        serve(self.sock, self.answer)

    def answer(self, conn):
        stream = conn.makefile("rb")
        try:
            while (request := read_request(stream)) is not None:
                self.requests.append(request)
                conn.sendall(self.reply(*request))
                if self.after(request[0]):
                    break
        except OSError:
            pass
        finally:
            conn.close()


def name_server_port(also=lambda address: None):
    """A UDP socket bound to port 53 of a loopback address of the run's own (so runs side by side do not meet),
    its address and what ALSO opened at the address (an address where ALSO fails with OSError is passed over)."""
    chooser = random.Random()
    for _ in range(50):
        address = "127.%d.%d.%d" % (chooser.randrange(1, 255), chooser.randrange(0, 256), chooser.randrange(2, 255))
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            udp.bind((address, 53))
            opened = also(address)
            break
        except PermissionError:
            fail("a name server needs port 53, which this user may not open")
        except OSError:
            udp.close()
    else:
        fail("no loopback address had port 53 free")
    return udp, address, opened
