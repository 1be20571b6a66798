#!/usr/bin/env python3
"""Writes the PDF documents the glue library's tests open.

  make_fixtures.py OUTDIR

basic.pdf: three pages of text with an image, links (to page 3, to a web
address, to another file) and a two-level outline; japanese.pdf: text in a
composite font of the Japanese collection that is not embedded; damaged.pdf:
basic.pdf cut short with its cross-reference table gone;
claimed-pages.pdf, claimed-four.pdf and negative-pages.pdf: one page whose
page tree counts 200,000, 4 (as many as the cross-reference's entries) or
-2,147,483,648; inherited.pdf: two
pages whose boxes and turn come from their page tree, the second overriding
them; wide.pdf: two pages far wider than tall;
many-links.pdf: thirty pages of ten web links each;
chained-outline.pdf: outline entries whose actions chain further actions,
one chain leading back into itself, another naming the same actions over
and over. With qpdf present,
also linear.pdf (basic.pdf linearised), long-linear.pdf (forty pages of
different lengths, linearised) and password.pdf (user password "user").
"""
import os
import shutil
import subprocess
import sys
import zlib


def write_pdf(path, objects, root=1, info=None):
    """objects: list of byte strings, object n at index n - 1."""
    out = bytearray(b"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    trailer = b"<< /Size %d /Root %d 0 R" % (len(objects) + 1, root)
    if info:
        trailer += b" /Info %d 0 R" % info
    out += b"trailer\n" + trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with open(path, "wb") as f:
        f.write(out)


def stream(data, extra=b""):
    packed = zlib.compress(data)
    return b"<< /Length %d /Filter /FlateDecode %s>>\nstream\n" % (len(packed), extra) + packed + b"\nendstream"


def basic(path):
    # 1 catalog, 2 pages, 3..5 pages, 6..8 contents, 9 font, 10 image,
    # 11..13 links, 14 outlines, 15..18 outline entries, 19 info
    pages = []
    contents = []
    for n in range(3):
        text = b"BT /F1 24 Tf 72 700 Td (Hello PDF page %d) Tj ET\n" % (n + 1)
        text += b"BT /F1 14 Tf 72 660 Td (needle on page %d) Tj ET\n" % (n + 1) if n != 1 else b""
        if n == 0:
            text += b"BT /F1 14 Tf 72 600 Td (Go to page three) Tj ET\n"
            text += b"BT /F1 14 Tf 72 560 Td (Visit the web) Tj ET\n"
            text += b"BT /F1 14 Tf 72 520 Td (Another file) Tj ET\n"
            text += b"q 200 0 0 100 72 380 cm /Im1 Do Q\n"
            text += b"0 0.5 0 rg 300 380 150 100 re f\n"
        contents.append(stream(text))
        annots = b" /Annots [11 0 R 12 0 R 13 0 R]" if n == 0 else b""
        pages.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
                     b" /Resources << /Font << /F1 9 0 R >> /XObject << /Im1 10 0 R >> >>%s >>" % (6 + n, annots))
    pixels = bytearray()
    for y in range(16):
        for x in range(32):
            pixels += bytes(((x * 8) & 255, (y * 16) & 255, 128))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /Outlines 14 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        *pages,
        *contents,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream(bytes(pixels), b"/Type /XObject /Subtype /Image /Width 32 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8 "),
        b"<< /Type /Annot /Subtype /Link /Rect [72 595 250 620] /Border [0 0 0] /Dest [5 0 R /XYZ 0 792 0] >>",
        b"<< /Type /Annot /Subtype /Link /Rect [72 555 250 580] /Border [0 0 0] /A << /S /URI /URI (http://example.com/next) >> >>",
        b"<< /Type /Annot /Subtype /Link /Rect [72 515 250 540] /Border [0 0 0] /A << /S /GoToR /F (other.pdf) /D [0 /Fit] >> >>",
        b"<< /Type /Outlines /First 15 0 R /Last 18 0 R /Count 4 >>",
        b"<< /Title (Chapter 1) /Parent 14 0 R /Next 18 0 R /First 16 0 R /Last 17 0 R /Count 2 /Dest [3 0 R /XYZ 0 792 0] >>",
        b"<< /Title (Section 1.1) /Parent 15 0 R /Next 17 0 R /Dest [4 0 R /XYZ 0 792 0] >>",
        b"<< /Parent 15 0 R /Prev 16 0 R /A << /S /GoTo /D [5 0 R /XYZ 0 792 0] >> >>",
        b"<< /Title <FEFF00430068006100700074006500720020D83DDE00> /Parent 14 0 R /Prev 15 0 R /Dest [5 0 R /Fit] >>",
        b"<< /Title (Basic fixture) /Author (The tests) >>",
    ]
    write_pdf(path, objects, info=19)


