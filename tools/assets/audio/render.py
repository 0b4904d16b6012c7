"""Renders every sound of MERIWEN into assets/: the effects (effects.py), the
ambience loop (ambience.py) and the spoken lines (voices.txt), then checks the
result against manifest.txt. Run it through ./build, which first checks that
the tools are installed.

Output is byte-for-byte reproducible with the same tool versions: noise is
seeded, oggenc gets a fixed serial number per file and writes no comments,
lame writes no ID3 tag and no ReplayGain, sox runs in repeatable mode.

[SECTION] index: encoders, manifest, levelling, effects, voices, ambience,
checking, main.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # keep the source folder free of caches
sys.path.insert(0, str(HERE))

import ambience  # noqa: E402
import dsp  # noqa: E402
import effects  # noqa: E402
import loudness  # noqa: E402
import voices  # noqa: E402

VORBIS_QUALITY = "4"
MP3_SETUP = ["--quiet", "--noreplaygain", "--cbr", "-b", "128", "-m", "j", "-q", "2"]
AMBIENCE_PEAK_DB = "-1.5"  # before levelling, which only ever turns the loop down
MP3_CONTEXT = 2304  # samples (two MP3 frames) of wrapped-round audio at each end
AMBIENCE_REVERB = ["reverb", "45", "50", "80", "100", "15", "-3"]

# [SECTION] encoders


def serial(name):
    """A fixed Ogg stream serial number for a file, derived from its name."""
    return str(dsp.seeded(name).randrange(1, 2**31 - 1))


def staging(target):
    """A private file beside `target`: it is written whole, then renamed over
    `target`, so an interrupted or parallel build never leaves a broken asset."""
    target.parent.mkdir(parents=True, exist_ok=True)
    return target.with_name(f".{target.name}.{os.getpid()}.part")


def encode_ogg(wav, target, name):
    part = staging(target)
    try:
        subprocess.run(["oggenc", "-Q", "-q", VORBIS_QUALITY, "-s", serial(name), "-o", str(part),
                        str(wav)], check=True)
        os.replace(part, target)
    finally:
        part.unlink(missing_ok=True)


def encode_mp3(wav, target, lead_in=0, lead_out=0):
    """Encodes `wav`; the first `lead_in` and last `lead_out` samples are only
    context for the encoder and are marked for the decoder to drop."""
    part = staging(target)
    try:
        # The LAME info frame stays in: it records the encoder delay and padding,
        # so decoders (libsndfile through mpg123) trim them and the length is exact.
        subprocess.run(["lame"] + MP3_SETUP + [str(wav), str(part)], check=True)
        if lead_in or lead_out:
            extend_trim(part, lead_in, lead_out)
        os.replace(part, target)
    finally:
        part.unlink(missing_ok=True)


def crc16(data):
    """The CRC of the LAME info tag (CRC-16, reflected polynomial 0xA001)."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def extend_trim(mp3, lead_in, lead_out):
    """Adds to the encoder delay and padding recorded in the LAME info tag, so a
    gapless decoder skips the context samples at both ends."""
    data = bytearray(mp3.read_bytes())
    tag = data.find(b"LAME", 0, 200)
    if data.find(b"Info", 0, 60) < 0 or tag < 0:
        raise RuntimeError(f"{mp3}: no LAME info tag to record the trim in")
    delay = (data[tag + 21] << 4) | (data[tag + 22] >> 4)
    padding = ((data[tag + 22] & 0x0F) << 8) | data[tag + 23]
    delay += lead_in
    padding += lead_out
    if delay > 0xFFF or padding > 0xFFF:
        raise RuntimeError(f"{mp3}: delay {delay} or padding {padding} too long for the tag")
    data[tag + 21] = delay >> 4
    data[tag + 22] = ((delay & 0x0F) << 4) | (padding >> 8)
    data[tag + 23] = padding & 0xFF
    crc = crc16(data[:tag + 34])
    data[tag + 34] = crc >> 8
    data[tag + 35] = crc & 0xFF
    mp3.write_bytes(bytes(data))


