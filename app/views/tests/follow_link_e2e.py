#!/usr/bin/python3
"""End-to-end: a link followed from the handset's keys, as a user would.

    follow_link_e2e.py NEXASIM LINKS.html OUT.png

nexasim runs without a display on the page of links, presses the skin's
"down" button (the focus goes to the first link) and then its select button
(the link is followed), and writes the window once the new page is done.
Before the picture the program reports the URL bar's address and the
window's history: the address must be the first link's page, and the
history must hold that page as the current entry with the page of links one
step back.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

HANDSET = "NX901"
DOWN, SELECT = 15, 12


def main():
    program, page, out = sys.argv[1:4]
    page = os.path.abspath(page)
    with open(page, "rb") as f:
        first = re.search(rb'<a href="([^"]+)"', f.read()).group(1).decode()
    # The kernel's file URLs name a drive, as the handsets' own system does.
    start = "file:///C:" + page
    target = "file:///C:" + os.path.join(os.path.dirname(page), first)
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, own_registry=True)
        proc = subprocess.run([program, "--handset", HANDSET, "--press", "%d,%d" % (DOWN, SELECT), "--capture", out,
                               start], env=env, timeout=90, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = proc.stdout
    if proc.returncode != 0:
        fail("exit code %d" % proc.returncode, output)
    address = re.findall(r"^nexasim: URL bar: (.*)$", output, re.M)
    history = dict((int(k), v) for k, v in re.findall(r"^nexasim: history (-?\d+): (.*)$", output, re.M))
    if not address:
        fail("no report of the URL bar", output)
    if address[-1] != target:
        fail("the URL bar shows %r, not the linked page %r" % (address[-1], target), output)
    if history.get(0) != target or history.get(-1) != start:
        fail("the history is %r: the linked page should be current, the page of links one back" % history, output)
    print("followed %s from %s; history %r" % (target, start, history))


if __name__ == "__main__":
    main()
