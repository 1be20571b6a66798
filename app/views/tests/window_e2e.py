#!/usr/bin/python3
"""End-to-end: the real windows answer the desktop's keys, wheel and mouse as a user meets them.

    window_e2e.py NEXASIM PAGES_FOLDER KEYPAD.bmp OUT_PREFIX

Run under xvfb-run (no window manager). nexasim shows a page of links on
the NX901 handset; synthetic X events (XTEST) then drive it while pictures
of its X windows are taken:
  - the screen window stands beside the main window and covers none of the
    keys the skin draws;
  - Down moves the focus from link to link and, past them, scrolls the page;
    the wheel scrolls it back;
  - Page Down turns the page by nine tenths of the view, the last turn stops
    at the page's end and focuses the link it brings in; Page Up turns back
    the same way, its first turn focusing the lowest link it brings in;
  - Return and a click follow a link, Backspace goes back;
  - an access key focuses its link, the same key again follows it;
  - every drawn key shows its pressed picture while the mouse holds it;
  - a right click opens the main menu; F10, Up, Right, Up, Return choose
    Help > About, which shows the About box; Alt+Space opens the system menu.
OUT_PREFIX-*.png keep the pictures. Without an X server (no DISPLAY) or
without python3-xlib the test is skipped (exit code 77).
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

SKIP = 77
TITLE = "Nexa HTML Simulator II"
SCREEN_TITLE = "Nexa HTML Browser"
HANDSET = "NX901"
URL_BAR = 28  # the frame's rows above the view (the URL bar)
TAB_ROW = 20  # the screen window's tab row, one tab high, above the skin's screen picture
PAGE_TOP = 40 + TAB_ROW  # below the screen's dark frame: the page's rows from here on
SKIN = (256, 392)
# The keys the generator draws on every handset (tools/handsets), in skin
# coordinates: digits, star and hash; the cursor pad; soft, side and function keys.
KEYS = {
    "0": (100, 314, 156, 345), "1": (42, 200, 100, 231), "2": (100, 200, 156, 231), "3": (156, 200, 213, 231),
    "4": (42, 238, 100, 269), "5": (100, 238, 156, 269), "6": (156, 238, 213, 269), "7": (42, 276, 100, 307),
    "8": (100, 276, 156, 307), "9": (156, 276, 213, 307), "*": (42, 314, 100, 345), "#": (156, 314, 213, 345),
    "up": (93, 35, 163, 69), "down": (93, 96, 163, 133), "left": (79, 49, 113, 119), "right": (143, 49, 177, 119),
    "select": (103, 59, 154, 110), "soft left": (42, 120, 81, 151), "soft right": (174, 120, 213, 151),
    "side left": (42, 16, 81, 47), "side right": (174, 16, 213, 47), "mail": (42, 162, 100, 193),
    "clear": (100, 162, 156, 193), "menu": (156, 162, 213, 193),
}
FOCUS = (0, 0, 255)  # the kernel's focus mark behind a link
PINK, GREEN = (255, 224, 224), (224, 255, 224)  # the two linked pages' backgrounds


class Session:
    def __init__(self, program, url, env, prefix, options=()):
        from Xlib import display as xdisplay

        self.disp = xdisplay.Display()
        self.root = self.disp.screen().root
        self.prefix = prefix
        # A preview start: the log window, which a first start shows beside
        # the handset, would stand where the tests move the windows.
        self.proc = subprocess.Popen([program, "--handset", HANDSET, "/preview", *options, url], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_window(TITLE)
        self.wait_window(SCREEN_TITLE)
        # The windows may be made again while the program starts: the ones that stay count.
        time.sleep(1.0)
        self.main = self.wait_window(TITLE)
        self.screen = self.wait_window(SCREEN_TITLE)

    # ---- windows and pictures
    def mapped(self):
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != 0:
                    found.append(window)
            except Exception:
                pass
        return found

    def wait_window(self, title, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for window in self.mapped():
                try:
                    if window.get_wm_name() == title:
                        return window
                except Exception:
                    pass
            if self.proc.poll() is not None:
                fail("the program ended with %d" % self.proc.returncode)
            time.sleep(0.1)
        self.proc.kill()
        fail("no window titled %r appeared" % title)

    def others(self):
        """Mapped windows other than the main and the screen window (menus, boxes)."""
        ids = {self.main.id, self.screen.id}
        return [w for w in self.mapped() if w.id not in ids]

    def wait_other(self, present, what, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.others()
            if bool(found) == present:
                return found
            time.sleep(0.1)
        fail(what)

    @staticmethod
    def rect(window):
        g = window.get_geometry()
        at = window.translate_coords(window.query_tree().root, 0, 0)
        return (-at.x, -at.y, -at.x + g.width, -at.y + g.height)

    def grab(self, window, name=None):
        from PIL import Image
        from Xlib import X

        g = window.get_geometry()
        raw = window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
        picture = Image.frombytes("RGB", (g.width, g.height), raw.data, "raw", "BGRX")
        if name:
            picture.save("%s-%s.png" % (self.prefix, name))
        return picture

    def settle(self, window, test, what, timeout=10, name=None):
        """The window's picture once `test` holds for it."""
        deadline = time.time() + timeout
        picture = None
        while time.time() < deadline:
            picture = self.grab(window)
            if test(picture):
                if name:
                    picture.save("%s-%s.png" % (self.prefix, name))
                return picture
            time.sleep(0.15)
        if picture is not None:
            picture.save("%s-failed.png" % self.prefix)
        self.proc.kill()
        fail(what)

    # ---- synthetic input
    def key(self, name, modifier=None):
        from Xlib import X, XK
        from Xlib.ext import xtest

        code = self.disp.keysym_to_keycode(XK.string_to_keysym(name))
        held = self.disp.keysym_to_keycode(XK.string_to_keysym(modifier)) if modifier else None
        if held:
            xtest.fake_input(self.disp, X.KeyPress, held)
        xtest.fake_input(self.disp, X.KeyPress, code)
        self.disp.sync()
        time.sleep(0.05)
        xtest.fake_input(self.disp, X.KeyRelease, code)
        if held:
            xtest.fake_input(self.disp, X.KeyRelease, held)
        self.disp.sync()
        time.sleep(0.3)

    def move(self, x, y):
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.disp, X.MotionNotify, x=x, y=y)
        self.disp.sync()
        time.sleep(0.1)

    def button(self, number, down):
        from Xlib import X
        from Xlib.ext import xtest

        xtest.fake_input(self.disp, X.ButtonPress if down else X.ButtonRelease, number)
        self.disp.sync()
        time.sleep(0.05)

    def click(self, x, y, number=1):
        self.move(x, y)
        self.button(number, True)
        self.button(number, False)
        time.sleep(0.3)


