#!/usr/bin/env python3
"""The reliability run: the fault cases of the test suite, group by group, each in a process of
its own, and one table of what they found: cases, failures, skipped (with why), the process's
peak memory and its longest case.

    tools/faults/faults.py --binary build/asan/meriwen_tests [--repeat N] [--short]

Groups: a hostile promotion server and network (local servers on 127.0.0.1 only), the kill -9
of the game at every step of a save, the read-only and the full folder (a real read-only mount
and a small tmpfs when run as root, else a folder without write permission and an injected
write error), the leftovers of interrupted saves, and the scripts that once tripped `check`.
`--repeat N` plays every group N times (the kill loop above all); `--short` once, for the test
suite. Exits 1 when any case failed.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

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
               "longest_s": 0.0, "status": os.waitstatus_to_exitcode(status), "log": log}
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
            if case.get("failures"):
                row["failures"] += 1
            if case.get("result") == "SKIPPED":
                row["skipped"] += 1
                for s in case.get("skipped", []) or []:
                    row["why"].append(s.get("message", "").strip().splitlines()[-1:])
    if row["status"] != 0 and row["failures"] == 0:
        row["failures"] = 1
    return row


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default="build/asan/meriwen_tests")
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--short", action="store_true")
    args = ap.parse_args()
    repeat = 1 if args.short else max(1, args.repeat)
    rows = []
    for name, pattern in GROUPS:
        rows.append((name, run_group(args.binary, pattern, repeat)))
    print("%-24s %6s %9s %8s %9s %12s" % ("group", "cases", "failures", "skipped", "peak MB",
                                          "longest s"))
    total_failures = 0
    for name, r in rows:
        total_failures += r["failures"]
        print("%-24s %6d %9d %8d %9.0f %12.2f" % (name, r["cases"], r["failures"], r["skipped"],
                                                  r["peak_mb"], r["longest_s"]))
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
