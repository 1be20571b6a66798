#!/usr/bin/python3
"""End-to-end: a page of tests/pages loaded by a kernel and drawn into its window, as its reference shows it.

    pages_e2e.py kernelhost KERNELHOST KERNEL PAGE.html REFERENCE_DIR OUT.png [KEYS] [--max-page-size N]
                 [--hold X,Y]
    pages_e2e.py nexasim NEXASIM HANDSET PAGE.html REFERENCE_DIR OUT.png [KEYS]

kernelhost loads the kernel directly, opens the page as a file: URL, waits
until the page is done (its default for a capture) and writes the kernel window. The picture must equal
REFERENCE_DIR/PAGE.KERNEL.png where the kernel draws the page its own way,
else REFERENCE_DIR/PAGE.png. With KEYS (handset button codes, comma-separated)
the buttons are pressed once the page is shown and the picture must equal
REFERENCE_DIR/PAGE.keys-KEYS.png, the commas turned into dashes. The font sizes are
those of the kernel's own handset, which kernelhost takes from the installed
handsets as the simulator does. With --max-page-size the kernel gets that
page-size limit: the page must be over it, kernelhost must say it was cut
there and exit with 1, and the picture is of what arrived. With --hold the
pointer is pressed at X,Y of the window after the keys and kept down while the
picture is taken (a control drawn pressed); the reference is
REFERENCE_DIR/PAGE[.keys-KEYS].hold-X-Y.png.

nexasim opens the page in the handset's screen without a display and writes
the whole window, skin and URL bar included, once the page is done; the
picture must equal REFERENCE_DIR/nexasim/PAGE.HANDSET.png. The URL bar shows
the page's path, so the pages are copied to one folder that is the same for
every checkout first. With KEYS (the handset's actions, comma-separated) the
skin's buttons are pressed once the page is shown; the window must still
show the page, must differ from the page's own picture and must equal
REFERENCE_DIR/nexasim/PAGE.keys-KEYS.HANDSET.png.

kernelhost also writes the page's layout tree as text (--dump-layout), an
element's tag and the rectangle of its boxes a line, beside OUT.png; it must
equal the reference picture's name with .layout for .png. A page that moved
says so there first: which boxes moved, and where to.

The pictures are compared pixel for pixel. With NEXASIM_UPDATE_REFERENCE=1
the picture (and the layout) becomes the reference.
"""
import difflib
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from references import written_as_reference  # noqa: E402
from scratch_user import CAPTURE_ROOM, fail, scratch_env  # noqa: E402


def check_callbacks(output, page):
    """The load reports its start, then the page's title and URL, then its end, in that order."""
    with open(page, "rb") as f:
        source = f.read()
    # An XML document (a feed) names its set in its declaration.
    declared = re.search(rb"charset=([A-Za-z0-9_-]+)", source) or re.search(rb"<\?xml[^>]*encoding=\"([A-Za-z0-9_-]+)\"", source)
    charset = declared.group(1).decode("ascii") if declared else "utf-8"
    # A plain text has no title: the window is named with an empty one.
    titled = re.search(rb"<title>(.*?)</title>", source, re.S)
    title = titled.group(1).decode(charset) if titled else ""
    url = "file:///C:" + os.path.abspath(page)
    start = output.find("slot 9 NotifyContentsProgressState 0\n")
    named = output.find('NXHTMLExt_NotifyWindowURL 1 "%s" "%s"\n' % (title, url), max(start, 0))
    end = output.find("slot 9 NotifyContentsProgressState 1\n", max(named, 0))
    if start < 0 or named < 0 or end < 0:
        print(output)
        fail("the callbacks do not report start, title %r with URL %s, and end, in that order" % (title, url))


CUT_LINE = "kernelhost: the page is larger than the page-size limit and was cut there"


