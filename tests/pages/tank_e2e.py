#!/usr/bin/python3
"""End-to-end: a page far larger than the kernel's memory tank, with no page-size limit.

    tank_e2e.py KERNELHOST KERNEL OUT_DIR

The page (13 MB of short paragraphs) is written here, not kept in the tree.
kernelhost loads it through the kernel with the limit off: its first lines
must be drawn, one line must say that its load ended with an error, and a
small page loaded after it must be drawn whole. So must a small page loaded
after one whose script filled the tank with the elements of an array.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import fail  # noqa: E402

ERROR_LINE = "kernelhost: the page's load ended with an error; the window shows what arrived of it"


def ink_rows(path):
    """The rows of the picture that hold any dark pixel."""
    picture = Image.open(path).convert("L")
    width, height = picture.size
    pixels = picture.load()
    return [y for y in range(height) if any(pixels[x, y] < 128 for x in range(width))]


def run(kernelhost, kernel, urls, out):
    command = [kernelhost, kernel, "--direct", "--pref", "MaxPageSize=0", "--capture", out]
    for url in urls:
        command += ["--url", url]
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    proc = subprocess.run(command, env=env, timeout=240, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for bad in ("ASSERT", "Try to free invalid memory", "--capture: the page was not done"):
        if bad in proc.stdout:
            fail("kernelhost reported: " + bad)
    return proc


def main():
    kernelhost, kernel, out_dir = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as folder:
        big = os.path.join(folder, "beyond_tank.html")
        with open(big, "w") as f:
            f.write("<html><body>\n")
            written, i = 0, 0
            while written < 13 * 1024 * 1024:
                line = "<p>Line %d of a page larger than the tank, with words that wrap.</p>\n" % i
                f.write(line)
                written += len(line)
                i += 1
            f.write("</body></html>\n")
        small = os.path.join(folder, "after_tank.html")
        with open(small, "w") as f:
            f.write("<html><body><p>The page after.</p></body></html>\n")

        filler = os.path.join(folder, "script_fills_tank.html")
        with open(filler, "w") as f:
            f.write("<html><body><p>Filling.</p><script>var keep = [], s = 'x';"
                    " while (true) keep.push(s + keep.length);</script></body></html>\n")

        first = os.path.join(out_dir, "tank-%s-beyond.png" % kernel)
        proc = run(kernelhost, kernel, ["file:///C:" + big], first)
        if ERROR_LINE not in proc.stdout:
            print(proc.stdout[-4000:])
            fail("no line says that the load ended with an error")
        rows = ink_rows(first)
        if not rows or rows[0] > 20:
            fail("the page's first lines are not drawn (ink in rows %s)" % rows[:3])
        if len(rows) < 100:
            fail("only %d rows of the screen hold text" % len(rows))

        after = os.path.join(out_dir, "tank-%s-after.png" % kernel)
        proc = run(kernelhost, kernel, ["file:///C:" + big, "file:///C:" + small], after)
        if proc.returncode != 0:
            print(proc.stdout[-4000:])
            fail("kernelhost exit code %d" % proc.returncode)
        rows = ink_rows(after)
        if not rows or rows[-1] > 40:
            fail("the page after is not what is drawn (ink in rows %s..%s)" % (rows[:1], rows[-1:]))

        after_script = os.path.join(out_dir, "tank-%s-after-script.png" % kernel)
        proc = run(kernelhost, kernel, ["file:///C:" + filler, "file:///C:" + small], after_script)
        rows = ink_rows(after_script)
        if proc.returncode != 0 or not rows or rows[-1] > 40:
            print(proc.stdout[-4000:])
            fail("the page after a script that filled the tank is not drawn (exit code %d, ink in rows %s..%s)"
                 % (proc.returncode, rows[:1], rows[-1:]))
    print("%s: what arrived of a page beyond the tank is drawn, and the next page after it or after"
          " a script that filled the tank" % kernel)


if __name__ == "__main__":
    main()
