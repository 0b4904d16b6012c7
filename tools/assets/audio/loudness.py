"""Loudness for MERIWEN's sounds: measuring (EBU R128 / ITU-R BS.1770 integrated
loudness, true peak, onset) and levelling a sound to a loudness target under a
true-peak ceiling.

Every sound is levelled to the loudness of its kind, so a coin and a crack, a
voice and the garden loop sit where they belong in the mix whatever their
recipes' raw levels were. The asset test (tests/test_assets_audio.cpp) measures
the shipped files the same way and holds them to these targets.

[SECTION] index: targets, K-weighting, integrated loudness, true peak, onset,
limiter, levelling, command line.
"""

import math
import sys

from dsp import RATE, count

# [SECTION] targets

TARGET_LUFS = {"effect": -16.0, "voice": -15.0, "music": -23.0}
TOLERANCE_LU = 1.5  # what the asset test allows either side of the target
TRUE_PEAK_DBTP = -1.0  # the test's ceiling
LIMIT_DBTP = -1.8  # ours: the encoders add a few tenths of overshoot
ONSET_DBFS = -40.0  # a sound starts at its first sample this loud...
ONSET_MS = 5.0  # ...which comes no later than this

BLOCK = 0.4  # gating block, seconds
STEP = 0.1  # 75 % overlap
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def db(value):
    return 20.0 * math.log10(value) if value > 0 else -math.inf


def gain_of(decibels):
    return 10.0 ** (decibels / 20.0)


# [SECTION] K-weighting