def run_kernelhost(kernelhost, kernel, page, references, out, keys=None, max_page_size=None, tables=None,
                   hold=None, images=None):
    name = os.path.splitext(os.path.basename(page))[0]
    if keys:
        name += ".keys-" + keys.replace(",", "-")
    if hold:
        name += ".hold-" + hold.replace(",", "-")
    if tables:
        name += ".tables-" + tables
    if images:
        name += ".images-" + images
    own = os.path.join(references, "%s.%s.png" % (name, kernel))
    reference = own if os.path.exists(own) else os.path.join(references, name + ".png")
    command = [kernelhost, kernel, "--direct", "--url", "file:///C:" + os.path.abspath(page), "--capture", out,
               "--dump-layout", layout_of(out)] + CAPTURE_ROOM
    if keys:
        command += ["--keys", keys]
    if hold:
        command += ["--hold", hold]
    if max_page_size:
        command += ["--pref", "MaxPageSize=" + max_page_size]
    if tables:
        command += ["--tables", tables]
    if images:
        command += ["--pref", "DisplayImage=" + ("1" if images == "on" else "0")]
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    cut = CUT_LINE in proc.stdout
    if max_page_size and (proc.returncode != 1 or not cut):
        print(proc.stdout)
        fail("a page over the limit of %s bytes: exit code %d, %s" % (
            max_page_size, proc.returncode, "the cut said" if cut else "no line says it was cut"))
    if not max_page_size and proc.returncode != 0:
        print(proc.stdout)
        fail("kernelhost exit code %d" % proc.returncode)
    check_reports(proc.stdout, "kernelhost")
    check_callbacks(proc.stdout, page)
    return reference


def layout_of(picture):
    """The layout text that goes with a picture: its name with .layout for .png."""
    return os.path.splitext(picture)[0] + ".layout"


def compare_layout(dumped, reference):
    """The layout text must equal its reference; where not, the lines that differ say which boxes moved."""
    if not os.path.exists(reference):
        fail("no layout reference %s: NEXASIM_UPDATE_REFERENCE=1 writes it from this run" % reference)
    with open(reference) as f:
        expected = f.read().splitlines()
    with open(dumped) as f:
        got = f.read().splitlines()
    diff = list(difflib.unified_diff(expected, got, reference, dumped, lineterm="", n=1))
    if diff:
        print("\n".join(diff[:80]))
        fail("the layout differs from %s: the lines above say which boxes moved" % reference)


# Where nexasim finds the pages: the same path, and so the same URL bar, in every checkout.
SHARED_PAGES = "/tmp/nexasim-test-pages"