# [SECTION] manifest


def read_manifest(path):
    """manifest.txt: "kind file" lines (kind effect, music or voice), # comments;
    "climb" lines list files that must rise in pitch, in order."""
    files = {}
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), start=1):
        words = raw.split("#", 1)[0].split()
        if not words or words[0] == "climb":
            continue
        if len(words) != 2 or words[0] not in ("effect", "music", "voice"):
            raise ValueError(f"{path}:{number}: expected 'effect|music|voice FILE'")
        files[words[1]] = words[0]
    return files


# [SECTION] levelling


def finish(samples, kind):
    """The last steps of every effect and voice: no offset, the near-silence
    before the onset cut, the loudness of its kind under the true-peak ceiling,
    clean edges."""
    target = loudness.TARGET_LUFS[kind]
    samples = dsp.remove_dc(samples)
    samples = loudness.trim_lead(loudness.level(samples, target))
    # once more: the trim changes what a short sound measures
    return dsp.fade(loudness.level(samples, target), fade_in=0.001, fade_out=0.03)


# [SECTION] effects


class Kit:
    """What a recipe may use: its own seeded noise and the finished spoken lines."""

    def __init__(self, name, spoken):
        self.rng = dsp.seeded(name)
        self._spoken = spoken

    def say(self, file):
        return dsp.read_wav(str(self._spoken[file]))


def render_effect(job):
    name, spoken, workdir = job
    samples = effects.RECIPES[name](Kit(name, spoken))
    # A gentle roll-off above ~11 kHz keeps the whole palette soft and toy-like.
    samples = dsp.lowpass(dsp.lowpass(samples, 11000), 11000)
    wav = Path(workdir) / f"{name}.wav"
    dsp.write_wav(str(wav), [finish(samples, "effect")])
    return name, wav


# [SECTION] voices


def render_voice(job):
    """`job`: the spoken line's file and its polished WAV; returns the levelled WAV."""
    file, spoken = job
    out = spoken.with_name(spoken.stem + ".levelled.wav")
    dsp.write_wav(str(out), [finish(dsp.read_wav(str(spoken)), "voice")])
    return file, out


# [SECTION] ambience


def render_ambience(layers, workdir, target):
    """`layers`: the rendered pieces of every ambience layer job."""
    left, right = ambience.wrap(layers)
    period = len(left)
    thrice = Path(workdir) / "ambience_thrice.wav"
    dsp.write_wav(str(thrice), [left * 3, right * 3])
    # From the middle period on, the reverb tail of the period before has rung
    # in, exactly as the end of the loop rings into its start when it repeats.
    # The encoder also gets a little of the loop's end before its start and of
    # its start after its end, so the MP3 has no edge artefacts at the seam;
    # the LAME tag then tells the decoder to drop that context again.
    loop = Path(workdir) / "ambience_loop.wav"
    subprocess.run(["sox", "-R", "-V1", str(thrice), "-b", "16", str(loop)] + AMBIENCE_REVERB +
                   ["trim", f"{period - MP3_CONTEXT}s", f"{period + 2 * MP3_CONTEXT}s",
                    "gain", "-n", AMBIENCE_PEAK_DB], check=True)
    # One gain for the whole loop (measured without the context at its ends) keeps it
    # seamless; the bed sits well under the effects and voices.
    channels, rate = loudness.read_any(str(loop))
    music = [c[MP3_CONTEXT:len(c) - MP3_CONTEXT] for c in channels]
    change = loudness.TARGET_LUFS["music"] - loudness.integrated(music, rate)
    if change > 0:
        raise RuntimeError(f"the ambience is {change:.1f} LU too quiet to level without clipping")
    levelled = Path(workdir) / "ambience_levelled.wav"
    subprocess.run(["sox", "-R", "-V1", str(loop), "-b", "16", str(levelled), "gain",
                    f"{change:.2f}"], check=True)
    encode_mp3(levelled, target, MP3_CONTEXT, MP3_CONTEXT)


# [SECTION] checking


