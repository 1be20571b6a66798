#!/usr/bin/python3
"""End-to-end: the handset's virtual pointer driven by the skin's buttons in the simulator.

    pointer_e2e.py NEXASIM HANDSET PAGES_DIR REFERENCE_DIR OUT_DIR

nexasim starts with the virtual pointer on (--pointer, simulation mode 8) and
presses the buttons once each page is done:

- on the long page of links, the down button 30 times: the pointer snaps from
  link to link and, once it reaches the lower fifth of the screen, the page
  scrolls under it; the window (the pointer drawn over link 28) must equal
  REFERENCE_DIR/nexasim/pointerlinks.pointer-down30.HANDSET.png and the page
  must not have changed;
- the same and then the select button: the pointer clicks link 28, whose page
  the URL bar then shows, the page of links one step back in the history;
- on the frame page, up twice and select choose the menu frame, which then
  fills the window alone, down twice snap to its second link and select
  clicks it: the other frame loads the linked page, the window shows both
  frames again so that it is seen, the URL bar keeps the frame page, and once
  that page is done the pointer rests on the clicked link, which holds the
  focus (the window must equal pointerframes.HANDSET.png); F6 then, with no
  frame chosen, steps back: the other frame shows its first page again
  (pointerframes.left.HANDSET.png);
- on the page with an inline frame below its links, the down button 30 times
  and select: the pointer passes the links into the inline frame and clicks
  its first link, which the frame follows while the URL bar keeps the page
  (the window must equal pointeriframe.HANDSET.png).

With NEXASIM_UPDATE_REFERENCE=1 the pictures become the references.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pages_e2e import SHARED_PAGES, check_reports, compare, fail, share_pages  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import written_as_reference  # noqa: E402
from scratch_user import scratch_env  # noqa: E402


def run(nexasim, handset, pages, page, presses, out):
    lock = share_pages(pages)
    url = "file:///C:%s/%s" % (SHARED_PAGES, page)
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, own_registry=True)
        # Thirty presses on a frame page come slowly on a loaded machine: the
        # default 15 s for the page to be done cut them off there.
        command = [nexasim, "--verbose", "--handset", handset, "--pointer", "--press", presses, "--capture", out,
                   "--capture-timeout", "60000", "/mode:8", url]
        proc = subprocess.run(command, env=env, timeout=180, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    lock.close()
    if proc.returncode != 0:
        print(proc.stdout)
        fail("nexasim exit code %d" % proc.returncode)
    check_reports(proc.stdout, "nexasim")
    address = re.findall(r"^nexasim: URL bar: (.*)$", proc.stdout, re.M)
    history = dict(re.findall(r"^nexasim: history (-?\d+): (.*)$", proc.stdout, re.M))
    return (address[-1] if address else None), history, url


def picture(out, reference, name):
    if written_as_reference(out, reference):
        return
    compare(out, reference, name)


def main():
    nexasim, handset, pages, references, outs = sys.argv[1:6]
    os.makedirs(outs, exist_ok=True)
    downs = ",".join(["15"] * 30)

    out = os.path.join(outs, "pointerlinks-pointer-down30-%s.png" % handset)
    address, _, url = run(nexasim, handset, pages, "pointerlinks.html", downs, out)
    if address != url:
        fail("after the down presses the URL bar shows %r, not the page %r" % (address, url))
    picture(out, os.path.join(references, "nexasim", "pointerlinks.pointer-down30.%s.png" % handset), "pointerlinks")

    out = os.path.join(outs, "pointerlinks-pointer-down30-select-%s.png" % handset)
    address, history, url = run(nexasim, handset, pages, "pointerlinks.html", downs + ",12", out)
    followed = "file:///C:%s/clip.html" % SHARED_PAGES
    if address != followed or history.get("-1") != url:
        fail("select over link 28 shows %r with %r one step back, not %r after %r" % (
            address, history.get("-1"), followed, url))
    print("pointerlinks: select over link 28 followed it to %s" % followed)

    out = os.path.join(outs, "pointerframes-%s.png" % handset)
    address, _, url = run(nexasim, handset, pages, "frames.html", "14,14,12,15,15,12", out)
    if address != url:
        fail("a link followed in a frame: the URL bar shows %r, not the frame page %r" % (address, url))
    picture(out, os.path.join(references, "nexasim", "pointerframes.%s.png" % handset), "pointerframes")

    out = os.path.join(outs, "pointerframes-left-%s.png" % handset)
    address, _, url = run(nexasim, handset, pages, "frames.html", "14,14,12,15,15,12,20", out)
    if address != url:
        fail("after the step back the URL bar shows %r, not the frame page %r" % (address, url))
    picture(out, os.path.join(references, "nexasim", "pointerframes.left.%s.png" % handset), "pointerframes left")

    out = os.path.join(outs, "pointeriframe-%s.png" % handset)
    address, _, url = run(nexasim, handset, pages, "pointeriframe.html", ",".join(["15"] * 30 + ["12"]), out)
    if address != url:
        fail("a link followed in an inline frame: the URL bar shows %r, not the page %r" % (address, url))
    picture(out, os.path.join(references, "nexasim", "pointeriframe.%s.png" % handset), "pointeriframe")


if __name__ == "__main__":
    main()
