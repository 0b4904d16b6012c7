"""Recipes for MERIWEN's effect sounds, one small function per file.

Each recipe gets a Kit (its own seeded noise generator and, for the one
spoken effect, the voice maker) and returns mono samples; render.py fades the
edges, levels it to the loudness of an effect and encodes. The palette is toy-like on purpose:
soft marimba and bell notes, plucks, whistles, gentle noise whooshes.

[SECTION] index: shared instruments, interface sounds, board sounds,
blockers and collectibles, specials and bombs, level start and end.
"""

import math

from dsp import (HOLLOW, SOFT_SAW, SOFT_SQUARE, WARM, adsr, bandpass, bell, count,
                 crackle, glide, hann, highpass, lowpass, mix, mul, noise, note, path, perc,
                 place, pluck, scale, tone, vibrato)

RECIPES = {}


def effect(name):
    """Registers a recipe under the file name it renders (without ".ogg")."""
    def register(fn):
        RECIPES[name] = fn
        return fn
    return register


# [SECTION] shared instruments


def marimba(freq, seconds, decay=0.18):
    """A soft mallet note: the fundamental plus a quick fourth-harmonic knock."""
    body = mul(tone(freq, seconds), perc(seconds, 0.002, decay))
    knock = mul(tone(freq * 4.0, seconds), perc(seconds, 0.001, decay * 0.12))
    return mix((body, 0, 1.0), (knock, 0, 0.3))


def woodblock(freq, seconds, rng):
    """A hollow wooden knock: two short inharmonic modes and a tiny click."""
    low = mul(tone(freq, seconds, HOLLOW), perc(seconds, 0.001, 0.035))
    high = mul(tone(freq * 2.57, seconds), perc(seconds, 0.001, 0.012))
    click = mul(lowpass(noise(seconds, rng), 3000), perc(seconds, 0.0005, 0.004))
    return mix((low, 0, 1.0), (high, 0, 0.45), (click, 0, 0.3))


def brass(freq, seconds):
    """A round toy horn: soft sawtooth whose brightness follows its loudness."""
    env = adsr(seconds, 0.025, 0.1, 0.7, min(0.15, seconds * 0.4))
    wave = tone(vibrato([freq] * count(seconds), 5.5, 0.004), partials=SOFT_SAW)
    cutoff = [600.0 + 3200.0 * e for e in env]
    return mul(lowpass(lowpass(wave, cutoff), cutoff), env)


def whoosh(seconds, rng, centre_points, q=1.6):
    """Band-passed noise swept along (time, Hz) points under a smooth swell."""
    swept = bandpass(noise(seconds, rng), path(centre_points, seconds), q)
    return mul(swept, [h * h for h in hann(seconds)])


def thump(seconds, f0=80.0, f1=45.0):
    """A soft low drum hit with a falling pitch."""
    return mul(tone(glide(f0, f1, seconds), partials=(1.0, 0.25)), perc(seconds, 0.004, 0.05))


def rise_and_hold(f0, f1, glide_seconds, seconds):
    """A frequency path that glides from f0 to f1, then stays on f1 until `seconds`."""
    return glide(f0, f1, glide_seconds) + [float(f1)] * (count(seconds) - count(glide_seconds))


def grains(seconds, rng, times, centre, length=0.006, q=1.5):
    """Short band-passed noise grains at the given start times (clicks, flicks)."""
    out = [0.0] * count(seconds)
    for at in times:
        g = mul(bandpass(noise(length, rng), centre, q), perc(length, 0.0005, length * 0.3))
        place(out, g, at, 0.5 + 0.5 * rng.random())
    return out[:count(seconds)]


# [SECTION] interface sounds


@effect("select")
def select(kit):
    t = 0.09
    body = mul(tone(glide(2200, 1600, t)), perc(t, 0.001, 0.012))
    click = mul(bandpass(noise(t, kit.rng), 4000, 1.5), perc(t, 0.0005, 0.003))
    return mix((body, 0, 0.8), (click, 0, 0.5))


