#!/usr/bin/python3
"""End-to-end: kernelhost's picture of each page is the same, run after run.

    repeat_e2e.py KERNELHOST KERNEL RUNS OUT_FOLDER PAGE.html[:KEYS | :hold:X,Y]...

Each page is captured RUNS times with kernelhost's defaults (it waits until the
page is done); every picture's pixels must equal the first one's. A picture
taken before its images or its layout were done differs from the others.

Each run is a kernelhost of its own, as before, but several run at once: a run
spends most of its time idle in the 400 ms in which nothing more may load
before the page counts as done, so one after the other the runs took two
minutes, under load more. The machine busier with the others' runs only makes
a picture taken too early likelier to show.
"""
import concurrent.futures
import hashlib
import os
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import CAPTURE_ROOM  # noqa: E402

# kernelhost runs at once: each needs little of a processor.
AT_ONCE = min(6, os.cpu_count() or 1)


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
    entries = []
    for entry in sys.argv[5:]:
        page, _, keys = entry.partition(":")
        shown = keys.replace("hold:", "hold-", 1) if keys.startswith("hold:") else "keys-" + keys
        name = os.path.splitext(os.path.basename(page))[0] + ("-" + shown.replace(",", "-") if keys else "")
        entries.append((name, page, keys))
    with concurrent.futures.ThreadPoolExecutor(AT_ONCE) as pool:
        # Each run writes a picture of its own: runs of one page may be at once.
        pending = {(name, run): pool.submit(picture, kernelhost, kernel, page, keys,
                                            os.path.join(folder, "repeat-%s-%s-%d.png" % (name, kernel, run)))
                   for name, page, keys in entries for run in range(runs)}
    for name, _, _ in entries:
        seen = [pending[(name, run)].result() for run in range(runs)]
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
