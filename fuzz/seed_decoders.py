#!/usr/bin/env python3
"""Seeds of the image decoder fuzz targets, made from the shared test images and a few GIFs of our own.

Usage: seed_decoders.py CORPUS_DIR OUT_DIR. Writes OUT_DIR/{gif,bmp,png,jpeg}/;
every seed is four option bytes and an image (see fuzz_image_decoder.cpp).
"""
import os
import struct
import sys


def lzw_codes(pixels, min_size):
    # Codes that never widen: a clear code before every few literals.
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    room = (1 << width) - end - 1
    codes = []
    for i, p in enumerate(pixels):
        if i % max(room, 1) == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([min_size]) + blocks + b"\0"


def gif(w, h, frames, loop=True):
    b = bytearray(b"GIF89a" + struct.pack("<HH", w, h) + bytes([0x81, 0, 0]))
    b += bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    if loop:
        b += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for (left, top, fw, fh, interlace, disposal, trans) in frames:
        flags = (disposal << 2) | (1 if trans >= 0 else 0)
        b += bytes([0x21, 0xF9, 4, flags]) + struct.pack("<H", 5) + bytes([max(trans, 0), 0])
        b += b"\x2c" + struct.pack("<HHHH", left, top, fw, fh) + bytes([0x40 if interlace else 0])
        b += lzw_codes([(x + y) % 4 for y in range(fh) for x in range(fw)], 2)
    return bytes(b + b"\x3b")


def main():
    corpus, out = sys.argv[1], sys.argv[2]
    # The last two tidy shown frames and ask a JPEG for 16-bit frames (5-6-5, then 1-5-5-5).
    options = [bytes([7, 0, 0, 0]), bytes([91, 1, 0, 0]), bytes([33, 2, 24, 0]), bytes([200, 1, 9, 0x9B]),
               bytes([57, 4 | 8, 0xFF, 0]), bytes([141, 4 | 8 | 16, 40, 0])]
    picks = {
        "png": [os.path.join(corpus, "pngsuite", n) for n in sorted(os.listdir(os.path.join(corpus, "pngsuite")))
                if n.endswith(".png")][::6],
        "bmp": [os.path.join(corpus, d, n) for d in ("pngsuite-bmp", "pngsuite-bmp24")
                for n in sorted(os.listdir(os.path.join(corpus, d)))[::12]],
        "jpeg": [os.path.join(corpus, "jpeg", n) for n in ("testorig.jpg", "testimgint.jpg", "testimgari.jpg")],
    }
    gifs = [
        gif(16, 16, [(0, 0, 16, 16, False, 0, -1)], loop=False),
        gif(20, 29, [(0, 0, 20, 29, True, 1, -1), (3, 4, 9, 13, True, 2, 0)]),
        gif(12, 10, [(2, 2, 6, 5, False, 2, 1), (0, 0, 12, 10, False, 3, -1), (5, 20, 4, 4, False, 0, -1)]),
    ]
    for kind in ("gif", "bmp", "png", "jpeg"):
        os.makedirs(os.path.join(out, kind), exist_ok=True)
        images = gifs if kind == "gif" else [open(p, "rb").read() for p in picks[kind]]
        for i, data in enumerate(images):
            for j, opt in enumerate(options):
                with open(os.path.join(out, kind, "seed%02d_%d" % (i, j)), "wb") as f:
                    f.write(opt + data)


if __name__ == "__main__":
    main()
