#!/usr/bin/python3
"""End-to-end: the main program opens its main frame where the settings put it, sized to the handset, and closes cleanly.

    main_window_e2e.py NEXASIM sdl SCREENSHOT.png   (under xvfb-run: a real X window)
    main_window_e2e.py NEXASIM headless             (no display at all)

The registry store of a scratch user says where the frame goes (WinRect);
the frame must come up there with the size of the handset's skin, close on
the window system's close request (sdl) or on SIGTERM (headless), exit
with 0 and write its place back.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, scratch_env  # noqa: E402

WIN_RECT = (40, 30, 360, 510)  # left, top, right, bottom: 320 x 480 as stored
HANDSET = "NX901"
HANDSET_SIZE = (256, 392 + 28 + 56)  # its skin, the URL bar above it and the mode and zoom band below, which the frame takes
PLACED = (WIN_RECT[0], WIN_RECT[1], WIN_RECT[0] + HANDSET_SIZE[0], WIN_RECT[1] + HANDSET_SIZE[1])
TITLE = "Nexa HTML Simulator II"


def seed_registry(config):
    folder = os.path.join(config, "nexasim", "registry")
    os.makedirs(folder)
    left, top, right, bottom = WIN_RECT
    with open(os.path.join(folder, "HKEY_CURRENT_USER.reg"), "w") as f:
        f.write("NEXASIM REGISTRY 1\n[Software\\QarTalvex\\KobiII\\System]\n")
        for name, value in (("Left", left), ("Top", top), ("Right", right), ("Bottom", bottom)):
            f.write('"WinRect%s"="%d"\n' % (name, value))


def saved_rect(config):
    values = {}
    with open(os.path.join(config, "nexasim", "registry", "HKEY_CURRENT_USER.reg")) as f:
        for line in f:
            for name in ("Left", "Top", "Right", "Bottom"):
                if line.startswith('"WinRect%s"=' % name):
                    values[name] = int(line.split("=")[1].strip().strip('"'))
    return tuple(values.get(n) for n in ("Left", "Top", "Right", "Bottom"))


def find_window(display, title, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for window in display.screen().root.query_tree().children:
            try:
                if window.get_wm_name() == title and window.get_attributes().map_state != 0:
                    return window
            except Exception:
                pass
        time.sleep(0.1)
    return None


def close_window(disp, window, proc):
    """The window system's close request, as a window manager sends it; the program's exit code."""
    from Xlib import X, protocol

    protocols = disp.intern_atom("WM_PROTOCOLS")
    delete = disp.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    disp.flush()
    try:
        return proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the program did not end after the close request")


def run_sdl(program, env, shot):
    from Xlib import X, display as xdisplay
    from PIL import Image

    proc = subprocess.Popen([program, "--handset", HANDSET], env=env)
    disp = xdisplay.Display()
    window = find_window(disp, TITLE, 15)
    if window is None:
        proc.kill()
        fail("no window titled %r appeared" % TITLE)
    geometry = window.get_geometry()
    position = window.translate_coords(disp.screen().root, 0, 0)
    width, height = HANDSET_SIZE
    if (geometry.width, geometry.height) != (width, height):
        proc.kill()
        fail("the window is %dx%d, the handset is %dx%d" % (geometry.width, geometry.height, width, height))
    time.sleep(0.5)
    raw = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    Image.frombytes("RGB", (width, height), raw.data, "raw", "BGRX").save(shot)
    print("window %dx%d at %d,%d; screenshot %s" % (width, height, -position.x, -position.y, shot))

    return close_window(disp, window, proc)


def run_headless(program, env):
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen([program, "--handset", HANDSET], env=env)
    time.sleep(1.0)
    if proc.poll() is not None:
        fail("the program ended by itself with %d" % proc.returncode)
    proc.send_signal(signal.SIGTERM)
    try:
        return proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the program did not end after SIGTERM")


def main():
    program, mode = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, display=mode, keep_display=True)
        config = env["XDG_CONFIG_HOME"]
        seed_registry(config)
        code = run_sdl(program, env, sys.argv[3]) if mode == "sdl" else run_headless(program, env)
        if code != 0:
            fail("exit code %d" % code)
        if saved_rect(config) != PLACED:
            fail("the frame wrote %r back, not %r" % (saved_rect(config), PLACED))
    print("ok")


if __name__ == "__main__":
    main()
