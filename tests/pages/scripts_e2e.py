#!/usr/bin/python3
"""End-to-end: page scripts' dialogs, timers and event handlers in the simulator.

    scripts_e2e.py NEXASIM HANDSET PAGES_DIR REFERENCE_DIR OUT_DIR

Each case opens a page with nexasim --capture (headless, a scratch user),
pressing the handset's buttons where the case says (with the virtual
pointer, so that select clicks where it points). A capture run answers
every dialog the simulator shows by its OK button and names it on standard
error ("nexasim: dialog: CAPTION: TEXT [FIELD]"): the dialogs must come in
the order the page asks for them, each only once the one before was answered,
and what the page then draws from the answers (confirm true, the prompt's
default text) must equal REFERENCE_DIR/scripts-CASE.png (with
NEXASIM_UPDATE_REFERENCE=1 it becomes the reference).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from references import differs_from_reference, written_as_reference  # noqa: E402
from scratch_user import end_cases, scratch_env  # noqa: E402
from pages_e2e import SHARED_PAGES, share_pages  # noqa: E402

DOWN, SELECT = 15, 12

CASES = [
    # name, page, buttons, dialogs in order
    ("dialogs", "script_dialogs.html", [],
     ["JavaScript Alert: first", "JavaScript Alert: second", "JavaScript Confirm: Go on?",
      "JavaScript Prompt: Your name? [taro]"]),
    # The page's unload handler speaks as the page moves on by itself; once
    # its alert is answered the next page shows, with nothing else to wake it.
    ("unload", "script_unload.html", [], ["JavaScript Alert: leaving the page"]),
    # The timers' page writes what they did once the last one ran.
    ("timers", "script_timers.html", [], []),
    # A frame's timer writes into the page that holds the frame: the page
    # shows the new text, not only once something else wakes it.
    ("frame-timer", "script_frame_timer.html", [], []),
    # A clock an interval moves on five times, then stops.
    ("clock", "script_clock.html", [], []),
    # The load handler changes a text where it stands: the page, which has
    # no background of its own, shows nothing of the text that was there.
    ("text", "script_text.html", [], []),
    # With the virtual pointer the select button clicks the link: its click
    # handler runs after the load handler and keeps the link from being
    # followed (a followed link would load the missing page: an error).
    ("events", "script_events.html", [DOWN, SELECT], ["JavaScript Alert: click after load yes"]),
    # Listeners the page's script adds hear the click after the link's own
    # handler and keep it from being followed; attachEvent("click") adds none.
    ("listeners", "script_listeners.html", [DOWN, SELECT],
     ["JavaScript Alert: listener click", "JavaScript Alert: attached click"]),
    # The pointer presses the submit button: the form's handler answers
    # false, so it is not sent (the missing page would be an error), and a
    # listener hears the submit after the handler.
    ("submit", "script_submit.html", [DOWN, SELECT],
     ["JavaScript Alert: submit stopped", "JavaScript Alert: listener heard submit"]),
    # The pointer presses a submit button: its click reaches the button's
    # handler and a listener first, and the form's submit follows, which
    # its handler stops; a click handler's false sends nothing at all.
    ("button", "script_button.html", [DOWN, SELECT],
     ["JavaScript Alert: button click", "JavaScript Alert: listener click",
      "JavaScript Alert: submit after the click"]),
    ("button-prevented", "script_button_prevented.html", [DOWN, SELECT], ["JavaScript Alert: button click"]),
    # Capturing listeners hear the click from the document down (phase 1),
    # but not the target's own, as the click is aimed at it; then its
    # handler (2) and the others bubbling up (3).
    ("capture", "script_capture.html", [DOWN, SELECT],
     ["JavaScript Alert: document down 1", "JavaScript Alert: down 1", "JavaScript Alert: link 2",
      "JavaScript Alert: up 3"]),
    # The link's handler changes the box's style through its style object:
    # the page draws the box restyled, and the script reads back what it set.
    # The link's handler gives the form's controls new states: the field
    # shows the new text, the box its check, the second radio button its
    # dot and the list its third option, as before the click none of them.
    ("controls-before", "script_controls.html", [], []),
    ("controls", "script_controls.html", [DOWN, SELECT], ["JavaScript Alert: Taro true false 2"]),
    # The form's submit handler finds the name missing and the age not in
    # digits: it says so in red below the form, empties the age field and
    # keeps the form from being sent.
    ("validate-before", "script_validate.html", [], []),
    ("validate", "script_validate.html", [DOWN, SELECT], ["JavaScript Alert: 2 to correct"]),
    # The focus moved onto the link: its focus handler swaps the picture below it.
    ("swap-before", "script_swap.html", [], []),
    ("swap", "script_swap.html", [DOWN], [], False),
    # A click sorts the table's rows by their first cell through the cells'
    # markup and text, adds a row at the end, and says where it went.
    ("sort-before", "script_sort.html", [], []),
    ("sort", "script_sort.html", [DOWN, SELECT], []),
    # A click shows the menu a sheet hides, through its style object, and
    # reads the margin the sheet gives the note from its computed style.
    ("menu-before", "script_menu.html", [], []),
    ("menu", "script_menu.html", [DOWN, SELECT], []),
    ("style", "script_style.html", [DOWN, SELECT],
     ["JavaScript Alert: color white, border: 1px solid black; padding: 2px; background-color: blue; "
      "color: white"]),
]


def run_case(nexasim, handset, pages, reference_dir, out_dir, home, case):
    name, page, buttons, dialogs = case[:4]
    # A case may move the focus from link to link instead of a pointer.
    pointer = case[4] if len(case) > 4 else True
    out = os.path.join(out_dir, "scripts-%s-%s.png" % (name, handset))
    command = [nexasim, "--handset", handset, "--capture", out]
    if buttons and pointer:
        command += ["--pointer", "--press", ",".join(str(b) for b in buttons), "/mode:8"]
    elif buttons:
        command += ["--press", ",".join(str(b) for b in buttons)]
    command.append("file://" + os.path.join(pages, page))
    proc = subprocess.run(command, env=scratch_env(home), timeout=120, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    text = proc.stdout.decode("utf-8", "replace")
    if proc.returncode != 0:
        return "%s: nexasim exit code %d\n%s" % (name, proc.returncode, text[-2000:])
    for bad in ("nexasim: box:", "script error", "ASSERT", "could not be loaded"):
        if bad in text:
            return "%s: nexasim reported %r\n%s" % (name, bad, text[-2000:])
    shown = [line[len("nexasim: dialog: "):] for line in text.splitlines() if line.startswith("nexasim: dialog: ")]
    if shown != dialogs:
        return "%s: dialogs %r, expected %r" % (name, shown, dialogs)
    reference = os.path.join(reference_dir, "scripts-%s.png" % name)
    if written_as_reference(out, reference):
        return None
    if differs_from_reference(out, reference):
        return "%s: %s differs from %s" % (name, out, reference)
    return None


def main():
    nexasim, handset, pages, reference_dir, out_dir = sys.argv[1:6]
    # The pages are shown from one path in every checkout, so that the address
    # bar and the tab read the same in every picture.
    lock = share_pages(pages)
    pages = SHARED_PAGES
    failures = []
    for case in CASES:
        with tempfile.TemporaryDirectory() as home:
            found = run_case(nexasim, handset, pages, reference_dir, out_dir, home, case)
        if found:
            failures.append(found)
    lock.close()
    end_cases(failures, CASES)


if __name__ == "__main__":
    main()
