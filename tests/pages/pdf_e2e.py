#!/usr/bin/python3
"""End-to-end: the simulator shows PDF documents that a local HTTP server sends, through the built-in viewer.

    pdf_e2e.py NEXASIM HANDSET REFERENCE_DIR OUT_DIR

A server on the loopback answers / with a page embedding /doc.pdf, a three-page document of our own (each page a
coloured square on white), /lead.html linking /plain.pdf, and /plain.pdf with the same document, where it also refuses byte ranges
("Accept-Ranges: none") and ignores any Range header. nexasim opens, without a display:

- the page: the embedded document shows as the plug-in host's icon in a white box, not its first page (it is
  not loaded), the window equal to REFERENCE_DIR/nexasim/pdfembed.HANDSET.png;
- http://127.0.0.1:PORT/doc.pdf directly: the viewer takes the whole window, equal to pdfdirect.HANDSET.png;
- /lead.html, whose link is followed to /plain.pdf: from a server that will not send parts the viewer takes
  nothing; the user is told "Server does not support PDF file." once and the linking page is back from the
  memory cache, not asked for again (pdfplain.HANDSET.png, its link focused).

- /nolength.pdf, sent without a length, and /gzip.pdf, sent gzip-encoded: the viewer cannot read either by
  parts; the user is told "The data is not supported. Unable to display." once, the run fails and no page
  shows.

- /doc.pdf again with the handset's page keys pressed once the document shows: Page Down shows the second
  page's green square alone, equal to pdfpaged.HANDSET.png, and so do Page Down twice and Page Up once; Page
  Down three times stays on the third page (its blue square alone);
- /doc.pdf again, searched in the "Search PDF" dialog for the word on its second page: the viewer goes to that
  page (pdffound.HANDSET.png); for a word the document lacks, the dialog says nothing was found and the first
  page stays; Find Next past the word's one place says the end was reached (the box's default, No, ends the
  dialog) and the second page stays.

Every picture but the embedded and the paged one must show the first page's red square, and the server must have been asked for
each document.
The address box, which shows the port the server happened to get, is left out of the comparison. With
NEXASIM_UPDATE_REFERENCE=1 the pictures become the references.
"""
import gzip
import http.server
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import written_as_reference  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402
from http_e2e import compare_outside_address  # noqa: E402

PAGE = b"""<html><head><title>pdfembed</title></head><body bgcolor="#ffffe0">
<p>A document:</p>
<embed src="doc.pdf" type="application/pdf" width="120" height="150">
<p>after</p>
</body></html>
"""
# A page that goes on to the document a server will not send by parts: refused, the viewer comes back here.
LEADS = b"""<html><head><title>pdflead</title></head><body bgcolor="#e0ffe0">
<p><a href="plain.pdf">The document</a></p>
</body></html>
"""
COLOURS = ((1, 0, 0), (0, 0.6, 0), (0, 0, 1))
PAGE_UP, PAGE_DOWN = 18, 19  # the handset's button actions of the page keys
DOWN, SELECT = 15, 12
WORD = "kiwi"  # written on the second page only
NOTHING_FOUND = "nexasim: box: No matching text could be found."
END_REACHED = "nexasim: box: Search has reached the end of the file."
NO_RANGE = "nexasim: box: Server does not support PDF file."
NOT_SUPPORTED = "nexasim: box: The data is not supported."
FONT = " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"


def document():
    """Three pages, each a coloured square on white: red, green, blue; the second has WORD below its square."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (3 + 2 * i) for i in range(3)), 3)]
    for i, (r, g, b) in enumerate(COLOURS):
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 250] /Contents %d 0 R%s >>"
                       % (4 + 2 * i, FONT if i == 1 else ""))
        stream = "%g %g %g rg 20 60 160 160 re f\n" % (r, g, b)
        if i == 1:
            stream += "0 g BT /F1 12 Tf 20 30 Td (%s) Tj ET\n" % WORD
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
    return pdf_file(objects)


def pdf_file(objects):
    """The bytes of a PDF file of these objects, numbered from 1, the first the catalog."""
    pdf = "%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(pdf))
        pdf += "%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(pdf)
    pdf += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    pdf += "".join("%010d 00000 n \n" % at for at in offsets)
    pdf += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return pdf.encode("latin-1")


def make_handler(requests):
    pdf = document()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append((self.path, self.headers.get("Range", "")))
            if self.path in ("/", "/lead.html"):
                body, kind = PAGE if self.path == "/" else LEADS, "text/html"
            elif self.path in ("/doc.pdf", "/plain.pdf", "/nolength.pdf"):
                body, kind = pdf, "application/pdf"
            elif self.path == "/gzip.pdf":
                body, kind = gzip.compress(pdf), "application/pdf"
            else:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            # Without a length the body ends where the connection does.
            if self.path != "/nolength.pdf":
                self.send_header("Content-Length", str(len(body)))
            if self.path == "/plain.pdf":
                self.send_header("Accept-Ranges", "none")
            if self.path == "/gzip.pdf":
                self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def capture(nexasim, handset, url, out, presses=(), finds=(), fails=False):
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, own_registry=True, drop=("http_proxy", "HTTP_PROXY"))
        press = ["--press", ",".join(str(p) for p in presses)] if presses else []
        for find in finds:
            press += ["--find", find]
        proc = subprocess.run([nexasim, "--verbose", "--handset", handset, "--capture", out] + press + [url], env=env,
                              timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if (proc.returncode != 0) != fails:
        print(proc.stdout)
        fail("nexasim exit code %d for %s" % (proc.returncode, url))
    return proc.stdout


def compare(out, reference):
    if written_as_reference(out, reference):
        return
    compare_outside_address(out, reference)


def count(out, test):
    from PIL import Image

    return sum(1 for p in Image.open(out).convert("RGB").getdata() if test(p))


def red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def green(p):
    return p[1] > 120 and p[0] < 60 and p[2] < 60


def red_square(out):
    reds = count(out, red)
    if reds < 100:
        fail("%s shows no red square of the document's first page (%d red pixels)" % (out, reds))


def icon_blue(p):
    """The plug-in host's icon for a plug-in with nothing to show: a blue square."""
    return p[2] > 150 and p[0] < 80 and p[1] < 100 and p[1] > 40


