#!/usr/bin/python3
"""Synthesises the engine's sound effects into content/sounds/ as 16-bit mono WAV at 44100 Hz.

Soft, warm and short, as the game's look asks: a brush of air for the falling letters, a
rubbery knock for the bouncing ball, a thud with a chime for its landing, a wooden click for
a button press, a faint glassy tick for a button under the pointer. The outputs are
committed; the build does not run this. Usage: tools/make-sounds.py [name ...]
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth import (bandpass, bell, envelope, fade_out, noise, normalise, one_pole_lowpass,  # noqa: E402
                   seconds, sine, time_axis, write_wav)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def hush():
    """Sound 0: what a misspelt sound name plays. A barely audible soft tick."""
    d = 0.05
    return normalise(bandpass(noise(d, 1), 1800, 900) * envelope(d, 0.002, 120), 0.02)


def whoosh():
    """Air brushed past: noise under a soft low-pass that opens and closes, swelling and fading."""
    d = 0.5
    t = time_axis(d)
    cutoff = 350 + 1500 * np.sin(np.pi * t / d) ** 2
    air = noise(d, 2)
    for _ in range(3):  # three poles: the hiss above the band falls away quickly
        air = one_pole_lowpass(air, cutoff)
    air -= one_pole_lowpass(air, 150)  # and no rumble
    swell = np.sin(np.pi * np.clip(t / d, 0, 1)) ** 2
    return fade_out(normalise(air * swell, 0.5), 0.05)


def bounce():
    """A rubber ball on wood: a falling-pitch body with a short knock on top."""
    d = 0.28
    t = time_axis(d)
    body = sine(220 * np.exp(-t * 5) + 90, d) * envelope(d, 0.003, 16)
    knock = bandpass(noise(d, 3), 900, 300) * envelope(d, 0.001, 70)
    return fade_out(normalise(body + 0.6 * knock, 0.6), 0.03)


def land():
    """The ball settling: a deeper, softer thud and a small bright chime of arrival."""
    d = 0.9
    t = time_axis(d)
    thud = sine(150 * np.exp(-t * 6) + 60, d) * envelope(d, 0.004, 12)
    knock = bandpass(noise(d, 4), 600, 250) * envelope(d, 0.001, 50)
    chime = np.zeros(seconds(d))
    for start, freq, gain in ((0.04, 1318.5, 0.35), (0.11, 1975.5, 0.25)):
        note = bell(freq, d - start, decay=5.0, brightness=0.4)
        chime[seconds(start):seconds(start) + len(note)] += gain * note
    return fade_out(normalise(thud + 0.5 * knock + chime, 0.6), 0.1)


def button():
    """A wooden click: two tuned knocks a few milliseconds apart."""
    d = 0.09
    click = np.zeros(seconds(d))
    for start, centre, gain in ((0.0, 1400, 1.0), (0.012, 2300, 0.5)):
        n = seconds(d - start)
        knock = bandpass(noise(d - start, int(centre)), centre, 220) * envelope(d - start, 0.0005, 90)
        click[seconds(start):seconds(start) + n] += gain * knock[:n]
    body = sine(520, d) * envelope(d, 0.001, 60) * 0.3
    return fade_out(normalise(click + body, 0.55), 0.01)


def highlight():
    """A faint glassy tick as the pointer reaches a button."""
    d = 0.16
    return fade_out(normalise(bell(1760.0, d, decay=22.0, brightness=0.3), 0.18), 0.02)


def beep():
    """The volume sample of the sound slider: a soft marimba-like note."""
    d = 0.35
    t = time_axis(d)
    tone = sine(784.0, d) + 0.25 * sine(784.0 * 4, d) * np.exp(-t * 25)
    return fade_out(normalise(tone * envelope(d, 0.002, 9), 0.5), 0.03)


SOUNDS = {"hush": hush, "whoosh": whoosh, "bounce": bounce, "land": land, "Button": button,
          "Highlight": highlight, "Beep": beep}


def main():
    for name in sys.argv[1:] or list(SOUNDS):
        write_wav(os.path.join(OUT, name + ".wav"), SOUNDS[name]())


if __name__ == "__main__":
    main()
