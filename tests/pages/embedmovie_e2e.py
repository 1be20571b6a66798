#!/usr/bin/python3
"""End-to-end: a page embedding movies of our own, drawn as pages_e2e.py draws the pages of tests/pages.

    embedmovie_e2e.py FOLDER pages_e2e.py-ARGUMENTS...

Writes embedmovie.html into FOLDER with the movies it embeds, a plain one (FWS) and a compressed one (CWS), each
showing one background colour, and an embed of a type no plug-in serves; then runs pages_e2e.py on that page with
the arguments given, PAGE being the written page.
"""
import os
import struct
import subprocess
import sys
import zlib

PAGE = """<html><head><title>embedmovie</title></head><body bgcolor="#ffffe0">
<p>A plain movie, a compressed one, and a type no plug-in shows:</p>
<embed src="embedmovie_plain.swf" type="application/x-shockwave-flash" width="80" height="40">
<embed src="embedmovie_packed.swf" width="60" height="60" bgcolor="#00a000">
<embed src="embedmovie.xyz" type="application/x-unknown" width="50" height="40">
<p>after</p>
</body></html>
"""


def rect_bits(width_twips, height_twips):
    """The frame rectangle: 5 bits of field size, then xmin, xmax, ymin, ymax."""
    nbits = 16
    bits = format(nbits, "05b") + "".join(format(v, "0%db" % nbits) for v in (0, width_twips, 0, height_twips))
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def movie(rgb, frames, compressed, rate=12):
    body = rect_bits(2400, 1600) + struct.pack("<HH", rate << 8, frames)
    for _ in range(frames):
        body += tag(9, bytes(rgb)) + tag(1)
    body += tag(0)
    total = 8 + len(body)
    head = (b"CWS" if compressed else b"FWS") + bytes([8]) + struct.pack("<I", total)
    return head + (zlib.compress(body) if compressed else body)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "embedmovie.html"), "w") as f:
        f.write(PAGE)
    with open(os.path.join(folder, "embedmovie_plain.swf"), "wb") as f:
        f.write(movie((0xC0, 0x20, 0x20), 2, False))
    with open(os.path.join(folder, "embedmovie_packed.swf"), "wb") as f:
        f.write(movie((0x20, 0x40, 0xC0), 3, True))
    args = sys.argv[2:]
    # PAGE is the fourth argument of pages_e2e.py: the mode, the program, the kernel or handset, then the page.
    args[3] = os.path.join(folder, "embedmovie.html")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages_e2e.py")
    sys.exit(subprocess.run([sys.executable, script] + args).returncode)


if __name__ == "__main__":
    main()
