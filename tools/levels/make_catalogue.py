#!/usr/bin/env python3
"""Builds assets/catalogue.json from the level maps in tools/levels/levels.txt and refreshes the
progression table in tools/levels/README.md.

Usage: python3 tools/levels/make_catalogue.py [--check]
  --check  only compare: exit 1 when catalogue.json or the README table is out of date.

Each level in levels.txt is a block:

    level 7
    new icing
    moves 30        (swaps, -1 or absent for none)
    time -1         (seconds, -1 or absent for none)
    cap 12000       (score cap, -1 or absent for none)
    egg 0           (eggs hidden in the mystery boxes)
    board
      11 lines of 9 tokens, the top row first
    end

A token is "#" for a hole, "." for a plain candy, or item letters followed by an optional pulp
digit 1-3: C carrot, T twirl, I icing, N net, M mystery box, W chick, B bomb, U bunny, K key,
H keyhole. "3" is a plain candy on three layers of pulp, "UN" a netted bunny, "K2" a key on
two layers of pulp.
"""

import json
import re
import sys
from pathlib import Path

COLS, ROWS = 9, 11
HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SOURCE = HERE / "levels.txt"
TARGET = ROOT / "assets" / "catalogue.json"
README = HERE / "README.md"

LETTERS = {
    "C": "ing",
    "T": "twirl",
    "I": "icing",
    "N": "lock",
    "M": "mystery",
    "W": "worm",
    "B": "bomb",
    "U": "bear",
    "K": "keys",
    "H": "keyhole",
}
FIELDS = ["id", "boardsize", "tilesize", "blackhole", "jelly", "ing", "twirl", "icing", "lock",
          "mystery", "worm", "key", "bomb", "bear", "egg", "movesleft", "expires", "scorecap"]


def cell(column, row):
    return (column - 1) * ROWS + row


def parse_levels(text):
    levels = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].split("//")[0].strip()
        i += 1
        if not line:
            continue
        words = line.split()
        if words[0] != "level":
            raise SystemExit(f"levels.txt:{i}: expected 'level N', found {line!r}")
        level = {"number": int(words[1]), "new": "", "moves": -1, "time": -1, "cap": -1,
                 "egg": 0, "board": None, "line": i}
        while True:
            if i >= len(lines):
                raise SystemExit(f"levels.txt: level {level['number']} has no 'end'")
            line = lines[i].split("//")[0].strip()
            i += 1
            if not line:
                continue
            if line == "end":
                break
            key, _, value = line.partition(" ")
            if key == "new":
                level["new"] = value.strip()
            elif key in ("moves", "time", "cap", "egg"):
                level[key] = int(value)
            elif key == "board":
                rows = []
                while len(rows) < ROWS:
                    row = lines[i].split("//")[0].split()
                    i += 1
                    if row:
                        rows.append(row)
                level["board"] = rows
            else:
                raise SystemExit(f"levels.txt:{i}: unknown line {line!r}")
        levels.append(level)
    return levels


def build_record(level):
    lists = {name: [] for name in LETTERS.values()}
    holes, jelly = [], []
    board = level["board"]
    if board is None or any(len(r) != COLS for r in board):
        raise SystemExit(f"levels.txt:{level['line']}: level {level['number']} needs 11 rows of 9")
    for column in range(1, COLS + 1):
        for row in range(1, ROWS + 1):
            token = board[ROWS - row][column - 1]
            number = cell(column, row)
            if token == "#":
                holes.append(number)
                continue
            if token == ".":
                continue
            match = re.fullmatch(r"([A-Z]*)([123]?)", token)
            if not match or not token:
                raise SystemExit(f"level {level['number']}: bad token {token!r}")
            for letter in match.group(1):
                if letter not in LETTERS:
                    raise SystemExit(f"level {level['number']}: unknown item {letter!r}")
                lists[LETTERS[letter]].append(number)
            if match.group(2):
                jelly.append([number, int(match.group(2))])
    record = {
        "id": str(level["number"]),
        "boardsize": [COLS, ROWS],
        "tilesize": [34, 34],
        "blackhole": holes,
        "jelly": jelly,
        "ing": lists["ing"],
        "twirl": lists["twirl"],
        "icing": lists["icing"],
        "lock": lists["lock"],
        "mystery": lists["mystery"],
        "worm": lists["worm"],
        "key": [lists["keyhole"], lists["keys"]],
        "bomb": lists["bomb"],
        "bear": lists["bear"],
        "egg": level["egg"],
        "movesleft": level["moves"],
        "expires": level["time"],
        "scorecap": level["cap"],
    }
    return record


