#!/usr/bin/python3
"""Synthesises the game's music into content/music/ as seamless Ogg Vorbis loops: one gentle
tune for each country and extra set, one for the puzzle selection and one for the list of
extra sets.

Each tune is sixteen bars in four phrases (A A' B A''), composed here from its description
in TUNES: a key and mode, a tempo and metre, a chord for every bar, the lead's timbre and a
seed. The melody walks the mode: chord tones on the strong beats, steps between them, and
long notes where the phrases end, the last on the tonic, so that the loop comes home before
it starts again. Under it a bass, a soft drone of the chord, off-beat plucks, bells at the
phrase ends and, where the land asks for it, a drum or the sea. Notes that ring past the end
are wrapped onto the start, so the loop joins without a click. The outputs are committed; the
build does not run this. Usage: tools/make-game-music.py [name ...]
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth import (RATE, bell, envelope, finish_loop, mix_into, noise, one_pole_lowpass, pluck,  # noqa: E402
                   seconds, sine, write_ogg)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "music")

MODES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "dorian": [0, 2, 3, 5, 7, 9, 10],
         "mixolydian": [0, 2, 4, 5, 7, 9, 10], "lydian": [0, 2, 4, 6, 7, 9, 11],
         "hijaz": [0, 1, 4, 5, 7, 8, 10]}

# tonic: MIDI note of the tonic the melody centres on. chords: the root's scale degree per bar
# (0 = the tonic's chord). lead: "pluck" or "bell". extras: "drum", "sea", "musicbox".
TUNES = {
    "meadow": dict(tonic=67, mode="major", bpm=100, metre=4, seed=1, lead="pluck", bright=0.45,
                   chords=[0, 3, 4, 0, 0, 3, 4, 0, 5, 3, 0, 4, 0, 3, 4, 0], extras=()),
    "coast": dict(tonic=62, mode="mixolydian", bpm=84, metre=3, seed=2, lead="pluck", bright=0.35,
                  chords=[0, 6, 3, 0, 0, 6, 4, 0, 3, 0, 6, 4, 0, 6, 4, 0], extras=("sea",)),
    "dunes": dict(tonic=62, mode="hijaz", bpm=88, metre=4, seed=3, lead="pluck", bright=0.25,
                  chords=[0, 0, 6, 0, 0, 6, 5, 0, 3, 3, 6, 0, 0, 6, 1, 0], extras=("drum",)),
    "peaks": dict(tonic=64, mode="minor", bpm=72, metre=4, seed=4, lead="bell", bright=0.3,
                  chords=[0, 5, 2, 6, 0, 5, 3, 4, 5, 2, 6, 0, 0, 5, 4, 0], extras=()),
    "spires": dict(tonic=65, mode="lydian", bpm=80, metre=4, seed=5, lead="bell", bright=0.4,
                   chords=[0, 1, 0, 4, 0, 1, 5, 4, 3, 1, 0, 4, 0, 1, 4, 0], extras=("musicbox",)),
    "curios": dict(tonic=60, mode="dorian", bpm=96, metre=4, seed=6, lead="pluck", bright=0.55,
                   chords=[0, 3, 0, 4, 0, 3, 6, 0, 2, 3, 4, 0, 0, 3, 4, 0], extras=("musicbox",)),
    "festival": dict(tonic=69, mode="major", bpm=112, metre=4, seed=7, lead="pluck", bright=0.5,
                     chords=[0, 4, 5, 3, 0, 4, 3, 4, 3, 0, 4, 5, 0, 4, 3, 0], extras=("drum",)),
    "puzzle_select": dict(tonic=70, mode="major", bpm=76, metre=4, seed=8, lead="pluck", bright=0.35,
                          chords=[0, 5, 3, 4, 0, 5, 3, 0, 3, 4, 5, 4, 0, 5, 4, 0], extras=()),
    "extra_puzzles": dict(tonic=64, mode="mixolydian", bpm=90, metre=4, seed=9, lead="bell", bright=0.35,
                          chords=[0, 6, 3, 0, 0, 6, 4, 0, 3, 6, 0, 4, 0, 6, 4, 0], extras=("musicbox",)),
}

RHYTHMS = {4: [[1, 1, 1, 1], [1.5, 0.5, 1, 1], [1, 0.5, 0.5, 1, 1], [2, 1, 1], [1, 1, 0.5, 0.5, 1], [0.5, 0.5, 1, 2]],
           3: [[1, 1, 1], [1.5, 0.5, 1], [2, 1], [1, 0.5, 0.5, 1]]}
ENDINGS = {4: [[1, 1, 2], [2, 2]], 3: [[1, 2], [3]]}


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def compose(tune):
    """The melody: a list of (scale degree or None for a rest, beats), sixteen bars."""
    rng = np.random.default_rng(tune["seed"])
    metre = tune["metre"]

    def chord_tones(root):
        return [root, root + 2, root + 4]

    def bar(index, previous, ending):
        root = tune["chords"][index]
        pattern = list(ENDINGS[metre][rng.integers(len(ENDINGS[metre]))] if ending else
                       RHYTHMS[metre][rng.integers(len(RHYTHMS[metre]))])
        notes, beat = [], 0.0
        for k, beats in enumerate(pattern):
            strong = beat == int(beat) and (beat % 2 == 0 or metre == 3 and beat == 0)
            if strong or (ending and k == len(pattern) - 1):
                # The chord tone nearest the previous note, in any octave within range.
                options = [t + 7 * o for t in chord_tones(root) for o in (-1, 0, 1)]
                if ending and k == len(pattern) - 1:
                    options = [root + 7 * o for o in (-1, 0, 1)]
                elif ending:
                    # Before the phrase's last note, another tone of the chord than its root.
                    options = [o for o in options if (o - root) % 7 != 0]
                options = [o for o in options if -3 <= o <= 9]
                note = min(options, key=lambda o: abs(o - previous) + rng.uniform(0, 1.5))
            else:
                note = previous + int(rng.choice([-2, -1, -1, 1, 1, 2]))
                note = max(-3, min(9, note))
            notes.append((note, beats))
            previous = note
            beat += beats
        return notes, previous

    bars, previous = [], 2
    for index in range(16):
        if index in (4, 5, 6):          # A': A again with its own ending
            bars.append(bars[index - 4])
            continue
        if index in (12, 13, 14):       # A'': the opening once more, then home
            bars.append(bars[index - 12])
            continue
        notes, previous = bar(index, previous, index in (3, 7, 11, 15))
        if index == 15:
            notes[-1] = (0, notes[-1][1])
        bars.append(notes)
    melody = [n for b in bars for n in b]
    assert abs(sum(b for _, b in melody) - 16 * metre) < 1e-6
    return melody


def degree_midi(tune, degree, octave_shift=0):
    mode = MODES[tune["mode"]]
    return tune["tonic"] + 12 * (degree // 7 + octave_shift) + mode[degree % 7]


def render(name, tune):
    beat = 60.0 / tune["bpm"]
    metre = tune["metre"]
    bar_len = metre * beat
    length = seconds(16 * bar_len)
    left, right = np.zeros(length), np.zeros(length)
    rng = np.random.default_rng(100 + tune["seed"])

    t = 0.0
    for i, (degree, beats) in enumerate(compose(tune)):
        f = freq(degree_midi(tune, degree))
        ring = max(beats * beat * 2.0, 1.0)
        if tune["lead"] == "bell":
            voice = bell(f, ring + 1.0, decay=2.2, brightness=tune["bright"])
            gain = 0.5
        else:
            voice = pluck(f, ring, seed=tune["seed"] * 1000 + i, brightness=tune["bright"])
            gain = 0.55
        mix_into(left, voice, seconds(t), gain)
        mix_into(right, voice, seconds(t + 0.012), gain * 0.85)
        t += beats * beat

    for index, root in enumerate(tune["chords"]):
        start = index * bar_len
        bass = freq(degree_midi(tune, root, -2))
        d = bar_len + 0.6
        tone = (sine(bass, d) + 0.3 * sine(bass * 2, d)) * envelope(d, 0.04, 1.6)
        mix_into(left, tone, seconds(start), 0.22)
        mix_into(right, tone, seconds(start), 0.22)
        if metre == 4:
            fifth = freq(degree_midi(tune, root + 4, -2))
            tone = (sine(fifth, 2 * beat) + 0.3 * sine(fifth * 2, 2 * beat)) * envelope(2 * beat, 0.04, 2.5)
            mix_into(left, tone, seconds(start + 2 * beat), 0.12)
            mix_into(right, tone, seconds(start + 2 * beat), 0.12)
        swell = np.sin(np.pi * np.arange(seconds(d)) / seconds(d)) ** 2
        for k, degree in enumerate((root + 2, root + 4)):
            f = freq(degree_midi(tune, degree, -1))
            mix_into(left, sine(f * 0.9985, d) * swell, seconds(start), 0.06 if k else 0.045)
            mix_into(right, sine(f * 1.0015, d) * swell, seconds(start), 0.045 if k else 0.06)
        # The accompaniment's off-beat plucks of the chord.
        offbeats = (1.5, 3.5) if metre == 4 else (1, 2)
        for j, at in enumerate(offbeats):
            f = freq(degree_midi(tune, root + (2 if j % 2 == 0 else 4), -1))
            voice = pluck(f, 0.9, seed=tune["seed"] * 5000 + index * 4 + j, brightness=0.3)
            mix_into(left, voice, seconds(start + at * beat), 0.14)
            mix_into(right, voice, seconds(start + at * beat), 0.18)
        if index % 4 == 3:
            f = freq(degree_midi(tune, root + 4 * (index // 4 % 2), 1))
            voice = bell(f, 2.5, decay=1.6, brightness=0.45)
            at = seconds(start + (metre - 2) * beat)
            mix_into(left, voice, at, 0.1)
            mix_into(right, voice, at + seconds(0.02), 0.13)
        if "musicbox" in tune["extras"]:
            for j in range(metre * 2):
                if rng.uniform() < 0.3:
                    degree = root + int(rng.choice([0, 2, 4, 7]))
                    voice = bell(freq(degree_midi(tune, degree, 1)), 1.2, decay=4.0, brightness=0.25)
                    side = left if j % 2 else right
                    mix_into(side, voice, seconds(start + j * beat / 2), 0.07)
        if "drum" in tune["extras"]:
            for j in range(metre):
                d2 = 0.35
                tt = np.arange(seconds(d2)) / RATE
                if j % 2 == 0:
                    hit = sine(95 * np.exp(-tt * 9) + 48, d2) * envelope(d2, 0.002, 14)
                    mix_into(left, hit, seconds(start + j * beat), 0.3)
                    mix_into(right, hit, seconds(start + j * beat), 0.3)
                tick = one_pole_lowpass(noise(0.06, index * 10 + j), 5000) * envelope(0.06, 0.001, 70)
                mix_into(left, tick, seconds(start + (j + 0.5) * beat), 0.06)
                mix_into(right, tick, seconds(start + (j + 0.5) * beat), 0.08)
    if "sea" in tune["extras"]:
        d = 2 * bar_len
        tt = np.arange(seconds(d)) / RATE
        for k in range(8):
            wave = one_pole_lowpass(noise(d, 700 + k), 600) * np.sin(np.pi * tt / d) ** 2
            mix_into(left if k % 2 else right, wave, seconds(k * d), 0.25)

    return finish_loop(left, right)


def main():
    for name in sys.argv[1:] or list(TUNES):
        left, right = render(name, TUNES[name])
        write_ogg(os.path.join(OUT, name + ".ogg"), left, right)
        print("%s.ogg: %.1f s" % (name, len(left) / RATE))


if __name__ == "__main__":
    main()
