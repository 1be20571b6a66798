#!/usr/bin/python3
"""End-to-end: local PDF files, whole but broken, end their opening with a box.

    pdf_broken_e2e.py NEXASIM

Each document is written to a file of its own and opened by its name with
--capture, without a display. A document the PDF kit cannot open (a page
count it has no memory for, a negative one, one past the file's objects, an
empty page tree, a file cut inside its page tree)
must end with the viewer's error: the "file open error." box, a failed exit
and no capture that waits for a page that never comes. A sound document and
one whose page tree holds itself open and show a page. A document locked by
a password asks for it; the capture's empty answer is wrong, and the prompt
that comes again is cancelled. A document served over the loopback longer
than the viewer may hold ends with the "Unable to download." box.
"""
import hashlib
import http.server
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import end_cases, scratch_env  # noqa: E402

HANDSET = "NX901"
BOX = "nexasim: box: file open error."
TOO_LARGE = "nexasim: box: Unable to download."
LARGE = 3000000  # past the viewer's 2 MiB limit
NOT_DONE = "the page was not done"


def tree(pages):
    """A one-page document without cross-reference, its page tree's entries PAGES."""
    return ("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages" + pages +
            ">>endobj\n3 0 obj<</Type/Page/MediaBox[0 0 200 200]/Parent 2 0 R>>endobj\n"
            "trailer<</Root 1 0 R/Size 4>>\n%%EOF\n")


def sound():
    """A one-page document with a right cross-reference."""
    objects = ["<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
               "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>"]
    pdf, offsets = "%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += "%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(pdf)
    pdf += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    pdf += "".join("%010d 00000 n \n" % at for at in offsets)
    return pdf + "trailer\n<</Size %d/Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)


PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")


def rc4(key, data):
    box, j, out = list(range(256)), 0, bytearray()
    for i in range(256):
        j = (j + box[i] + key[i % len(key)]) % 256
        box[i], box[j] = box[j], box[i]
    i = j = 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + box[i]) % 256
        box[i], box[j] = box[j], box[i]
        out.append(byte ^ box[(box[i] + box[j]) % 256])
    return bytes(out)


def locked(password):
    """A page-only document of the standard security handler, revision 2, whose user password is PASSWORD."""
    padded = (password.encode() + PAD)[:32]
    owner = rc4(hashlib.md5(padded).digest()[:5], padded)
    ident, permissions = bytes(16), -4
    key = hashlib.md5(padded + owner + permissions.to_bytes(4, "little", signed=True) + ident).digest()[:5]
    user = rc4(key, PAD)
    encrypt = "/Encrypt<</Filter/Standard/V 1/R 2/O<%s>/U<%s>/P %d>>/ID[<%s><%s>]" % (
        owner.hex(), user.hex(), permissions, ident.hex(), ident.hex())
    return sound().replace("/Root 1 0 R>>", "/Root 1 0 R" + encrypt + ">>")


# (name, bytes, opens: True, False or ASKS for its password)
ASKS = "asks"
CASES = [
    ("sound", sound(), True),
    ("loop", tree("/Count 2/Kids[2 0 R 3 0 R]"), True),
    ("huge_count", tree("/Count 99999999/Kids[3 0 R]"), False),
    ("negative_count", tree("/Count -5/Kids[3 0 R]"), False),
    ("claimed_pages", sound().replace("/Count 1", "/Count 50000"), False),
    ("no_pages", tree("/Count 0/Kids[]"), False),
    ("locked", locked("secret"), ASKS),
    ("cut", "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Count 1/Kids[3 0 R", False),
]


def serve_large(ended):
    """A server announcing a LARGE-byte document by ranges, of which it sends the first 8 KB and then waits."""
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/pdf")
            self.send_header("Content-Length", str(LARGE))
            self.send_header("Accept-Ranges", "bytes")
            self.end_headers()
            try:
                self.wfile.write((sound() + "%" * 8192).encode("latin-1")[:8192])
                self.wfile.flush()
                ended.wait(90)
            except OSError:
                pass
            self.close_connection = True

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def too_large(program, work, failures):
    ended = threading.Event()
    server = serve_large(ended)
    home = os.path.join(work, "home-large")
    os.mkdir(home)
    try:
        proc = subprocess.run([program, "--handset", HANDSET, "--capture", os.path.join(work, "large.png"),
                               "http://127.0.0.1:%d/large.pdf" % server.server_address[1]],
                              env=scratch_env(home, own_registry=True, drop=("http_proxy", "HTTP_PROXY")), timeout=90,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    except subprocess.TimeoutExpired:
        failures.append("large: the run never ended")
        return
    finally:
        ended.set()
        server.shutdown()
    if NOT_DONE in proc.stdout or TOO_LARGE not in proc.stdout or proc.returncode == 0:
        failures.append("large: no size error told (exit %d):\n%s" % (proc.returncode, proc.stdout))


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, body, opens in CASES:
            path = os.path.join(work, name + ".pdf")
            with open(path, "w", encoding="latin-1") as f:
                f.write(body)
            home = os.path.join(work, "home-" + name)
            os.mkdir(home)
            # A run the viewer never lets rest ends only by this limit.
            try:
                proc = subprocess.run([program, "--handset", HANDSET, "--capture", os.path.join(work, name + ".png"),
                                       path], env=scratch_env(home, own_registry=True), timeout=90,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            except subprocess.TimeoutExpired:
                failures.append("%s: the run never ended" % name)
                continue
            output = proc.stdout
            if opens == ASKS:
                asked = output.count("nexasim: dialog: PDF Password")
                again = output.count("nexasim: dialog asked again, cancelled: PDF Password")
                if asked != 1 or again != 1 or proc.returncode == 0:
                    failures.append("%s: the password was not asked for once, then cancelled (exit %d):\n%s" %
                                    (name, proc.returncode, output))
            elif NOT_DONE in output:
                failures.append("%s: the capture waited for a page:\n%s" % (name, output))
            elif opens and (proc.returncode != 0 or BOX in output):
                failures.append("%s: did not open (exit %d):\n%s" % (name, proc.returncode, output))
            elif not opens and (proc.returncode == 0 or BOX not in output):
                failures.append("%s: no open error told (exit %d):\n%s" % (name, proc.returncode, output))
        too_large(program, work, failures)
    end_cases(failures, CASES + [("large", None, False)])


if __name__ == "__main__":
    main()
