#!/usr/bin/env python3
"""The reliability run: the fault cases of the test suite, group by group, each in a process of
its own, and one table of what they found: cases, failures, skipped (with why), the process's
peak memory, its longest case and the longest frame any of its games played (wall time of one
frame, as each test records it).

    tools/faults/faults.py --binary build/asan/meriwen_tests [--repeat N] [--short]

Groups: a hostile promotion server and network (local servers on 127.0.0.1 only), the kill -9
of the game at every step of a save, a kill loop with every flush held open (a game saving its
progress and settings without pause, killed at random moments with fsync and fdatasync delayed
by a preloaded shim, tools/faults/slowsync.c; after each kill both files must be whole and hold
the last completed save or the one in flight), the read-only and the full folder (a real
read-only mount and a small tmpfs when run as root, else a folder without write permission and
an injected write error), the leftovers of interrupted saves, and the scripts that once tripped
`check`.
`--repeat N` plays every group N times (the kill loop above all); `--short` once, for the test
suite. Exits 1 when any case failed.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

GROUPS = [
    ("hostile server", "Promotions.*:PromotionTexts.*:Http*:NetProbe.*:ImageLimits.*:BadImages.*"),
    ("kill -9 during saves", "*KillDuringASave*"),
    ("read-only folder", "SaveFaults.AReadOnly*"),
    ("full folder", "*FullFolder*"),
    ("leftovers and notices", "SaveFaults.AStartRemoves*:SaveFaults.APlanted*:SaveFaults.TheNotice*"),
    ("driver and check", "Soak/CheckRepro.*:Soak.CommandsThatComeTooEarly*:Soak/CheckSees.*"),
]


def run_group(binary, pattern, repeat):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "result.json")
        env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
        cmd = [binary, "--gtest_filter=" + pattern, "--gtest_output=json:" + out]
        if repeat > 1:
            cmd.append("--gtest_repeat=%d" % repeat)
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        log = proc.stdout.read().decode(errors="replace")
        _, status, usage = os.wait4(proc.pid, 0)
        row = {"cases": 0, "failures": 0, "skipped": 0, "why": [], "peak_mb": usage.ru_maxrss / 1024,
               "longest_s": 0.0, "frame_ms": None, "status": os.waitstatus_to_exitcode(status),
               "log": log}
        if not os.path.exists(out):
            row["failures"] = 1
            row["why"].append("no result (the run crashed)")
            return row
        with open(out) as f:
            result = json.load(f)
    for suite in result.get("testsuites", []):
        for case in suite.get("testsuite", []):
            row["cases"] += 1
            seconds = float(case.get("time", "0s").rstrip("s") or 0)
            row["longest_s"] = max(row["longest_s"], seconds)
            if "longest_frame_ms" in case:
                frame = float(case["longest_frame_ms"])
                row["frame_ms"] = frame if row["frame_ms"] is None else max(row["frame_ms"], frame)
            if case.get("failures"):
                row["failures"] += 1
            if case.get("result") == "SKIPPED":
                row["skipped"] += 1
                for s in case.get("skipped", []) or []:
                    row["why"].append(s.get("message", "").strip().splitlines()[-1:])
    if row["status"] != 0 and row["failures"] == 0:
        row["failures"] = 1
    return row


def saved_score(docs):
    """The score of level 1 of mode 1 in the progress file, or None when there is no file."""
    path = os.path.join(docs, "levels.json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)["1"]["1"]["score"]


def run_kill_loop(binary, rounds, seed):
    """Kills a game that saves without pause at random moments, every flush held open."""
    row = {"cases": 0, "failures": 0, "skipped": 0, "why": [], "peak_mb": 0.0, "longest_s": 0.0,
           "frame_ms": None, "status": 0, "log": ""}
    cc = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if not cc:
        row["skipped"] = rounds
        row["why"].append("no C compiler for the fsync shim")
        return row
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory() as tmp:
        shim = os.path.join(tmp, "slowsync.so")
        built = subprocess.run([cc, "-shared", "-fPIC", "-O2", "-o", shim,
                                os.path.join(HERE, "slowsync.c"), "-ldl"],
                               capture_output=True, text=True)
        if built.returncode != 0:
            row["failures"] = 1
            row["log"] = built.stderr
            return row
        docs = os.path.join(tmp, "docs")
        os.makedirs(docs)
        for i in range(rounds):
            row["cases"] += 1
            problem = None
            try:
                before = saved_score(docs) or 0
            except (ValueError, KeyError, TypeError) as e:
                problem = "the progress file is not whole before round %d: %s" % (i, e)
                before = 0
            delay = rng.choice([5, 20, 50])
            env = dict(os.environ, LD_PRELOAD=shim, MERIWEN_SAVELOOP_DIR=docs,
                       MERIWEN_FSYNC_DELAY_MS=str(delay), ALSOFT_DRIVERS="null",
                       SDL_AUDIODRIVER="dummy",
                       ASAN_OPTIONS="verify_asan_link_order=0:" + os.environ.get("ASAN_OPTIONS", ""))
            started = time.monotonic()
            proc = subprocess.Popen([binary, "--gtest_filter=SaveLoop.DISABLED_SavesUntilKilled",
                                     "--gtest_also_run_disabled_tests"],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
            # Past the start (an instrumented build takes a moment), then any time in the loop.
            time.sleep(rng.uniform(0.4, 1.6))
            proc.send_signal(signal.SIGKILL)
            out = proc.stdout.read().decode(errors="replace")
            _, status, usage = os.wait4(proc.pid, 0)
            row["longest_s"] = max(row["longest_s"], time.monotonic() - started)
            row["peak_mb"] = max(row["peak_mb"], usage.ru_maxrss / 1024)
            if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGKILL):
                problem = "the saving game ended by itself (status %d) before the kill" % status
            lines = out.split("\n")[:-1]  # the last one may have been cut by the kill
            progress = [int(l.split()[1]) for l in lines if l.startswith("progress ")]
            settings = [l.split()[1] for l in lines if l.startswith("settings ")]
            last = progress[-1] if progress else before
            try:
                score = saved_score(docs)
                if progress and score not in (last, last + 10):
                    problem = problem or ("round %d: levels.json holds %s, the last completed save "
                                          "was %d" % (i, score, last))
            except (ValueError, KeyError, TypeError) as e:
                problem = problem or "round %d: levels.json is not whole: %s" % (i, e)
            path = os.path.join(docs, "settings.json")
            try:
                if settings or os.path.exists(path):
                    with open(path) as f:
                        sound = json.load(f)["soundstate"]
                    if sound not in ("on", "off"):
                        problem = problem or "round %d: settings.json holds %r" % (i, sound)
            except (OSError, ValueError, KeyError, TypeError) as e:
                problem = problem or "round %d: settings.json is not whole: %s" % (i, e)
            if problem:
                row["failures"] += 1
                row["why"].append(problem)
                row["log"] += "---- round %d (fsync %d ms):\n%s\n" % (i, delay, out[-2000:])
        leftovers = [n for n in os.listdir(docs) if n.endswith(".tmp")]
        row["note"] = "%d interrupted saves left temporary files (a start removes them)" % len(
            leftovers)
    return row


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default="build/asan/meriwen_tests")
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--short", action="store_true")
    ap.add_argument("--kills", type=int, default=40, help="rounds of the kill loop (times --repeat)")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    repeat = 1 if args.short else max(1, args.repeat)
    rows = []
    for name, pattern in GROUPS:
        rows.append((name, run_group(args.binary, pattern, repeat)))
        if name == "kill -9 during saves":
            kills = 8 if args.short else args.kills * repeat
            rows.append(("kill loop, fsync slow", run_kill_loop(args.binary, kills, args.seed)))
    print("%-24s %6s %9s %8s %9s %10s %15s" % ("group", "cases", "failures", "skipped", "peak MB",
                                               "longest s", "longest frame"))
    total_failures = 0
    for name, r in rows:
        total_failures += r["failures"]
        frame = "-" if r["frame_ms"] is None else "%.1f ms" % r["frame_ms"]
        print("%-24s %6d %9d %8d %9.0f %10.2f %15s" % (name, r["cases"], r["failures"],
                                                       r["skipped"], r["peak_mb"], r["longest_s"],
                                                       frame))
    for name, r in rows:
        if r.get("note"):
            print("%s: %s" % (name, r["note"]))
    for name, r in rows:
        if r["skipped"]:
            whys = sorted({" ".join(w) if isinstance(w, list) else w for w in r["why"]})
            print("skipped in %s: %s" % (name, "; ".join(w for w in whys if w) or "see the log"))
        if r["failures"]:
            print("---- %s failed:\n%s" % (name, r["log"][-4000:]))
    print("faults: %d failures" % total_failures)
    return 1 if total_failures else 0


if __name__ == "__main__":
    sys.exit(main())
