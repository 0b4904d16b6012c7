#!/usr/bin/env python3
"""The Dask launcher on a local cluster of two workers, one of them killed while it plays a shard:
the merged study is the same, byte for byte, as one run of the whole study.

    dask_test.py MERIWEN_SIM WORKDIR

Exits 77 (skipped) when Dask's distributed package is not installed.
"""

import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

STUDY = ["--levels", "2,9,14", "--modes", "1,4", "--bots", "random,greedy", "--games", "6",
         "--seed", "5", "--verify", "6", "--max-moves", "10"]
SHARDS = 6
FILES = ("settings.json", "games.csv", "study.csv", "study.json", "pages.txt")


def main(sim, work):
    try:
        from distributed import Client, LocalCluster
    except ImportError:
        print("skipped: Dask's distributed package is missing (Debian: python3-distributed)")
        return 77
    import dask_study

    work = Path(work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    subprocess.run([sim, *STUDY, "--jobs", "2", "--quiet", "--out", str(work / "single")],
                   check=True)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        result = {}
        run = threading.Thread(target=lambda: result.setdefault(
            "status", dask_study.study(client, sim, STUDY, SHARDS, str(work / "dask"),
                                       log=lambda _: None)))
        run.start()
        # Kill a worker while it plays a shard.
        killed = None
        deadline = time.monotonic() + 60
        while killed is None and time.monotonic() < deadline and run.is_alive():
            busy = [w for w, keys in client.processing().items() if keys]
            if busy:
                pid = client.run(os.getpid, workers=[busy[0]])[busy[0]]
                time.sleep(0.3)  # well into its shard
                os.kill(pid, signal.SIGKILL)
                killed = pid
            else:
                time.sleep(0.05)
        run.join(timeout=600)
        if run.is_alive() or killed is None:
            print("the study did not end, or no worker was seen at work", file=sys.stderr)
            return 1
    if result.get("status") != 0:
        print(f"the launcher's study ended with {result.get('status')}", file=sys.stderr)
        return 1
    for f in FILES:
        a = (work / "single" / f).read_bytes()
        b = (work / "dask" / f).read_bytes()
        if a != b:
            print(f"{f} differs between one run and the Dask study", file=sys.stderr)
            return 1
    print(f"a worker (pid {killed}) killed mid-run; the Dask study is the same as one run")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
