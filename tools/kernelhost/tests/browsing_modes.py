#!/usr/bin/python3
"""End-to-end: the BREK06-2nd kernel shows a page in the browsing mode the host sets.

    browsing_modes.py KERNELHOST OUT_DIR

A page with a table and an image with alt text is laid out in mode 1 and in
mode 0 (--browsing-mode, --dump-layout): in mode 1 the rows are blocks, the
cells spans and the image is no element; in mode 0 the table and the image
stay. The master kernel has no browsing modes and refuses the option.
"""
import os
import subprocess
import sys

PAGE = ("<html><body><p>Top <img src=logo.gif alt=Logo> end</p>"
        "<table border=1><tr><td>A</td><td>B</td></tr></table></body></html>")


def layout(kernelhost, kernel, out_dir, mode):
    page = os.path.join(out_dir, "page.html")
    dump = os.path.join(out_dir, "mode%d.layout" % mode)
    with open(page, "w") as f:
        f.write(PAGE)
    run = subprocess.run([kernelhost, kernel, "--direct", "--browsing-mode", str(mode), "--url",
                          "file:///C:" + page, "--dump-layout", dump],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120,
                         env=dict(os.environ, NEXASIM_DISPLAY="headless"))
    if run.returncode != 0:
        return None, run
    with open(dump) as f:
        return f.read(), run


def main():
    kernelhost, out_dir = sys.argv[1:3]
    out_dir = os.path.abspath(out_dir)
    failures = []
    compact, run = layout(kernelhost, "nexasim_0602", out_dir, 1)
    if compact is None:
        failures.append("mode 1: kernelhost ended with %d: %s" % (run.returncode, run.stderr[-400:]))
    else:
        for wanted in ("<div>", "<span>"):
            if wanted not in compact:
                failures.append("mode 1: no %s in the layout" % wanted)
        for unwanted in ("<table>", "<td>", "<img>"):
            if unwanted in compact:
                failures.append("mode 1: %s in the layout" % unwanted)
    full, run = layout(kernelhost, "nexasim_0602", out_dir, 0)
    if full is None:
        failures.append("mode 0: kernelhost ended with %d" % run.returncode)
    elif "<table>" not in full or "<img>" not in full:
        failures.append("mode 0: the table or the image is missing")
    master, run = layout(kernelhost, "nexasim_0901", out_dir, 1)
    if master is not None or "has no browsing modes" not in run.stderr:
        failures.append("the master kernel took --browsing-mode")
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
