#!/usr/bin/python3
"""End-to-end: a page that cannot be loaded shows the browser's own error page on the handset's screen.

    handset_errorpage_e2e.py NEXASIM HANDSET CASE REFERENCE_DIR OUT.png

The failure of CASE is made on the loopback as tests/pages/errorpage_e2e.py
makes it for kernelhost (a refused connection, a name the run's own name
server does not know, a server that never answers, ...). nexasim runs
without a display for a scratch user whose language is Japanese (the
language of the error page references) and writes the handset once the
page is done. The handset's screen must hold the kernelhost reference's
page (REFERENCE_DIR/errorpage-CASE.png) pixel for pixel, where the screen
shows pages; the program must end with exit code 1 and say what failed only
through the browser's box, never that the page could not be loaded while
the error page is on the screen.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "pages"))
from scratch_user import fail, scratch_env  # noqa: E402
import errorpage_e2e  # noqa: E402

NOT_LOADED = "nexasim: the page could not be loaded"
BOX = "nexasim: box: SK3ATX_INTERNAL_ERR_"
WHITE = 255


def seed_registry(config, prefs):
    """The run's own name server, where the case names one, as the user's network setting."""
    folder = os.path.join(config, "nexasim", "registry")
    os.makedirs(folder)
    with open(os.path.join(folder, "HKEY_CURRENT_USER.reg"), "w") as f:
        f.write("NEXASIM REGISTRY 1\n[Software\\QarTalvex\\KobiII\\Property]\n")
        for pref in prefs:
            name, value = pref.split("=", 1)
            f.write('"Pref%s"="%s"\n' % (name, value))
            if name == "PrimaryDNS":
                # Not the desktop's own name server, which may know the name.
                f.write('"PrefSecondaryDNS"="%s"\n' % value)


def find_page(picture, page):
    """Where the page's first line of text lies in the picture, as (x, y) of the page's corner; None if nowhere."""
    width, height = picture.size
    pw, ph = page.size
    rows = [page.crop((0, y, pw, y + 1)).tobytes() for y in range(ph)]
    first = next((y for y in range(ph) if any(b != WHITE for b in rows[y])), None)
    if first is None:
        fail("the reference shows no text")
    data = picture.tobytes()
    stride = width * 3
    for y in range(first, height - (ph - first) + 1):
        line = data[y * stride:(y + 1) * stride]
        at = line.find(rows[first])
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                return x, y - first
            at = line.find(rows[first], at + 1)
    return None


def main():
    program, handset, case, references, out = sys.argv[1:6]
    program, out = os.path.abspath(program), os.path.abspath(out)
    from PIL import Image, ImageChops

    keep, prefs = [], []
    with tempfile.TemporaryDirectory() as folder:
        url = errorpage_e2e.setup(case, folder, prefs, keep)
        env = scratch_env(folder, drop=("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"))
        env["LANG"] = "ja_JP.UTF-8"
        seed_registry(env["XDG_CONFIG_HOME"], prefs)
        command = [program, "--handset", handset, "--capture", out, "--capture-timeout", "40000", url]
        proc = subprocess.run(command, env=env, cwd=folder, timeout=100, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace")
    for sock in keep:
        sock.close()
    said = proc.stdout
    lines = said.splitlines()
    # An empty error answer is an answer: no box tells of it.
    if case != "empty404" and not any(l.startswith(BOX) for l in lines):
        fail("the browser's box did not tell of the failure of %s" % url, said)
    if any(l.startswith(NOT_LOADED) for l in lines):
        fail("the program says the page could not be loaded while the error page shows", said)
    if proc.returncode != (0 if case == "empty404" else 1):
        fail("exit code %d" % proc.returncode, said)

    page = Image.open(os.path.join(references, "errorpage-%s.png" % case)).convert("RGB")
    picture = Image.open(out).convert("RGB")
    corner = find_page(picture, page)
    if corner is None:
        fail("the screen in %s does not show the error page of %s" % (out, case), said)
    x, y = corner
    # The page's text, from its top to its last line, as kernelhost draws it.
    text = ImageChops.invert(page).getbbox()
    shown = picture.crop((x, y, x + page.size[0], y + text[3]))
    if ImageChops.difference(shown, page.crop((0, 0, page.size[0], text[3]))).getbbox():
        fail("the error page in %s differs from the reference's at (%d, %d)" % (out, x, y), said)
    print("%s on %s: the screen shows the error page at (%d, %d)" % (case, handset, x, y))


if __name__ == "__main__":
    main()
