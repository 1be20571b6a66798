#!/usr/bin/python3
"""End-to-end: the program as a user on a fresh account meets it from the command line.

    command_line_e2e.py NEXASIM PAGE.html OUT_FOLDER

Each case runs nexasim without a display for a scratch user with no
settings. A capture that succeeds draws the page and says nothing; each
failure gives its one line on standard error and exit code 1; debug output
goes to the log file, not the terminal; a headless box is answered and
printed; a capture run never hands over to a copy that runs, while a plain
second copy says that it did; SIGTERM ends a copy whatever it waits for.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import installed_key_file, scratch_env  # noqa: E402

# Where the sample page's first lines fall within the NX901 screen of the picture.
TEXT_AREA = (10, 45, 245, 120)
failures = []


def check(name, ok, text, output=""):
    if not ok:
        failures.append("%s: %s\n%s" % (name, text, output))


def run(args, home, cwd=None, timeout=90):
    return subprocess.run(args, env=scratch_env(home), cwd=cwd, timeout=timeout, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace")


def shows_text(path):
    from PIL import Image

    if not os.path.isfile(path):
        return False
    return any(v < 128 for v in Image.open(path).convert("L").crop(TEXT_AREA).getdata())


def refused_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Copy:
    """A copy of the program that keeps running; its standard error is read as it comes."""

    def __init__(self, args, home):
        self.proc = subprocess.Popen(args, env=scratch_env(home), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True, errors="replace")
        self.lines = []
        self.seen = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stderr:
            with self.seen:
                self.lines.append(line.rstrip("\n"))
                self.seen.notify_all()

    def wait_for(self, prefix, seconds=30):
        with self.seen:
            return self.seen.wait_for(lambda: any(l.startswith(prefix) for l in self.lines), seconds)

    def terminate(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return None


def page_over_the_limit(folder):
    """A page larger than the NX901's page-size limit (1024000 bytes)."""
    path = os.path.join(folder, "over-the-limit.html")
    with open(path, "w") as f:
        f.write("<html><body>")
        for i in range(22000):
            f.write("<p>Line %d of a page larger than the handset takes.</p>\n" % i)
        f.write("</body></html>")
    return path


def failure_cases(program, page, out):
    port = refused_port()
    missing = os.path.join(os.path.dirname(page), "no-such-page.html")
    big = page_over_the_limit(os.path.dirname(out))
    return [
        # name, arguments, the line that says what failed
        ("unknown scheme", ["gopher://example.invalid/"], "nexasim: the handset's browser does not open gopher: addresses"),
        ("missing scheme", ["www.example.invalid"], 'nexasim: "www.example.invalid" is neither an address'),
        ("mistyped path", [missing], "nexasim: no such file: " + missing),
        # The browser's box names the failure; its error page is the picture.
        ("refused port", ["http://127.0.0.1:%d/" % port],
         "nexasim: box: SK3ATX_INTERNAL_ERR_HTTP_TCP_"),
        ("unknown handset", ["--handset", "NX999", page],
         "nexasim: no handset named NX999 is installed; choose one of NX401, "),
        ("mistyped switch", ["/sise:240:320", page], "nexasim: /sise:240:320 is not an option; it is ignored"),
        # The handset in use (here the newest) shows the page instead.
        ("skin file that is not there", ["/skin:" + missing, page], "nexasim: box: kernelhost A skin file doesn't exist."),
        ("page over the size limit", [big],
         "nexasim: the page is larger than the handset's page-size limit and was cut there"),
    ]


