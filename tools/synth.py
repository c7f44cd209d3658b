"""Small synthesiser shared by tools/make-sounds.py and tools/make-music.py.

Everything is float arrays of samples at RATE, mono, roughly within -1 to 1; the writers
clip and convert. Needs numpy (Debian: python3-numpy); Ogg Vorbis encoding uses oggenc
(Debian: vorbis-tools).
"""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def seconds(n):
    return int(round(n * RATE))


def time_axis(duration):
    return np.arange(seconds(duration)) / RATE


def envelope(duration, attack, decay_rate):
    """A quick linear rise, then an exponential fall (decay_rate per second)."""
    t = time_axis(duration)
    env = np.exp(-t * decay_rate)
    rise = max(seconds(attack), 1)
    env[:rise] *= np.linspace(0.0, 1.0, rise)
    return env


def fade_out(signal, duration):
    n = min(seconds(duration), len(signal))
    if n:
        signal[-n:] *= np.linspace(1.0, 0.0, n)
    return signal


def noise(duration, seed):
    return np.random.default_rng(seed).uniform(-1.0, 1.0, seconds(duration))


def one_pole_lowpass(signal, cutoff):
    """A one-pole low-pass; cutoff may be a number or an array per sample (Hz)."""
    cut = np.broadcast_to(np.asarray(cutoff, dtype=float), signal.shape)
    a = 1.0 - np.exp(-2.0 * np.pi * cut / RATE)
    out = np.empty_like(signal)
    y = 0.0
    for i, x in enumerate(signal):
        y += a[i] * (x - y)
        out[i] = y
    return out


def bandpass(signal, centre, width):
    """A two-pole resonant band-pass with a fixed centre (Hz) and bandwidth (Hz)."""
    r = np.exp(-np.pi * width / RATE)
    c = 2 * r * np.cos(2 * np.pi * centre / RATE)
    gain = (1 - r * r) / 2
    out = np.empty_like(signal)
    y1 = y2 = x2 = 0.0
    x1 = 0.0
    for i, x in enumerate(signal):
        y = gain * (x - x2) + c * y1 - r * r * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        out[i] = y
    return out


def sine(freq, duration, phase=0.0):
    """A sine whose frequency may change per sample (an array)."""
    n = seconds(duration)
    f = np.broadcast_to(np.asarray(freq, dtype=float), (n,))
    return np.sin(phase + 2 * np.pi * np.cumsum(f) / RATE)


def bell(freq, duration, decay=3.0, brightness=1.0):
    """A struck bell: inharmonic partials, the higher ones dying sooner."""
    out = np.zeros(seconds(duration))
    for ratio, amp, extra in ((1.0, 1.0, 0.0), (2.76, 0.45 * brightness, 2.0), (5.40, 0.22 * brightness, 5.0),
                              (8.93, 0.10 * brightness, 9.0)):
        if freq * ratio > 0.45 * RATE:
            continue  # would fold back below the Nyquist frequency as a stray whistle
        out += amp * sine(freq * ratio, duration) * envelope(duration, 0.002, decay + extra)
    return out / 1.6


def pluck(freq, duration, seed, brightness=0.5):
    """A plucked string (Karplus-Strong): a noise burst circulating in a damped delay line."""
    n = seconds(duration)
    period = max(int(round(RATE / freq)), 2)
    rng = np.random.default_rng(seed)
    line = rng.uniform(-1.0, 1.0, period)
    # A softer pick: the burst itself low-passed.
    for _ in range(int((1.0 - brightness) * 4)):
        line = 0.5 * (line + np.roll(line, 1))
    out = np.empty(n)
    damping = 0.996
    for i in range(n):
        j = i % period
        out[i] = line[j]
        line[j] = damping * 0.5 * (line[j] + line[(j + 1) % period])
    return out * envelope(duration, 0.001, 0.8)


def mix_into(target, signal, start, gain=1.0):
    """Adds signal into target from sample start, wrapping past the end (for loops)."""
    n = len(target)
    for offset in range(0, len(signal), n):
        piece = signal[offset:offset + n]
        s = (start + offset) % n
        first = min(len(piece), n - s)
        target[s:s + first] += gain * piece[:first]
        if first < len(piece):
            target[:len(piece) - first] += gain * piece[first:]


def finish_loop(left, right, cutoff=6000.0, peak=0.7):
    """A loop's last touch: a gentle roll-off above cutoff that keeps the attacks soft, filtered
    from the loop's end onward so that the join stays smooth, then scaled to the peak."""
    left = one_pole_lowpass(np.concatenate([left[-RATE:], left]), cutoff)[RATE:]
    right = one_pole_lowpass(np.concatenate([right[-RATE:], right]), cutoff)[RATE:]
    top = max(np.max(np.abs(left)), np.max(np.abs(right)))
    return left * (peak / top), right * (peak / top)


def normalise(signal, peak):
    top = np.max(np.abs(signal))
    return signal if top == 0 else signal * (peak / top)


def write_wav(path, signal):
    """16-bit mono PCM: a RIFF header, the "fmt " chunk and the "data" chunk, nothing else."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = (np.clip(signal, -1.0, 1.0) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def write_ogg(path, left, right, quality=4):
    """Stereo Ogg Vorbis through oggenc, from a temporary WAV."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = np.stack([np.clip(left, -1, 1), np.clip(right, -1, 1)], axis=1)
    pcm = (pcm * 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "music.wav")
        with wave.open(source, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        # A fixed stream serial number: the same tune encodes to the same bytes.
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "1", "-o", path, source], check=True)
