#!/usr/bin/python3
"""End-to-end: a movie of a version its build's player cannot show.

    movieversion_e2e.py KERNELHOST KERNEL refused|played

Writes a page of two movies, one of version 8 in red and one of version 9 in
blue, and captures it in KERNEL. The version 8 movie shows its colour in
every build; the version 9 one shows it where the build's player takes it
("played") and is refused with the placeholder where it does not
("refused", the BREK08-1st build).
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import CAPTURE_ROOM, fail, scratch_env  # noqa: E402

RED = (0xC0, 0x20, 0x20)
BLUE = (0x20, 0x40, 0xC0)


def tag(code, body=b""):
    return struct.pack("<H", code << 6 | len(body)) + body


def movie(version, rgb):
    """One frame of one background colour, 120 by 80 twips' worth of 16-bit rectangle fields."""
    nbits = 16
    bits = format(nbits, "05b") + "".join(format(v, "0%db" % nbits) for v in (0, 2400, 0, 1600))
    bits += "0" * (-len(bits) % 8)
    rect = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    body = rect + struct.pack("<HH", 12 << 8, 1) + tag(9, bytes(rgb)) + tag(1) + tag(0)
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body


def colour_counts(path):
    """How many pixels of each colour an 8-bit RGB or RGBA PNG holds."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat = 8, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, chunk = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    if depth != 8 or colour not in (2, 6):
        fail("the capture is no 8-bit RGB picture")
    step = 3 if colour == 2 else 4
    raw, stride, counts = zlib.decompress(idat), width * step, {}
    above = bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - step] if x >= step else 0
            b, c = above[x], above[x - step] if x >= step else 0
            p = a + b - c
            paeth = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
            row[x] = (row[x] + (0, a, b, (a + b) // 2, paeth)[kind]) & 0xFF
        for x in range(0, stride, step):
            rgb = tuple(row[x:x + 3])
            counts[rgb] = counts.get(rgb, 0) + 1
        above = row
    return counts


def main():
    kernelhost, kernel, expected = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as home:
        for version, rgb in ((8, RED), (9, BLUE)):
            with open(os.path.join(home, "v%d.swf" % version), "wb") as f:
                f.write(movie(version, rgb))
        page = os.path.join(home, "page.html")
        with open(page, "w") as f:
            f.write('<html><body bgcolor="white"><embed src="v8.swf" width="80" height="40"><br>'
                    '<embed src="v9.swf" width="80" height="40"></body></html>')
        picture = os.path.join(home, "page.png")
        run = subprocess.run([kernelhost, kernel, "--direct", "--url", "file:///C:" + page, "--run-ms", "2000",
                              "--capture", picture] + CAPTURE_ROOM, env=scratch_env(home), timeout=120,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            fail("kernelhost exit code %d" % run.returncode, run.stdout.decode("utf-8", "replace")[-3000:])
        shown = colour_counts(picture)
        if shown.get(RED, 0) < 80 * 40:
            fail("the version 8 movie did not show its colour: %d pixels" % shown.get(RED, 0))
        blue = shown.get(BLUE, 0)
        if expected == "played" and blue < 80 * 40:
            fail("the version 9 movie did not play: %d pixels of its colour" % blue)
        if expected == "refused" and blue:
            fail("the version 9 movie played: %d pixels of its colour" % blue)
    print("ok")


if __name__ == "__main__":
    main()
