#!/usr/bin/python3
"""End-to-end: dialogs opened from the main menu in the real windows, in English and in Japanese.

    dialogs_e2e.py NEXASIM PAGES OUT-PREFIX     (under xvfb-run)

For each interface language the program runs on a page in its own X
windows; the keyboard opens the main menu (F10) and chooses, counting from
the end of the menu bar and of each menu, Tools > Options, Tools > Image Copy Settings and
PDF > Zoom To (the modeless sheet last: the focus stays with it). Each dialog must come up as a window of its own with its
caption in that language; its picture is kept (OUT-PREFIX-NAME-LANG.png)
for a look. Escape closes it. The PDF sheet is opened on a PDF document that
a loopback server sends, as the PDF menu acts on the document shown.
"""
import http.server
import os
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "shell", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402
import window_e2e  # noqa: E402
from window_e2e import Session, require_x  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "pages"))
import pdf_e2e  # noqa: E402

# The main and screen windows' titles by language.
TITLES = {"en": ("Nexa HTML Simulator II", "Nexa HTML Browser"),
          "ja": ("Nexa HTML シミュレータ II", "Nexa HTML ブラウザ")}


def as_read(title):
    """A title as the X library reads it: the window's UTF-8 bytes taken one by one."""
    return title.encode("utf-8").decode("latin-1")

# (name, keys after F10, caption in English, caption in Japanese)
DIALOGS = (
    ("image-copy", ("Up", "Up", "Right") + ("Up",) * 6 + ("Return",), "Image Copy Settings", "画像コピーの設定"),
    ("options", ("Up", "Up", "Right") + ("Up",) * 13 + ("Return",), "Options", "オプション"),
)
# PDF > Zoom To, the sheet at its tasks page, on a shown PDF document; the
# PDF menu serves simulation modes from 2 on (the handset's splash comes and
# goes first).
PDF_DIALOGS = (
    ("pdf-zoom-to", ("Up",) * 4 + ("Right", "Down", "Down", "Return"), "PDF Properties", "PDFのプロパティ"),
)


def choose(s, keys, caption):
    """The window titled `caption` after F10 and `keys`; none when it did not come within 10 seconds."""
    left, top, right, bottom = s.rect(s.main)
    s.move((left + right) // 2, (top + bottom) // 2)
    s.key("F10")
    s.wait_other(True, "F10 opened no menu")
    # Away from the menus, so that no item is chosen by the pointer.
    s.move(left + 2, bottom + 200)
    for key in keys:
        s.key(key)
    deadline = time.time() + 10
    while time.time() < deadline:
        for window in s.others():
            try:
                if (window.get_wm_name() or "") == caption:
                    return window
            except Exception:
                pass
        time.sleep(0.1)
    return None


def run(s, language, prefix, dialogs):
    # Options is enabled once the page is there.
    time.sleep(3)
    for name, keys, english, japanese in dialogs:
        caption = as_read(japanese if language == "ja" else english)
        # A busy machine may still have the item disabled (the page loading):
        # the menus are closed and the choice made again.
        dialog = None
        for _ in range(3):
            dialog = choose(s, keys, caption)
            if dialog is not None:
                break
            for _ in range(3):
                s.key("Escape")
        if dialog is None:
            names = []
            for window in s.others():
                try:
                    names.append(window.get_wm_name())
                except Exception:
                    pass
            fail("%s: no window titled %r (open: %r)" % (name, caption, names))
        time.sleep(0.5)
        picture = s.grab(dialog)
        picture.save("%s-%s-%s.png" % (prefix, name, language))
        if len(picture.getcolors(1 << 16) or []) < 3:
            fail("%s is blank" % name)
        s.key("Escape")
        s.wait_other(False, "%s did not close" % name)
        print("%s (%s): %dx%d" % (name, language, picture.width, picture.height))


def main():
    program, pages, prefix = sys.argv[1:4]
    require_x()
    page = "file:///C:" + os.path.join(os.path.abspath(pages), "window_links.html")
    requests = []
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), pdf_e2e.make_handler(requests))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    document = "http://127.0.0.1:%d/doc.pdf" % server.server_address[1]
    try:
        for language in ("en", "ja"):
            for url, dialogs, options in ((page, DIALOGS, ()), (document, PDF_DIALOGS, ("/mode:2",))):
                with tempfile.TemporaryDirectory() as home:
                    env = scratch_env(home, display="sdl", keep_display=True, own_registry=url == document,
                                      drop=("http_proxy", "HTTP_PROXY"))
                    if language == "ja":
                        env["LANG"] = "ja_JP.UTF-8"
                    window_e2e.TITLE, window_e2e.SCREEN_TITLE = (as_read(t) for t in TITLES[language])
                    s = Session(program, url, env, prefix, options)
                    try:
                        run(s, language, prefix, dialogs)
                    finally:
                        # Gone before the next run, or its windows may be found for the next one's.
                        if s.proc.poll() is None:
                            s.proc.kill()
                        s.proc.wait()
    finally:
        server.shutdown()
    if not any(path == "/doc.pdf" for path, _ in requests):
        fail("the PDF document was never asked for")
    print("ok")


if __name__ == "__main__":
    main()
