#!/usr/bin/python3
"""Synthesises the engine's music into content/music/ as seamless Ogg Vorbis loops.

The title tune: a folk-like air in D major at 92 beats a minute, sixteen bars, played on a
plucked string over a soft drone and bass, with bell answers at the phrase ends. Notes that
ring past the end of the loop are wrapped onto its start, so the loop joins without a click.
The outputs are committed; the build does not run this. Usage: tools/make-music.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth import (RATE, bell, envelope, finish_loop, mix_into, pluck, seconds, sine, write_ogg)  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "music")
BEAT = 60.0 / 92


def hz(note):
    """A note name such as "F#4" to its frequency."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[note[0]]
    rest = note[1:]
    if rest.startswith("#"):
        semis, rest = semis + 1, rest[1:]
    elif rest.startswith("b"):
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12.0)


# The air, (note, beats); "-" is a rest. Four phrases of four bars.
MELODY = [
    ("A4", 1), ("D5", 1), ("E5", 0.5), ("F#5", 0.5), ("E5", 1), ("D5", 1.5), ("B4", 0.5), ("A4", 1), ("-", 1),
    ("G4", 1), ("B4", 1), ("A4", 0.5), ("G4", 0.5), ("F#4", 1), ("E4", 2), ("-", 2),
    ("A4", 1), ("D5", 1), ("E5", 0.5), ("F#5", 0.5), ("G5", 1), ("F#5", 1.5), ("E5", 0.5), ("D5", 1), ("B4", 1),
    ("A4", 1), ("B4", 0.5), ("A4", 0.5), ("F#4", 1), ("E4", 1), ("D4", 2), ("-", 2),
    ("F#4", 1), ("A4", 1), ("B4", 1), ("D5", 1), ("C#5", 1.5), ("B4", 0.5), ("A4", 2),
    ("B4", 1), ("G4", 1), ("A4", 1), ("F#4", 1), ("E4", 3), ("-", 1),
    ("A4", 1), ("D5", 1), ("F#5", 1), ("E5", 0.5), ("D5", 0.5), ("B4", 1), ("G4", 1), ("A4", 1.5), ("B4", 0.5),
    ("A4", 1), ("F#4", 1), ("E4", 1), ("F#4", 0.5), ("E4", 0.5), ("D4", 3), ("-", 1),
]
# One chord per bar: bass note and the two drone notes above it.
CHORDS = ["D", "G", "D", "A", "D", "G", "A", "D", "D", "G", "A", "A", "D", "G", "A", "D"]
VOICING = {"D": ("D2", "A3", "D4"), "G": ("G2", "B3", "D4"), "A": ("A2", "C#4", "E4")}
# Bell answers: (bar, beat, note).
BELLS = [(1, 2, "A5"), (3, 2, "D6"), (5, 3, "F#5"), (7, 2, "D6"), (11, 2, "E6"), (15, 2, "A5"), (15, 3, "D6")]


def title():
    length = seconds(16 * 4 * BEAT)
    left = np.zeros(length)
    right = np.zeros(length)

    t = 0.0
    for i, (note, beats) in enumerate(MELODY):
        if note != "-":
            ring = max(beats * BEAT * 2.2, 1.2)
            voice = pluck(hz(note), ring, seed=i, brightness=0.35)
            mix_into(left, voice, seconds(t), 0.55)
            mix_into(right, voice, seconds(t + 0.012), 0.45)  # a touch of width
        t += beats * BEAT
    assert abs(t - 64 * BEAT) < 1e-6, "the air must fill sixteen bars"

    for bar, chord in enumerate(CHORDS):
        start = seconds(bar * 4 * BEAT)
        bass, low, high = VOICING[chord]
        d = 4 * BEAT + 0.6
        tone = sine(hz(bass), d) + 0.3 * sine(hz(bass) * 2, d)
        mix_into(left, tone * envelope(d, 0.05, 1.2), start, 0.22)
        mix_into(right, tone * envelope(d, 0.05, 1.2), start, 0.22)
        # Soft drone: slow swell, a little detuned between the sides.
        swell = np.sin(np.pi * np.arange(seconds(d)) / seconds(d)) ** 2
        for n, side, gain in ((low, left, 0.07), (high, right, 0.07), (low, right, 0.05), (high, left, 0.05)):
            detune = 1.0015 if side is right else 0.9985
            mix_into(side, sine(hz(n) * detune, d) * swell, start, gain)
        # An off-beat pluck of the chord's fifth keeps the dance going.
        for beat in (1.5, 3.5):
            voice = pluck(hz(low), 1.0, seed=100 + bar * 2 + int(beat), brightness=0.3)
            mix_into(left, voice, start + seconds(beat * BEAT), 0.16)
            mix_into(right, voice, start + seconds(beat * BEAT), 0.2)

    for bar, beat, note in BELLS:
        voice = bell(hz(note), 2.5, decay=1.6, brightness=0.5)
        at = seconds((bar * 4 + beat) * BEAT)
        mix_into(left, voice, at, 0.12)
        mix_into(right, voice, at + seconds(0.02), 0.16)

    return finish_loop(left, right)


def main():
    left, right = title()
    write_ogg(os.path.join(OUT, "title.ogg"), left, right)
    print("title.ogg: %.1f s at %d Hz" % (len(left) / RATE, RATE))


if __name__ == "__main__":
    main()
