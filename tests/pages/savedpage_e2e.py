#!/usr/bin/python3
"""End-to-end: a page with pictures saved through the host's save command and reopened offline.

    savedpage_e2e.py KERNELHOST KERNEL

A server on the loopback serves a page with two pictures (one sent from
another URL) and a style sheet.
kernelhost opens it, saves it (--save-page) and captures the window; the
server then stops, and a second kernelhost opens the saved file
(--open-saved) and captures again: nothing may reach the network, and the
two pictures must be the same pixel for pixel. A saved file cut short is
refused: kernelhost says so and fails, and the window stays empty.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import fail, scratch_env  # noqa: E402


def gif(rgb):
    """A GIF of one pixel of one colour (the page stretches it): a clear code, colour 0, the end code."""
    return (b"GIF89a\x01\x00\x01\x00\x80\x00\x00" + bytes(rgb) + b"\x00\x00\x00"
            b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;")


PAGES = {
    "/page": (b"text/html", b'<html><head><link rel="stylesheet" href="/look.css"></head>'
                            b'<body bgcolor="white"><p>saved page</p>'
                            b'<img src="/red.gif" width="40" height="30"> <img src="/moved.gif" width="30" height="40">'
                            b'<p class="late">after the pictures</p></body></html>'),
    "/look.css": (b"text/css", b"p.late { color: #008000; font-weight: bold }"),
    "/red.gif": (b"image/gif", gif((255, 0, 0))),
    "/blue.gif": (b"image/gif", gif((0, 0, 255))),
}


def make_handler(requests):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append(self.path)
            # A picture the server sends from elsewhere: the saved page must find it by the URL the page names.
            if self.path == "/moved.gif":
                self.send_response(302)
                self.send_header("Location", "/blue.gif")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            kind, body = PAGES.get(self.path, (b"text/plain", b"none"))
            self.send_response(200 if self.path in PAGES else 404)
            self.send_header("Content-Type", kind.decode())
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass
    return Handler


def kernelhost(command, env, *options):
    run = subprocess.run(command + list(options), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=120)
    return run.returncode, run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace")


def main():
    host, kernel = sys.argv[1], sys.argv[2]
    command = [host, kernel, "--direct", "--size", "240x320"]
    requests = []
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(requests))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/page"
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home)
        saved = os.path.join(home, "page.sav")
        live = os.path.join(home, "live.png")
        code, out, err = kernelhost(command, env, "--url", url, "--save-page", saved, "--capture", live)
        if code != 0 or "result sk3atxSavePageToFile 0" not in out:
            fail(f"the live page was not saved ({code}):\n{out}\n{err}")
        for path in ("/page", "/look.css", "/red.gif", "/moved.gif", "/blue.gif"):
            if path not in requests:
                fail(f"the live page never asked for {path}: {requests}")
        server.shutdown()
        server.server_close()
        asked = len(requests)

        offline = os.path.join(home, "saved.png")
        code, out, err = kernelhost(command, env, "--open-saved", saved, "--capture", offline)
        if code != 0 or "result sk3atxOpenSavedPage 0" not in out:
            fail(f"the saved page did not open ({code}):\n{out}\n{err}")
        if len(requests) != asked:
            fail(f"the saved page asked the network: {requests[asked:]}")
        with open(live, "rb") as a, open(offline, "rb") as b:
            if a.read() != b.read():
                fail(f"the saved page differs from the live one: compare {live} and {offline}")

        with open(saved, "rb") as f:
            whole = f.read()
        cut = os.path.join(home, "cut.sav")
        with open(cut, "wb") as f:
            f.write(whole[:len(whole) // 2])
        code, out, err = kernelhost(command, env, "--open-saved", cut)
        if code == 0 or "result sk3atxOpenSavedPage -3" not in out or "cut or damaged" not in err:
            fail(f"a cut saved page was not refused ({code}):\n{out}\n{err}")
    print("ok")


if __name__ == "__main__":
    main()
