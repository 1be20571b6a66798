#!/usr/bin/python3
"""End-to-end: a --then group whose load never ends leaves the capture not done.

    then_not_done.py KERNELHOST KERNEL PAGES_DIR

A page's one link goes to a server of the test's own that takes the request
and never answers. kernelhost shows the page (done), then follows the link
with --then and captures with a short --capture-timeout: the picture is
written as it is, with the line that says the page was not done and exit
status 1, although everything before the group was done.
"""
import os
import socket
import subprocess
import sys
import threading


def silent_server():
    """A listening socket on the loopback whose connections are held and never answered."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    held = []

    def take():
        while True:
            try:
                held.append(server.accept()[0])
            except OSError:
                return

    threading.Thread(target=take, daemon=True).start()
    return server


def main():
    kernelhost, kernel, pages = sys.argv[1:4]
    server = silent_server()
    page = os.path.join(os.path.abspath(pages), "link.html")
    with open(page, "w") as f:
        f.write('<html><body><a href="http://127.0.0.1:%d/">on</a></body></html>' % server.getsockname()[1])
    out = os.path.join(os.path.abspath(pages), "capture.png")
    run = subprocess.run([kernelhost, kernel, "--direct", "--url", "file:///C:" + page, "--keys", "15",
                          "--then", "12", "--capture", out, "--capture-timeout", "4000"],
                         env=dict(os.environ, NEXASIM_DISPLAY="headless"), capture_output=True, timeout=120)
    server.close()
    said = run.stderr.decode("utf-8", "replace")
    if run.returncode != 1 or "was not done after" not in said or not os.path.exists(out):
        print("kernelhost ended with %d, a picture %s:\n%s" % (run.returncode, os.path.exists(out), said[-2000:]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
