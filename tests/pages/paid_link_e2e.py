#!/usr/bin/python3
"""End-to-end: a marked link or form of a charge-confirmation page, followed with keys.

    paid_link_e2e.py KERNELHOST KERNEL

A loopback server sends a page, charged (its answer says X-ETRESULT: OK and
carries a content id) or not, with one link or form, marked "nxchrg" or not.
Down and select follow the link (or send the form) twice. Only a marked link
or form of a charged page is the paid downloader's: each time the server is asked with the page's values as
request headers, and the window stays on the page; any other link loads in
the window as a plain page, without them. The second press finds the
downloader free again: the first download's session has ended.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback import http_server  # noqa: E402
from scratch_user import fail, scratch_env  # noqa: E402

DOWN, SELECT = 15, 12
# (case, page charged, link marked, paid download expected, a form in place of the link)
CASES = [("charged-marked", True, True, True, False),
         ("charged-unmarked", True, False, False, False),
         ("free-marked", False, True, False, False),
         ("charged-marked-form", True, True, True, True),
         ("charged-unmarked-form", True, False, False, True)]


def serve(charged, marked, form, asked):
    def answer(path, headers):
        asked.append((path.split("?")[0], headers.get("X-ETRESULT"), headers.get("X-ETCID")))
        if path.split("?")[0] != "/charge":
            return 200, "text/html", b"<html><body>the paid content</body></html>", [("X-ETRESULT", "OK")]
        mark = "nxchrg " if marked else ""
        choice = ("<form %saction=\"/paid\"><input type=\"submit\" value=\"yes\"></form>" % mark if form else
                  "<p><a %shref=\"/paid\">yes</a></p>" % mark)
        page = "<html><body><p>buy?</p>%s</body></html>" % choice
        return 200, "text/html", page.encode(), [("X-ETRESULT", "OK"), ("X-ETCID", "77")] if charged else []
    return http_server(answer)


def main():
    kernelhost, kernel = sys.argv[1:3]
    for case, charged, marked, paid, form in CASES:
        asked = []
        server = serve(charged, marked, form, asked)
        base = "http://127.0.0.1:%d" % server.server_address[1]
        with tempfile.TemporaryDirectory() as home:
            proc = subprocess.run([kernelhost, kernel, "--direct", "--url", base + "/charge", "--keys",
                                   "%d,%d" % (DOWN, SELECT), "--then", "%d" % SELECT, "--capture", os.path.join(home, "shown.png")],
                                  env=scratch_env(home), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        server.shutdown()
        output = proc.stdout.decode("utf-8", "replace")
        if proc.returncode != 0 or "ASSERT" in output:
            fail("kernelhost exit code %d (%s)" % (proc.returncode, case), output)
        told = [line.split(" ", 3)[3] for line in output.splitlines() if line.startswith("slot 6 NotifyCurrentURL")]
        fetched = [a for a in asked if a[0] == "/paid"]
        if paid:
            if fetched != [("/paid", "OK", "77")] * 2:
                fail("%s: the paid content was asked for as %s" % (case, fetched), output)
            if told[-1:] != ['"%s/charge"' % base]:
                fail("%s: the window left the page: %s" % (case, told), output)
        else:
            if not fetched or any(a[1:] != (None, None) for a in fetched):
                fail("%s: the link was asked for as %s" % (case, fetched), output)
            if not any(t.startswith('"%s/paid' % base) for t in told):
                fail("%s: the window did not show the link's page: %s" % (case, told), output)
        print("%s: %s" % (case, "paid download with the page's values" if paid else "a plain page"))


if __name__ == "__main__":
    main()
