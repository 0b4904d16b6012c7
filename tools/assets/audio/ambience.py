"""The garden ambience loop of MERIWEN: soft pad chords in a slow progression,
a low bass, a sparse plucked melody and birdsong at seeded-random moments.

The loop is seamless by construction: every note is written into a buffer of
exactly one loop period, and whatever rings past the end (the last chord's
release, a late chirp) wraps round onto the start. The reverb runs over two
periods back to back and keeps the second one, so its tail wraps round too.

[SECTION] index: the score, wavetable voices, layers, rendering the loop.
"""

import math
import random

from dsp import RATE, TAU, count, glide, lowpass, note, perc, pluck

# [SECTION] the score

PERIOD = 64.0  # seconds; eight chords of eight seconds
CHORD = 8.0
BEAT = CHORD / 12.0  # 90 beats a minute, twelve beats a chord

# (bass, pad notes), in F major: Fmaj7, Dm9, Bbmaj7, Csus4, Fadd9, Am7, Bbadd9, C6/9
CHORDS = [
    ("F2", ("F3", "A3", "C4", "E4")),
    ("D2", ("D3", "F3", "A3", "E4")),
    ("Bb1", ("Bb2", "D3", "F3", "A3")),
    ("C2", ("C3", "F3", "G3", "C4")),
    ("F2", ("F3", "C4", "G4", "A4")),
    ("A1", ("A2", "E3", "G3", "C4")),
    ("Bb1", ("Bb2", "F3", "C4", "D4")),
    ("C2", ("C3", "G3", "D4", "E4")),
]

# Melody notes that sit well over each chord (pentatonic over the chord tones).
MELODY_NOTES = [
    ("F5", "A5", "C6", "G5"), ("D5", "F5", "A5", "C6"), ("D5", "F5", "A5", "C6"),
    ("C5", "F5", "G5", "D5"), ("F5", "G5", "A5", "C6"), ("E5", "G5", "A5", "C6"),
    ("D5", "F5", "C6", "G5"), ("C5", "D5", "G5", "E5"),
]
PHRASE_CHORDS = (1, 2, 4, 5, 7)  # chords that carry a melody phrase; the rest breathe

SEED = 20240331
PAD_ATTACK, PAD_RELEASE = 2.5, 3.5
LEVELS = {"pad": 1.0, "bass": 0.55, "melody": 0.5, "birds": 0.13}

# [SECTION] wavetable voices

TABLE_SIZE = 4096


def table(partials):
    return [sum(a * math.sin(TAU * (k + 1) * i / TABLE_SIZE) for k, a in enumerate(partials))
            for i in range(TABLE_SIZE)]


PAD_TABLE = table((1.0, 0.3, 0.15, 0.06, 0.03))
BASS_TABLE = table((1.0, 0.12))


def swell(n, attack, release, hold):
    """Pad envelope: smooth rise, hold, smooth fall (raised-cosine ramps)."""
    a, r = count(attack), count(release)
    env = [1.0] * n
    for i in range(min(a, n)):
        env[i] = 0.5 - 0.5 * math.cos(math.pi * i / a)
    start = count(hold)
    for i in range(start, n):
        k = i - start
        env[i] = 0.5 + 0.5 * math.cos(math.pi * min(k, r) / r)
    return env


def wavetable_note(freq, wave, env, lfo_rate, lfo_phase):
    """One oscillator read from a wavetable, shaped by `env` and a slow breathing."""
    n = len(env)
    out = [0.0] * n
    inc = freq * TABLE_SIZE / RATE
    ph = (lfo_phase / TAU) * TABLE_SIZE
    lfo_step = TAU * lfo_rate / RATE
    mask = TABLE_SIZE - 1
    for i in range(n):
        out[i] = wave[int(ph) & mask] * env[i] * (1.0 + 0.12 * math.sin(lfo_step * i + lfo_phase))
        ph += inc
    return out


# [SECTION] layers (each returns a list of (start seconds, left, right) pieces)