@effect("plank")
def plank(kit):
    t = 0.32
    knock = woodblock(190, t, kit.rng)
    rattle = woodblock(260, t - 0.05, kit.rng)
    return mix((knock, 0, 1.0), (rattle, 0.05, 0.35))


@effect("coin")
def coin(kit):
    t = 0.42
    first = 0.07
    freqs = [note("B5")] * count(first) + [note("E6")] * (count(t) - count(first))
    wave = lowpass(tone(freqs, partials=(1.0, 0.0, 0.3, 0.0, 0.12)), 6000)
    env = [0.8] * count(first) + perc(t - first, 0.001, 0.11)
    return mul(wave, env)


@effect("chaching")
def chaching(kit):
    rng = kit.rng
    cha = mul(bandpass(noise(0.12, rng), 4500, 0.8), perc(0.12, 0.001, 0.025))
    cha2 = mul(bandpass(noise(0.1, rng), 5500, 0.9), perc(0.1, 0.001, 0.02))
    drawer = thump(0.12, 220, 120)
    ring = mix((bell(note("E6"), 0.85, decay=0.3, brightness=1.1, ratio=2.76), 0, 0.8),
               (bell(note("B6"), 0.85, decay=0.25, brightness=0.9, ratio=2.76), 0, 0.6),
               (bell(note("E7"), 0.6, decay=0.15, brightness=0.5, ratio=3.1), 0.03, 0.25))
    return mix((cha, 0, 0.8), (drawer, 0, 0.5), (cha2, 0.07, 0.6), (ring, 0.1, 1.0))


# [SECTION] board sounds


@effect("swap")
def swap(kit):
    t = 0.28
    air = whoosh(t, kit.rng, [(0, 500), (0.14, 2600), (0.28, 900)])
    hum = mul(tone(glide(520, 880, t)), hann(t))
    return mix((air, 0, 1.0), (hum, 0, 0.06))


def chime(base):
    """The match sound: a mallet note, its fifth just after, and a bell glint.
    Every part scales with `base`, so a higher base is heard as the same chime
    higher up."""
    t = 0.45
    root = marimba(base, t)
    fifth = marimba(base * 1.5, t - 0.06)
    glint = bell(base * 2.0, t, decay=0.12, brightness=0.6, ratio=3.0)
    return mix((root, 0, 1.0), (fifth, 0.06, 0.7), (glint, 0, 0.3))


# Each pass of a chain reaction plays the next file, so the chime climbs the scale.
for _file, _pitch in (("match", "C5"), ("match2", "D5"), ("match3", "E5"), ("match4", "G5"),
                      ("match5", "A5")):
    effect(_file)(lambda kit, _f=note(_pitch): chime(_f))


@effect("drop")
def drop(kit):
    t = 0.22
    plop = mul(tone(rise_and_hold(1100, 320, 0.09, t)), perc(t, 0.002, 0.05))
    tick = mul(bandpass(noise(t, kit.rng), 2500, 2), perc(t, 0.0005, 0.003))
    return mix((plop, 0, 1.0), (tick, 0, 0.25))


@effect("bonus")
def bonus(kit):
    out = []
    for i, name in enumerate(("C5", "E5", "G5", "C6", "E6")):
        place(out, marimba(note(name), 0.4), i * 0.07, 0.8 + 0.05 * i)
    place(out, bell(note("G6"), 0.45, decay=0.15, brightness=0.7), 0.3, 0.35)
    return out


# [SECTION] blockers and collectibles


@effect("jelly")
def jelly(kit):
    t = 0.35
    freqs = vibrato(glide(260, 110, t), 18, 0.25)
    body = lowpass(mul(tone(freqs, partials=WARM), perc(t, 0.004, 0.09)), 1200)
    slurp = mul(bandpass(noise(t, kit.rng), glide(1800, 500, t), 4), perc(t, 0.002, 0.05))
    return mix((body, 0, 1.0), (slurp, 0, 0.6))


