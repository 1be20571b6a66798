#!/usr/bin/python3
"""End-to-end: a fresh user's program started without a URL shows the installation's home page.

    home_page_e2e.py NEXASIM OUT.png

nexasim runs without a display for a scratch user who has no settings, so the
default home page (the TopMenu page of the program's folder) opens. The
screen must show the page's text, not the blank page of a file that is not
there.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

HANDSET = "NX901"
# Where the page's first lines fall within the NX901 screen of the picture.
TEXT_AREA = (10, 45, 245, 120)


def main():
    program, out = sys.argv[1:3]
    home_page = os.path.join(os.path.dirname(os.path.abspath(program)), "TopMenu", "index.html")
    if not os.path.isfile(home_page):
        fail("the build installs no home page at %s" % home_page)
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, own_registry=True)
        proc = subprocess.run([program, "--handset", HANDSET, "--capture", out], env=env, timeout=90,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        fail("exit code %d" % proc.returncode, proc.stdout)
    from PIL import Image

    picture = Image.open(out).convert("L")
    dark = sum(1 for v in picture.crop(TEXT_AREA).getdata() if v < 128)
    if dark == 0:
        fail("the screen shows no text of the home page (see %s)" % out, proc.stdout)
    print("the home page %s is shown" % home_page)


if __name__ == "__main__":
    main()
