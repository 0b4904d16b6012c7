"""Renders every sound of MERIWEN into assets/: the effects (effects.py), the
ambience loop (ambience.py) and the spoken lines (voices.txt), then checks the
result against manifest.txt. Run it through ./build, which first checks that
the tools are installed.

Output is byte-for-byte reproducible with the same tool versions: noise is
seeded, oggenc gets a fixed serial number per file and writes no comments,
lame writes no ID3 tag and no ReplayGain, sox runs in repeatable mode.

[SECTION] index: encoders, manifest, effects, ambience, main.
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
import voices  # noqa: E402

VORBIS_QUALITY = "4"
MP3_SETUP = ["--quiet", "--noreplaygain", "--cbr", "-b", "128", "-m", "j", "-q", "2"]
AMBIENCE_PEAK_DB = "-1.5"  # a little lower than the effects: MP3 adds some overshoot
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
    samples = dsp.finish(samples, fade_in=0.002, fade_out=0.03)
    wav = Path(workdir) / f"{name}.wav"
    dsp.write_wav(str(wav), [samples])
    return name, wav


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
    encode_mp3(loop, target, MP3_CONTEXT, MP3_CONTEXT)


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
            if line.file not in recipe_files:  # spoken lines a recipe builds on
                encode_ogg(spoken[line.file], assets / line.file, line.file)
        jobs = [(name, spoken, workdir) for name in sorted(effects.RECIPES)]
        for name, wav in pool.map(render_effect, jobs):
            encode_ogg(wav, assets / f"{name}.ogg", f"{name}.ogg")
        render_ambience(list(layers), workdir, assets / AMBIENCE_FILE)

    print(f"rendered {len(files)} sound files into {assets}")


if __name__ == "__main__":
    for tool in ("espeak-ng", "sox", "oggenc", "lame"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: run ./build, which says what to install")
    main()