def k_filters(rate):
    """The two biquads of the K-weighting (a high shelf, then a high pass), as
    (b0, b1, b2, a1, a2) for any sample rate."""
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10.0 ** (3.999843853973347 / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
             (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
             (1.0 - k / q + k * k) / a0)
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1.0 + k / q + k * k
    high = (1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    return shelf, high


def biquad(x, coeffs):
    b0, b1, b2, a1, a2 = coeffs
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, y
        out[i] = y
    return out


# [SECTION] integrated loudness


def block_powers(channels, rate):
    """Mean square of the K-weighted signal per 400 ms block, summed over the
    channels. A sound shorter than one block is one block of its own length, so
    a short click is judged by what it is rather than by the silence after it."""
    shelf, high = k_filters(rate)
    weighted = [biquad(biquad(c, shelf), high) for c in channels]
    n = len(weighted[0])
    if n == 0:
        return []
    # running sums of squares make every block O(1)
    sums = []
    for w in weighted:
        acc = [0.0] * (n + 1)
        total = 0.0
        for i, v in enumerate(w):
            total += v * v
            acc[i + 1] = total
        sums.append(acc)
    size = int(round(BLOCK * rate))
    step = int(round(STEP * rate))
    if n < size:
        return [sum(acc[n] for acc in sums) / n]
    powers = []
    start = 0
    while start + size <= n:
        powers.append(sum(acc[start + size] - acc[start] for acc in sums) / size)
        start += step
    return powers


def to_lufs(power):
    return -0.691 + 10.0 * math.log10(power) if power > 0 else -math.inf


def integrated(channels, rate=RATE):
    """Gated integrated loudness in LUFS of equally long channels (lists of
    float samples); -inf for silence."""
    powers = [p for p in block_powers(channels, rate) if to_lufs(p) > ABSOLUTE_GATE]
    if not powers:
        return -math.inf
    gate = to_lufs(sum(powers) / len(powers)) + RELATIVE_GATE
    kept = [p for p in powers if to_lufs(p) > gate]
    return to_lufs(sum(kept) / len(kept))


# [SECTION] true peak

OVERSAMPLE = 4
HALF_TAPS = 8  # input samples either side of a point between two samples


def _interpolator():
    """Hann-windowed sinc taps for the three points between two samples."""
    phases = []
    for p in range(1, OVERSAMPLE):
        frac = p / OVERSAMPLE
        taps = []
        for k in range(-HALF_TAPS + 1, HALF_TAPS + 1):
            t = k - frac  # distance of input sample i + k from the point i + frac
            sinc = 1.0 if t == 0 else math.sin(math.pi * t) / (math.pi * t)
            window = 0.5 + 0.5 * math.cos(math.pi * t / HALF_TAPS)
            taps.append(sinc * window)
        phases.append(taps)
    return phases


PHASES = _interpolator()


def true_peak(channels):
    """The largest magnitude of the signal reconstructed at four times its rate
    (linear, 0..). Points between samples are only worked out where a nearby
    sample is within 6 dB of the loudest one: only there can they be louder."""
    top = max((abs(v) for c in channels for v in c), default=0.0)
    floor = top * 0.5
    best = top
    for c in channels:
        n = len(c)
        for i in range(n - 1):
            if abs(c[i]) < floor and abs(c[i + 1]) < floor:
                continue
            for taps in PHASES:
                acc = 0.0
                for j, t in enumerate(taps):
                    k = i - HALF_TAPS + 1 + j
                    if 0 <= k < n:
                        acc += c[k] * t
                best = max(best, abs(acc))
    return best


# [SECTION] onset


def onset_seconds(channels, rate=RATE):
    """Time of the first sample at or above ONSET_DBFS in any channel."""
    level = gain_of(ONSET_DBFS)
    first = min((next((i for i, v in enumerate(c) if abs(v) >= level), len(c))
                 for c in channels), default=0)
    return first / rate


def trim_lead(x, keep=0.001):
    """Cuts the near-silence before a sound's onset, keeping `keep` seconds of
    run-up, so a sound starts when the game plays it."""
    level = gain_of(ONSET_DBFS)
    first = next((i for i, v in enumerate(x) if abs(v) >= level), 0)
    return x[max(0, first - count(keep)):]


# [SECTION] limiter


def limit(x, ceiling, hold=0.0015, release=0.06):
    """A look-ahead peak limiter: no sample comes out louder than `ceiling`
    (linear). The gain falls in a straight ramp over `hold` seconds before a
    peak, so it never clicks, and recovers with a `release` time constant."""
    n = len(x)
    need = [min(1.0, ceiling / abs(v)) if v else 1.0 for v in x]
    w = max(1, count(hold))
    # the smallest need within w samples either side (a monotonic queue)...
    lowest = [1.0] * n
    queue = []  # indices with rising need
    head = 0
    for i in range(n + w):
        if i < n:
            while len(queue) > head and need[queue[-1]] >= need[i]:
                queue.pop()
            queue.append(i)
        centre = i - w
        if centre >= 0:
            while queue[head] < centre - w:
                head += 1
            lowest[centre] = need[queue[head]]
    # ...averaged over a window of w + 1: each average at a peak only takes values that
    # already saw that peak, so the peak is held down; the ramps are w samples long.
    gain = [1.0] * n
    total = 0.0
    for i in range(n + w // 2 + 1):
        if i < n:
            total += lowest[i]
        if i - w - 1 >= 0:
            total -= lowest[i - w - 1]
        centre = i - w // 2
        if 0 <= centre < n:
            span = min(i, n - 1) - max(0, i - w) + 1
            gain[centre] = total / span
    recover = 1.0 - math.exp(-1.0 / (RATE * release))
    g = 1.0
    out = [0.0] * n
    for i in range(n):
        g = min(gain[i], g + (1.0 - g) * recover)
        out[i] = x[i] * g
    return out


# [SECTION] levelling


def level(x, target, ceiling_db=LIMIT_DBTP, rounds=12):
    """`x` scaled to `target` LUFS, its peaks limited so its true peak stays
    under `ceiling_db`. Raises when the two cannot both be met.

    Where the limiter works, loudness grows more slowly than the gain, so the
    gain is found by the secant method on (gain dB, LUFS)."""
    raw = integrated([x])
    if raw == -math.inf:
        raise ValueError("silent sound: nothing to level")
    ceiling = gain_of(ceiling_db) * 0.98  # for sample peaks; true peaks are checked
    tried = []  # (gain dB, loudness)
    gain_db = target - raw
    loud = raw
    y = x
    for _ in range(rounds):
        g = gain_of(gain_db)
        y = [v * g for v in x]
        if max(abs(v) for v in y) > ceiling:
            y = limit(y, ceiling)
        over = db(true_peak([y])) - ceiling_db
        if over > 0:
            ceiling *= gain_of(-over - 0.05)
            continue
        loud = integrated([y])
        if abs(loud - target) <= 0.05:
            return y
        tried.append((gain_db, loud))
        slope = 1.0
        if len(tried) >= 2 and tried[-1][0] != tried[-2][0]:
            slope = (tried[-1][1] - tried[-2][1]) / (tried[-1][0] - tried[-2][0])
            slope = min(1.0, max(0.05, slope))
        gain_db += (target - loud) / slope
    if abs(loud - target) > 0.5:
        raise ValueError(f"cannot reach {target} LUFS under {ceiling_db} dBTP (got {loud:.1f})")
    return y


# [SECTION] command line


def read_any(path):
    """Float channels of a 16-bit WAV file."""
    import struct
    import wave
    with wave.open(path, "rb") as w:
        chans, rate = w.getnchannels(), w.getframerate()
        data = w.readframes(w.getnframes())
    values = struct.unpack(f"<{len(data) // 2}h", data)
    return [[v / 32768.0 for v in values[c::chans]] for c in range(chans)], rate


def main(paths):
    """Prints loudness, true peak and onset of each WAV file given."""
    for p in paths:
        chans, rate = read_any(p)
        print(f"{integrated(chans, rate):7.1f} LUFS {db(true_peak(chans)):6.1f} dBTP "
              f"{1000 * onset_seconds(chans, rate):6.1f} ms  {p}")


if __name__ == "__main__":
    main(sys.argv[1:])
