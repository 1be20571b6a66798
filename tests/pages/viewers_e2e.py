#!/usr/bin/python3
"""End-to-end: a snippet card or an HTML mail downloaded from a loopback server and shown in its viewer,
or a mail read from a mail box through the mail protocol and shown in the HTML-mail viewer.

    viewers_e2e.py KERNELHOST KERNEL FILE.clipa|FILE.eml|FILE.box REFERENCE_DIR OUT.png

The server sends a card as "application/x-clipa", a mail as the operator's
HTML-mail type; kernelhost saves the download (--download-to) and the kernel
opens the saved file in a viewer window of its own (the card viewer, the
HTML-mail viewer), which kernelhost writes once it is done. The host must
hear of the saved file (and of the card viewer's window showing it), and
nothing may report an assertion or a bad free.

A mail box (FILE.box, the one mail in it) is served by the loopback mail
gateway of the mail transport's tests; kernelhost has the kernel's mail agent
read it (--read-mail) and the kernel shows the mail in the HTML-mail viewer's
window. A read the browser's end cuts short (the gateway never answers) must
leave nothing behind in the kernel.

A card shows the minute it was opened: the date's box (found in the layout
beside the picture) is painted white in both pictures before they are
compared pixel for pixel with REFERENCE_DIR/FILE.KERNEL.png. With
NEXASIM_UPDATE_REFERENCE=1 the picture (a card's date painted out) becomes
the reference.
"""
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import written_as_reference  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402


GATEWAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "package", "brek", "package",
                       "mail", "tests", "mail_gateway.py")
TYPES = {".clipa": "application/x-clipa", ".eml": "application/x-gildnote-template"}


def make_handler(name, body):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            found = self.path == "/" + name
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", TYPES[os.path.splitext(name)[1]] if found else "text/plain")
            data = body if found else b"none"
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass
    return Handler


def date_box(layout):
    """The face's second block, where the card's date stands: x, y, width, height."""
    lines = open(layout, encoding="utf-8").read().splitlines()
    start = next((i for i, l in enumerate(lines) if l.strip().startswith("ELEMENT <ViewerSystem>")), None)
    if start is None:
        fail("the layout has no viewer item:\n" + "\n".join(lines))
    face = re.match(r"( *)", lines[start + 1]).group(1)
    blocks = [l for l in lines[start + 2:] if re.match(face + r"  ELEMENT <div> ", l)]
    if len(blocks) < 2:
        fail("the card's face has no date block:\n" + "\n".join(lines))
    x, y, w, h = map(int, re.search(r"(\d+),(\d+) (\d+)x(\d+)", blocks[1]).groups())
    return x, y, w, h


def paint_out(picture, box):
    from PIL import Image, ImageDraw

    image = Image.open(picture).convert("RGB")
    x, y, w, h = box
    ImageDraw.Draw(image).rectangle([x, y, x + w - 1, y + h - 1], fill=(255, 255, 255))
    image.save(picture)


def compare(out, reference):
    from PIL import Image, ImageChops

    picture = Image.open(out).convert("RGB")
    expected = Image.open(reference).convert("RGB")
    if picture.size != expected.size:
        fail("the picture is %dx%d, the reference %dx%d" % (picture.size + expected.size))
    box = ImageChops.difference(picture, expected).getbbox()
    if box:
        fail("the picture %s differs from %s within %s" % (out, reference, box))
    print("%s matches %s" % (out, reference))


def check_clean(output):
    for bad in ("Try to free invalid memory", "ASSERT"):
        if bad in output:
            print(output)
            fail("kernelhost reported: " + bad)


def read_box(kernelhost, kernel, box, out, layout, hang=False):
    """kernelhost reading the gateway's box of the one mail in `box`: its exit code and output."""
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as spool:
        shutil.copyfile(box, os.path.join(spool, "box-1"))
        if hang:
            open(os.path.join(spool, "hang"), "w").close()
        gateway = subprocess.Popen(["/usr/bin/python3", GATEWAY, spool], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            port = int(gateway.stdout.readline())
            command = [kernelhost, kernel, "--direct", "--size", "240x320", "--read-mail", "http://127.0.0.1:%d/" % port,
                       "--capture", out, "--dump-layout", layout]
            if hang:
                command += ["--capture-timeout", "2000"]
            proc = subprocess.run(command, env=scratch_env(home), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=120)
        finally:
            gateway.stdin.close()
            gateway.wait(timeout=30)
        return proc.returncode, proc.stdout.decode("utf-8", "replace")


def main():
    kernelhost, kernel, card, references, out = sys.argv[1:6]
    name = os.path.basename(card)
    layout = os.path.splitext(out)[0] + ".layout"
    if name.endswith(".box"):
        code, output = read_box(kernelhost, kernel, card, out + ".cut.png", layout, hang=True)
        check_clean(output)
        if code == 0 or "result sk3atxDebugMailBoxState 1" not in output:
            print(output)
            fail("a read the gateway never answers did not end as unfinished (exit code %d)" % code)
        code, output = read_box(kernelhost, kernel, card, out, layout)
        check_clean(output)
        if code != 0 or "result sk3atxDebugMailBoxState 2" not in output:
            print(output)
            fail("the mail box was not read and shown (exit code %d)" % code)
        if not re.search(r"NXHTMLExt_NotifyAddNewWindow 2 ", output):
            print(output)
            fail("no viewer window was opened")
        update_or_compare(out, references, name, kernel)
        return
    with open(card, "rb") as f:
        body = f.read()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(name, body))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/%s" % (server.server_address[1], name)
    with tempfile.TemporaryDirectory() as home:
        downloads = os.path.join(home, "downloads")
        os.makedirs(downloads)
        proc = subprocess.run([kernelhost, kernel, "--direct", "--size", "240x320", "--url", url, "--download-to",
                               downloads, "--capture", out, "--dump-layout", layout],
                              env=scratch_env(home), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        output = proc.stdout.decode("utf-8", "replace")
        saved = os.path.join(downloads, name)
        if proc.returncode != 0:
            print(output)
            fail("kernelhost exit code %d" % proc.returncode)
        check_clean(output)
        if 'NotifyFileDownloadEnd "%s" 0' % name not in output or not os.path.exists(saved):
            print(output)
            fail("the card was not saved")
        card = name.endswith(".clipa")
        if card and not re.search(r'NXHTMLExt_NotifyWindowURL \d+ "" "%s"' % re.escape(saved), output):
            print(output)
            fail("no viewer window shows the saved card")
        if not re.search(r"NXHTMLExt_NotifyAddNewWindow 2 ", output):
            print(output)
            fail("no viewer window was opened")
        # The viewer's window answers for what it shows: its tab and the URL
        # bar keep the card's or the mail's address once its page is done.
        told = re.findall(r'NXHTMLExt_NotifyWindowURL 2 "[^"\n]*" "([^"\n]*)"', output)
        current = re.findall(r'NotifyCurrentURL "([^"\n]*)"', output)
        if not told or not told[-1] or not current or current[-1] != url:
            print(output)
            fail("the viewer window's last addresses are %r and %r, not the one it shows" %
                 (told[-1:] or None, current[-1:] or None))
    server.shutdown()
    if card:
        paint_out(out, date_box(layout))
    update_or_compare(out, references, name, kernel)


def update_or_compare(out, references, name, kernel):
    reference = os.path.join(references, "%s.%s.png" % (os.path.splitext(name)[0], kernel.split(".")[0]))
    if written_as_reference(out, reference):
        return
    compare(out, reference)


if __name__ == "__main__":
    main()
