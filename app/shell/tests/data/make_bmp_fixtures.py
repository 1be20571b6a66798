#!/usr/bin/python3
"""Writes the bitmap-loader fixtures of this folder, and beside each the picture as PIL reads it (.png).

The 1-, 8- and 24-bit files are written by PIL itself; the forms PIL cannot
write (4 bits, top-down rows, run-length encoding, a short colour table) are
laid out here byte by byte and must open in PIL. Run it from this folder.
"""
import struct

from PIL import Image

W, H = 7, 5


def colour(x, y):
    return ((x * 37 + y * 11) % 256, (x * 13 + 90) % 256, (y * 59 + 20) % 256)


def file_header(size, offset):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset)


def info_header(width, height, bits, compression=0, image_size=0, used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size, 2835, 2835, used, 0)


def write_raw(name, info, table, bits):
    offset = 14 + len(info) + len(table)
    with open(name, "wb") as f:
        f.write(file_header(offset + len(bits), offset) + info + table + bits)


def check(name):
    image = Image.open(name)
    image.load()
    image.convert("RGB").save(name.replace(".bmp", ".png"))


# 1 bit: a chequer of black and white, written by PIL.
one = Image.new("1", (W, H))
for y in range(H):
    for x in range(W):
        one.putpixel((x, y), 255 if (x + y) % 2 else 0)
one.save("one_bit.bmp")

# 8 bits with a full palette, written by PIL.
eight = Image.new("P", (W, H))
eight.putpalette([c for i in range(256) for c in ((i * 7) % 256, (255 - i) % 256, (i * 3) % 256)])
for y in range(H):
    for x in range(W):
        eight.putpixel((x, y), (x * 30 + y * 5) % 256)
eight.save("eight_bit.bmp")

# 24 bits, bottom-up, written by PIL.
rgb = Image.new("RGB", (W, H))
for y in range(H):
    for x in range(W):
        rgb.putpixel((x, y), colour(x, y))
rgb.save("rgb24.bmp")

# 4 bits, 16 colours.
palette4 = [((i * 16) % 256, (255 - i * 16) % 256, (i * 40) % 256) for i in range(16)]
table4 = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette4)
rows = []
for y in range(H - 1, -1, -1):
    nibbles = [(x + 2 * y) % 16 for x in range(W)] + [0]
    row = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, W + 1, 2))
    rows.append(row + b"\0" * (-len(row) % 4))
write_raw("four_bit.bmp", info_header(W, H, 4), table4, b"".join(rows))

# 8 bits with a colour table of 20 entries (colours used 20).
table20 = b"".join(struct.pack("<BBBB", i * 12, 200 - i * 9, i * 5, 0) for i in range(20))
rows = []
for y in range(H - 1, -1, -1):
    row = bytes((x + y * 3) % 20 for x in range(W))
    rows.append(row + b"\0" * (-len(row) % 4))
write_raw("eight_bit_20.bmp", info_header(W, H, 8, used=20), table20, b"".join(rows))

# 24 bits, top-down (negative height).
rows = []
for y in range(H):
    row = b"".join(struct.pack("<BBB", *reversed(colour(x, y))) for x in range(W))
    rows.append(row + b"\0" * (-len(row) % 4))
write_raw("top_down.bmp", info_header(W, -H, 24), b"", b"".join(rows))

# 8 bits run-length encoded: runs, an absolute run, end of lines, end of bitmap.
table_rle = b"".join(struct.pack("<BBBB", (i * 50) % 256, (i * 90) % 256, (i * 20) % 256, 0) for i in range(6))
lines = [
    bytes([7, 1]),                                  # bottom row: seven of colour 1
    bytes([3, 2, 0, 4, 3, 4, 5, 0]),                # three of 2, then 3, 4, 5, 0 as they stand
    bytes([0, 3, 1, 2, 3, 0, 4, 4]),                # absolute 1, 2, 3 (padded), then four of 4
    bytes([2, 5, 5, 0]),                            # two of 5, five of 0
    bytes([7, 3]),                                  # top row: seven of 3
]
rle = b"".join(line + b"\0\0" for line in lines[:-1]) + lines[-1] + b"\0\1"
write_raw("rle8.bmp", info_header(W, H, 8, compression=1, image_size=len(rle), used=6), table_rle, rle)

for name in ("one_bit.bmp", "four_bit.bmp", "eight_bit.bmp", "eight_bit_20.bmp", "rgb24.bmp", "top_down.bmp",
             "rle8.bmp"):
    check(name)

with open("not_a_bitmap.bmp", "w") as f:
    f.write("this is a text file with a picture's name\n")
