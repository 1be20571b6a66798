#!/usr/bin/python3
"""End-to-end: a page of tests/pages loaded by a kernel and drawn into its window, as its reference shows it.

    pages_e2e.py KERNELHOST KERNEL PAGE.html REFERENCE_DIR OUT.png

kernelhost loads the kernel directly, opens the page as a file: URL, runs
until the page is drawn and writes the kernel window. The picture must equal
the reference pixel for pixel: REFERENCE_DIR/PAGE.KERNEL.png where the
kernel draws the page its own way, else REFERENCE_DIR/PAGE.png. With
NEXASIM_UPDATE_REFERENCE=1 the picture becomes the page's reference.

The font sizes are the handset preferences of a 240-pixel screen, given on
the command line as the simulator gives them from its handset data.
"""
import os
import re
import subprocess
import sys

FONT_SIZES = [5, 5, 6, 6, 8, 9, 12]


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def check_callbacks(output, page):
    """The load reports its start, then the page's title and URL, then its end, in that order."""
    with open(page, "rb") as f:
        source = f.read()
    charset = "shift_jis" if b"Shift_JIS" in source else "utf-8"
    title = re.search(rb"<title>(.*?)</title>", source, re.S).group(1).decode(charset)
    url = "file:///C:" + os.path.abspath(page)
    start = output.find("slot 9 NotifyContentsProgressState 0\n")
    named = output.find('NXHTMLExt_NotifyWindowURL 1 "%s" "%s"\n' % (title, url), max(start, 0))
    end = output.find("slot 9 NotifyContentsProgressState 1\n", max(named, 0))
    if start < 0 or named < 0 or end < 0:
        print(output)
        fail("the callbacks do not report start, title %r with URL %s, and end, in that order" % (title, url))


def main():
    kernelhost, kernel, page, references, out = sys.argv[1:6]
    name = os.path.splitext(os.path.basename(page))[0]
    own = os.path.join(references, "%s.%s.png" % (name, kernel))
    reference = own if os.path.exists(own) else os.path.join(references, name + ".png")
    command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + os.path.abspath(page), "--run-ms", "400",
               "--capture", out]
    for i, size in enumerate(FONT_SIZES):
        command += ["--pref", "FontSize%d=%d" % (i + 1, size)]
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        print(proc.stdout)
        fail("kernelhost exit code %d" % proc.returncode)
    for bad in ("Try to free invalid memory", "ASSERT"):
        if bad in proc.stdout:
            print(proc.stdout)
            fail("kernelhost reported: " + bad)
    check_callbacks(proc.stdout, page)
    if os.environ.get("NEXASIM_UPDATE_REFERENCE") == "1":
        with open(out, "rb") as f, open(reference, "wb") as g:
            g.write(f.read())
        print("reference written: " + reference)
        return

    from PIL import Image, ImageChops

    picture = Image.open(out).convert("RGB")
    expected = Image.open(reference).convert("RGB")
    if picture.size != expected.size:
        fail("the picture is %dx%d, the reference %dx%d" % (picture.size + expected.size))
    box = ImageChops.difference(picture, expected).getbbox()
    if box:
        differing = sum(1 for a, b in zip(picture.getdata(), expected.getdata()) if a != b)
        fail("%d pixels differ from %s, within %s" % (differing, reference, box))
    print("%s: %dx%d matches %s" % (name, picture.size[0], picture.size[1], reference))


if __name__ == "__main__":
    main()
