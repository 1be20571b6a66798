#!/usr/bin/python3
"""End-to-end: a frame chosen with the keys is shown over the whole window, and the frame
that has the focus shows the focus frame.

    frame_alone.py KERNELHOST KERNEL PAGES_DIR

The page splits the window into a red frame above a blue one (rows="40%,*").
kernelhost sends the keys, then captures the window. Down chooses a frame,
the select key selects it: the selected frame's colour must then fill the
window from top to bottom, no border between. Back leaves the selection and
the two frames are in their places again. A link followed in the selected
frame loads its page there, still over the whole window; one into the other
frame shows both frames again, the other with the linked page. After the
selected frame scrolled, back shows the other frame as its page gives it.
kernelhost's --then back is that key: it too leaves the selection, without
a step through the history.

On a page of two white frames the focus frame (one blue pixel round the
frame) marks the frame the keys' focus is in, and no frame while one is
selected.
"""
import sys
import tempfile

from captures import capturer

RED, BLUE, GREEN, YELLOW = (255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 255, 0)
ROWS = (60, 129, 300)  # in the upper frame, on the border between them, in the lower frame
PAGES = {
    "fs.html": '<html><frameset rows="40%,*"><frame name="upper" src="a.html"><frame src="b.html"></frameset></html>',
    "a.html": '<html><body bgcolor="#ff0000"><a href="x.html">next</a></body></html>',
    "b.html": '<html><body bgcolor="#0000ff"><a href="y.html" target="upper">y</a></body></html>',
    "x.html": '<html><body bgcolor="#00ff00">x</body></html>',
    "y.html": '<html><body bgcolor="#ffff00">y</body></html>',
    "long.html": '<html><body bgcolor="#ff0000">%s</body></html>' % "".join("line %d<br>" % i for i in range(80)),
    "fslong.html": '<html><frameset rows="40%,*"><frame src="long.html"><frame src="b.html"></frameset></html>',
    "fw.html": '<html><frameset rows="40%,*"><frame src="w.html"><frame src="w.html"></frameset></html>',
    "w.html": '<html><body bgcolor="#ffffff">w</body></html>',
}
CASES = [
    # name, keys, colours at ROWS (None: neither frame's colour)
    ("as the page gives it", None, (RED, None, BLUE)),
    ("the lower frame selected", "15,12", (BLUE, BLUE, BLUE)),
    ("the upper frame selected", "15,15,12", (RED, RED, RED)),
    ("back leaves the selection", "15,12,20", (RED, None, BLUE)),
    ("kernelhost's back is that key", ("15,12", "back"), (RED, None, BLUE)),
    ("and steps no page back", ("15,15,12,15,12", "back"), (GREEN, None, BLUE)),
    ("a link followed in the selected frame", "15,15,12,15,12", (GREEN, GREEN, GREEN)),
    ("a link into the other frame", "15,12,15,12", (YELLOW, None, BLUE)),
    ("back after a scroll in the selected frame", "15,15,12,15,20", (RED, None, BLUE), "fslong.html"),
]
# The left edge of each frame of fw.html: (0, 60) in the upper, (0, 300) in the lower.
MARKS = ((0, 60), (0, 300))
FOCUS_CASES = [
    # name, keys, the frames marked (upper, lower)
    ("the first frame has the focus as the page comes", None, (True, False)),
    ("down takes it to the lower frame", "15", (False, True)),
    ("and down again back to the upper", "15,15", (True, False)),
    ("a selected frame is marked by none", "15,12", (False, False)),
    ("back shows the mark on the frame that was selected", "15,12,20", (False, True)),
]


def main():
    kernelhost, kernel, pages = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as out_dir:
        capture = capturer(kernelhost, kernel, pages, PAGES, out_dir, failures)
        for name, keys, colours, *page in CASES:
            picture = capture(name, page[0] if page else "fs.html", keys)
            if picture is None:
                continue
            seen = tuple(picture.getpixel((120, y)) for y in ROWS)
            for y, want, got in zip(ROWS, colours, seen):
                if want is None and got in (RED, BLUE, GREEN, YELLOW) or want is not None and got != want:
                    failures.append("%s: at y %d %s, wanted %s" % (name, y, got, want or "a border"))
        for name, keys, marked in FOCUS_CASES:
            picture = capture(name, "fw.html", keys)
            if picture is None:
                continue
            for at, want in zip(MARKS, marked):
                if (picture.getpixel(at) == BLUE) != want:
                    failures.append("%s: at %s %s, wanted %s" % (name, at, picture.getpixel(at),
                                                                "the focus frame" if want else "no mark"))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
