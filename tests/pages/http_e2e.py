#!/usr/bin/python3
"""End-to-end: the simulator shows a page that a local HTTP server sends, with its style sheet, images and a cookie.

    http_e2e.py NEXASIM HANDSET PAGES_DIR REFERENCE.png OUT.png KERNELHOST KERNEL

A server on the loopback answers / with served.html and a cookie, and every
other path with the file of PAGES_DIR. nexasim opens http://127.0.0.1:PORT/
without a display and writes the whole window once the page is done. The
server must have been asked for the style sheet and both images, each with
the cookie; the picture must equal the reference pixel for pixel except in
the address box, which shows the port the server happened to get. With
NEXASIM_UPDATE_REFERENCE=1 the picture becomes the reference.

A page whose server stops sending before its end is captured when the
--capture-timeout has passed: the picture is written as it is, and the exit
code is 1, as for any capture that is not of the page as asked.

kernelhost then loads the same page in the kernel itself: the communication
log the kernel hands its host when the page is done (callback slot 26) holds
every request with its status and no error; a missing file and a port that
takes no connection are logged as content load errors; a host name that only
a hosts file gives reaches the server through kernelhost --hosts-file.
"""
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import written_as_reference  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402

COOKIE = "visit=e2e"
# The log's phrases in the glue's default language (Japanese): "No error." and "Content load error."
NO_ERROR = "エラーはありませんでした。"
LOAD_ERROR = "コンテンツの読み込みに失敗しました。"
SUB_RESOURCES = ("/styles.css", "/pictures/anim.gif", "/pictures/green.png")
TYPES = {".html": "text/html; charset=Shift_JIS", ".css": "text/css", ".gif": "image/gif", ".png": "image/png",
         ".jpg": "image/jpeg"}


def make_handler(folder, requests, stalled):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append((self.path, self.headers.get("Cookie", "")))
            if self.path == "/stalled":
                # The start of a page, then nothing until the test ends.
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", "4000")
                self.end_headers()
                self.wfile.write(b"<html><body><p>the start of a page</p>")
                self.wfile.flush()
                stalled.wait(60)
                return
            name = "served.html" if self.path == "/" else self.path.lstrip("/")
            path = os.path.realpath(os.path.join(folder, name))
            # Nothing outside the pages' folder is served.
            if not path.startswith(os.path.realpath(folder) + os.sep) or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            if self.path == "/":
                self.send_header("Set-Cookie", COOKIE + "; path=/")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def address_box(picture):
    """The address box of the URL bar: the lowest band of at least a text's height of rows that are mostly the
    box's white (the keypad below it has none, the page above it lies in the screen window; the box's light edge
    is a white row of its own below the band)."""
    width, height = picture.size

    def whites(y):
        return [x for x in range(width) if picture.getpixel((x, y)) == (255, 255, 255)]

    bottom = height - 1
    while bottom >= 0:
        while bottom >= 0 and len(whites(bottom)) <= width // 2:
            bottom -= 1
        if bottom < 0:
            return None
        top = bottom
        while top > 0 and len(whites(top - 1)) > width // 2:
            top -= 1
        if bottom - top >= 8:
            row = whites(bottom)
            return (row[0], top, row[-1], bottom)
        bottom = top - 1
    return None


def compare_outside_address(out, reference):
    """The picture must equal the reference pixel for pixel except in the address box."""
    from PIL import Image, ImageChops, ImageDraw

    picture = Image.open(out).convert("RGB")
    expected = Image.open(reference).convert("RGB")
    if picture.size != expected.size:
        fail("the picture is %dx%d, the reference %dx%d" % (picture.size + expected.size))
    box = address_box(expected)
    if box is None:
        fail("no address box in %s" % reference)
    for image in (picture, expected):
        ImageDraw.Draw(image).rectangle(box, fill=(0, 0, 0))
    differs = ImageChops.difference(picture, expected).getbbox()
    if differs:
        fail("the picture differs from %s within %s (the address box %s left out)" % (reference, differs, box))
    print("%dx%d matches %s outside the address box %s" % (picture.size + (reference, box)))


