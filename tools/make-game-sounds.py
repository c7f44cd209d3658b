#!/usr/bin/python3
"""Synthesises the game screens' sound effects into content/sounds/ as 16-bit mono WAV at
44100 Hz, in the same soft, warm manner as the engine's (tools/make-sounds.py): a brush
stroke, a spade in sand, a tap for a landing clue number, a dull knock for a mistake, glassy
notes for the jars, a sparkle for a hint, a muffled pop of glass for the bursting jar, paper
for a turned page, bells for completion, for an unlocked land and for the picture's reveal,
whose length follows the grid (the reveal takes a second per five rows). The outputs are
committed; the build does not run this. Usage: tools/make-game-sounds.py [name ...]
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth import (bandpass, bell, envelope, fade_out, noise, normalise, one_pole_lowpass,  # noqa: E402
                   pluck, seconds, sine, time_axis, write_wav)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")

# A major pentatonic from C5 upward: the reveal's and the chimes' notes.
PENTATONIC = [523.25, 587.33, 659.26, 783.99, 880.0, 1046.5, 1174.7, 1318.5, 1568.0, 1760.0, 2093.0]


def place(total, pieces):
    """Mixes (start seconds, signal, gain) pieces into a silent track of total seconds (no wrap)."""
    out = np.zeros(seconds(total))
    for start, signal, gain in pieces:
        s = seconds(start)
        n = min(len(signal), len(out) - s)
        out[s:s + n] += gain * signal[:n]
    return out


def soften(signal, cutoff):
    """A gentle roll-off above cutoff (Hz), and no offset from the plucks' bursts."""
    signal = one_pole_lowpass(signal, cutoff)
    return signal - one_pole_lowpass(signal, 25.0)


def brush():
    """A brush drawn once across paper: soft high noise swelling and fading, its colour sliding."""
    d = 0.22
    t = time_axis(d)
    air = bandpass(noise(d, 11), 2200, 1400) + 0.4 * bandpass(noise(d, 12), 4200, 2000)
    swell = np.sin(np.pi * t / d) ** 1.5
    return fade_out(normalise(soften(air * swell, 5000.0), 0.35), 0.02)


def dig():
    """A spade pushed into sand: a low thud and a gritty crunch of small grains."""
    d = 0.3
    t = time_axis(d)
    thud = sine(110 * np.exp(-t * 8) + 50, d) * envelope(d, 0.003, 18)
    grit = bandpass(noise(d, 21), 900, 700) * envelope(d, 0.004, 14)
    rng = np.random.default_rng(22)
    grains = place(d, [(start, bandpass(noise(0.02, 220 + k), 2400, 900) * envelope(0.02, 0.0005, 200),
                        rng.uniform(0.2, 0.5)) for k, start in enumerate(np.sort(rng.uniform(0.0, 0.18, 14)))])
    return fade_out(normalise(0.8 * thud + grit + grains, 0.55), 0.04)


def mistake():
    """A dull wooden knock and two low notes falling a semitone: wrong, but not harsh."""
    d = 0.6
    knock = bandpass(noise(d, 31), 500, 200) * envelope(d, 0.001, 40)
    low = place(d, [(0.02, pluck(220.0, 0.5, seed=32, brightness=0.2), 0.6),
                    (0.14, pluck(207.65, 0.46, seed=33, brightness=0.2), 0.7)])
    return fade_out(normalise(soften(knock + low, 1800.0), 0.55), 0.08)


def hint():
    """A hint earned or used: a quick sparkle of bells rising."""
    d = 0.9
    pieces = [(0.05 * i, bell(PENTATONIC[3 + i], d - 0.05 * i, decay=5.0, brightness=0.35), 0.5 - 0.04 * i)
              for i in range(7)]
    shimmer = bandpass(noise(d, 41), 7000, 3000) * envelope(d, 0.05, 6) * 0.08
    return fade_out(normalise(soften(place(d, pieces) + shimmer, 8000.0), 0.45), 0.1)


def jar_fill():
    """A drop into a glass jar: a small rising bubble and a glassy ring."""
    d = 0.35
    t = time_axis(d)
    bubble = sine(600 + 900 * (1 - np.exp(-t * 30)), d) * envelope(d, 0.002, 35)
    ring = bell(1480.0, d, decay=10.0, brightness=0.3)
    return fade_out(normalise(0.6 * bubble + ring, 0.35), 0.03)


def explosion():
    """The mistake jar bursting: a muffled pop, a puff of air and glass tinkling down."""
    d = 1.6
    t = time_axis(d)
    pop = sine(90 * np.exp(-t * 6) + 40, d) * envelope(d, 0.002, 9)
    air = one_pole_lowpass(noise(d, 51), 1400) * envelope(d, 0.004, 5)
    rng = np.random.default_rng(52)
    shards = [(0.05 + rng.uniform(0, 0.9), bell(rng.uniform(2200, 4200), 0.4, decay=14.0, brightness=0.2),
               rng.uniform(0.05, 0.14)) for _ in range(16)]
    return fade_out(normalise(soften(pop + 0.7 * air + place(d, shards), 5000.0), 0.7), 0.2)


