#!/usr/bin/python3
"""End-to-end: a frame border dragged with the pointer moves the frames beside it; frames shown inline.

    frames_drag_e2e.py KERNELHOST KERNEL PAGES_DIR REFERENCE_DIR OUT_DIR

kernelhost opens the two-frame page (cols="30%,*"), once as it is and once
after its pointer was pressed on the border, moved to the right with the
button held and released there (--drag). Read along a row of the picture,
the border must have moved from the first column's edge to where the
pointer was released, the menu frame's page must be laid out again to
fill its wider frame up to it, and both pictures must match their
references (the main frame's text wrapped in its narrower frame). A border
the page marks noresize must stay where it is. With --frames-inline the
same page is a table of inline frames, each frame's page in its cell.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import end_cases, fail, scratch_env  # noqa: E402

ROW = 200          # a row below the frames' text
MENU = (0xFF, 0xFF, 0xCC)  # the menu frame's background
FOCUS_FRAME = (0, 0, 0xFF)  # the mark round the frame the focus is in
CASES = [
    # name, page, kernelhost's further options, the border's left edge after, reference name
    ("as the page gives it", "frames.html", [], 70, "frames.png"),
    ("dragged to the right", "frames.html", ["--drag", "74,100,150,100"], 146, "frames.drag-74-100-150-100.png"),
    ("a noresize border stays", "frames_noresize.html", ["--drag", "74,100,150,100"], 70, None),
    ("frames shown inline", "frames.html", ["--frames-inline"], 70, "frames.inline.png"),
]
# The two-frame page with its menu frame's border kept (written beside the run, its frames from PAGES_DIR).
NORESIZE = ('<html><head><title>Frames</title></head>\n<frameset cols="30%,*">\n'
            '<frame src="file:///C:{pages}/frames/menu.html" name="menu" noresize>\n'
            '<frame src="file:///C:{pages}/frames/one.html" name="main">\n</frameset></html>\n')


def border_left(picture):
    """The first column of the row, from the left, that is not the menu frame's: its colour or its focus mark."""
    for x in range(picture.size[0]):
        if picture.getpixel((x, ROW)) not in (MENU, FOCUS_FRAME):
            return x
    return None


def main():
    from PIL import Image, ImageChops

    kernelhost, kernel, pages, references, out_dir = sys.argv[1:6]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home)
        env["NEXASIM_DISPLAY"] = "headless"
        with open(os.path.join(home, "frames_noresize.html"), "w") as f:
            f.write(NORESIZE.format(pages=os.path.abspath(pages)))
        for name, page, options, edge, reference in CASES:
            path = os.path.join(pages if os.path.exists(os.path.join(pages, page)) else home, page)
            out = os.path.join(out_dir, "frames-drag-%s.png" % name.replace(" ", "-"))
            command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + os.path.abspath(path), "--capture", out]
            command += options
            run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                                 text=True)
            if run.returncode != 0:
                failures.append("%s: kernelhost exited with %d: %s" % (name, run.returncode, run.stdout[-400:]))
                continue
            picture = Image.open(out).convert("RGB")
            found = border_left(picture)
            if found != edge:
                failures.append("%s: the border starts at x=%s, not %d" % (name, found, edge))
            if reference:
                expected = Image.open(os.path.join(references, reference)).convert("RGB")
                if expected.size != picture.size or ImageChops.difference(picture, expected).getbbox():
                    failures.append("%s: the picture %s differs from %s" % (name, out, reference))
    end_cases(failures, CASES)


if __name__ == "__main__":
    main()
