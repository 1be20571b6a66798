#!/usr/bin/python3
"""End-to-end: a link in a card's page or in a mail followed with the handset's keys.

    viewer_link_e2e.py KERNELHOST KERNEL

A loopback server sends a first page, then a card (saved by kernelhost and
shown in the card viewer's window) or an HTML mail (shown in the HTML-mail
viewer's window, its picture from the server left out) whose page links to
a second page, with or without a fragment. Down and select follow the link: the viewer's window closes, the
server is asked for the second page, the window the card or the mail was
opened over shows it as its current page, and back returns to the first.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback import http_server  # noqa: E402
from scratch_user import CAPTURE_ROOM, fail, scratch_env  # noqa: E402

DOWN, SELECT = 15, 12
CARD = ("Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://cards.test/card\r\nCat: \r\n\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
        "Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        "<p><a href=\"%s\">on</a></p>\r\n--B--\r\n")
MAIL = ("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
        "Content-Type: text/html; charset=Shift_JIS\r\n\r\n"
        "<html><body><p>News <img src=\"%s\" width=8 height=8></p><p><a href=\"%s\">on</a></p></body></html>\r\n"
        "--B--\r\n")
OWN = "#own"  # the link names a place in the mail's own page
MAILTO = "mailto:shop@example.com"  # the link writes a mail
SHOWN = {"card.clipa": ("application/x-clipa", CARD), "mail.eml": ("application/x-gildnote-template", MAIL)}


def Fill(text, base, link):
    """The shown page's text with its link; a mail's also with a picture of the server's, which it never asks for."""
    return text % ((base + "/remote.gif", link) if text.count("%s") == 2 else link)


def serve(shown, fragment, asked):
    def answer(path, headers):
        base = "http://127.0.0.1:%d" % server.server_address[1]
        kind, text = SHOWN[shown]
        pages = {"/first": ("text/html", "<html><body>first page</body></html>"),
                 "/" + shown: (kind, Fill(text, base, fragment if fragment in (OWN, MAILTO) else base + "/second" + fragment)),
                 "/second": ("text/html", "<html><body>second page</body></html>")}
        asked.append(path)
        kind, text = pages.get(path, ("text/plain", "none"))
        return 200 if path in pages else 404, kind, text.encode(), []
    server = http_server(answer)
    return server


def main():
    kernelhost, kernel = sys.argv[1:3]
    for shown, fragment in (("card.clipa", ""), ("card.clipa", "#part"), ("mail.eml", ""), ("mail.eml", "#part"),
                            ("mail.eml", OWN), ("mail.eml", MAILTO)):
        asked = []
        server = serve(shown, fragment, asked)
        base = "http://127.0.0.1:%d" % server.server_address[1]
        with tempfile.TemporaryDirectory() as home:
            downloads = os.path.join(home, "downloads")
            os.makedirs(downloads)
            proc = subprocess.run([kernelhost, kernel, "--direct", "--url", base + "/first", "--url",
                                   base + "/" + shown, "--download-to", downloads, "--keys", "%d,%d" % (DOWN, SELECT),
                                   "--then", "back", "--capture", os.path.join(home, "shown.png")] + CAPTURE_ROOM,
                                  env=scratch_env(home), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        server.shutdown()
        output = proc.stdout.decode("utf-8", "replace")
        told = [line.split(" ", 3)[3] for line in output.splitlines() if line.startswith("slot 6 NotifyCurrentURL")]
        if proc.returncode != 0 or "ASSERT" in output:
            fail("kernelhost exit code %d" % proc.returncode, output)
        if fragment == MAILTO:
            # The mail stays while the host is handed the address to write to.
            told_at = output.find("NXHTMLExt_NotifyAnchorEvent 0 ")
            closed_at = output.find("NXHTMLExt_NotifyDeleteWindow 2")
            if asked != ["/first", "/" + shown] or told_at < 0 or closed_at < told_at:
                fail("a mail's mailto link closed the mail or was not handed on: %s" % asked, output)
            print("%s %s: the link was handed on, the mail stayed" % (shown, fragment))
            continue
        if fragment == OWN:
            # A place in the mail's own page: the mail stays, nothing is asked for.
            if asked != ["/first", "/" + shown]:
                fail("a place in the mail's page asked for %s" % asked, output)
            print("%s %s: the link stayed in the mail" % (shown, fragment))
            continue
        if "NXHTMLExt_NotifyDeleteWindow 2" not in output:
            fail("the viewer's window did not close (%s %s)" % (shown, fragment), output)
        if asked.count("/second") != 1:
            fail("the second page was asked for %d times (%s %s): %s" % (asked.count("/second"), shown, fragment,
                                                                          asked), output)
        want = ['"%s/second%s"' % (base, fragment), '"%s/first"' % base]
        if told[-2:] != want:
            fail("the window told %s, not %s (%s %s)" % (told[-2:], want, shown, fragment), output)
        print("%s %s: the link showed the second page, back the first" % (shown, fragment or "plain"))


if __name__ == "__main__":
    main()