def blue(p):
    return p[2] > 200 and p[0] < 60 and p[1] < 60


def only(out, colour, page):
    """The page's square of this colour shows, and no other page's."""
    shown = {test.__name__: count(out, test) for test in (red, green, blue)}
    # The handset's own lamp is green, a few pixels; a square is thousands.
    others = max(n for name, n in shown.items() if name != colour.__name__)
    if shown[colour.__name__] < 100 or others >= 100:
        fail("%s shows not %s alone: %r pixels" % (out, page, shown))


def main():
    nexasim, handset, references, outs = sys.argv[1:5]
    os.makedirs(outs, exist_ok=True)
    requests = []
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(requests))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        # Inside a page the document shows as an icon and is not read; opened by itself it takes the window.
        out = os.path.join(outs, "pdfembed.%s.png" % handset)
        capture(nexasim, handset, base, out)
        if count(out, red) >= 100 or count(out, icon_blue) < 20:
            fail("%s shows no icon in place of the embedded document" % out)
        compare(out, os.path.join(references, "nexasim", "pdfembed.%s.png" % handset))
        out = os.path.join(outs, "pdfdirect.%s.png" % handset)
        capture(nexasim, handset, base + "doc.pdf", out)
        red_square(out)
        compare(out, os.path.join(references, "nexasim", "pdfdirect.%s.png" % handset))
        # A server that will not send parts: the viewer gives up and says so, and the page that led there is back,
        # the step back taking it from the memory cache.
        out = os.path.join(outs, "pdfplain.%s.png" % handset)
        del requests[:]
        said = capture(nexasim, handset, base + "lead.html", out, presses=(DOWN, SELECT))
        if said.count(NO_RANGE) != 1 or count(out, red) >= 100:
            fail("a document from a server without parts was not refused once:\n" + said)
        if [path for path, _ in requests] != ["/lead.html", "/plain.pdf"]:
            fail("the refused document did not lead back to its page: %r" % requests)
        compare(out, os.path.join(references, "nexasim", "pdfplain.%s.png" % handset))
        # A document the viewer cannot read by parts: it says so, and no page shows.
        for name in ("nolength", "gzip"):
            out = os.path.join(outs, "pdf%s.%s.png" % (name, handset))
            said = capture(nexasim, handset, base + name + ".pdf", out, fails=True)
            if said.count(NOT_SUPPORTED) != 1 or (os.path.exists(out) and count(out, red) >= 100):
                fail("a document sent %s was not refused once with a word:\n%s" % (name, said))
        out = os.path.join(outs, "pdfpaged.%s.png" % handset)
        capture(nexasim, handset, base + "doc.pdf", out, presses=(PAGE_DOWN,))
        only(out, green, "the second page")
        compare(out, os.path.join(references, "nexasim", "pdfpaged.%s.png" % handset))
        out = os.path.join(outs, "pdfback.%s.png" % handset)
        capture(nexasim, handset, base + "doc.pdf", out, presses=(PAGE_DOWN, PAGE_DOWN, PAGE_UP))
        only(out, green, "the second page")
        # Past the last page the key keeps it.
        out = os.path.join(outs, "pdflast.%s.png" % handset)
        capture(nexasim, handset, base + "doc.pdf", out, presses=(PAGE_DOWN,) * 3)
        only(out, blue, "the last page")
        out = os.path.join(outs, "pdffound.%s.png" % handset)
        said = capture(nexasim, handset, base + "doc.pdf", out, finds=(WORD,))
        only(out, green, "the second page")
        compare(out, os.path.join(references, "nexasim", "pdffound.%s.png" % handset))
        if NOTHING_FOUND in said or END_REACHED in said:
            fail("a search that found its word told otherwise:\n" + said)
        out = os.path.join(outs, "pdfnotfound.%s.png" % handset)
        said = capture(nexasim, handset, base + "doc.pdf", out, finds=("plum",))
        only(out, red, "the first page")
        if said.count(NOTHING_FOUND) != 1 or END_REACHED in said:
            fail("a search for a word the document lacks did not say so once:\n" + said)
        out = os.path.join(outs, "pdfend.%s.png" % handset)
        said = capture(nexasim, handset, base + "doc.pdf", out, finds=(WORD, WORD))
        only(out, green, "the second page")
        if said.count(END_REACHED) != 1 or NOTHING_FOUND in said:
            fail("Find Next past the word's one place did not say the end was reached once:\n" + said)
    finally:
        server.shutdown()
    if "/doc.pdf" not in [path for path, _ in requests]:
        fail("the server was never asked for /doc.pdf: %r" % requests)


if __name__ == "__main__":
    main()