def render_catalogue(records):
    """One record per block, one field per line, lists kept on one line."""
    blocks = []
    for record in records:
        fields = [f'    "{name}": {json.dumps(record[name], separators=(", ", ": "))}'
                  for name in FIELDS]
        blocks.append("  {\n" + ",\n".join(fields) + "\n  }")
    return "[\n" + ",\n".join(blocks) + "\n]\n"


def objectives(record):
    found = []
    if record["scorecap"] != -1:
        found.append("score cap")
    if record["jelly"] or record["twirl"]:
        found.append("pulp")
    if record["ing"]:
        found.append(f"{len(record['ing'])} carrots" if len(record["ing"]) > 1 else "1 carrot")
    if record["lock"]:
        found.append(f"{len(record['lock'])} nets")
    if record["worm"]:
        found.append(f"{len(record['worm'])} chicks" if len(record["worm"]) > 1 else "1 chick")
    if record["key"][1]:
        found.append("star candy")
    if record["bear"]:
        found.append(f"{len(record['bear'])} bunnies")
    if 0 < record["egg"] <= len(record["mystery"]):
        found.append(f"{record['egg']} eggs")
    return ", ".join(found)


def challenges(record):
    moves, time = record["movesleft"], record["expires"]
    if moves != -1 and time != -1:
        return f"{moves} swaps, {time} s"
    if moves != -1:
        return f"{moves} swaps"
    if time != -1:
        return f"{time} s"
    return "none"


def board(record):
    """Holes and the items that are no objective of their own."""
    parts = [f"{len(record['blackhole'])} holes"]
    for field, name in (("icing", "icings"), ("mystery", "boxes"), ("bomb", "bombs")):
        if record[field]:
            parts.append(f"{len(record[field])} {name}")
    return ", ".join(parts)


def render_table(levels, records):
    lines = ["| Level | New | Board | Objectives | Challenges |", "|---|---|---|---|---|"]
    for level, record in zip(levels, records):
        lines.append(f"| {record['id']} | {level['new'] or '—'} | {board(record)} | "
                     f"{objectives(record)} | {challenges(record)} |")
    return "\n".join(lines) + "\n"


def refresh_readme(table):
    text = README.read_text()
    start, end = "<!-- progression -->\n", "<!-- /progression -->"
    head, rest = text.split(start, 1)
    _, tail = rest.split(end, 1)
    return head + start + table + end + tail


def main():
    check = "--check" in sys.argv[1:]
    levels = parse_levels(SOURCE.read_text())
    numbers = [level["number"] for level in levels]
    if numbers != list(range(1, len(levels) + 1)):
        raise SystemExit(f"levels.txt: levels must run 1, 2, 3, ...; found {numbers}")
    records = [build_record(level) for level in levels]
    catalogue = render_catalogue(records)
    readme = refresh_readme(render_table(levels, records))
    if check:
        stale = [p.name for p, text in ((TARGET, catalogue), (README, readme))
                 if not p.exists() or p.read_text() != text]
        if stale:
            print("out of date: " + ", ".join(stale) + " (run tools/levels/make_catalogue.py)")
            sys.exit(1)
        print(f"{len(records)} levels, up to date")
        return
    TARGET.write_text(catalogue)
    README.write_text(readme)
    print(f"wrote {len(records)} levels to {TARGET.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
