#!/usr/bin/python3
"""End-to-end: a page's background melody heard on the sound output, and stopped when the window leaves the page.

    melody_e2e.py FOLDER KERNELHOST KERNEL [tempo-track]

Writes into FOLDER a melody of our own (a standard MIDI file alternating A4 and E5, 400 ms a note, 3.2 s in all;
with "tempo-track", a file of two tracks, the tempo in the first and the notes in the second, as sequencers write them),
a page that plays it through a bgsound element and a page without sound. kernelhost shows the first page for
1200 ms and then the second (loaded twice), with SDL's disk audio driver writing the sound output to a file.
The capture must hold the two notes at their pitches, each in its turn, from the melody's start on, and be silent
from 1500 ms after the start: the melody would still play then had the page change not stopped it.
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
SHOWN_MS = 1200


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
    # to cover the time the melody would have gone on after the output's
    # buffering (two blocks of 128 ms).
    run = subprocess.run([kernelhost, kernel, "--direct", "--url", url + "melody.html", "--url", url + "quiet.html",
                          "--url", url + "quiet.html", "--run-ms", str(SHOWN_MS)],
                         env=env, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        fail("kernelhost ended with %d:\n%s" % (run.returncode, run.stdout[-2000:] + run.stderr[-2000:]))
    if not os.path.exists(capture):
        fail("no sound output was opened: the page's melody did not reach the library")
    with open(capture, "rb") as f:
        raw = f.read()
    frames = len(raw) // 4
    left = struct.unpack("<%dh" % (frames * 2), raw[:frames * 4])[0::2]
    start = next((i for i, x in enumerate(left) if abs(x) > 4), None)
    if start is None:
        fail("the sound output stayed silent")
    print("melody starts at %.0f ms of %.0f ms captured" % (start * 1000 / RATE, frames * 1000 / RATE))
    ms = RATE // 1000
    # The notes the page showed long enough to play: each at its pitch, the
    # other one weaker.
    for i, key in enumerate(KEYS):
        at = start + (i * NOTE_MS + 50) * ms
        if at + 200 * ms > start + (SHOWN_MS - 100) * ms:
            break
        stretch = left[at:at + 200 * ms]
        other = KEYS[1 - i % 2]
        own, rival = power(stretch, key_frequency(key)), power(stretch, key_frequency(other))
        if own < 10 * rival:
            fail("note %d (key %d) at %d ms: %.3g against %.3g for key %d" % (i, key, i * NOTE_MS, own, rival, other))
    # A velocity-100 note at the default volumes reaches a tenth of full scale
    # or more; far below that, gain is lost between the synthesizer and the
    # output.
    sounding = max(abs(x) for x in left[start:start + 1000 * ms])
    if sounding < 2000:
        fail("the melody is too quiet: its loudest sample is %d of 32767" % sounding)
    silent_from = start + 1500 * ms
    if frames < silent_from + 500 * ms:
        fail("the capture ends before the stop can be seen (%d frames)" % frames)
    loudest = max(abs(x) for x in left[silent_from:])
    if loudest > 4:
        fail("sound %d after the page was left" % loudest)
    print("OK: the melody sounds on its page and stops when the page is left")


if __name__ == "__main__":
    main()