@effect("crack")
def crack(kit):
    rng = kit.rng
    t = 0.32
    snap = mul(highpass(noise(t, rng), 2500), perc(t, 0.0005, 0.008))
    shards = mul(bandpass(crackle(t, rng, density=90, length=0.003), 3500, 0.9),
                 path([(0, 1.0), (0.25, 0.3), (t, 0.0)], t))
    tok = mul(tone(glide(900, 600, t)), perc(t, 0.001, 0.02))
    return mix((snap, 0, 1.0), (shards, 0.01, 0.9), (tok, 0, 0.4))


@effect("netout2")
def netout2(kit):
    t = 0.45
    freqs = vibrato(glide(330, 230, t), 7, 0.01)
    string = lowpass(mul(tone(freqs, partials=SOFT_SAW), perc(t, 0.002, 0.12)),
                     path([(0, 5000), (t, 800)], t))
    snap = mul(highpass(noise(t, kit.rng), 3000), perc(t, 0.0005, 0.01))
    return mix((string, 0, 1.0), (snap, 0, 0.7))


@effect("biteapple")
def biteapple(kit):
    rng = kit.rng
    t = 0.36
    out = mul(highpass(noise(t, rng), 3000), perc(t, 0.0005, 0.006))
    for at, length, centre in ((0.0, 0.03, 2600), (0.05, 0.025, 3200), (0.11, 0.03, 2200),
                               (0.17, 0.02, 2900)):
        bite = mul(bandpass(noise(length, rng), centre, 1.2), perc(length, 0.001, length * 0.4))
        place(out, bite, at, 0.9)
    chomp = mul(tone(glide(200, 150, 0.12), partials=WARM), perc(0.12, 0.003, 0.03))
    return mix((out, 0, 1.0), (chomp, 0, 0.5))


@effect("winding")
def winding(kit):
    rng = kit.rng
    t = 0.62
    out = [0.0] * count(t)
    at, gap, k = 0.0, 0.07, 0
    while at < t - 0.03:
        f = 1700 + 40 * k
        click = mix((mul(tone(f, 0.02), perc(0.02, 0.0005, 0.005)), 0, 0.7),
                    (mul(bandpass(noise(0.02, rng), 3200, 2), perc(0.02, 0.0005, 0.002)), 0, 1.0))
        place(out, click, at)
        at += gap
        gap = max(0.035, gap * 0.9)
        k += 1
    return out[:count(t)]


@effect("swarm")
def swarm(kit):
    rng = kit.rng
    t = 0.9
    flutter = mul(bandpass(noise(t, rng), 1200, 1.0),
                  mul([0.5 + 0.5 * math.sin(math.tau * 22 * i / 44100) for i in range(count(t))],
                      hann(t)))
    out = scale(flutter, 0.35)
    for _ in range(11):
        f0 = 2200 + 1400 * rng.random()
        chirp = mul(tone(glide(f0, f0 * 1.4, 0.05)), perc(0.05, 0.003, 0.015))
        place(out, chirp, 0.02 + 0.78 * rng.random(), 0.5 + 0.4 * rng.random())
    return out[:count(t)]


@effect("boing")
def boing(kit):
    t = 0.65
    n = count(t)
    freqs = [300.0 * (1 + 0.25 * math.exp(-i / (44100 * 0.2)) * math.sin(math.tau * 14 * i / 44100))
             for i in range(n)]
    rise = glide(160, 300, 0.05)
    freqs[:len(rise)] = rise
    return mul(tone(freqs, partials=(1.0, 0.3, 0.1)), perc(t, 0.003, 0.22))


@effect("eggup")
def eggup(kit):
    t = 0.55
    whistle = mul(tone(vibrato(rise_and_hold(520, 1560, 0.4, t), 8, 0.01)),
                  adsr(t, 0.03, 0.2, 0.5, 0.15))
    glint = bell(note("C7"), 0.2, decay=0.06, brightness=0.5)
    return mix((whistle, 0, 0.9), (glint, 0.35, 0.3))


