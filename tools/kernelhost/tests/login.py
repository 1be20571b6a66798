#!/usr/bin/python3
"""End-to-end: kernelhost answers a server's login as a user would, with --login.

    login.py KERNELHOST KERNEL

A server of the test's own on the loopback asks for a login (HTTP basic
authentication) before it gives its page. kernelhost loads the page, itself
and through the control, answering the kernel's login dialog with the user
and password of --login: the right ones show the page, and the server gets
them as the kernel's code page gives them; wrong ones, or none, leave the
page refused.
"""
import base64
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from loopback import HTTPServer  # noqa: E402

TITLE = "private page"
PAGE = ("<html><head><title>%s</title></head><body>welcome</body></html>" % TITLE).encode("ascii")
# The user and password the server takes, as the kernel sends them (its code page is Shift_JIS).
USER, PASSWORD = "ユーザ", "pass:word"
GRANTED = "Basic " + base64.b64encode(USER.encode("cp932") + b":" + PASSWORD.encode("cp932")).decode("ascii")


def login_of(lines):
    """The Authorization header's value among a request's header LINES, None without one."""
    for line in lines:
        name, _, value = line.partition(":")
        if name.strip().lower() == "authorization":
            return value.strip()
    return None


def reply(path, lines):
    if login_of(lines) == GRANTED:
        return b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n" % len(PAGE) + PAGE
    return b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="r"\r\nContent-Length: 0\r\n\r\n'


def main():
    kernelhost, kernel = sys.argv[1], sys.argv[2]
    server = HTTPServer(reply)
    url = "http://127.0.0.1:%d/private" % server.port
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    for name in ("http_proxy", "HTTP_PROXY"):
        env.pop(name, None)
    failures = []
    # name, road, --login's value (none: not given), the page is shown
    cases = [
        ("the right login", "--direct", USER + ":" + PASSWORD, True),
        ("the right login through the control", None, USER + ":" + PASSWORD, True),
        ("a wrong password", "--direct", USER + ":wrong", False),
        ("no login given", "--direct", None, False),
    ]
    for name, road, login, shown in cases:
        before = len(server.requests)
        args = [kernelhost, kernel] + ([road] if road else []) + ["--url", url, "--until-slot", "26",
                                                                 "--run-ms", "12000"]
        if login is not None:
            args += ["--login", login]
        proc = subprocess.run(args, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        out = proc.stdout
        titled = ('NotifyPageTitle "%s"' % TITLE) in out
        sent = [l for l in (login_of(lines) for _, lines in server.requests[before:]) if l is not None]
        ok = proc.returncode == 0 and titled == shown
        if login is not None:
            ok = ok and ("login " + login.split(":", 1)[0]) in out
        if shown:
            ok = ok and sent == [GRANTED]
        else:
            ok = ok and GRANTED not in sent
        if not ok:
            failures.append(name)
            print("FAIL: %s (logins sent: %r)" % (name, sent))
            print(out[-3000:])
    if failures:
        sys.exit(1)
    print("all %d logins were answered as given" % len(cases))


if __name__ == "__main__":
    main()
