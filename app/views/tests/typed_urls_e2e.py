#!/usr/bin/python3
"""End-to-end: an address typed into Jump to URL is kept for the next start.

    typed_urls_e2e.py NEXASIM PAGES_FOLDER

Run under xvfb-run. nexasim shows the page of links on the NX901 handset;
File > Jump to URL takes an address typed with synthetic X keys (XTEST),
then the window system's close request ends the program. The user's
settings then hold the address as the newest typed one, which the next
start offers in its Input URL box and URL bar. Without an X server or
python3-xlib the test is skipped (exit code 77).
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_e2e import Session, require_x  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

TYPED = "file:///C:/typed/page.html"


def type_text(s, text):
    names = {"/": "slash", ":": "colon", ".": "period", "_": "underscore"}
    for ch in text:
        s.key(names.get(ch, ch), modifier="Shift_L" if ch == ":" or ch.isupper() else None)


def kept_typed_urls(home):
    """The section of typed addresses in the user's settings, as its lines."""
    path = os.path.join(home, "config", "nexasim", "registry", "HKEY_CURRENT_USER.reg")
    if not os.path.exists(path):
        return []
    lines, inside = [], False
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").splitlines():
            if raw.startswith("["):
                inside = raw.endswith("\\InputURL]")
            elif inside and raw:
                lines.append(raw)
    return lines


def main():
    from main_window_e2e import close_window

    program, pages = sys.argv[1:3]
    require_x()
    page = "file:///C:" + os.path.join(os.path.abspath(pages), "window_links.html")
    with tempfile.TemporaryDirectory() as home:
        s = Session(program, page, scratch_env(home, display="sdl", keep_display=True), os.path.join(home, "shot"))
        try:
            main_rect, screen_rect = s.rect(s.main), s.rect(s.screen)
            # Keys go to the window under the pointer (no window manager).
            s.move(screen_rect[0] + 128, screen_rect[1] + 300)
            s.key("F10")
            s.wait_other(True, "F10 opened no menu")
            for name in ("Down", "Right", "Down", "Down", "Return"):  # File > Jump to URL
                s.key(name)
            deadline = time.time() + 10
            box = None
            while time.time() < deadline and box is None:
                box = next((w for w in s.others() if (w.get_wm_name() or "") == "Input URL"), None)
                time.sleep(0.1)
            if box is None:
                fail("File > Jump to URL showed no Input URL box")
            r = s.rect(box)
            s.move((r[0] + r[2]) // 2, r[1] + 20)
            type_text(s, TYPED)
            s.key("Return")
            s.wait_other(False, "the Input URL box did not close")
            code = close_window(s.disp, s.main, s.proc)
            if code != 0:
                fail("exit code %d" % code)
        finally:
            if s.proc.poll() is None:
                s.proc.kill()
        kept = kept_typed_urls(home)
        if '"Address0"="%s"' % TYPED not in kept or '"Count"="1"' not in kept:
            fail("the typed address was not kept for the next start: %r" % kept)
    print("ok")


if __name__ == "__main__":
    main()