# ---- what the pictures show


def count(picture, colour, box=None):
    region = picture.crop(box) if box else picture
    return sum(n for n, c in region.getcolors(1 << 20) if c == colour)


def focus_rows(picture):
    """The rows of the screen window where the focus mark is, or None.

    The mark is a band of rows behind the link's text; a link's underline,
    in the same colour, is a single row."""
    run = []
    for y in range(picture.size[1] + 1):
        if y < picture.size[1] and count(picture, FOCUS, (0, y, picture.size[0], y + 1)) > 0:
            run.append(y)
            continue
        if len(run) >= 4:
            return (run[0], run[-1])
        run = []
    return None


def focus_bands(picture, plain):
    """Every band of rows, top to bottom, where the picture shows the focus mark that `plain`, the
    same view with no focus, does not. A link's own text and underline are drawn in the mark's colour
    too, so only the colour that the focus added counts: two links whose lines touch still give two
    bands, a link shown plain gives none."""
    width, height = picture.size
    bands, run = [], []
    for y in range(height + 1):
        added = 0
        if y < height:
            added = sum(1 for x in range(width)
                        if picture.getpixel((x, y)) == FOCUS and plain.getpixel((x, y)) != FOCUS)
        if added > 0:
            run.append(y)
            continue
        if len(run) >= 4:
            bands.append((run[0], run[-1]))
        run = []
    return bands


def first_ink_row(picture, top):
    """The first row below `top` with dark text on it: where the page's first line stands."""
    width = picture.size[0]
    for y in range(top, picture.size[1]):
        row = picture.crop((20, y, width - 20, y + 1)).getcolors(1 << 16)
        if any(max(c) < 80 for n, c in row):
            return y
    return None


