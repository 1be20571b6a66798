#!/usr/bin/python3
"""Writes the multipart pages of tests/pages from the pictures beside them.

    make_pages.py

related.mht: a saved page (multipart/related) whose root HTML part is
quoted-printable, with one picture found by its Content-ID (cid:) and one by
its Content-Location (a name that is no file), both Base64. mixed.mht: a
multipart/mixed document whose first part is itself multipart/related (an
HTML page with a cid: picture), followed by a picture part that the page
names by its Content-Location. Run again after changing a picture.
"""
import base64
import os
import quopri

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "..", "pictures")


def picture(name):
    with open(os.path.join(PICTURES, name), "rb") as f:
        data = base64.encodebytes(f.read()).decode("ascii")
    return data.replace("\n", "\r\n").rstrip("\r\n")


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def related():
    page = crlf("""<html>
<head><title>Related</title></head>
<body>
<p>A saved page: <img src="cid:dot@pages.test" alt="dot"> by its Content-ID, and
<img src="parts/green-part.png" alt="green"> by its Content-Location.</p>
<p>The page itself came quoted-printable, with soft line breaks in this long sentence that goes on past seventy-six characters.</p>
</body>
</html>
""")
    quoted = quopri.encodestring(page.encode("ascii")).decode("ascii")
    return crlf("""MIME-Version: 1.0
Subject: Related
Content-Type: multipart/related; boundary="----=_saved_0001"; type="text/html"

This is a multi-part message in MIME format.

------=_saved_0001
Content-Type: text/html; charset="us-ascii"
Content-Transfer-Encoding: quoted-printable

""") + quoted.rstrip("\r\n") + crlf("""
------=_saved_0001
Content-Type: image/png
Content-Transfer-Encoding: base64
Content-ID: <dot@pages.test>

""") + picture("dot.png") + crlf("""
------=_saved_0001
Content-Type: image/png
Content-Transfer-Encoding: base64
Content-Location: parts/green-part.png

""") + picture("green.png") + crlf("""
------=_saved_0001--
""")


def mixed():
    page = crlf("""<html>
<head><title>Mixed</title></head>
<body bgcolor="#ffffe0">
<p>The first part of a mixed document is a related one: <img src="cid:tile@pages.test" alt="tile"></p>
<p>The attachment after it: <img src="parts/anim-part.gif" alt="anim"></p>
</body>
</html>
""")
    return crlf("""MIME-Version: 1.0
Subject: Mixed
Content-Type: multipart/mixed; boundary=outer

--outer
Content-Type: multipart/related; boundary=inner

--inner
Content-Type: text/html

""") + page.rstrip("\r\n") + crlf("""
--inner
Content-Type: image/png
Content-ID: <tile@pages.test>
Content-Transfer-Encoding: base64

""") + picture("tile.png") + crlf("""
--inner--

--outer
Content-Type: image/gif
Content-Location: parts/anim-part.gif
Content-Transfer-Encoding: base64

""") + picture("anim.gif") + crlf("""
--outer--
""")


for name, text in (("related.mht", related()), ("mixed.mht", mixed())):
    with open(os.path.join(HERE, "..", name), "wb") as f:
        f.write(text.encode("ascii"))
