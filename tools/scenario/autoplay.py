#!/usr/bin/env python3
"""Plays a level headless, as a simple player would: after every settled board it swaps the
first pair (in cell order) that makes a line, until the level is won or lost. With --aim it
plays as a player who goes for the level's items: the swap whose lines clear the most cells
under a carrot (in its column), next to a twirl, icing or chick, or on a bunny or an egg (when
the dump's layout shows them) first, else any swap that makes a line, picked at random (from
--seed). A swipe that the game refuses (a netted candy cannot be moved) is not tried again on
the same board. It drives
`meriwen --headless --script -` through its standard input and reads each `dump`.

    tools/scenario/autoplay.py [--binary build/release/meriwen] [--seed N] [--aim]
                               [--record FILE] MODE LEVEL

`--record FILE` writes the commands it played as a script that `meriwen --headless --seed N
--script FILE` plays again to the same end. A closed keyhole counts as a blocker ("~").
"""
import argparse
import json
import random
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
    ap.add_argument("--aim", action="store_true", help="go for the blockers, else at random")
    ap.add_argument("--record", help="write the commands played to this script file")
    args = ap.parse_args()
    pick = random.Random(int(args.seed))
    docs = tempfile.mkdtemp(prefix="meriwen-autoplay-")
    game = subprocess.Popen([args.binary, "--headless", "--quiet", "--seed", args.seed,
                             "--documents", docs, "--script", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    played = [f"# seed {args.seed}"]

    def send(line):
        if line != "dump":
            played.append(line)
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
    refused = set()  # swipes the game did not take on this board
    for move in range(args.moves):
        if state["status"] != "playing":
            break
        moves = [m for m in find_moves(playable(state)) if m not in refused]
        if not moves:
            send("wait 6000")  # a board without moves reshuffles
            state = dump()
            refused.clear()
            continue
        found = choose(moves, dict(state, board=playable(state)), pick) if args.aim else moves[0]
        send(f"swipe {found[0]} {found[1]}")
        send("settle")
        before = state["board"]
        state = dump()
        if state["board"] == before:
            refused.add(found)
        else:
            refused.clear()
        print(f"{move + 1:3} score {state['scorebuffer']:>7} moves left {state['movesleft']:>3} "
              f"{state['status']}")
    send("wait 15000")
    state = dump()
    print("end:", state["status"], json.dumps(state.get("panel")), json.dumps(state.get("progress")))
    if args.screenshot:
        send("screenshot " + args.screenshot)
    game.stdin.close()
    game.wait()
    if args.record:
        with open(args.record, "w") as f:
            f.write("\n".join(played + ["dump"]) + "\n")


def playable(state):
    """The board as a player reads it: a closed keyhole (its Cell shows the kind it hides) is a
    blocker, "~"."""
    board = list(state["board"])
    hole = state.get("currentkeyholeidx", 0)
    if state.get("keycount", 0) > 0 and hole:
        c, r = (hole - 1) // ROWS, (hole - 1) % ROWS
        row = ROWS - 1 - r
        board[row] = board[row][:c] + "~" + board[row][c + 1:]
    return board


def choose(moves, state, pick):
    """The swap that does the most for the level's items, at random among equals."""
    board = state["board"]
    grid = {(c + 1, ROWS - r): board[r][c] for r in range(ROWS) for c in range(COLS)}
    carrots = [p for p, k in grid.items() if k == "*"]
    blockers = {p for p, k in grid.items() if k == "~"}
    items = set()  # bunnies and eggs, from the layout's tokens when the dump has them
    for r, row in enumerate(state.get("layout") or []):
        for c, tok in enumerate(row.split()):
            if any(x in tok[1:] for x in "BE"):
                items.add((c + 1, ROWS - r))

    def worth(m):
        cleared = cleared_by(grid, m)
        w = 0
        for cc, cr in carrots:
            w += 3 * sum(1 for c, r in cleared if c == cc and r < cr)
        w += 2 * sum(1 for c, r in cleared
                     if any(abs(c - bc) <= 1 and abs(r - br) <= 1 for bc, br in blockers))
        w += 4 * len(cleared & items)
        return w

    scored = [(worth(m), m) for m in moves]
    best = max(w for w, _ in scored)
    return pick.choice([m for w, m in scored if w == best])


def cleared_by(grid, move):
    """The cells in lines of three or more once the swap is made."""
    n, name = move
    c, r = (n - 1) // ROWS + 1, (n - 1) % ROWS + 1
    dc, dr = {"right": (1, 0), "left": (-1, 0), "up": (0, 1), "down": (0, -1)}[name]
    g = dict(grid)
    g[(c, r)], g[(c + dc, r + dr)] = grid[(c + dc, r + dr)], grid[(c, r)]
    out = set()
    for (x, y), k in g.items():
        if k not in "abcdef":
            continue
        for sx, sy in ((1, 0), (0, 1)):
            run = [(x, y)]
            while g.get((run[-1][0] + sx, run[-1][1] + sy)) == k:
                run.append((run[-1][0] + sx, run[-1][1] + sy))
            if len(run) >= 3:
                out.update(run)
    return out


def find_moves(board):
    """Every swap that makes a line or fires a colour bomb, in cell order."""
    grid = {(c + 1, ROWS - r): board[r][c] for r in range(ROWS) for c in range(COLS)}

    def has_line(g):
        for (c, r), k in g.items():
            if k in "abcdef" and ((g.get((c, r + 1)) == k and g.get((c, r + 2)) == k) or
                                  (g.get((c + 1, r)) == k and g.get((c + 2, r)) == k)):
                return True
        return False

    found = []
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
                found.append((n, name))
    return found


if __name__ == "__main__":
    main()
