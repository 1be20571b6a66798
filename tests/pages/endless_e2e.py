#!/usr/bin/python3
"""End-to-end: a page whose script loops forever.

    endless_e2e.py KERNELHOST KERNEL PAGES_DIR REFERENCE_DIR OUT_DIR

kernelhost loads endless.html, which has thirty paragraphs, a script that
never ends and a paragraph after it, then presses the down key eight times.
The loop guard must cut the script, and the host must hear why (the kernel's
log line "script error ... did not end"); the parse must go on past the
script (the paragraph after it is laid out); the keys must scroll the page;
the picture must equal REFERENCE_DIR/endless.keys.png (with
NEXASIM_UPDATE_REFERENCE=1 it becomes the reference). Ended while the
script still holds up the parse, the browser must end without an assertion.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import differs_from_reference, written_as_reference  # noqa: E402
from scratch_user import fail, headless_output  # noqa: E402


def main():
    kernelhost, kernel, pages, reference_dir, out_dir = sys.argv[1:6]
    page = os.path.join(pages, "endless.html")
    out = os.path.join(out_dir, "endless-%s.png" % kernel)
    layout = os.path.join(out_dir, "endless-%s.layout" % kernel)
    command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + page, "--keys", ",".join(["15"] * 8),
               "--capture", out, "--dump-layout", layout]
    text = headless_output(command)
    for bad in ("ASSERT", "Try to free invalid memory"):
        if bad in text:
            fail("kernelhost reported: " + bad)
    if not re.search(r"script error \(line \d+\): .*did not end", text):
        print(text[-3000:])
        fail("the host heard no error of the script that never ends")
    with open(layout, "rb") as f:
        paragraphs = f.read().count(b"<p>")
    if paragraphs != 31:
        fail("%d paragraphs laid out, not the 30 before the script and the one after it" % paragraphs)
    reference = os.path.join(reference_dir, "endless.keys.png")
    if written_as_reference(out, reference):
        return
    if differs_from_reference(out, reference):
        fail("%s differs from %s" % (out, reference))
    ended = subprocess.run([kernelhost, kernel, "--direct", "--url", "file:///C:" + page, "--run-ms", "50"],
                           env=dict(os.environ, NEXASIM_DISPLAY="headless"), timeout=120, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    text = ended.stdout.decode("utf-8", "replace")
    if "ASSERT" in text:
        print(text[-3000:])
        fail("ending the browser while the script runs asserts")
    print("PASS: the loop was cut, the page parsed on and scrolled")


if __name__ == "__main__":
    main()
