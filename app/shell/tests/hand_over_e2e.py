#!/usr/bin/python3
"""End-to-end: a second copy of the program hands its start arguments to the copy that runs, and ends.

    hand_over_e2e.py NEXASIM PAGE.html

Both copies run headless as the same user with the same private runtime
folder. The first shows a handset; the second, started with /url: and start
values, must end by itself with 0 while the first reports the hand-over:
the URL (hint 3) and the start values in the bits of the URL message. A
third copy with a URL too long for an atom hands over the start values only
and says so, as does one with a skin file's name too long or a handset named by --handset; a fourth names the
page, another a skin file, from its own folder.
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests"))
from scratch_user import fail, installed_key_file, scratch_env  # noqa: E402


def url_bits(length, preview, mode, flash):
    bits = length % 65536
    if preview:
        bits |= 0x80000000
    if 1 <= mode <= 255:
        bits |= mode << 20
    if flash != -1:
        bits |= ((flash + 1) % 16) << 16
    return bits


def main():
    program, page = sys.argv[1], sys.argv[2]
    # Looked up before any copy runs: a failed look-up leaves none behind.
    key_file = installed_key_file(program, "NX702")
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home)
        first = subprocess.Popen([program, "--verbose", "--handset", "NX901", "about:blank"], env=env, stderr=subprocess.PIPE,
                                 text=True, errors="replace")
        lines = []
        started = threading.Event()

        def read():
            for line in first.stderr:
                lines.append(line.rstrip("\n"))
                if line.startswith("nexasim: NX901 started"):
                    started.set()
        threading.Thread(target=read, daemon=True).start()
        if not started.wait(30):
            first.kill()
            fail("the first copy did not start its browser:\n" + "\n".join(lines))

        url = "file://" + page
        second = subprocess.run([program, "/url:" + url, "/mode:3", "/flmode:0", "/preview"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        if second.returncode != 0:
            first.kill()
            fail("the second copy ended with %d" % second.returncode)
        # The handed start values start the browser again.
        deadline = time.time() + 30
        while time.time() < deadline and sum(1 for l in lines if l.startswith("nexasim: NX901 started")) < 2:
            time.sleep(0.1)
        # One byte more than an atom holds.
        long_url = "http://example.invalid/" + "x" * (256 - len("http://example.invalid/"))
        third = subprocess.run([program, long_url], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, errors="replace", timeout=30)
        if third.returncode != 0:
            first.kill()
            fail("the third copy ended with %d" % third.returncode)
        if not third.stderr.startswith("nexasim: another copy is running; the address is too long to hand over"):
            first.kill()
            fail("the third copy did not say that its address could not be handed over: %r" % third.stderr)
        # Without a URL there is nothing to leave behind.
        fifth = subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               errors="replace", timeout=30)
        if fifth.returncode != 0 or not fifth.stderr.startswith("nexasim: another copy is running; it shows"):
            first.kill()
            fail("a copy without a URL ended with %d, saying %r" % (fifth.returncode, fifth.stderr))
        # A handset chosen by name reaches no running copy: the copy says so and how to choose it there.
        eighth = subprocess.run([program, "--handset", "NX702"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, errors="replace", timeout=30)
        if eighth.returncode != 0 or not eighth.stderr.startswith(
                "nexasim: another copy is running but did not take the handset NX702; choose it") \
                or "it shows the page" in eighth.stderr:
            first.kill()
            fail("a copy with --handset ended with %d, saying %r" % (eighth.returncode, eighth.stderr))
        # A skin file whose name no atom holds is left behind, and the copy says so.
        long_skin = "/" + "d" * 300 + "/" + os.path.basename(key_file)
        seventh = subprocess.run([program, "/skin:" + long_skin], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, errors="replace", timeout=30)
        if seventh.returncode != 0 or not seventh.stderr.startswith(
                "nexasim: another copy is running; the skin file's name is too long to hand over") \
                or "it shows the page" in seventh.stderr:
            first.kill()
            fail("a copy whose skin could not be handed over ended with %d, saying %r"
                 % (seventh.returncode, seventh.stderr))
        # A page named from the current folder reaches the running copy by its whole path.
        fourth = subprocess.run([program, os.path.basename(page)], env=env, cwd=os.path.dirname(page),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        if fourth.returncode != 0:
            first.kill()
            fail("the fourth copy ended with %d" % fourth.returncode)
        # Last, since a new skin restarts the browser: a skin file named from
        # the current folder reaches the running copy by its whole path.
        skin = key_file
        sixth = subprocess.run([program, "/skin:" + os.path.relpath(skin, os.path.dirname(program))], env=env,
                               cwd=os.path.dirname(program), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=30)
        if sixth.returncode != 0:
            first.kill()
            fail("the copy with a skin ended with %d" % sixth.returncode)

        # The first copy's browser runs in the handed mode from then on: the
        # third copy, given none, hands over the stored mode 3.
        want = ['nexasim: hand-over: URL "%s"' % url,
                "nexasim: hand-over: start values 0x%08X" % url_bits(len(url), 1, 3, 0),
                "nexasim: hand-over: start values 0x%08X" % url_bits(len(long_url), 0, 3, -1),
                'nexasim: hand-over: URL "%s"' % os.path.abspath(page),
                'nexasim: hand-over: skin "%s"' % os.path.abspath(skin)]
        deadline = time.time() + 10
        while time.time() < deadline and not all(w in lines for w in want):
            time.sleep(0.1)
        first.send_signal(signal.SIGTERM)
        try:
            code = first.wait(timeout=15)
        except subprocess.TimeoutExpired:
            first.kill()
            fail("the first copy did not end after SIGTERM")
        for w in want:
            if w not in lines:
                fail("the first copy did not report %r; it said:\n%s" % (w, "\n".join(l for l in lines if l.startswith("nexasim"))))
        if sum(1 for l in lines if l.startswith("nexasim: hand-over: URL")) != 2:
            fail("a URL too long for an atom was handed over")
        if code != 0:
            fail("the first copy ended with %d" % code)
    print("ok")


if __name__ == "__main__":
    main()
