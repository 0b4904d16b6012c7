"""The spoken lines of MERIWEN: reads voices.txt and speaks each line with
espeak-ng, then tidies it with sox (no rumble or fizz, a little presence and room,
silence trimmed, clean edges, 44.1 kHz mono); render.py then levels them.

The voice is a bright female English variant, pitched up and a touch quick, so
the praise sounds cheerful but every word stays clear.
"""

import subprocess
from dataclasses import dataclass
from pathlib import Path

# espeak-ng: US English, female variant 3, raised pitch, lively pace, full amplitude.
ESPEAK = ["espeak-ng", "-v", "en-us+f3", "-p", "68", "-s", "150", "-a", "150", "-g", "2"]

# sox effects after the synthesiser, in order.
POLISH = [
    "rate", "-v", "44100",
    "highpass", "110",
    "equalizer", "3200", "1.5q", "+3",  # presence, so the words cut through the music
    "lowpass", "9000",  # tames the synthesiser's fizz and the odd tick of a plosive
    # trim the synthesiser's leading and trailing silence
    "silence", "1", "0.005", "0.3%", "reverse", "silence", "1", "0.005", "0.3%", "reverse",
    "pad", "0", "0.25",
    "reverb", "15", "60", "20", "100", "5", "-6",  # a small, soft room
    "remix", "-",
    "reverse", "silence", "1", "0.005", "0.05%", "reverse",  # end where the room fades out
]
# A second pass, once the length is known: clean edges and the peak at -1 dBFS.
FINISH = ["fade", "q", "0.008", "-0", "0.06", "gain", "-n", "-1"]


@dataclass
class Line:
    file: str  # under assets/, e.g. "voices/hophop.ogg"
    caption: str  # the words the player reads and hears
    spoken: str  # what espeak-ng is given (respelt where needed)


def read_table(path):
    """Parses voices.txt: "file | caption | spoken text" lines, # comments."""
    lines = []
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), start=1):
        text = raw.strip()
        if not text or text.startswith("#"):
            continue
        cols = [c.strip() for c in text.split("|")]
        if len(cols) != 3 or not all(cols):
            raise ValueError(f"{path}:{number}: expected 'file | caption | spoken text'")
        if not cols[0].endswith(".ogg"):
            raise ValueError(f"{path}:{number}: {cols[0]} is not an .ogg file")
        lines.append(Line(*cols))
    return lines


def speak(line, workdir):
    """Renders one line to a polished 16-bit WAV in `workdir`; returns its path."""
    stem = line.file.replace("/", "_").removesuffix(".ogg")
    raw = Path(workdir) / f"{stem}.espeak.wav"
    polished = Path(workdir) / f"{stem}.polished.wav"
    out = Path(workdir) / f"{stem}.voice.wav"
    subprocess.run(ESPEAK + ["-w", str(raw), "--", line.spoken], check=True)
    subprocess.run(["sox", "-R", "-V1", str(raw), "-b", "16", str(polished)] + POLISH, check=True)
    subprocess.run(["sox", "-R", "-V1", str(polished), "-b", "16", str(out)] + FINISH, check=True)
    return out
