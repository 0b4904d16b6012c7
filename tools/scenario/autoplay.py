#!/usr/bin/env python3
"""Plays a level headless, as a simple player would: after every settled board it swaps the
first pair (in cell order) that makes a line, until the level is won or lost. It drives
`meriwen --headless --script -` through its standard input and reads each `dump`.

    tools/scenario/autoplay.py [--binary build/release/meriwen] [--seed N] MODE LEVEL
"""
import argparse
import json
import subprocess
import sys
import tempfile

ROWS, COLS = 11, 9


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("mode")
    ap.add_argument("level")
    ap.add_argument("--binary", default="build/release/meriwen")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--moves", type=int, default=200)
    ap.add_argument("--screenshot", help="PNG of the last frame")
    args = ap.parse_args()
    docs = tempfile.mkdtemp(prefix="meriwen-autoplay-")
    game = subprocess.Popen([args.binary, "--headless", "--quiet", "--seed", args.seed,
                             "--documents", docs, "--script", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(line):
        game.stdin.write(line + "\n")
        game.stdin.flush()

    def dump():
        send("dump")
        line = game.stdout.readline()
        if not line:
            sys.exit("the game stopped")
        return json.loads(line)

    send(f"start {args.mode} {args.level}")
    send("play")
    state = dump()
    for move in range(args.moves):
        if state["status"] != "playing":
            break
        found = find_move(state["board"])
        if not found:
            send("wait 6000")  # a board without moves reshuffles
            state = dump()
            continue
        send(f"swipe {found[0]} {found[1]}")
        send("settle")
        state = dump()
        print(f"{move + 1:3} score {state['scorebuffer']:>7} moves left {state['movesleft']:>3} "
              f"{state['status']}")
    send("wait 15000")
    state = dump()
    print("end:", state["status"], json.dumps(state.get("panel")), json.dumps(state.get("progress")))
    if args.screenshot:
        send("screenshot " + args.screenshot)
    game.stdin.close()
    game.wait()


def find_move(board):
    grid = {(c + 1, ROWS - r): board[r][c] for r in range(ROWS) for c in range(COLS)}

    def has_line(g):
        for (c, r), k in g.items():
            if k in "abcdef" and ((g.get((c, r + 1)) == k and g.get((c, r + 2)) == k) or
                                  (g.get((c + 1, r)) == k and g.get((c + 2, r)) == k)):
                return True
        return False

    for n in range(1, ROWS * COLS + 1):
        c, r = (n - 1) // ROWS + 1, (n - 1) % ROWS + 1
        if grid[(c, r)] not in "abcdefz":
            continue
        for name, (dc, dr) in (("right", (1, 0)), ("left", (-1, 0)), ("up", (0, 1)), ("down", (0, -1))):
            o = (c + dc, r + dr)
            if o not in grid or grid[o] not in "abcdefz":
                continue
            g = dict(grid)
            g[(c, r)], g[o] = grid[o], grid[(c, r)]
            if has_line(g) or "z" in (grid[o], grid[(c, r)]):
                return n, name
    return None


if __name__ == "__main__":
    main()
