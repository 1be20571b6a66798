#!/usr/bin/python3
"""End-to-end: a page's background melody heard on the sound output, and stopped when the window leaves the page.

    melody_e2e.py FOLDER KERNELHOST KERNEL [tempo-track]

Writes into FOLDER a melody of our own (a standard MIDI file alternating A4 and E5, 400 ms a note, 3.2 s in all;
with "tempo-track", a file of two tracks, the tempo in the first and the notes in the second, as sequencers write them),
a page that plays it through a bgsound element and a page without sound. kernelhost shows the first page and then
the second (loaded twice) each for 1600 ms of sound, counted in the frames the output played, with SDL's disk audio
driver writing the sound output to a file: a loaded machine slows the capture and the pages alike, where a time on
the wall clock would cut the melody short or leave its page late. The capture must hold the two notes at their
pitches, each in its turn, from the melody's start on to where kernelhost left its page, and be silent from a
second after that to the end: the melody would still play there had the page change not stopped it.
"""
import math
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from scratch_user import fail  # noqa: E402

RATE = 32000
NOTE_MS = 400
SOUNDING_MS = 300
KEYS = [69, 76] * 4
SHOWN_MS = 1600
# The output's buffering (the melody is heard some 500 ms after it is made)
# and the host's and the kernel's way from the page change to its stop.
STOP_MS = 1000


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def chunk(name, body):
    return name + struct.pack(">I", len(body)) + body


def melody(tempo_track):
    """One tick a millisecond: 500 ticks a quarter note at 120 beats a minute."""
    track = b""
    for i, key in enumerate(KEYS):
        track += vlq(NOTE_MS - SOUNDING_MS if i else 0) + bytes([0x90, key, 100])
        track += vlq(SOUNDING_MS) + bytes([0x80, key, 0])
    track += b"\x00\xff\x2f\x00"
    if not tempo_track:
        return chunk(b"MThd", struct.pack(">HHH", 0, 1, 500)) + chunk(b"MTrk", track)
    tempo = b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00"
    return chunk(b"MThd", struct.pack(">HHH", 1, 2, 500)) + chunk(b"MTrk", tempo) + chunk(b"MTrk", track)


def power(samples, frequency):
    """Goertzel: the strength of one frequency in a stretch of samples."""
    k = 2 * math.cos(2 * math.pi * frequency / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def key_frequency(key):
    return 440.0 * 2 ** ((key - 69) / 12.0)


def main():
    folder, kernelhost, kernel = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tune.mid"), "wb") as f:
        f.write(melody(sys.argv[4:5] == ["tempo-track"]))
    with open(os.path.join(folder, "melody.html"), "w") as f:
        f.write('<html><head><title>melody</title><bgsound src="tune.mid"></head><body>A melody.</body></html>')
    with open(os.path.join(folder, "quiet.html"), "w") as f:
        f.write("<html><head><title>quiet</title></head><body>No melody.</body></html>")
    capture = os.path.join(folder, "output.raw")
    if os.path.exists(capture):
        os.remove(capture)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=capture)
    env.pop("NEXASIM_AUDIO", None)
    url = "file://" + os.path.abspath(folder) + "/"
    # The quiet page twice: the host stays on it long enough for the capture
    # to cover the time the melody would have gone on after the stop's
    # allowance. The process has no other sound output, so the frames
    # kernelhost counts are the capture's own; a melody that never opens the
    # output ends each page at 10 s, and the run as failed.
    run = subprocess.run([kernelhost, kernel, "--direct", "--url", url + "melody.html", "--url", url + "quiet.html",
                          "--url", url + "quiet.html", "--run-frames", str(SHOWN_MS * RATE // 1000),
                          "--capture-timeout", "10000"],
                         env=env, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        fail("kernelhost ended with %d:\n%s" % (run.returncode, run.stdout[-2000:] + run.stderr[-2000:]))
    if not os.path.exists(capture):
        fail("no sound output was opened: the page's melody did not reach the library")
    with open(capture, "rb") as f:
        raw = f.read()
    frames = len(raw) // 4
    left = struct.unpack("<%dh" % (frames * 2), raw[:frames * 4])[0::2]
    ran = [int(line.split()[1]) for line in run.stdout.splitlines() if line.startswith("frames ")]
    if len(ran) != 3:
        fail("kernelhost did not say when it left each page:\n%s" % run.stdout[-2000:])
    left_at = ran[0]
    ms = RATE // 1000
    start = next((i for i, x in enumerate(left[:left_at]) if abs(x) > 4), None)
    if start is None:
        fail("the sound output stayed silent while the melody's page was shown")
    print("melody starts at %.0f ms, its page left at %.0f ms of %.0f ms captured"
          % (start / ms, left_at / ms, frames / ms))
    # The notes the page was shown long enough to play, the two keys at least:
    # each at its pitch, and weaker at the other key, at the keys a tone or a
    # semitone off and an octave below (of which the note would be a harmonic).
    heard = 0
    for i, key in enumerate(KEYS):
        at = start + (i * NOTE_MS + 50) * ms
        if at + 200 * ms > left_at:
            break
        stretch = left[at:at + 200 * ms]
        own = power(stretch, key_frequency(key))
        rival, other = max((power(stretch, key_frequency(k)), k)
                           for k in (KEYS[1 - i % 2], key - 12, key - 2, key - 1, key + 1, key + 2))
        if own < 10 * rival:
            fail("note %d (key %d) at %d ms: %.3g against %.3g for key %d" % (i, key, i * NOTE_MS, own, rival, other))
        heard += 1
    if heard < 2:
        fail("the melody started %d ms after its page was opened: too late to hear its two notes" % (start / ms))
    # A velocity-100 note at the default volumes reaches a tenth of full scale
    # or more; far below that, gain is lost between the synthesizer and the
    # output.
    sounding = max(abs(x) for x in left[start:min(left_at, start + 1000 * ms)])
    if sounding < 2000:
        fail("the melody is too quiet: its loudest sample is %d of 32767" % sounding)
    silent_from = left_at + STOP_MS * ms
    if silent_from + NOTE_MS * ms > start + len(KEYS) * NOTE_MS * ms:
        fail("the melody's page was left too late for its stop to be seen (at %d ms)" % (left_at / ms))
    if frames < start + len(KEYS) * NOTE_MS * ms:
        fail("the capture ends before the melody would have: its stop cannot be seen (%d frames)" % frames)
    loudest = max(abs(x) for x in left[silent_from:])
    if loudest > 4:
        fail("sound %d after the page was left" % loudest)
    print("OK: the melody sounds on its page and stops when the page is left")


if __name__ == "__main__":
    main()
