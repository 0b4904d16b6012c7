#!/usr/bin/env python3
"""Writes assets/levels.json, the starting copy of the player's progress: five modes, sixty
levels each, every score 0, level 1 of every mode unlocked.

    python3 tools/progress/make_levels.py          # writes the file
    python3 tools/progress/make_levels.py --check  # exits 1 when the file is out of date

The layout (one entry a line) is the one the game writes, so a diff between a player's file and
the starting copy reads well.
"""
import pathlib
import sys

MODES = 5
LEVELS = 60
TARGET = pathlib.Path(__file__).resolve().parents[2] / "assets" / "levels.json"


def render() -> str:
    out = ["{"]
    for m in range(1, MODES + 1):
        out.append(f'  "{m}": {{')
        for lv in range(1, LEVELS + 1):
            flag = "T" if lv == 1 else "F"
            comma = "," if lv < LEVELS else ""
            out.append(f'    "{lv}": {{"score": 0, "unlocked": "{flag}"}}{comma}')
        out.append("  }" + ("," if m < MODES else ""))
    out.append("}")
    return "\n".join(out) + "\n"


def main() -> int:
    text = render()
    if "--check" in sys.argv[1:]:
        if not TARGET.exists() or TARGET.read_text() != text:
            print(f"{TARGET} is out of date: run {sys.argv[0]}", file=sys.stderr)
            return 1
        return 0
    TARGET.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