def main():
    program, page, folder = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    out = os.path.join(folder, "command-line.png")

    with tempfile.TemporaryDirectory() as home:
        proc = run([program, "--help"], home)
        check("help", proc.returncode == 0 and proc.stdout.startswith("usage: nexasim") and "--capture" in proc.stdout
              and proc.stderr == "", "exit %d" % proc.returncode, proc.stdout + proc.stderr)
        proc = run([program, "--no-such-option"], home)
        check("unknown option", proc.returncode == 2 and "unknown option --no-such-option" in proc.stderr,
              "exit %d" % proc.returncode, proc.stderr)
        # No display and none asked for: a window nobody sees would wait for ever.
        try:
            proc = subprocess.run([program, page], env=scratch_env(home, drop=("NEXASIM_DISPLAY",)), timeout=60,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
            check("no display", proc.returncode == 1 and proc.stderr.startswith("nexasim: no display")
                  and "--capture" in proc.stderr and len(proc.stderr.splitlines()) == 1,
                  "exit %d" % proc.returncode, proc.stderr)
        except subprocess.TimeoutExpired:
            check("no display", False, "without a display the program never ended")

    with tempfile.TemporaryDirectory() as home:
        # A fresh user: the newest handset draws the page; nothing but the picture comes out.
        proc = run([program, "--capture", out, page], home)
        check("fresh capture", proc.returncode == 0 and shows_text(out), "exit %d, or no page text in %s"
              % (proc.returncode, out), proc.stderr)
        check("quiet run", proc.stdout == "" and proc.stderr == "", "the terminal got output",
              proc.stdout + proc.stderr)
        log = os.path.join(home, ".local", "state", "nexasim", "nexasim.log")
        text = open(log, encoding="utf-8", errors="replace").read() if os.path.isfile(log) else ""
        check("debug log", "Given memory area" in text and "nexasim: NX901 started" in text,
              "the log %s lacks the kernel's and the program's debug lines" % log, text[:2000])
        # A skin file named on the command line is the handset that starts, and stays so.
        skin = installed_key_file(program, "NX702")
        proc = run([program, "--capture", out, "/skin:" + skin, page], home)
        text = open(log, encoding="utf-8", errors="replace").read() if os.path.isfile(log) else ""
        started = [l for l in text.splitlines() if l.startswith("nexasim: NX") and " started" in l]
        check("skin file", proc.returncode == 0 and started[-1:] == ["nexasim: NX702 started (nexasim_0702.dll)"],
              "exit %d; handsets started: %s" % (proc.returncode, started), proc.stderr)
        # A page named from the current folder, as a shell user names it.
        os.remove(out)
        proc = run([program, "--capture", out, os.path.basename(page)], home, cwd=os.path.dirname(page))
        check("relative path", proc.returncode == 0 and shows_text(out), "exit %d" % proc.returncode, proc.stderr)
        # A file name with the characters that begin a query or a fragment is still that file.
        odd = os.path.join(home, "q?x#1.html")
        shutil.copyfile(page, odd)
        odd_out = out.replace(".png", "-odd-name.png")
        proc = run([program, "--capture", odd_out, odd], home)
        check("query mark in a file name", proc.returncode == 0 and shows_text(odd_out), "exit %d" % proc.returncode,
              proc.stderr)
        # A page whose timer is always due never lets the loop idle: it is still taken once it settles.
        busy = os.path.join(home, "busy.html")
        with open(busy, "w") as f:
            f.write('<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS"></head>'
                    '<body>busy<div id="c"></div><script>var n = 0; setInterval(function () {'
                    ' document.getElementById("c").innerHTML = ++n; }, 0);</script></body></html>')
        os.remove(out)
        try:
            proc = run([program, "--capture-timeout", "20000", "--capture", out, busy], home, timeout=60)
            check("busy page", proc.returncode == 0 and shows_text(out) and proc.stderr == "",
                  "exit %d, or no page text in %s" % (proc.returncode, out), proc.stderr)
        except subprocess.TimeoutExpired:
            check("busy page", False, "the capture never ended")

    for name, args, line in failure_cases(program, page, out):
        with tempfile.TemporaryDirectory() as home:
            proc = run([program, "--capture", out] + args, home)
            lines = proc.stderr.splitlines()
            check(name, proc.returncode == 1 and any(l.startswith(line) for l in lines),
                  "exit %d; want a line %r" % (proc.returncode, line), proc.stderr)
            check(name, all(l.startswith("nexasim: ") for l in lines), "stray output", proc.stderr)
            if name in ("page over the size limit", "skin file that is not there"):
                check(name, shows_text(out), "what arrived of the page is not drawn in %s" % out, proc.stderr)
            if name == "skin file that is not there":
                check(name, "cannot start" not in proc.stderr, "the fall-back handset's browser cannot start",
                      proc.stderr)
            if name == "refused port":
                check(name, shows_text(out), "the error page is not drawn in %s" % out, proc.stderr)
                check(name, "could not be loaded" not in proc.stderr, "a line belies the error page", proc.stderr)
            if name == "unknown handset":
                proc = run([program, "--capture", out, page], home)
                check(name, proc.returncode == 0 and shows_text(out),
                      "the next run came back to the handset that cannot start", proc.stderr)

    with tempfile.TemporaryDirectory() as home:
        # The second-line handsets start their browser too.
        proc = run([program, "--capture", out, "--handset", "NX401", page], home)
        check("second-line kernel", proc.returncode == 0 and "cannot start" not in proc.stderr,
              "exit %d, or the browser did not start" % proc.returncode, proc.stderr)

    with tempfile.TemporaryDirectory() as home:
        # Headless, a box that nobody can see is answered and printed; SIGTERM then ends the copy.
        stuck = Copy([program, "/skin:" + os.path.join(home, "no-such-skin.ini"), page], home)
        check("headless box", stuck.wait_for("nexasim: box: "), "no box line", "\n".join(stuck.lines))
        check("headless box", stuck.terminate() is not None, "SIGTERM did not end the copy")
        # A page's dialog is answered as a box is: the page goes on.
        asking = os.path.join(home, "asking.html")
        with open(asking, "w") as f:
            f.write('<html><body><script>var a = prompt("Your name?", "x");</script>asked</body></html>')
        stuck = Copy([program, "--verbose", asking], home)
        check("headless dialog", stuck.wait_for("nexasim: dialog: "), "no dialog line", "\n".join(stuck.lines))
        check("headless dialog", stuck.wait_for("HTMLPageMaker Done."), "the page never went on",
              "\n".join(stuck.lines))
        check("headless dialog", stuck.terminate() == 0, "SIGTERM did not end the copy cleanly")

    with tempfile.TemporaryDirectory() as home:
        first = Copy([program, "--verbose", "--handset", "NX901", page], home)
        if not first.wait_for("nexasim: NX901 started"):
            check("another copy running", False, "the first copy did not start", "\n".join(first.lines))
        else:
            proc = run([program, "--capture", out, page], home)
            check("another copy running", proc.returncode == 0 and shows_text(out) and proc.stderr == "",
                  "a capture run handed over (exit %d)" % proc.returncode, proc.stderr)
            proc = run([program, page], home)
            check("hand-over", proc.returncode == 0 and proc.stderr.startswith("nexasim: another copy is running"),
                  "a hand-over did not say so", proc.stderr)
        check("SIGTERM", first.terminate() == 0, "the first copy did not end cleanly after SIGTERM")

    if failures:
        print("\n".join("FAIL " + f for f in failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