@effect("key")
def key(kit):
    return mix((bell(2350, 0.45, decay=0.12, brightness=0.8, ratio=1.41), 0, 0.9),
               (bell(3100, 0.4, decay=0.1, brightness=0.7, ratio=1.73), 0.09, 0.7),
               (bell(2700, 0.3, decay=0.08, brightness=0.5, ratio=1.41), 0.2, 0.45))


@effect("rose")
def rose(kit):
    rng = kit.rng
    pop = mul(tone(glide(700, 300, 0.05)), perc(0.05, 0.001, 0.012))
    out = scale(pop, 0.6)
    for i, name in enumerate(("F5", "G5", "A5", "C6", "D6", "F6")):
        place(out, lowpass(mul(pluck(note(name), 0.5, rng, 0.995, 0.4), perc(0.5, 0.001, 0.2)),
                           7000), 0.03 + 0.04 * i, 0.55)
    air = mul(bandpass(noise(0.4, rng), 5000, 2.0), hann(0.4))
    return mix((out, 0, 1.0), (air, 0.05, 0.04))


# [SECTION] specials and bombs


@effect("newpowerup")
def newpowerup(kit):
    rng = kit.rng
    t = 0.85
    out = mul(tone(rise_and_hold(500, 2000, 0.5, t), partials=SOFT_SQUARE),
              adsr(t, 0.05, 0.3, 0.15, 0.3))
    out = scale(lowpass(out, 4000), 0.2)
    for i, name in enumerate(("C6", "E6", "G6", "C7")):
        place(out, bell(note(name), 0.45, decay=0.14, brightness=0.8), 0.05 * i, 0.6)
    for _ in range(7):
        f = note(("C7", "D7", "E7", "G7", "A7")[int(rng.random() * 5)])
        place(out, bell(f, 0.15, decay=0.04, brightness=0.4), 0.2 + 0.5 * rng.random(), 0.2)
    return out[:count(t)]


@effect("shakepill")
def shakepill(kit):
    rng = kit.rng
    t = 0.45
    out = [0.0] * count(t)
    for shake in (0.0, 0.13, 0.26):
        times = [shake + 0.05 * rng.random() for _ in range(12)]
        place(out, highpass(grains(0.12, rng, [x - shake for x in times], 4500, 0.004, 1.5), 2500),
              shake)
    return out[:count(t)]


@effect("flush")
def flush(kit):
    t = 0.6
    sweep = bandpass(noise(t, kit.rng), glide(5000, 400, t), 1.2)
    zap = lowpass(tone(glide(1800, 250, t), partials=SOFT_SQUARE), 3000)
    env = perc(t, 0.01, 0.2)
    return mix((mul(sweep, env), 0, 1.0), (mul(zap, env), 0, 0.25))


@effect("wrapper")
def wrapper(kit):
    rng = kit.rng
    t = 0.55
    boom = thump(0.3, 120, 60)
    puff = mul(lowpass(noise(0.2, rng), 2000), perc(0.2, 0.001, 0.03))
    crinkle = mul(bandpass(crackle(t, rng, density=250, length=0.003), 4000, 0.8),
                  perc(t, 0.002, 0.12))
    glint = bell(note("E7"), 0.3, decay=0.08, brightness=0.5)
    return mix((boom, 0, 1.0), (puff, 0, 0.5), (crinkle, 0, 0.7), (glint, 0.02, 0.15))


@effect("vacuum")
def vacuum(kit):
    rush = mul(bandpass(noise(0.65, kit.rng), glide(300, 3500, 0.65), 1.4),
               path([(0, 0), (0.5, 1.0), (0.62, 0.8), (0.65, 0)], 0.65))
    whistle = mul(tone(glide(200, 1200, 0.65)), path([(0, 0), (0.6, 1), (0.65, 0)], 0.65))
    pop = mul(tone(glide(600, 200, 0.06)), perc(0.06, 0.001, 0.015))
    return mix((rush, 0, 1.0), (whistle, 0, 0.25), (pop, 0.63, 0.8))


