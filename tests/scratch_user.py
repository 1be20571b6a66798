"""The environment of a scratch user for one run of the simulator, and how
the run's script ends on a failed check.

Each run gets a home of its own, so that no settings, window places or class
registrations of another run (or of the developer's own sessions) reach it.
"""
import glob
import os
import subprocess
import sys

# How long a capture waits for its page. The programs' own 15 s is ample on a
# quiet machine; under a parallel test run a kernel's start alone can take
# most of it, and the picture then came of a page not yet done. A page that
# never finishes still fails, at this bound, well within the runs' timeouts.
CAPTURE_ROOM = ["--capture-timeout", "60000"]


def fail(text, output=""):
    """Ends the script as failed, with what the run printed first if given."""
    if output:
        print(output)
    print("FAIL: " + text)
    sys.exit(1)


def headless_output(command, after=""):
    """What the kernelhost COMMAND printed, run with a headless display; the
    script fails, with the end of it, unless it exits 0 (AFTER ends the message)."""
    env = dict(os.environ, NEXASIM_DISPLAY="headless")
    proc = subprocess.run(command, env=env, timeout=120, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = proc.stdout.decode("utf-8", "replace")
    if proc.returncode != 0:
        print(text[-3000:])
        fail("kernelhost exit code %d%s" % (proc.returncode, after))
    return text


def installed_key_file(program, handset):
    """The key file of the HANDSET installed beside PROGRAM (the one `.dat` of
    its terminal folder); the script fails unless there is exactly one."""
    key_files = glob.glob(os.path.join(os.path.dirname(program), "Terminals", handset, "*.dat"))
    if len(key_files) != 1:
        fail("the installed %s has %d key files, not one" % (handset, len(key_files)))
    return key_files[0]


def end_cases(failures, cases):
    """Ends a script that ran CASES cases: each of FAILURES printed, then the tally; failed when any failed."""
    for f in failures:
        print("FAIL: " + f)
    print("%d passed, %d failed" % (len(cases) - len(failures), len(failures)))
    sys.exit(1 if failures else 0)


def scratch_env(home, display="headless", own_registry=False, keep_display=False, drop=()):
    """The environment for a run whose user lives in HOME.

    DISPLAY is the simulator's display mode; a headless run also loses the
    desktop's display variables, so nothing it starts can open a window,
    unless KEEP_DISPLAY (a test that runs either way keeps them alike).
    OWN_REGISTRY points the control-class registry into HOME instead of the
    user's configuration folder. DROP names further variables to remove.
    """
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DOCUMENTS_DIR=os.path.join(home, "docs"), NEXASIM_DISPLAY=display, LANG="C")
    if own_registry:
        env["NEXASIM_CLASS_REGISTRY"] = os.path.join(home, "classes.reg")
    names = list(drop)
    if display == "headless" and not keep_display:
        names += ["DISPLAY", "WAYLAND_DISPLAY"]
    for name in names:
        env.pop(name, None)
    return env