def pad_chord(index):
    rng = random.Random(SEED * 31 + index)
    bass, notes = CHORDS[index]
    start = index * CHORD
    n = count(CHORD + PAD_RELEASE)
    env = swell(n, PAD_ATTACK, PAD_RELEASE, CHORD)
    left, right = [0.0] * n, [0.0] * n
    g = LEVELS["pad"] * 0.1
    for name in notes:
        f = note(name)
        for cents, gl, gr in ((-6, 0.7, 0.3), (0, 0.5, 0.5), (6, 0.3, 0.7)):
            wave = wavetable_note(f * 2 ** (cents / 1200), PAD_TABLE, env,
                                  0.12 + 0.15 * rng.random(), TAU * rng.random())
            for i, v in enumerate(wave):
                left[i] += v * gl * g
                right[i] += v * gr * g
    low = wavetable_note(note(bass), BASS_TABLE, env, 0.1, 0.0)
    g = LEVELS["bass"] * 0.35
    for i, v in enumerate(low):
        left[i] += v * g
        right[i] += v * g
    return [(start, left, right)]


def melody():
    rng = random.Random(SEED + 1)
    pieces = []
    for index in PHRASE_CHORDS:
        notes = MELODY_NOTES[index]
        beat = int(rng.random() * 4)
        for _ in range(3 + int(rng.random() * 4)):
            if beat >= 11:
                break
            seconds = 1.8
            s = pluck(note(notes[int(rng.random() * len(notes))]), seconds, rng, 0.997, 0.3)
            s = lowpass([v * e for v, e in zip(s, perc(seconds, 0.004, 0.6))], 3500)
            pan = 0.35 + 0.3 * rng.random()
            g = LEVELS["melody"] * (0.7 + 0.3 * rng.random())
            pieces.append((index * CHORD + beat * BEAT, [v * g * (1 - pan) for v in s],
                           [v * g * pan for v in s]))
            beat += 1 + int(rng.random() * 2)
    return pieces


def chirp(f0, f1, seconds, trill=0.0):
    """One bird note: a quick glide, optionally trilled, with a soft pluck envelope."""
    freqs = glide(f0, f1, seconds)
    if trill:
        freqs = [f * (1 + 0.06 * math.sin(TAU * trill * i / RATE)) for i, f in enumerate(freqs)]
    env = perc(seconds, 0.006, seconds * 0.35)
    out, ph = [0.0] * len(freqs), 0.0
    for i, f in enumerate(freqs):
        out[i] = math.sin(ph) * env[i]
        ph += TAU * f / RATE
    return out


def bird_call(rng):
    """A call of a few chirps: rising pips, a trill, or a falling two-note tweet."""
    kind = int(rng.random() * 3)
    base = 2800 + 2000 * rng.random()
    notes = []  # (offset seconds, samples)
    if kind == 0:
        for k in range(2 + int(rng.random() * 3)):
            notes.append((k * 0.11, chirp(base, base * 1.35, 0.06)))
    elif kind == 1:
        for k in range(6 + int(rng.random() * 5)):
            notes.append((k * 0.045, chirp(base * 1.1, base, 0.035, trill=45)))
    else:
        for k in range(2):
            notes.append((k * 0.2, chirp(base * 1.25, base * 0.9, 0.12)))
    length = max(at for at, _ in notes) + 0.15
    call = [0.0] * count(length)
    for at, s in notes:
        o = count(at)
        for i, v in enumerate(s):
            if o + i < len(call):
                call[o + i] += v
    return call


def birds():
    rng = random.Random(SEED + 2)
    pieces = []
    at = 1.5 + 2.0 * rng.random()
    while at < PERIOD:
        call = bird_call(rng)
        pan = 0.15 + 0.7 * rng.random()
        g = LEVELS["birds"] * (0.6 + 0.4 * rng.random())
        pieces.append((at, [v * g * (1 - pan) for v in call], [v * g * pan for v in call]))
        at += 2.5 + 4.5 * rng.random()
    return pieces


# [SECTION] rendering the loop


def layer(job):
    """Worker entry: renders one layer job ("pad", index) / ("melody",) / ("birds",)."""
    if job[0] == "pad":
        return pad_chord(job[1])
    return melody() if job[0] == "melody" else birds()


JOBS = [("pad", i) for i in range(len(CHORDS))] + [("melody",), ("birds",)]


def loop_samples():
    return count(PERIOD)


def wrap(pieces_lists):
    """Sums the pieces into one period, wrapping anything past the end to the start."""
    n = loop_samples()
    left, right = [0.0] * n, [0.0] * n
    for pieces in pieces_lists:
        for at, pl, pr in pieces:
            o = count(at)
            for i in range(len(pl)):
                j = (o + i) % n
                left[j] += pl[i]
                right[j] += pr[i]
    return left, right
