#!/usr/bin/env python3
"""Random scenario scripts with `check` after every settle, played by the headless game: a level
and mode, play, then swipes, waits, taps anywhere and keys in any order. A script the
driver refuses part way (a command that came too early, an alert already gone) ends there and
counts as played; one whose `check` fails, whose board does not settle, or that crashes is a
finding, and its script is kept.

    tools/scenario/fuzzscripts.py [--binary build/release/meriwen] [--scripts N] [--jobs J]
                                  [--seed S] [--out DIR]
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

FINDINGS = ("the board broke", "did not settle", "AddressSanitizer", "runtime error",
            "Segmentation", "terminate called")


def script(rng):
    # Commands that need a state the script cannot see (an open alert, the play button) are left
    # out: the first refusal would end the script.
    lines = ["start %d %d" % (rng.randint(1, 5), rng.randint(1, 60)), "play"]
    for _ in range(rng.randint(5, 40)):
        r = rng.random()
        if r < 0.45:
            lines.append("swipe %d %s" % (rng.randint(1, 99), rng.choice(["left", "right", "up",
                                                                            "down"])))
            if rng.random() < 0.7:
                lines += ["settle", "check"]
        elif r < 0.6:
            lines.append("wait %d" % rng.choice([17, 100, 700, 1100, 3000, 6000]))
        elif r < 0.7:
            # Now and then once the effects are over too.
            if rng.random() < 0.2:
                lines += ["settle", "wait 4000", "settle", "check quiet"]
            else:
                lines += ["settle", "check"]
        elif r < 0.8:
            lines.append("tap %d %d" % (rng.randint(0, 320), rng.randint(0, 480)))
        else:
            lines.append("key %s" % rng.choice(["back", "menu"]))
    lines += ["settle", "check"]
    return "\n".join(lines) + "\n"


def play(binary, seed, text, out):
    with tempfile.TemporaryDirectory() as docs:
        path = os.path.join(docs, "s.txt")
        with open(path, "w") as f:
            f.write(text)
        env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy",
                   SDL_VIDEODRIVER="offscreen")
        try:
            r = subprocess.run([binary, "--headless", "--quiet", "--seed", str(seed),
                                "--documents", docs, "--script", path],
                               capture_output=True, text=True, timeout=600, env=env)
            said = r.stdout + r.stderr
            code = r.returncode
        except subprocess.TimeoutExpired:
            said, code = "timed out", -1
    found = code < 0 or code not in (0, 2) or any(f in said for f in FINDINGS)
    if found:
        with open(os.path.join(out, "finding-%d.txt" % seed), "w") as f:
            f.write("# meriwen --headless --seed %d --script THIS\n# %s\n" %
                    (seed, said.strip().splitlines()[-1] if said.strip() else code))
            f.write(text)
    return found, said.strip().splitlines()[-1] if said.strip() else ""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default="build/release/meriwen")
    ap.add_argument("--scripts", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default="build/fuzzscripts")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    work = [(args.seed * 100000 + i, script(rng)) for i in range(args.scripts)]
    findings = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for found, last in pool.map(lambda w: play(args.binary, w[0], w[1], args.out), work):
            if found:
                findings += 1
                print("finding:", last)
    print("%d scripts, %d findings (in %s)" % (args.scripts, findings, args.out))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
