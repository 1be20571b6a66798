#!/usr/bin/python3
"""End-to-end: kernelhost's picture of each page is the same, run after run.

    repeat_e2e.py KERNELHOST KERNEL RUNS OUT_FOLDER PAGE.html[:KEYS | :hold:X,Y]...

Each page is captured RUNS times with kernelhost's defaults (it waits until the
page is done); every picture's pixels must equal the first one's. A picture
taken before its images or its layout were done differs from the others.
"""
import hashlib
import os
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import CAPTURE_ROOM  # noqa: E402


def picture(kernelhost, kernel, page, keys, out):
    command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + os.path.abspath(page), "--capture", out] + CAPTURE_ROOM
    if keys.startswith("hold:"):
        command += ["--hold", keys[len("hold:"):]]
    elif keys:
        command += ["--keys", keys]
    proc = subprocess.run(command, env=dict(os.environ, NEXASIM_DISPLAY="headless"), timeout=120,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    if proc.returncode != 0:
        return "exit %d: %s" % (proc.returncode, proc.stderr.strip())
    return hashlib.sha256(Image.open(out).convert("RGB").tobytes()).hexdigest()


def main():
    kernelhost, kernel, runs, folder = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    os.makedirs(folder, exist_ok=True)
    failures = []
    for entry in sys.argv[5:]:
        page, _, keys = entry.partition(":")
        shown = keys.replace("hold:", "hold-", 1) if keys.startswith("hold:") else "keys-" + keys
        name = os.path.splitext(os.path.basename(page))[0] + ("-" + shown.replace(",", "-") if keys else "")
        out = os.path.join(folder, "repeat-%s-%s.png" % (name, kernel))
        seen = [picture(kernelhost, kernel, page, keys, out) for _ in range(runs)]
        kinds = {s: seen.count(s) for s in seen}
        print("%s: %d runs, %d different picture(s)" % (name, runs, len(kinds)))
        if len(kinds) != 1 or seen[0].startswith("exit"):
            failures.append("%s: %s" % (name, kinds))
    if failures:
        print("\n".join("FAIL " + f for f in failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