def check_log(kernelhost, kernel, url):
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    for name in ("http_proxy", "HTTP_PROXY"):
        env.pop(name, None)
    # Each run ends once the log has come (slot 26), however busy the machine.
    proc = subprocess.run([kernelhost, kernel, "--direct", "--url", url, "--until-slot", "26", "--run-ms", "20000"],
                          env=env, timeout=120,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    at = proc.stdout.find('slot 26 NXHTMLExt_NotifyAddLog "%s"' % url)
    if proc.returncode != 0 or at < 0:
        print(proc.stdout)
        fail("kernelhost gave no communication log for %s" % url)
    log = proc.stdout[at:]
    for path in ("",) + tuple(p.lstrip("/") for p in SUB_RESOURCES):
        if "URL: %s%s\nStatus code: 200\n" % (url, path) not in log:
            print(log)
            fail("the communication log has no request for %s%s with its status" % (url, path))
    if NO_ERROR not in log:
        print(log)
        fail("the communication log of a page that loaded whole does not say it had no error")
    print("communication log: the page and its %d parts, each with status 200" % len(SUB_RESOURCES))
    # A name that only the hosts file knows reaches the same server.
    with tempfile.TemporaryDirectory() as folder:
        hosts = os.path.join(folder, "hosts")
        with open(hosts, "w") as f:
            f.write("# the test's own names\n127.0.0.1 served.nexasim.test\n")
        named = url.replace("127.0.0.1", "served.nexasim.test")
        command = [kernelhost, kernel, "--direct", "--hosts-file", hosts, "--url", named, "--until-slot", "26",
                   "--run-ms", "20000"]
        proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        if proc.returncode != 0 or "URL: %s\nStatus code: 200\n" % named not in proc.stdout:
            print(proc.stdout)
            fail("kernelhost --hosts-file did not load %s from the server the hosts file names" % named)
    print("hosts file: a name it gives loads from its address")
    # A load that fails must not be logged as one that went well.
    with tempfile.TemporaryDirectory() as folder:
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        failing = ("file://" + os.path.join(folder, "absent.html"), "http://127.0.0.1:%d/" % closed.getsockname()[1])
        for bad in failing:
            command = [kernelhost, kernel, "--direct", "--url", bad, "--until-slot", "26", "--run-ms", "20000"]
            proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True)
            at = proc.stdout.find('slot 26 NXHTMLExt_NotifyAddLog "%s"' % bad)
            if proc.returncode != 0 or at < 0:
                print(proc.stdout)
                fail("kernelhost gave no communication log for %s" % bad)
            log = proc.stdout[at:]
            if LOAD_ERROR not in log or NO_ERROR in log:
                print(log)
                fail("the communication log of %s, which cannot load, does not report a content load error" % bad)
        closed.close()
    print("communication log: %d loads that fail are logged as content load errors" % len(failing))


def check_stalled(nexasim, handset, url, out, env):
    command = [nexasim, "--handset", handset, "--capture", out, "--capture-timeout", "3000", url]
    proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 1 or "--capture: the page was not done after 3000 ms" not in proc.stdout:
        print(proc.stdout)
        fail("a capture of a page that never ends exited with %d, not 1 with the time-out named" % proc.returncode)
    if not os.path.isfile(out):
        fail("a capture that timed out wrote no picture")
    print("a page that never ends: written after the time-out, exit code 1")


def main():
    nexasim, handset, pages, reference, out, kernelhost, kernel = sys.argv[1:8]
    requests = []
    stalled = threading.Event()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(pages, requests, stalled))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        with tempfile.TemporaryDirectory() as home:
            env = scratch_env(home, own_registry=True, drop=("http_proxy", "HTTP_PROXY"))
            proc = subprocess.run([nexasim, "--verbose", "--handset", handset, "--capture", out, url], env=env, timeout=120,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            check_stalled(nexasim, handset, url + "stalled", out + ".stalled.png", env)
        check_log(kernelhost, kernel, url)
    finally:
        stalled.set()
        server.shutdown()
    if proc.returncode != 0:
        print(proc.stdout)
        fail("nexasim exit code %d" % proc.returncode)
    if "HTMLPageMaker Done." not in proc.stdout or "--capture: the page was not done" in proc.stdout:
        print(proc.stdout)
        fail("the page was not made")
    asked = dict(requests)
    if "/" not in asked:
        fail("the server was never asked for the page: %r" % requests)
    for path in SUB_RESOURCES:
        if path not in asked:
            fail("the server was not asked for %s: %r" % (path, requests))
        if COOKIE not in asked[path]:
            fail("%s was asked for without the cookie the page set: %r" % (path, requests))
    print("requests: %r" % requests)

    if written_as_reference(out, reference):
        return
    compare_outside_address(out, reference)


if __name__ == "__main__":
    main()
