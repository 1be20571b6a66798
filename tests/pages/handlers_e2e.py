#!/usr/bin/python3
"""End-to-end: a page's event-handler attributes.

    handlers_e2e.py KERNELHOST KERNEL PAGES_DIR REFERENCE_DIR OUT_DIR

kernelhost loads handlers.html, whose body's load handler sets a global and
whose link's click handler writes a new page from it and answers false, then
presses the pointer on the link. Both handlers must run (the host hears the
kernel's "EVENT: script invoked" lines), the link must not be followed (no
load of the missing page), and the picture must equal
REFERENCE_DIR/handlers.click.png (with NEXASIM_UPDATE_REFERENCE=1 it becomes
the reference).

Then it loads handlersclear.html, whose link's click handler empties the form
that holds the link and lets it be followed: the keys focus the link and
press it twice, and the kernel must take the link's request, whose anchor is
no longer in the document, without failing.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import differs_from_reference, written_as_reference  # noqa: E402
from scratch_user import fail, headless_output  # noqa: E402


def main():
    kernelhost, kernel, pages, reference_dir, out_dir = sys.argv[1:6]
    page = os.path.join(pages, "handlers.html")
    out = os.path.join(out_dir, "handlers-%s.png" % kernel)
    command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + page, "--drag", "20,29,20,29",
               "--capture", out]
    text = headless_output(command)
    for bad in ("ASSERT", "Try to free invalid memory", "script error", "missing.html", "load ended with an error"):
        if bad in text:
            print(text[-3000:])
            fail("kernelhost reported: " + bad)
    for handler in ("loaded = 'yes'", "document.write("):
        if "EVENT: script invoked: " + handler not in text:
            print(text[-3000:])
            fail("the handler %r did not run" % handler)
    reference = os.path.join(reference_dir, "handlers.click.png")
    if not written_as_reference(out, reference) and differs_from_reference(out, reference):
        fail("%s differs from %s" % (out, reference))
    print("PASS: the handlers ran and the click was cancelled")

    page = os.path.join(pages, "handlersclear.html")
    command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + page, "--keys", "15,12,12"]
    text = headless_output(command, " after the link emptied its form")
    for bad in ("ASSERT", "Try to free invalid memory", "script error"):
        if bad in text:
            print(text[-3000:])
            fail("kernelhost reported: " + bad)
    print("PASS: a link that emptied its own form was followed")


if __name__ == "__main__":
    main()