@effect("tesla")
def tesla(kit):
    rng = kit.rng
    t = 0.6
    n = count(t)
    # The buzz wanders in pitch and flickers like a spark that can't sit still.
    steps = [rng.random() for _ in range(n // 882 + 2)]
    jitter = lowpass([steps[i // 882] for i in range(n)], 40)
    flicker = lowpass([0.3 + 0.7 * steps[(i // 441) % len(steps)] for i in range(n)], 60)
    buzz = tone([110.0 * (1.0 + 0.3 * j) for j in jitter], partials=SOFT_SAW)
    buzz = mul(mul(bandpass(buzz, 1400, 0.7), flicker),
               path([(0, 0), (0.01, 1), (0.45, 0.8), (t, 0)], t))
    sparks = lowpass(highpass(crackle(t, rng, density=120, length=0.002), 2500), 7000)
    strike = mul(tone(glide(3000, 300, 0.08)), perc(0.08, 0.001, 0.02))
    return mix((buzz, 0, 1.0), (sparks, 0, 0.25), (strike, 0, 0.5))


@effect("heartbeat")
def heartbeat(kit):
    return mix((lowpass(thump(0.25), 600), 0, 1.0), (lowpass(thump(0.3), 600), 0.2, 0.7))


@effect("obstacle")
def obstacle(kit):
    t = 0.45
    knock = woodblock(150, t, kit.rng)
    bonk = mul(tone(glide(300, 180, t), partials=HOLLOW), perc(t, 0.003, 0.1))
    return mix((knock, 0, 1.0), (bonk, 0.02, 0.5))


# [SECTION] level start and end


@effect("levelintro")
def levelintro(kit):
    air = whoosh(0.45, kit.rng, [(0, 400), (0.35, 3000), (0.45, 3200)])
    out = scale(air, 0.6)
    for at, name in ((0.25, "G5"), (0.35, "C6"), (0.45, "E6")):
        place(out, bell(note(name), 0.55, decay=0.16, brightness=0.7), at, 0.6)
        place(out, marimba(note(name) / 2, 0.4), at, 0.4)
    return out


@effect("endlevel")
def endlevel(kit):
    out = []
    for at, name in ((0.0, "G4"), (0.15, "C5"), (0.3, "E5")):
        place(out, brass(note(name), 0.15), at, 0.8)
    place(out, brass(note("G5"), 1.2), 0.45, 0.8)
    for name in ("C4", "E4", "G4"):
        place(out, brass(note(name), 1.2), 0.45, 0.35)
    place(out, bell(note("C7"), 0.8, decay=0.25, brightness=0.6), 0.45, 0.25)
    return out


@effect("gameover")
def gameover(kit):
    out = []
    for i, name in enumerate(("G4", "F#4", "F4")):
        env = adsr(0.3, 0.02, 0.08, 0.7, 0.08)
        place(out, lowpass(mul(tone(note(name), 0.3, partials=HOLLOW), env), 2500), 0.3 * i)
    t = 1.0
    last = vibrato(glide(note("E4"), note("E4") * 0.94, t), 5, 0.012)
    env = adsr(t, 0.03, 0.2, 0.75, 0.4)
    place(out, lowpass(mul(tone(last, partials=HOLLOW), env), path([(0, 2500), (t, 700)], t)), 0.9)
    return out


@effect("reshuffle")
def reshuffle(kit):
    """The reshuffle announcement: a quick card riffle, then the spoken word."""
    rng = kit.rng
    times = []
    at, gap = 0.0, 0.03
    while at < 0.4:
        times.append(at)
        at += gap
        gap = max(0.012, gap * 0.85)
    riffle = lowpass(lowpass(highpass(grains(0.45, rng, times, 3500, 0.008, 1.2), 1500), 6000),
                     6000)
    words = kit.say("reshuffle.ogg")
    return mix((riffle, 0, 0.35), (words, 0.3, 1.0))
