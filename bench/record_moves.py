#!/usr/bin/env python3
"""Records a script of real moves for the whole-game benchmark: it plays the game headless
through `meriwen --headless --script -`, and after every settled board swipes a pair (picked
with its own seeded generator among those that make a line) and settles; a level that ends
starts the next one (levels 1 to 60 in modes 1, 3 and 5 in turn). Only the commands go to the
script, so replaying it with the same seed plays the same game with no dump in the way.

    bench/record_moves.py [--binary build/release/meriwen] [--seed 7] [--moves 8000] OUT
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools", "scenario"))
from autoplay import COLS, ROWS  # noqa: E402

MODES = ("1", "3", "5")
DIRS = (("right", (1, 0)), ("left", (-1, 0)), ("up", (0, 1)), ("down", (0, -1)))


def lining_moves(board, layout=None):
    """Every (cell, direction) whose swap lines up three of a kind or moves a colour bomb; a
    netted piece (an `N` in the layout's token) does not move."""
    grid = {(c + 1, ROWS - r): board[r][c] for r in range(ROWS) for c in range(COLS)}
    for r, row in enumerate(layout or []):
        for c, token in enumerate(row.split()):
            if "N" in token:
                grid[(c + 1, ROWS - r)] = "#"

    def lines_at(g, cells):
        for (c, r) in cells:
            k = g.get((c, r))
            if k not in "abcdef":
                continue
            for dc, dr in ((1, 0), (0, 1)):
                run = 1
                for s in (1, -1):
                    q = 1
                    while g.get((c + s * q * dc, r + s * q * dr)) == k:
                        run += 1
                        q += 1
                if run >= 3:
                    return True
        return False

    out = []
    for n in range(1, ROWS * COLS + 1):
        c, r = (n - 1) // ROWS + 1, (n - 1) % ROWS + 1
        if grid[(c, r)] not in "abcdefz":
            continue
        for name, (dc, dr) in DIRS:
            o = (c + dc, r + dr)
            if o not in grid or grid[o] not in "abcdefz":
                continue
            g = dict(grid)
            g[(c, r)], g[o] = grid[o], grid[(c, r)]
            if "z" in (grid[o], grid[(c, r)]) or lines_at(g, ((c, r), o)):
                out.append((n, name))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out")
    ap.add_argument("--binary", default="build/release/meriwen")
    ap.add_argument("--seed", default="7")
    ap.add_argument("--moves", type=int, default=8000)
    args = ap.parse_args()
    pick = random.Random(int(args.seed))
    docs = tempfile.mkdtemp(prefix="meriwen-record-")
    game = subprocess.Popen([args.binary, "--headless", "--quiet", "--seed", args.seed,
                             "--documents", docs, "--script", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    script = ["# (the count goes here)", f"# seed {args.seed}"]

    def send(line, keep=True):
        game.stdin.write(line + "\n")
        game.stdin.flush()
        if keep:
            script.append(line)

    def dump():
        send("dump", keep=False)
        line = game.stdout.readline()
        if not line:
            sys.exit("the game stopped")
        return json.loads(line)

    level = 0

    def next_level():
        nonlocal level
        mode, number = MODES[(level // 60) % 3], level % 60 + 1
        level += 1
        send(f"start {mode} {number}")
        send("play")
        return dump()

    state = next_level()
    played = swapped_back = in_a_row = 0
    while played < args.moves:
        if in_a_row >= 20:  # the board refuses what we see, or has moves we cannot see: next level
            in_a_row = 0
            state = next_level()
            continue
        if state["status"] != "playing":
            state = next_level()
            continue
        moves = lining_moves(state["board"], state.get("layout"))
        if not moves:
            send("wait 6000")  # a board without moves reshuffles
            in_a_row += 1
            state = dump()
            continue
        n, d = pick.choice(moves)
        before = (state["board"], state["specials"])
        send(f"swipe {n} {d}")
        send("settle")
        state = dump()
        if (state["board"], state["specials"]) == before:
            swapped_back += 1  # nothing lined up after all (a piece that may not move)
            in_a_row += 1
        else:
            played += 1
            in_a_row = 0
            if played % 1000 == 0:
                print(f"{played} moves", file=sys.stderr)
    game.stdin.close()
    game.wait()
    script[0] = (f"# {played} settled moves, each a swipe that makes a line, and "
                 f"{swapped_back} swipes the board refused; recorded by bench/record_moves.py")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    print(f"{played} moves over {level} levels, {swapped_back} swipes swapped back")


if __name__ == "__main__":
    main()
