"""A small synthesis kit for MERIWEN's sound effects and ambience.

Sounds are plain lists of float samples at RATE (mono; the ambience keeps one
list per channel). Everything here is deterministic: noise comes from a
random.Random seeded by the caller, so a recipe renders the same samples on
every run.

[SECTION] index: time and frequency helpers, oscillators, noise, envelopes,
filters, mixing and finishing, WAV output.
"""

import array
import math
import random
import struct
import sys
import wave

RATE = 44100
TAU = 2.0 * math.pi

# [SECTION] time and frequency helpers


def count(seconds):
    """Number of samples in `seconds` (never negative)."""
    return max(0, int(round(seconds * RATE)))


def note(name):
    """Frequency in Hz of a note name such as "C5", "F#4" or "Bb3" (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


def glide(f0, f1, seconds, curve="exp"):
    """Per-sample frequency path from f0 to f1: "exp" (even in pitch) or "lin"."""
    n = count(seconds)
    if n <= 1:
        return [float(f0)] * n
    if curve == "exp":
        ratio = f1 / f0
        return [f0 * ratio ** (i / (n - 1)) for i in range(n)]
    return [f0 + (f1 - f0) * i / (n - 1) for i in range(n)]


def path(points, seconds):
    """Per-sample values along straight segments through (time, value) points."""
    n = count(seconds)
    out = [0.0] * n
    pts = sorted(points)
    k = 0
    for i in range(n):
        t = i / RATE
        while k + 1 < len(pts) - 1 and t > pts[k + 1][0]:
            k += 1
        t0, v0 = pts[k]
        t1, v1 = pts[min(k + 1, len(pts) - 1)]
        if t1 <= t0 or t <= t0:
            out[i] = v0 if t <= t0 else v1
        elif t >= t1:
            out[i] = v1
        else:
            out[i] = v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return out


def vibrato(freqs, rate, depth):
    """Wobbles a frequency path by +-depth (a ratio, 0.02 = 2 %) at `rate` Hz."""
    return [f * (1.0 + depth * math.sin(TAU * rate * i / RATE)) for i, f in enumerate(freqs)]


# [SECTION] oscillators

SINE = (1.0,)
SOFT_SQUARE = (1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14)
SOFT_SAW = (1.0, 0.5, 0.33, 0.25, 0.2, 0.16)
HOLLOW = (1.0, 0.0, 0.45, 0.0, 0.12)
WARM = (1.0, 0.35, 0.12, 0.05)


def tone(freq, seconds=None, partials=SINE, phase=0.0):
    """Additive oscillator: `partials` are the amplitudes of harmonics 1, 2, 3...

    `freq` is a constant Hz (then `seconds` is needed) or a per-sample list of
    Hz; the phase is accumulated so glides stay smooth. Harmonics that would
    pass half the sample rate are left out, so high notes never alias.
    """
    freqs = freq if isinstance(freq, list) else [float(freq)] * count(seconds)
    out = [0.0] * len(freqs)
    nyquist = RATE / 2.0
    ph = phase
    step = TAU / RATE
    for i, f in enumerate(freqs):
        s = 0.0
        for k, a in enumerate(partials, start=1):
            if a and f * k < nyquist:
                s += a * math.sin(k * ph)
        out[i] = s
        ph += f * step
    return out


def fm(freq, seconds, ratio, index):
    """Two-operator FM: carrier `freq`, modulator at freq * ratio; `index` is a
    constant or a per-sample list (a decaying index makes bells and plucks)."""
    n = count(seconds)
    idx = index if isinstance(index, list) else [float(index)] * n
    out = [0.0] * n
    step = TAU * freq / RATE
    for i in range(n):
        ph = step * i
        out[i] = math.sin(ph + idx[i] * math.sin(ph * ratio))
    return out


def bell(freq, seconds, decay=0.4, brightness=1.0, ratio=3.5):
    """A small toy bell: FM with an inharmonic modulator and a fading index."""
    index = [brightness * 2.5 * math.exp(-i / (RATE * decay * 0.5)) for i in range(count(seconds))]
    return mul(fm(freq, seconds, ratio, index), perc(seconds, 0.002, decay))


def pluck(freq, seconds, rng, damping=0.996, brightness=0.5):
    """Karplus-Strong plucked string; `brightness` 0..1 shapes the first noise."""
    period = max(2, int(round(RATE / freq)))
    line = [rng.random() * 2.0 - 1.0 for _ in range(period)]
    smooth = 1.0 - brightness
    for i in range(1, period):
        line[i] = line[i] * (1.0 - smooth) + line[i - 1] * smooth
    n = count(seconds)
    out = [0.0] * n
    prev = 0.0
    for i in range(n):
        j = i % period
        cur = line[j]
        out[i] = cur
        line[j] = damping * 0.5 * (cur + prev)
        prev = cur
    return out


# [SECTION] noise


def noise(seconds, rng):
    """White noise in -1..1 from the caller's seeded generator."""
    return [rng.random() * 2.0 - 1.0 for _ in range(count(seconds))]


def crackle(seconds, rng, density, length=0.004):
    """Sparse clicks: about `density` tiny noise grains per second."""
    n = count(seconds)
    out = [0.0] * n
    grain = max(2, count(length))
    i = 0
    while i < n:
        i += int(-math.log(1.0 - rng.random()) * RATE / density) + 1
        amp = 0.3 + 0.7 * rng.random()
        for k in range(grain):
            if i + k < n:
                out[i + k] += amp * (rng.random() * 2.0 - 1.0) * (1.0 - k / grain)
    return out


# [SECTION] envelopes