def measure(job):
    """Decodes one shipped file and measures it: (file, LUFS, dBTP, onset ms)."""
    file, kind, path, workdir = job
    wav = Path(workdir) / ("check_" + file.replace("/", "_") + ".wav")
    if file.endswith(".mp3"):
        subprocess.run(["lame", "--quiet", "--decode", str(path), str(wav)], check=True)
    else:
        subprocess.run(["oggdec", "-Q", "-o", str(wav), str(path)], check=True)
    channels, rate = loudness.read_any(str(wav))
    wav.unlink()
    return (file, kind, loudness.integrated(channels, rate),
            loudness.db(loudness.true_peak(channels)),
            1000.0 * loudness.onset_seconds(channels, rate))


def check_levels(expected, assets, workdir, pool):
    """Measures every file as the game will play it; returns what misses its target."""
    jobs = [(f, kind, assets / f, workdir) for f, kind in sorted(expected.items())]
    problems = []
    for file, kind, lufs, dbtp, onset in pool.map(measure, jobs):
        target = loudness.TARGET_LUFS[kind]
        if abs(lufs - target) > loudness.TOLERANCE_LU:
            problems.append(f"{file}: {lufs:.1f} LUFS, the target is {target}")
        if dbtp > loudness.TRUE_PEAK_DBTP:
            problems.append(f"{file}: true peak {dbtp:.1f} dBTP")
        if kind != "music" and onset > loudness.ONSET_MS:
            problems.append(f"{file}: starts after {onset:.1f} ms")
    return problems


# [SECTION] main


AMBIENCE_FILE = "ambience1.mp3"


def plan(expected, lines):
    """The files this run will write, checked against the manifest before
    anything is rendered; returns (files, problems)."""
    recipe_files = {f"{name}.ogg" for name in effects.RECIPES}
    spoken_files = {line.file for line in lines}
    files = recipe_files | spoken_files | {AMBIENCE_FILE}
    problems = [f"listed in manifest.txt but nothing renders it: {f}"
                for f in sorted(set(expected) - files)]
    problems += [f"rendered but not listed in manifest.txt: {f}"
                 for f in sorted(files - set(expected))]
    if "reshuffle.ogg" not in spoken_files:
        problems.append("reshuffle.ogg needs its line in voices.txt: its recipe speaks it")
    return files, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--assets", default=str(HERE.parents[2] / "assets"),
                        help="folder to write into (default: the game's assets/)")
    args = parser.parse_args()
    assets = Path(args.assets)

    try:
        expected = read_manifest(HERE / "manifest.txt")
        lines = voices.read_table(HERE / "voices.txt")
    except (OSError, ValueError) as err:
        sys.exit(str(err))
    files, problems = plan(expected, lines)
    if problems:
        sys.exit("\n".join(problems))

    with tempfile.TemporaryDirectory(prefix="meriwen-audio-") as workdir, \
            ProcessPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        # The ambience layers take longest: start them first, alongside everything else.
        layers = pool.map(ambience.layer, ambience.JOBS)
        recipe_files = {f"{name}.ogg" for name in effects.RECIPES}
        spoken = {}
        for line in lines:
            spoken[line.file] = voices.speak(line, workdir)
        said = [(f, wav) for f, wav in spoken.items() if f not in recipe_files]
        for file, wav in pool.map(render_voice, said):  # not the lines a recipe builds on
            encode_ogg(wav, assets / file, file)
        jobs = [(name, spoken, workdir) for name in sorted(effects.RECIPES)]
        for name, wav in pool.map(render_effect, jobs):
            encode_ogg(wav, assets / f"{name}.ogg", f"{name}.ogg")
        render_ambience(list(layers), workdir, assets / AMBIENCE_FILE)
        problems = check_levels(expected, assets, workdir, pool)
    if problems:
        sys.exit("levels off target:\n  " + "\n  ".join(problems))

    print(f"rendered {len(files)} sound files into {assets}")


if __name__ == "__main__":
    for tool in ("espeak-ng", "sox", "oggenc", "lame"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: run ./build, which says what to install")
    main()
