#!/usr/bin/python3
"""End-to-end: the kernel's windows as tabs above the floating screen, as a user meets them.

    tabs_e2e.py NEXASIM PAGES_FOLDER OUT_PREFIX

Run under xvfb-run. nexasim shows the page of links on the NX901 handset;
synthetic X events then:
  - Ctrl+click the first link: the kernel opens it in a new window, a second
    tab appears and is the selected one, and the screen shows the new page;
  - click the first tab: the page of links is back and its tab is selected;
  - right-click the second tab and choose "Close other" in its menu: the
    first window goes, and with it its tab.
OUT_PREFIX-*.png keep the pictures. Without an X server or python3-xlib the
test is skipped (exit code 77).
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_e2e import PINK, Session, count, require_x  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

TAB_WIDTH = 112
ROW = 20  # one row of tabs
FACE, CHOSEN = (192, 192, 192), (255, 255, 255)  # an unselected tab's face, the selected one's
LINKS = ((0, 0, 238), (0, 0, 255))  # the kernel's link colour, as the display shows it


def tab_count(p):
    """Tabs in the row: each one's caption puts dark ink into its cell."""
    n = 0
    while (n + 1) * TAB_WIDTH <= p.size[0] and any(max(c) < 80 for _, c in
                                                   p.crop((n * TAB_WIDTH + 4, 2, (n + 1) * TAB_WIDTH - 4, ROW - 2))
                                                   .getcolors(1 << 16)):
        n += 1
    return n


def selected_tab(p):
    """The tab whose face is in the selected tab's colour, or None."""
    for n in range(tab_count(p)):
        if p.getpixel((n * TAB_WIDTH + 4, ROW - 3)) == CHOSEN:
            return n
    return None


def first_link_row(p):
    for y in range(ROW, p.size[1]):
        if any(c in LINKS for _, c in p.crop((8, y, p.size[0] - 8, y + 1)).getcolors(1 << 16)):
            return y
    return None


def run(s):
    screen = s.rect(s.screen)
    page = s.settle(s.screen, lambda p: first_link_row(p) and tab_count(p) == 1 and selected_tab(p) == 0,
                    "the page of links did not show under one selected tab", name="one")
    link_y = first_link_row(page) + 4

    s.move(screen[0] + 30, screen[1] + link_y)
    from Xlib import X, XK
    from Xlib.ext import xtest
    ctrl = s.disp.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    xtest.fake_input(s.disp, X.KeyPress, ctrl)
    s.disp.sync()
    time.sleep(0.1)
    s.button(1, True)
    s.button(1, False)
    time.sleep(0.1)
    xtest.fake_input(s.disp, X.KeyRelease, ctrl)
    s.disp.sync()
    s.settle(s.screen, lambda p: tab_count(p) == 2 and selected_tab(p) == 1 and count(p, PINK) > 10000,
             "Ctrl+click on a link made no second, selected tab with the linked page", name="two")

    s.click(screen[0] + 40, screen[1] + 10)
    s.settle(s.screen, lambda p: tab_count(p) == 2 and selected_tab(p) == 0 and count(p, PINK) == 0 and
             first_link_row(p), "a click on the first tab did not bring its page back", name="first")

    s.click(screen[0] + TAB_WIDTH + 40, screen[1] + 10, number=3)
    s.wait_other(True, "a right click on a tab opened no menu")
    time.sleep(0.3)
    s.key("Down")
    s.key("Down")
    s.key("Return")
    s.settle(s.screen, lambda p: tab_count(p) == 1 and selected_tab(p) == 0 and count(p, PINK) > 10000,
             "Close other left more than the right-clicked tab's window", name="closed")


def main():
    program, pages, prefix = sys.argv[1:4]
    require_x()
    page = "file:///C:" + os.path.join(os.path.abspath(pages), "window_links.html")
    with tempfile.TemporaryDirectory() as home:
        s = Session(program, page, scratch_env(home, display="sdl", keep_display=True), prefix)
        try:
            run(s)
        finally:
            if s.proc.poll() is None:
                s.proc.kill()
    print("ok")


if __name__ == "__main__":
    main()
