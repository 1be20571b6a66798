#!/usr/bin/python3
"""End-to-end: replies a server should not send, through the kernel's own host loop.

    http_replies.py KERNELHOST KERNEL

A server of the test's own on the loopback answers each path with one reply
that a sound server would not send (a header with a zero byte, no status line,
a negative length, a truncated or twice-coded gzip body, a 401 to every
answer). kernelhost loads each page until the kernel hands over its
communication log (callback slot 26). Every load must end within its bound,
with the error the host hears in the log when it cannot be shown, and with
nothing lost when it can.
"""
import gzip
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from loopback import HTTPServer  # noqa: E402

# The log's phrases in the glue's default language (Japanese): "No error." and "Content load error."
NO_ERROR = "エラーはありませんでした。"
LOAD_ERROR = "コンテンツの読み込みに失敗しました。"
PAGE = (b"<html><head><title>whole page</title></head><body>" + b"all of it " * 300 +
        b'<img src="/pixel.gif"></body></html>')
PIXEL = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")
# The kernel gives up on a silent response after 20 s: a load that ends well
# before this ended by itself, not by the time-out.
BOUND = 12.0


def head(lines, body):
    return ("HTTP/1.1 200 OK\r\n" + "".join(l + "\r\n" for l in lines) + "Content-Length: %d\r\n\r\n" % len(body)
            ).encode("latin-1") + body


def reply(path):
    zipped = gzip.compress(PAGE)
    if path == "/zero":
        return (b"HTTP/1.1 200 OK\r\nX-Note: a\x00b\r\nContent-Type: text/html\r\nSet-Cookie: seen=1; path=/\r\n"
                b"Content-Length: %d\r\n\r\n" % len(PAGE)) + PAGE
    if path == "/simple":
        return PAGE
    if path == "/negative":
        return b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: -5\r\n\r\n" + PAGE
    if path == "/cut":
        return head(["Content-Type: text/html", "Content-Encoding: gzip"], zipped[:len(zipped) // 2])
    if path == "/twice":
        return head(["Content-Type: text/html", "Content-Encoding: gzip, gzip"], gzip.compress(zipped))
    if path == "/refused":
        return b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="r"\r\nContent-Length: 0\r\n\r\n'
    if path == "/plain":
        return head(["Content-Type: text/html"], PAGE)
    if path == "/pixel.gif":
        return head(["Content-Type: image/gif"], PIXEL)
    return b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"


def after(path):
    if path == "/negative":
        time.sleep(60)  # the server holds the connection open
    return path == "/simple"  # an answer without header ends with the connection


def load(kernelhost, kernel, url):
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    for name in ("http_proxy", "HTTP_PROXY"):
        env.pop(name, None)
    started = time.monotonic()
    proc = subprocess.run([kernelhost, kernel, "--direct", "--url", url, "--until-slot", "26",
                           "--run-ms", str(int(BOUND * 1000))],
                          env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return proc, time.monotonic() - started


def main():
    kernelhost, kernel = sys.argv[1], sys.argv[2]
    server = HTTPServer(lambda path, lines: reply(path), after)
    base = "http://127.0.0.1:%d" % server.port
    failures = []

    def check(name, condition, output):
        if not condition:
            failures.append(name)
            print("FAIL: " + name)
            print(output[-3000:])

    # name, path, the load shows the page (else it fails with the load error),
    # the control's error id the host hears (none: only the log tells)
    cases = [
        ("a zero byte in a header value", "/zero", True, None),
        ("a reply without status line", "/simple", True, None),
        ("a plain page", "/plain", True, None),
        ("a negative length", "/negative", False, None),
        ("a gzip body cut short", "/cut", False, 49),
        ("a body coded twice", "/twice", True, None),
        ("a 401 to every answer", "/refused", False, 32),  # SK3ATX_INTERNAL_ERR_CONTENT_TOOMANYAUTH
    ]
    for name, path, shown, heard in cases:
        before = len(server.requests)
        proc, took = load(kernelhost, kernel, base + path)
        out = proc.stdout
        at = out.find('slot 26 NXHTMLExt_NotifyAddLog "%s%s"' % (base, path))
        log = out[at:] if at >= 0 else ""
        check("%s: the load ends, with its log, within %.0f s (%.1f s)" % (name, BOUND, took),
              proc.returncode == 0 and at >= 0 and took < BOUND + 5, out)
        if shown:
            check("%s: the log says no error" % name, NO_ERROR in log and LOAD_ERROR not in log, log)
            check("%s: the page's title reaches the host" % name, 'NotifyPageTitle "whole page"' in out, out)
            check("%s: the log has the whole page's size" % name, "Data size: %d\n" % len(PAGE) in log, log)
        else:
            check("%s: the log says the content failed to load" % name, LOAD_ERROR in log, log)
            check("%s: the failed page shows no title" % name, 'NotifyPageTitle "whole page"' not in out, out)
        errors = [l for l in out.splitlines() if l.startswith("slot 10 NotifyBrowserError")]
        expected = [] if heard is None else ['slot 10 NotifyBrowserError 0 %d "%s%s"' % (heard, base, path)]
        check("%s: the host hears %s" % (name, expected or "no error"), errors == expected, "\n".join(errors))
        asked = [p for p, _ in server.requests[before:] if p == path]
        if path == "/refused":
            # Every answer is refused; the kernel stops asking after a bounded number of tries.
            prompts = out.count("NotifyHTTPAuthentication")
            check("%s: the kernel stops asking (%d prompts, %d requests)" % (name, prompts, len(asked)),
                  1 <= prompts <= 31 and len(asked) <= 32, out)
        if path == "/zero":
            check("%s: the header after the zero byte is logged" % name, "Content-Type: text/html\n" in log, log)
    # The cookie that came after the zero byte went back with the page's image.
    cookies = [h for p, lines in server.requests if p == "/pixel.gif" for h in lines if h.lower().startswith("cookie:")]
    check("the cookie set after a zero byte is sent back", any("seen=1" in c for c in cookies), repr(server.requests))
    if failures:
        sys.exit(1)
    print("all %d replies ended as they should" % len(cases))


if __name__ == "__main__":
    main()
