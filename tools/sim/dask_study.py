#!/usr/bin/env python3
"""A simulator study on a Dask cluster: one task per shard, the parts merged into the files a
single run writes.

    dask_study.py --sim PATH --shards N --out DIR [--scheduler ADDRESS] [--workers N] -- ARGS...

ARGS are meriwen_sim's study options (--levels, --modes, --bots, --games, --seed, ...). Without
--scheduler the study runs on a local cluster of this machine (--workers processes, one thread
each, on 127.0.0.1 only). With --scheduler tcp://HOST:8786 it runs on the cluster started there
with `dask scheduler` and `dask worker tcp://HOST:8786 --nthreads 1` on each machine; every worker
needs meriwen_sim at the path --sim gives (and the game's assets beside the build, or
MERIWEN_ASSETS). The workers hand their part back as file contents, so no shared folder is
needed. A worker lost during the run has its shards run again elsewhere; every shard is a
reproducible part of the study, so the merged result is the same.
"""

import argparse
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The files of a part that the merge reads.
PART_FILES = ("settings.json", "games.csv")


def _die_with_parent():
    # A shard's program ends with the worker that started it (a killed worker leaves no orphan
    # writing on).
    try:
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def run_shard(sim, args, shard, shards):
    """One shard, in a fresh folder of the worker's machine: its files as {name: bytes}."""
    with tempfile.TemporaryDirectory(prefix="meriwen-shard-") as work:
        cmd = [sim, *args, "--shard", f"{shard}/{shards}", "--jobs", "1", "--quiet",
               "--out", work]
        done = subprocess.run(cmd, capture_output=True, text=True, preexec_fn=_die_with_parent,
                              check=False)
        if done.returncode not in (0, 1) or not (Path(work) / "games.csv").exists():
            raise RuntimeError(f"shard {shard}/{shards} stopped ({done.returncode}): "
                               f"{done.stderr.strip()[-400:]}")
        files = {}
        for p in Path(work).rglob("*"):
            if p.is_file() and (p.name in PART_FILES or p.parent.name == "replays"):
                files[str(p.relative_to(work))] = p.read_bytes()
        return {"shard": shard, "status": done.returncode, "files": files}


def write_part(root, part):
    folder = Path(root) / f"part{part['shard']}"
    for name, data in part["files"].items():
        target = folder / name
        # Only plain names under the part's folder: a worker cannot write elsewhere.
        if Path(name).is_absolute() or ".." in Path(name).parts:
            raise RuntimeError(f"a part named a file outside its folder: {name}")
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
    return folder


def study(client, sim, args, shards, out, log=print):
    """Runs the study's shards on `client` and merges them into `out`; the merge's exit status."""
    futures = [client.submit(run_shard, sim, list(args), k, shards, key=f"meriwen-shard-{k}-of-{shards}",
                             pure=False, retries=3)
               for k in range(1, shards + 1)]
    from distributed import as_completed
    parts_root = Path(out) / "parts"
    parts_root.mkdir(parents=True, exist_ok=True)
    folders = []
    faults = False
    start = time.monotonic()
    for n, future in enumerate(as_completed(futures), 1):
        part = future.result()
        faults = faults or part["status"] != 0
        folders.append(write_part(parts_root, part))
        log(f"dask study: shard {part['shard']}/{shards} back ({n} of {shards}, "
            f"{time.monotonic() - start:.0f} s)")
    folders.sort(key=lambda f: int(f.name[4:]))
    merged = subprocess.run([sim, "merge", *map(str, folders), "--out", str(out)], check=False)
    if merged.returncode != 0:
        return merged.returncode
    return 1 if faults else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True, help="the meriwen_sim program")
    parser.add_argument("--shards", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--scheduler", help="a Dask scheduler's address (default: a local cluster)")
    parser.add_argument("--workers", type=int, default=min(8, os.cpu_count() or 1),
                        help="local cluster workers (default: the cores, at most 8)")
    parser.add_argument("args", nargs=argparse.REMAINDER, help="-- and meriwen_sim's study options")
    o = parser.parse_args(argv)
    args = o.args[1:] if o.args[:1] == ["--"] else o.args
    if o.shards < 1:
        parser.error("--shards takes a whole number from 1")
    for bad in ("--shard", "--out", "--jobs"):
        if bad in args:
            parser.error(f"{bad} is the launcher's to set")
    try:
        from distributed import Client, LocalCluster
    except ImportError:
        print("dask_study.py: Dask's distributed package is missing (Debian: python3-distributed)",
              file=sys.stderr)
        return 2
    sim = str(Path(o.sim).resolve()) if not o.scheduler else o.sim
    if o.scheduler:
        with Client(o.scheduler) as client:
            return study(client, sim, args, o.shards, o.out)
    with LocalCluster(n_workers=o.workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        return study(client, sim, args, o.shards, o.out)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
