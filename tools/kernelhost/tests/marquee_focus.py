#!/usr/bin/python3
"""End-to-end: the focus mark follows the keys on a page with a marquee.

    marquee_focus.py KERNELHOST KERNEL PAGES_DIR

Two links stand one above the other, a marquee beside them on the screen or
below the fold. kernelhost sends the keys in one go (they fall in one step of
the core, the marquee's moves between them), then captures the window. The
link with the focus shows it in its colours: its place is mostly the focus
blue, the other link's only its text.
"""
import sys
import tempfile

from captures import capturer

BLUE = (0, 0, 255)
LINKS = "<a href=\"x1.html\">one</a><br><a href=\"x2.html\">two</a>"
PAGES = {
    "marquee_shown.html": "<html><body>%s\n<marquee>moving</marquee></body></html>" % LINKS,
    "marquee_below.html": "<html><body>%s%s<marquee>moving</marquee></body></html>" % (LINKS, "<br>x" * 60),
}
# The places of the two links, as (left, top, right, bottom).
PLACES = {"one": (0, 0, 18, 12), "two": (0, 12, 18, 24)}
CASES = [
    # keys, the link marked
    ("15", "one"),
    ("15,15", "two"),
    ("15,15,14", "one"),
]


def marked(picture):
    def blue_share(box):
        left, top, right, bottom = box
        pixels = [picture.getpixel((x, y)) for x in range(left, right) for y in range(top, bottom)]
        return sum(p == BLUE for p in pixels) / len(pixels)

    return [name for name, box in PLACES.items() if blue_share(box) > 0.5]


def main():
    kernelhost, kernel, pages = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as out_dir:
        capture = capturer(kernelhost, kernel, pages, PAGES, out_dir, failures)
        for page in PAGES:
            for keys, want in CASES:
                name = "%s, keys %s" % (page, keys)
                picture = capture(name, page, keys)
                if picture is None:
                    continue
                seen = marked(picture)
                if seen != [want]:
                    failures.append("%s: marked %s, wanted %s" % (name, seen or "none", want))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
