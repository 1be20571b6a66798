#!/usr/bin/python3
"""End-to-end: a long linearised PDF linked from a page is read by byte ranges and shows its first page early.

    pdf_ranged_e2e.py NEXASIM HANDSET QPDF OUT_DIR

A server on the loopback answers /lead.html with a page linking /long.pdf, a forty-page document of our own
(page 1 a red square, page 2 a green one, the other pages blue; each page padded with drawing inside its square,
so that the first page alone is longer than a whole-body answer sends and the file is several hundred kilobytes), linearised by QPDF. The server honours Range headers (206, one part or
multipart/byteranges) and logs them. A GET without a Range gets the whole length announced, but only its first
FIRST bytes are sent at once; the rest trickles, as from a slow link, and would take a minute.

nexasim opens /lead.html, follows the link and must show the document's first page (its red square) while the
whole-body answer is still coming: the viewer must have asked for the rest by ranges, and fewer bytes than the
file holds must have been sent in all. Page Down then shows the second page's green square alone, also fetched
by ranges; no range is asked for twice. The ranges asked for are printed.
"""
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pdf_e2e import capture, count, fail, green, pdf_file, red  # noqa: E402

LEADS = b"""<html><head><title>pdflong</title></head><body bgcolor="#e0ffe0">
<p><a href="long.pdf">The long document</a></p>
</body></html>
"""
PAGES = 40
FIRST = 4096  # what a whole-body answer sends at once
TRICKLE = 1024  # and then every quarter of a second
PAGE_DOWN, DOWN, SELECT = 19, 15, 12
BOUNDARY = "RANGEPARTS"


def colour(n):
    return ((1, 0, 0), (0, 0.6, 0))[n] if n < 2 else (0, 0, 1)


def document():
    """Forty pages, each with about ten kilobytes of lines in its square's colour that do not compress away."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (3 + 2 * i) for i in range(PAGES)),
                                                           PAGES)]
    for i in range(PAGES):
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 250] /Contents %d 0 R >>" % (4 + 2 * i))
        stream = "%g %g %g rg 20 60 160 160 re f\n" % colour(i)
        stream += "%g %g %g RG\n" % colour(i)
        stream += "".join("%d %d m %d %d l S\n" % (20 + (i * 7 + k * 13) % 160, 60 + (k * 31) % 160,
                                                  20 + (k * 17) % 160, 60 + (i + k * 29) % 160) for k in range(500))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
    return pdf_file(objects)


def linearised(qpdf, work):
    plain, linear = os.path.join(work, "long.pdf"), os.path.join(work, "long-linear.pdf")
    with open(plain, "wb") as f:
        f.write(document())
    subprocess.run([qpdf, "--linearize", "--compress-streams=n", "--object-streams=disable", plain, linear],
                   check=True)
    with open(linear, "rb") as f:
        return f.read()


def ranges(header, size):
    """The (first, last) pairs of a Range header, or None when it is not one this server reads."""
    m = re.fullmatch(r"bytes=([0-9,\- ]+)", header.strip())
    if not m:
        return None
    out = []
    for part in m.group(1).split(","):
        first, _, last = part.strip().partition("-")
        if not first:
            return None
        first, last = int(first), (int(last) if last else size - 1)
        if first >= size:
            return None
        out.append((first, min(last, size - 1)))
    return out


class Log:
    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []  # (path, Range header)
        self.sent = 0  # body bytes of the document sent, all answers together
        self.ended = threading.Event()


def make_handler(pdf, log):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def send_body(self, data):
            self.wfile.write(data)
            self.wfile.flush()
            with log.lock:
                log.sent += len(data)

        def do_GET(self):
            asked = self.headers.get("Range", "")
            with log.lock:
                log.requests.append((self.path, asked))
            if self.path == "/lead.html":
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(LEADS)))
                self.end_headers()
                self.wfile.write(LEADS)
                return
            if self.path != "/long.pdf":
                self.send_error(404)
                return
            parts = ranges(asked, len(pdf)) if asked else None
            if asked and parts is None:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % len(pdf))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if not parts:
                self.send_response(200)
                self.send_header("Content-Type", "application/pdf")
                self.send_header("Content-Length", str(len(pdf)))
                self.send_header("Accept-Ranges", "bytes")
                self.end_headers()
                try:
                    self.send_body(pdf[:FIRST])
                    # A slow link: a trickle that keeps the answer alive and would take a minute.
                    at = FIRST
                    while at < len(pdf) and not log.ended.wait(0.25):
                        self.send_body(pdf[at:at + TRICKLE])
                        at += TRICKLE
                except OSError:
                    pass  # the viewer let the whole body go
                self.close_connection = True
                return
            self.send_response(206)
            if len(parts) == 1:
                first, last = parts[0]
                body = pdf[first:last + 1]
                self.send_header("Content-Type", "application/pdf")
                self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, len(pdf)))
            else:
                body = b""
                for first, last in parts:
                    body += ("--%s\r\nContent-Type: application/pdf\r\nContent-Range: bytes %d-%d/%d\r\n\r\n"
                             % (BOUNDARY, first, last, len(pdf))).encode() + pdf[first:last + 1] + b"\r\n"
                body += ("--%s--\r\n" % BOUNDARY).encode()
                self.send_header("Content-Type", "multipart/byteranges; boundary=" + BOUNDARY)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.send_body(body)
            except OSError:
                pass

        def log_message(self, *args):
            pass

    return Handler


def run(nexasim, handset, pdf, out, presses, shows, hides):
    log = Log()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(pdf, log))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        said = capture(nexasim, handset, "http://127.0.0.1:%d/lead.html" % server.server_address[1], out, presses)
        with log.lock:
            sent, requests = log.sent, list(log.requests)
    finally:
        log.ended.set()
        server.shutdown()
    asked = [r for path, r in requests if path == "/long.pdf"]
    print("%s: %d of %d bytes sent; ranges asked: %r" % (os.path.basename(out), sent, len(pdf), asked))
    if not asked or asked[0] != "":
        fail("the document was not asked for whole first: %r\n%s" % (requests, said))
    if not any(asked[1:]):
        fail("the viewer asked for no ranges: %r\n%s" % (requests, said))
    again = sorted({r for r in asked[1:] if asked[1:].count(r) > 1})
    if again:
        fail("the viewer asked again for bytes it had asked for: %r" % again)
    if sent >= len(pdf):
        fail("the whole file (%d bytes) was sent before the picture was taken" % len(pdf))
    if count(out, shows) < 100 or count(out, hides) >= 100:
        fail("%s does not show its page's square alone\n%s" % (out, said))


def main():
    nexasim, handset, qpdf, outs = sys.argv[1:5]
    os.makedirs(outs, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        pdf = linearised(qpdf, work)
    # The document must be long enough that its first page is a small part of it.
    if len(pdf) < 200000:
        fail("the linearised document is only %d bytes" % len(pdf))
    run(nexasim, handset, pdf, os.path.join(outs, "pdfranged.%s.png" % handset), (DOWN, SELECT), red, green)
    run(nexasim, handset, pdf, os.path.join(outs, "pdfrangedpaged.%s.png" % handset), (DOWN, SELECT, PAGE_DOWN),
        green, red)


if __name__ == "__main__":
    main()
