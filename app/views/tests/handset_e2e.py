#!/usr/bin/python3
"""End-to-end: the program shows a handset with its screen drawn by the kernel, as the reference picture shows it.

    handset_e2e.py NEXASIM HANDSET REFERENCE.png OUT.png headless
        nexasim --handset HANDSET --capture OUT.png (no URL), without a display
    handset_e2e.py NEXASIM HANDSET REFERENCE.png OUT.png sdl
        under xvfb-run: the real windows of nexasim --handset HANDSET about:blank,
        grabbed from the X server (a floating screen window stacked above the
        main window, as the capture writes them), then closed

No URL is given, so the home page opens; the scratch user's home page names
no folder of the checkout (and no file), so that the URL bar and with it the
picture are the same wherever the tests run. With
NEXASIM_UPDATE_REFERENCE=1 the picture becomes the new reference.

The picture must have the reference's size and differ from it by at most a
small mean per channel (the skins are drawn by our own generator, the
kernel's white page is exact; the allowance covers anti-aliased text).
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "tests"))
from main_window_e2e import close_window  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

TITLE = "Nexa HTML Simulator II"
SCREEN_TITLE = "Nexa HTML Browser"
MAX_MEAN_DIFFERENCE = 2.0


HOME_PAGE = "file:///nonexistent.html"


def seed_registry(config):
    folder = os.path.join(config, "nexasim", "registry")
    os.makedirs(folder)
    with open(os.path.join(folder, "HKEY_CURRENT_USER.reg"), "w") as f:
        f.write('NEXASIM REGISTRY 1\n[Software\\QarTalvex\\KobiII\\Arrangement]\n"ArngHomePageURL"="%s"\n' % HOME_PAGE)


def compare(picture_path, reference_path):
    from PIL import Image, ImageChops, ImageStat

    picture = Image.open(picture_path).convert("RGB")
    reference = Image.open(reference_path).convert("RGB")
    if picture.size != reference.size:
        fail("the picture is %dx%d, the reference %dx%d" % (picture.size + reference.size))
    mean = sum(ImageStat.Stat(ImageChops.difference(picture, reference)).mean) / 3
    if mean > MAX_MEAN_DIFFERENCE:
        fail("the picture differs from %s by %.2f per channel on average" % (reference_path, mean))
    print("picture %dx%d matches %s (mean difference %.3f)" % (picture.size + (reference_path, mean)))


# The handsets whose browser starts but loads no page yet: the picture shows
# the skin with an empty screen.
NOT_LOADING = ("NX401", "NX501", "NX502")


def run_headless(program, handset, out, env):
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.run([program, "--handset", handset, "--capture", out], env=env, timeout=60,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(proc.stdout.strip())
    # The picture is written either way; the run says what it could not show.
    if handset in NOT_LOADING:
        if proc.returncode != 0 or "cannot start" in proc.stdout:
            fail("exit code %d, or the browser did not start" % proc.returncode)
        return
    said = "nexasim: the page could not be loaded whole (Content load error.): " + HOME_PAGE
    if proc.returncode != 1 or said not in proc.stdout:
        fail("exit code %d, without the line %r" % (proc.returncode, said))


def top_windows(display, title):
    found = []
    for window in display.screen().root.query_tree().children:
        try:
            if window.get_wm_name() == title and window.get_attributes().map_state != 0:
                found.append(window)
        except Exception:
            pass
    return found


def grab(display, window):
    from PIL import Image
    from Xlib import X

    g = window.get_geometry()
    raw = window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
    return Image.frombytes("RGB", (g.width, g.height), raw.data, "raw", "BGRX")


def run_sdl(program, handset, out, env, reference):
    from PIL import Image, ImageChops, ImageStat
    from Xlib import display as xdisplay
    from Xlib import error as xerror

    # A preview start: the log window, which a first start shows beside the
    # handset, would stand where the screen window is moved.
    proc = subprocess.Popen([program, "--handset", handset, "/preview", "about:blank"], env=env)
    disp = xdisplay.Display()
    want = Image.open(reference).convert("RGB")
    picture = None
    deadline = time.time() + 20
    main = None
    while time.time() < deadline:
        mains = top_windows(disp, TITLE)
        screens = top_windows(disp, SCREEN_TITLE)
        if mains:
            main = mains[0]
            # The screen window floats over the main window where the
            # program puts it; moved beside it, neither hides the other.
            for w in screens[:1]:
                w.configure(x=400, y=0)
            disp.sync()
            try:
                parts = [grab(disp, w) for w in screens[:1]] + [grab(disp, main)]
            except (xerror.BadDrawable, xerror.BadWindow, xerror.BadMatch):
                # A window listed a moment ago can be gone by the grab while
                # the program starts: look again.
                time.sleep(0.2)
                continue
            width = max(p.size[0] for p in parts)
            picture = Image.new("RGB", (width, sum(p.size[1] for p in parts)), (255, 255, 255))
            y = 0
            for p in parts:
                picture.paste(p, (0, y))
                y += p.size[1]
            # The windows paint once they are shown: wait for the picture to settle.
            if picture.size == want.size and \
                    sum(ImageStat.Stat(ImageChops.difference(picture, want)).mean) / 3 <= MAX_MEAN_DIFFERENCE:
                break
        time.sleep(0.2)
    if picture is None:
        proc.kill()
        fail("no window titled %r appeared" % TITLE)
    picture.save(out)
    code = close_window(disp, main, proc)
    if code != 0:
        fail("exit code %d" % code)


def main():
    program, handset, reference, out, mode = sys.argv[1:6]
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, display=mode, keep_display=True)
        seed_registry(env["XDG_CONFIG_HOME"])
        if mode == "sdl":
            run_sdl(program, handset, out, env, reference)
        else:
            run_headless(program, handset, out, env)
    if os.environ.get("NEXASIM_UPDATE_REFERENCE") == "1":
        import shutil
        shutil.copyfile(out, reference)
    compare(out, reference)
    print("ok")


if __name__ == "__main__":
    main()
