#!/usr/bin/python3
"""End-to-end: a content that no viewer shows and that the handset hands to one of its own applications.

    download_notice_e2e.py FOLDER KERNELHOST KERNEL

Writes into FOLDER a melody (a MIDI file), one in the operator's own melody format and a zip archive and has
kernelhost open each through the kernel. Each melody must reach the host as the anchor event of a melody download
(kind 12, the host text in the handset's language) and not as an error; the archive, which no application of the handset takes, as the browser error of an
unsupported content (44) and no anchor event.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import fail  # noqa: E402

MELODY_EVENT = 'slot 25 NXHTMLExt_NotifyAnchorEvent 12 "\u30e1\u30ed\u30c7\u30a3\u30c0\u30a6\u30f3\u30ed\u30fc\u30c9"'
UNSUPPORTED_ERROR = 'slot 10 NotifyBrowserError 2 44 ""'


def run(kernelhost, kernel, path):
    command = [kernelhost, kernel, "--direct", "--url", "file://" + path, "--run-ms", "1500"]
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return proc.stdout.splitlines()


def main():
    folder, kernelhost, kernel = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    melody = os.path.join(folder, "tune.mid")
    with open(melody, "wb") as f:
        f.write(b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x04\x00\xff\x2f\x00")
    archive = os.path.join(folder, "files.zip")
    with open(archive, "wb") as f:
        f.write(b"PK\x03\x04" + b"\x00" * 26)
    operator = os.path.join(folder, "tune.bin")
    with open(operator, "wb") as f:
        f.write(b"melo\x00\x00\x00\x20" + b"\x00" * 24)
    for path in (melody, operator):
        lines = run(kernelhost, kernel, path)
        slots = "\n".join(l for l in lines if l.startswith("slot"))
        if MELODY_EVENT not in lines:
            fail("%s was not told as a melody download:\n%s" % (path, slots))
        if UNSUPPORTED_ERROR in lines:
            fail("%s was told as an unsupported content as well" % path)
    lines = run(kernelhost, kernel, archive)
    if UNSUPPORTED_ERROR not in lines or any(l.startswith("slot 25 ") for l in lines):
        fail("the archive was not told as an unsupported content:\n" + "\n".join(l for l in lines if l.startswith("slot")))
    print("ok")


if __name__ == "__main__":
    main()