def japanese(path):
    text = "日本語のテスト"
    hexed = text.encode("utf-16-be").hex().upper().encode()
    content = b"BT /F1 32 Tf 72 700 Td <" + hexed + b"> Tj ET\nBT /F2 18 Tf 72 640 Td (Japanese text) Tj ET\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R /F2 8 0 R >> >> >>",
        stream(content),
        b"<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular-UniJIS-UCS2-H /Encoding /UniJIS-UCS2-H"
        b" /DescendantFonts [6 0 R] >>",
        b"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular"
        b" /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> /FontDescriptor 7 0 R /DW 1000 >>",
        b"<< /Type /FontDescriptor /FontName /KozMinPro-Regular /Flags 6 /FontBBox [0 -200 1000 900]"
        b" /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    write_pdf(path, objects)


def long(path):
    # 1 catalog, 2 pages, 3..42 pages, 43..82 contents, 83 font; the pages'
    # lengths differ, so that the page length column of the hints is not empty.
    count = 40
    pages = []
    contents = []
    for n in range(count):
        text = b"".join(b"BT /F1 12 Tf 72 %d Td (Line %d of page %d) Tj ET\n" % (700 - 14 * i, i, n + 1)
                        for i in range(1 + n % 7))
        contents.append(b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream")
        pages.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
                     b" /Resources << /Font << /F1 %d 0 R >> >> >>" % (3 + count + n, 3 + 2 * count))
    kids = b" ".join(b"%d 0 R" % (3 + n) for n in range(count))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, count),
        *pages,
        *contents,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    write_pdf(path, objects)


def damaged(source, path):
    with open(source, "rb") as f:
        data = f.read()
    cut = data[: data.index(b"xref")]
    # A stream whose length lies and an object left open.
    cut = cut.replace(b"/Length", b"/Length 99999 /Ignored", 1)
    with open(path, "wb") as f:
        f.write(cut[: len(cut) - 40])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    basic(os.path.join(out, "basic.pdf"))
    japanese(os.path.join(out, "japanese.pdf"))
    damaged(os.path.join(out, "basic.pdf"), os.path.join(out, "damaged.pdf"))
    for name, count in (("claimed-pages.pdf", 200000), ("claimed-four.pdf", 4),
                        ("negative-pages.pdf", -2147483648)):
        write_pdf(os.path.join(out, name),
                  [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count %d >>" % count,
                   b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"])
    write_pdf(os.path.join(out, "inherited.pdf"),
              [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 400] /CropBox [10 20 290 380]"
               b" /Rotate 90 >>",
               b"<< /Type /Page /Parent 2 0 R >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 600] /CropBox [0 0 500 600] /Rotate 0 >>"])
    write_pdf(os.path.join(out, "wide.pdf"),
              [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 100] >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 100] >>"])
    count, per_page = 30, 10
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % (3 + n) for n in range(count)), count)]
    for n in range(count):
        annots = b" ".join(b"%d 0 R" % (3 + count + n * per_page + i) for i in range(per_page))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [%s] >>" % annots)
    for n in range(count):
        for i in range(per_page):
            objects.append(b"<< /Type /Annot /Subtype /Link /Rect [10 %d 190 %d] /Border [0 0 0]"
                           b" /A << /S /URI /URI (http://example.com/%d/%d) >> >>" % (10 + 18 * i, 26 + 18 * i, n, i))
    write_pdf(os.path.join(out, "many-links.pdf"), objects)
    # Information longer than any buffer of a kilobyte, in letters of two UTF-16 bytes.
    write_pdf(os.path.join(out, "long-info.pdf"),
              [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
               b"<< /Title <FEFF" + b"3042" * 1500 + b"0045004E0044> /Author (%s) >>" % (b"a" * 3000)], info=4)
    write_pdf(os.path.join(out, "chained-outline.pdf"),
              [b"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
               b"<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2 >>",
               b"<< /Title (Chain) /Parent 5 0 R /Next 7 0 R /A << /S /GoTo /D [4 0 R /XYZ 0 200 0]"
               b" /Next [<< /S /URI /URI (http://example.com/a) >>"
               b" << /S /URI /URI (http://example.com/b) /Next << /S /URI /URI (http://example.com/c) >> >>] >> >>",
               b"<< /Title (Loop) /Parent 5 0 R /Prev 6 0 R /A 8 0 R >>",
               b"<< /S /URI /URI (http://example.com/loop) /Next [8 0 R 9 0 R] >>",
               # Thirty actions each naming the next twice: a billion runs in all.
               *(b"<< /S /Named /N /FirstPage /Next [%d 0 R %d 0 R] >>" % (n + 1, n + 1) for n in range(9, 39)),
               b"<< /S /Named /N /FirstPage >>"])
    qpdf = shutil.which("qpdf")
    if qpdf:
        subprocess.run([qpdf, "--linearize", os.path.join(out, "basic.pdf"), os.path.join(out, "linear.pdf")], check=True)
        long(os.path.join(out, "long.pdf"))
        subprocess.run([qpdf, "--linearize", os.path.join(out, "long.pdf"), os.path.join(out, "long-linear.pdf")], check=True)
        subprocess.run([qpdf, "--encrypt", "user", "owner", "128", "--use-aes=y", "--",
                        os.path.join(out, "basic.pdf"), os.path.join(out, "password.pdf")], check=True)


if __name__ == "__main__":
    main()