def fanfare():
    """A puzzle completed: plucked strings rising through the chord, bells on the last note."""
    d = 2.2
    notes = [(0.0, 392.0), (0.12, 523.25), (0.24, 659.26), (0.36, 783.99)]
    pieces = [(at, pluck(f, d - at, seed=60 + i, brightness=0.5), 0.5) for i, (at, f) in enumerate(notes)]
    pieces += [(0.48, pluck(f, d - 0.48, seed=70 + i, brightness=0.45), 0.35)
               for i, f in enumerate((523.25, 659.26, 783.99, 1046.5))]
    pieces += [(0.48, bell(1046.5, 1.7, decay=2.0, brightness=0.5), 0.35),
               (0.6, bell(1568.0, 1.5, decay=2.4, brightness=0.4), 0.22)]
    return fade_out(normalise(soften(place(d, pieces), 6000.0), 0.6), 0.3)


def unlock():
    """A new land or set opened: two bells a fifth apart and a soft low answer."""
    d = 1.8
    pieces = [(0.0, bell(783.99, d, decay=2.0, brightness=0.5), 0.5),
              (0.18, bell(1174.7, d - 0.18, decay=2.2, brightness=0.5), 0.45),
              (0.36, bell(1568.0, d - 0.36, decay=2.6, brightness=0.4), 0.3),
              (0.1, pluck(196.0, 1.6, seed=81, brightness=0.3), 0.35)]
    return fade_out(normalise(soften(place(d, pieces), 6000.0), 0.55), 0.3)


def page_turn():
    """A page of the atlas turned: a rustle that sweeps up and settles, with a few crackles."""
    d = 0.55
    t = time_axis(d)
    sweep = 900 + 3000 * np.sin(np.pi * np.clip(t / 0.4, 0, 1))
    rustle = noise(d, 91)
    for _ in range(2):
        rustle = one_pole_lowpass(rustle, sweep)
    rustle -= one_pole_lowpass(rustle, 300)
    shape = np.sin(np.pi * np.clip(t / d, 0, 1)) ** 0.8 * np.exp(-t * 2)
    rng = np.random.default_rng(92)
    crackles = [(rng.uniform(0.05, 0.4), bandpass(noise(0.015, 93 + k), 2600, 1200) * envelope(0.015, 0.0005, 250),
                 rng.uniform(0.3, 0.8)) for k in range(8)]
    return fade_out(normalise(rustle * shape + 0.25 * place(d, crackles), 0.4), 0.05)


def tap():
    """A clue number landing by its line: a light tap of card on paper."""
    d = 0.06
    tap = bandpass(noise(d, 151), 1300, 500) * envelope(d, 0.0008, 90)
    return fade_out(normalise(soften(tap + 0.4 * sine(420.0, d) * envelope(d, 0.001, 80), 6000.0), 0.3), 0.01)


def reveal(n):
    """The picture of an n x n puzzle appearing: notes of the pentatonic rising for as long as
    the tiles take (20 x n updates), then a held chord."""
    span = n / 5.0
    d = span + 1.6
    count = 4 + n // 2
    pieces = []
    for i in range(count):
        at = span * i / count
        note = PENTATONIC[(i * 2) % len(PENTATONIC)] if n > 5 else PENTATONIC[i * 2 % 9]
        pieces.append((at, bell(note, min(1.2, d - at), decay=4.0, brightness=0.35), 0.28))
        if i % 2 == 0:
            pieces.append((at, pluck(note / 2, min(1.0, d - at), seed=100 + i, brightness=0.4), 0.22))
    for k, f in enumerate((523.25, 659.26, 783.99)):
        pieces.append((span, bell(f, 1.6, decay=2.0, brightness=0.4), 0.3))
        pieces.append((span, pluck(f / 2, 1.6, seed=130 + k, brightness=0.4), 0.2))
    t = time_axis(d)
    shimmer = bandpass(noise(d, 140 + n), 8000, 3000) * np.clip(t / max(span, 0.5), 0, 1) * np.exp(
        -np.clip(t - span, 0, None) * 3) * 0.05
    return fade_out(normalise(soften(place(d, pieces) + shimmer, 7000.0), 0.55), 0.4)


SOUNDS = {"brush": brush, "dig": dig, "mistake": mistake, "hint": hint, "jar_fill": jar_fill,
          "explosion": explosion, "fanfare": fanfare, "unlock": unlock, "page_turn": page_turn, "tap": tap,
          "reveal5": lambda: reveal(5), "reveal10": lambda: reveal(10), "reveal15": lambda: reveal(15),
          "reveal20": lambda: reveal(20)}


def main():
    for name in sys.argv[1:] or list(SOUNDS):
        write_wav(os.path.join(OUT, name + ".wav"), SOUNDS[name]())


if __name__ == "__main__":
    main()