def share_pages(folder):
    """Makes SHARED_PAGES hold the pages of FOLDER and what they load (the reference pictures and the scripts left
    out), and returns the open lock file, held shared while the caller shows them. Checkouts with other pages (other
    work trees run side by side) would otherwise overwrite a page while this run shows it: the copy is made under an
    exclusive lock, and the pages are read again under the shared lock, since another run may have taken the lock
    in between."""
    wanted = {}
    for root, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if f != "reference" and f != "__pycache__"]
        for entry in files:
            if entry.endswith(".py") or entry == "CMakeLists.txt":
                continue
            with open(os.path.join(root, entry), "rb") as f:
                wanted[os.path.relpath(os.path.join(root, entry), folder)] = f.read()

    def same():
        for name, content in wanted.items():
            try:
                with open(os.path.join(SHARED_PAGES, name), "rb") as f:
                    if f.read() != content:
                        return False
            except OSError:
                return False
        return True

    os.makedirs(SHARED_PAGES, exist_ok=True)
    lock = open(SHARED_PAGES + ".lock", "a")
    while True:
        fcntl.flock(lock, fcntl.LOCK_SH)
        if same():
            return lock
        fcntl.flock(lock, fcntl.LOCK_EX)
        for name, content in wanted.items():
            target = os.path.join(SHARED_PAGES, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            handle, temporary = tempfile.mkstemp(dir=os.path.dirname(target))
            with os.fdopen(handle, "wb") as f:
                f.write(content)
            os.chmod(temporary, 0o644)
            os.replace(temporary, target)


def run_nexasim(nexasim, handset, page, references, out, keys=None):
    name = os.path.splitext(os.path.basename(page))[0]
    lock = share_pages(os.path.dirname(os.path.abspath(page)))
    url = "file:///C:%s/%s" % (SHARED_PAGES, os.path.basename(page))
    with tempfile.TemporaryDirectory() as home:
        env = scratch_env(home, own_registry=True)
        # The kernel's own lines (the page made, the document done) are its debug output.
        command = [nexasim, "--verbose", "--handset", handset, "--capture", out] + CAPTURE_ROOM + [url]
        if keys:
            command[1:1] = ["--press", keys]
        proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    if proc.returncode != 0:
        print(proc.stdout)
        fail("nexasim exit code %d" % proc.returncode)
    check_reports(proc.stdout, "nexasim")
    for wanted in ("HTMLPageMaker Done.", "Document Done"):
        if wanted not in proc.stdout:
            print(proc.stdout)
            fail("the page was not made: no %r" % wanted)
    if keys:
        # The presses move the focus; none of them may follow a link away.
        address = re.findall(r"^nexasim: URL bar: (.*)$", proc.stdout, re.M)
        if not address or address[-1] != url:
            print(proc.stdout)
            fail("after the presses %s the URL bar shows %r, not the page %r" % (keys, address[-1:], url))
        check_changed(out, os.path.join(references, "nexasim", "%s.%s.png" % (name, handset)), keys)
        name += ".keys-" + keys.replace(",", "-")
    return os.path.join(references, "nexasim", "%s.%s.png" % (name, handset))


def check_changed(out, untouched, keys):
    """What the presses did must show: the picture may not be the page's picture before them."""
    from PIL import Image, ImageChops

    if not os.path.exists(untouched):
        return
    picture = Image.open(out).convert("RGB")
    before = Image.open(untouched).convert("RGB")
    if picture.size == before.size and not ImageChops.difference(picture, before).getbbox():
        fail("after the presses %s the window looks as before them (%s)" % (keys, untouched))


def check_reports(output, program):
    for bad in ("Try to free invalid memory", "ASSERT", "--capture: the page was not done"):
        if bad in output:
            print(output)
            fail("%s reported: %s" % (program, bad))


def compare(out, reference, name):
    from PIL import Image, ImageChops

    picture = Image.open(out).convert("RGB")
    expected = Image.open(reference).convert("RGB")
    if picture.size != expected.size:
        fail("the picture is %dx%d, the reference %dx%d" % (picture.size + expected.size))
    box = ImageChops.difference(picture, expected).getbbox()
    if box:
        differing = sum(1 for a, b in zip(picture.getdata(), expected.getdata()) if a != b)
        fail("%d pixels differ from %s, within %s" % (differing, reference, box))
    print("%s: %dx%d matches %s" % (name, picture.size[0], picture.size[1], reference))


def main():
    mode, program, target, page, references, out = sys.argv[1:7]
    rest = sys.argv[7:]
    max_page_size = None
    if "--max-page-size" in rest:
        at = rest.index("--max-page-size")
        max_page_size = rest[at + 1]
        del rest[at:at + 2]
    tables = None
    if "--tables" in rest:
        at = rest.index("--tables")
        tables = rest[at + 1]
        del rest[at:at + 2]
    hold = None
    if "--hold" in rest:
        at = rest.index("--hold")
        hold = rest[at + 1]
        del rest[at:at + 2]
    images = None
    if "--images" in rest:
        at = rest.index("--images")
        images = rest[at + 1]
        del rest[at:at + 2]
    keys = rest[0] if rest else None
    if mode == "kernelhost":
        reference = run_kernelhost(program, target, page, references, out, keys, max_page_size, tables, hold, images)
    elif mode == "nexasim":
        reference = run_nexasim(program, target, page, references, out, keys)
    else:
        fail("unknown mode %r" % mode)
    if written_as_reference(out, reference):
        if mode == "kernelhost":
            shutil.copyfile(layout_of(out), layout_of(reference))
            print("reference written: " + layout_of(reference))
        return
    if mode == "kernelhost":
        compare_layout(layout_of(out), layout_of(reference))
    compare(out, reference, os.path.splitext(os.path.basename(page))[0])


if __name__ == "__main__":
    main()