def perc(seconds, attack, decay):
    """Linear rise over `attack` s, then exponential fall (time constant `decay` s),
    closing smoothly to zero at the very end."""
    n = count(seconds)
    a = max(1, count(attack))
    tail = min(n, count(0.004))
    out = [0.0] * n
    for i in range(n):
        out[i] = i / a if i < a else math.exp(-(i - a) / (RATE * decay))
    # The last few milliseconds always close to silence, so a note cut short never clicks.
    for k in range(tail):
        out[n - 1 - k] *= 0.5 - 0.5 * math.cos(math.pi * k / tail)
    return out


def adsr(seconds, attack, decay, sustain, release):
    """Attack, decay to `sustain`, hold, and release over the last `release` s."""
    return path([(0.0, 0.0), (attack, 1.0), (attack + decay, sustain),
                 (max(attack + decay, seconds - release), sustain), (seconds, 0.0)], seconds)


def hann(seconds):
    """A smooth swell and fade over the whole length."""
    n = count(seconds)
    return [0.5 - 0.5 * math.cos(TAU * i / max(1, n - 1)) for i in range(n)]


# [SECTION] filters


def lowpass(x, cutoff):
    """One-pole low-pass; `cutoff` Hz constant or per-sample list."""
    cut = cutoff if isinstance(cutoff, list) else None
    out = [0.0] * len(x)
    y = 0.0
    a = 1.0 - math.exp(-TAU * (cutoff if cut is None else cut[0]) / RATE)
    for i, v in enumerate(x):
        if cut is not None:
            a = 1.0 - math.exp(-TAU * cut[i] / RATE)
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    """One-pole high-pass (the input minus its low-passed copy)."""
    return [v - lo for v, lo in zip(x, lowpass(x, cutoff))]


def bandpass(x, center, q=2.0):
    """Resonant band-pass biquad (0 dB peak); `center` Hz constant or per-sample
    list (coefficients are refreshed every 16 samples for a sweep)."""
    cen = center if isinstance(center, list) else [float(center)] * len(x)
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    b0 = b2 = a1 = a2 = 0.0
    for i, v in enumerate(x):
        if i % 16 == 0:
            w = TAU * min(cen[i], RATE * 0.45) / RATE
            alpha = math.sin(w) / (2.0 * q)
            a0 = 1.0 + alpha
            b0 = alpha / a0
            b2 = -alpha / a0
            a1 = -2.0 * math.cos(w) / a0
            a2 = (1.0 - alpha) / a0
        y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, y
        out[i] = y
    return out


# [SECTION] mixing and finishing


def mul(a, b):
    """Sample-by-sample product (an envelope times a sound); as long as the shorter."""
    return [u * v for u, v in zip(a, b)]


def scale(x, gain):
    return [v * gain for v in x]


def place(dst, src, at, gain=1.0):
    """Adds `src` into `dst` starting `at` seconds in, growing `dst` as needed."""
    start = count(at)
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def mix(*parts):
    """Sum of (sound, start seconds, gain) triples."""
    out = []
    for src, at, gain in parts:
        place(out, src, at, gain)
    return out


def soft_clip(x, drive=1.0):
    """Gentle saturation that rounds peaks off (warmth, never harsh clipping)."""
    return [math.tanh(drive * v) for v in x]


def fade(x, fade_in=0.003, fade_out=0.02):
    """Raised-cosine edges so a sound never starts or stops with a click."""
    out = list(x)
    n = len(out)
    a = min(n, count(fade_in))
    for i in range(a):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    b = min(n, count(fade_out))
    for i in range(b):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return out


def remove_dc(x):
    """Takes away any offset below ~10 Hz (keeps the mixer's headroom)."""
    return highpass(x, 10.0)


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def normalise(x, peak_db=-1.0):
    """Scales so the loudest sample sits at `peak_db` dBFS."""
    top = peak(x)
    if top <= 0.0:
        raise ValueError("silent sound: nothing to normalise")
    return scale(x, 10.0 ** (peak_db / 20.0) / top)


def finish(x, fade_in=0.003, fade_out=0.02, peak_db=-1.0):
    """The last step of every effect: no offset, clean edges, peak at -1 dBFS."""
    return normalise(fade(remove_dc(x), fade_in, fade_out), peak_db)


# [SECTION] WAV output


def write_wav(path_name, channels):
    """Writes 16-bit PCM; `channels` is a list of equally long sample lists."""
    n = len(channels[0])
    if any(len(c) != n for c in channels):
        raise ValueError("channels differ in length")
    frames = array.array("h", bytes(2 * n * len(channels)))
    for ci, c in enumerate(channels):
        frames[ci::len(channels)] = array.array(
            "h", (int(round(max(-1.0, min(1.0, v)) * 32767.0)) for v in c))
    if sys.byteorder != "little":
        frames.byteswap()
    with wave.open(path_name, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def read_wav(path_name):
    """Reads a 16-bit PCM WAV (mono or the first channel) as float samples."""
    with wave.open(path_name, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError(f"{path_name}: expected 16-bit PCM")
        if w.getframerate() != RATE:
            raise ValueError(f"{path_name}: expected {RATE} Hz, got {w.getframerate()}")
        chans = w.getnchannels()
        data = w.readframes(w.getnframes())
    values = struct.unpack(f"<{len(data) // 2}h", data)
    return [v / 32768.0 for v in values[::chans]]


def seeded(name):
    """A generator seeded from a sound's name, so each recipe has its own stable noise."""
    seed = 0
    for ch in name:
        seed = (seed * 131 + ord(ch)) % 2147483647
    return random.Random(seed)