def page_box(picture):
    """The page's part of the screen window: the white rectangle inside the handset's dark frame."""
    width, height = picture.size

    def inner_edge(pixels):
        # From outside in: past the frame (dark), the first white pixel.
        seen_frame = False
        for i, c in enumerate(pixels):
            if max(c) < 80:
                seen_frame = True
            elif seen_frame and c == (255, 255, 255):
                return i
        return None

    column = [picture.getpixel((width // 2, y)) for y in range(height)]
    row = [picture.getpixel((x, height // 2)) for x in range(width)]
    # The status header stands over the frame's top edge: the page begins
    # right below it.
    top = inner_edge(column)
    return (inner_edge(row), PAGE_TOP if top is None else top, width - inner_edge(row[::-1]),
            height - inner_edge(column[::-1]))


def turned_by(before, after, box, steps):
    """Which of the vertical moves in `steps` (positive: the page went up) turns `before` into `after`
    inside `box`, or None. A move fits when the rows both pictures show are the same."""
    from PIL import ImageChops

    left, top, right, bottom = box
    for step in steps:
        shown = bottom - top - abs(step)
        if shown < 8:
            continue
        if step > 0:
            a = after.crop((left, top, right, top + shown))
            b = before.crop((left, top + step, right, top + step + shown))
        else:
            a = after.crop((left, top - step, right, top - step + shown))
            b = before.crop((left, top, right, top + shown))
        if ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox() is None:
            return step
    return None


def mean_difference(a, b):
    from PIL import ImageChops, ImageStat

    return sum(ImageStat.Stat(ImageChops.difference(a.convert("RGB"), b.convert("RGB"))).mean) / 3


def require_x():
    """Skips the test (exit code SKIP) without an X server or the Python libraries for it."""
    if not os.environ.get("DISPLAY"):
        print("SKIP: no X server")
        sys.exit(SKIP)
    try:
        import Xlib.ext.xtest  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        print("SKIP: python3-xlib or python3-pil is missing")
        sys.exit(SKIP)


def main():
    program, pages, keypad_path, prefix = sys.argv[1:5]
    require_x()
    from PIL import Image

    keypad = Image.open(keypad_path).convert("RGB")
    page = "file:///C:" + os.path.join(os.path.abspath(pages), "window_links.html")
    with tempfile.TemporaryDirectory() as home:
        s = Session(program, page, scratch_env(home, display="sdl", keep_display=True), prefix)
        try:
            run(s, keypad)
        finally:
            if s.proc.poll() is None:
                s.proc.kill()
    print("ok")


def run(s, keypad):
    from main_window_e2e import close_window

    main_rect, screen_rect = s.rect(s.main), s.rect(s.screen)
    print("main window %r, screen window %r" % (main_rect, screen_rect))
    if not (screen_rect[2] <= main_rect[0] or screen_rect[0] >= main_rect[2] or
            screen_rect[3] <= main_rect[1] or screen_rect[1] >= main_rect[3]):
        fail("the screen window %r lies over the main window %r" % (screen_rect, main_rect))
    # Every key the skin draws shows, at rest, in the main window.
    rest = keypad.crop((0, 0) + SKIN)
    s.settle(s.main, lambda p: mean_difference(p.crop((0, URL_BAR, SKIN[0], URL_BAR + SKIN[1])), rest) < 3,
                    "the main window does not show the handset's keypad", name="keypad")

    # The page is there; the keys go to the window under the pointer.
    mx, my = screen_rect[0] + 128, screen_rect[1] + 300
    s.move(mx, my)
    page = s.settle(s.screen, lambda p: count(p, (0, 0, 238)) + count(p, (0, 0, 255)) > 50 and first_ink_row(p, PAGE_TOP),
                    "the page of links did not show", name="page")
    top = first_ink_row(page, PAGE_TOP)

    # Exactly one link shows the focus at a time: its mark is the one band the plain page lacks.
    def one_band(p):
        bands = focus_bands(p, page)
        return bands[0] if len(bands) == 1 else None

    s.key("Down")
    first = one_band(s.settle(s.screen, one_band, "Down put the focus on no link", name="down1"))
    s.key("Down")
    second = one_band(s.settle(s.screen, lambda p: one_band(p) and one_band(p)[0] > first[1],
                               "a second Down did not move the focus to the next link", name="down2"))
    print("focus rows %r then %r" % (first, second))

    s.key("Return")
    s.settle(s.screen, lambda p: count(p, PINK) > 10000, "Return did not follow the focused link", name="return")
    s.key("BackSpace")
    s.settle(s.screen, lambda p: count(p, PINK) == 0 and first_ink_row(p, PAGE_TOP) == top,
             "Backspace did not go back to the page of links", name="back")

    # A click on the first link follows it.
    link_y = screen_rect[1] + (first[0] + first[1]) // 2
    s.click(screen_rect[0] + 30, link_y)
    s.settle(s.screen, lambda p: count(p, PINK) > 10000, "a click on a link did not follow it", name="click")
    s.move(mx, my)
    s.key("BackSpace")
    s.settle(s.screen, lambda p: count(p, PINK) == 0 and first_ink_row(p, PAGE_TOP) == top,
             "Backspace did not go back from the clicked link's page")

    # The access key 3 focuses the third link; pressed again it follows it.
    s.key("3")
    third = s.settle(s.screen, lambda p: one_band(p) and one_band(p)[0] > second[1],
                     "the access key did not move the focus, alone, to its link", name="access1")
    if count(third, GREEN):
        fail("the first press of an access key followed the link")
    s.key("3")
    s.settle(s.screen, lambda p: count(p, GREEN) > 10000, "the access key pressed again did not follow its link",
             name="access2")
    s.key("BackSpace")
    s.settle(s.screen, lambda p: count(p, GREEN) == 0 and first_ink_row(p, PAGE_TOP) == top,
             "Backspace did not go back from the access key's page")

    # Past the links Down scrolls the page; the wheel scrolls it back.
    for _ in range(8):
        s.key("Down")
    s.settle(s.screen, lambda p: first_ink_row(p, PAGE_TOP) != top, "Down did not scroll the page", name="scrolled")
    for _ in range(12):
        s.button(4, True)
        s.button(4, False)
    at_top = s.settle(s.screen, lambda p: first_ink_row(p, PAGE_TOP) == top, "the wheel did not scroll the page back",
                      name="wheel")

    # Page Down turns the page by nine tenths of the view's height; the
    # second turn stops at the page's end, whose link it focuses.
    box = page_box(at_top)
    view = box[3] - box[1]
    step = view * 90 // 100
    print("page %r, a page step of %d" % (box, step))
    s.key("Next")
    turned = s.settle(s.screen, lambda p: turned_by(at_top, p, box, [step]) == step,
                      "Page Down did not turn the page by nine tenths of the view", name="page-down1")
    s.key("Next")
    end = s.settle(s.screen, lambda p: focus_rows(p) and focus_rows(p)[0] > box[3] - view // 4,
                   "a second Page Down did not bring in and focus the link at the page's end", name="page-down2")
    last = turned_by(turned, end, box, range(step, 0, -1))
    if last is None or last >= step:
        fail("the second Page Down moved the page by %r, not a part of a page step" % last)
    if count(end, (255, 255, 255), (box[0], box[3] - 8, box[2], box[3])) == 0:
        fail("the second Page Down went past the page's end")
    # Page Up turns back by a whole step, which brings the links in again
    # and focuses the lowest of them (the first going up), then to the top.
    s.key("Prior")
    s.settle(s.screen, lambda p: turned_by(end, p, box, [-step]) == -step,
             "Page Up did not turn the page back by nine tenths of the view", name="page-up1")
    s.key("Prior")
    s.settle(s.screen, lambda p: first_ink_row(p, PAGE_TOP) == top and focus_rows(p) == focus_rows(third),
             "Page Up did not turn back to the top with the focus on its last link", name="page-up2")

    # Every drawn key shows its pressed picture while the mouse holds it.
    pressed_skin = keypad.crop((SKIN[0], 0, 2 * SKIN[0], SKIN[1]))
    for name, (left, top_, right, bottom) in KEYS.items():
        box = (left, top_, right, bottom)
        s.move(main_rect[0] + (left + right) // 2, main_rect[1] + URL_BAR + (top_ + bottom) // 2)
        s.button(1, True)
        shown = s.settle(s.main, lambda p: mean_difference(p.crop((left, top_ + URL_BAR, right, bottom + URL_BAR)),
                                                           pressed_skin.crop(box)) <
                         mean_difference(p.crop((left, top_ + URL_BAR, right, bottom + URL_BAR)), rest.crop(box)),
                         "the drawn key %r shows no pressed picture while held" % name, timeout=5)
        s.button(1, False)
        time.sleep(0.2)
        if name == "5":
            shown.save("%s-key-held.png" % s.prefix)
    print("all %d drawn keys press" % len(KEYS))
    s.key("Escape")

    # The menus: a right click, F10 (then Help > About), Alt+Space.
    s.click(main_rect[0] + 8, main_rect[1] + URL_BAR + 370, 3)
    menu = s.wait_other(True, "a right click opened no menu")
    s.grab(menu[0], "context-menu")
    s.key("Escape")
    s.wait_other(False, "Escape did not close the menu")

    s.move(mx, my)
    s.key("F10")
    menu = s.wait_other(True, "F10 opened no menu")
    s.grab(menu[0], "menu")
    for name in ("Up", "Right", "Up", "Return"):
        s.key(name)
    deadline = time.time() + 10
    about = None
    while time.time() < deadline and about is None:
        for window in s.others():
            try:
                if "About" in (window.get_wm_name() or ""):
                    about = window
            except Exception:
                pass
        time.sleep(0.1)
    if about is None:
        fail("Help > About showed no About box")
    picture = s.grab(about, "about")
    if len(picture.getcolors(1 << 16) or []) < 3:
        fail("the About box is blank")
    s.key("Return")
    s.wait_other(False, "the About box did not close")

    s.move(mx, my)
    s.key("space", modifier="Alt_L")
    menu = s.wait_other(True, "Alt+Space opened no system menu")
    s.grab(menu[0], "system-menu")
    s.key("Escape")
    s.wait_other(False, "Escape did not close the system menu")

    code = close_window(s.disp, s.main, s.proc)
    if code != 0:
        fail("exit code %d" % code)


if __name__ == "__main__":
    main()
