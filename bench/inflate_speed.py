#!/usr/bin/env python3
"""Inflate speed of the setup program: one compressed 64 MiB text-like file installed silently
(/S), the median wall time of --runs installs and the output rate. Start it through
bench/measure_one.sh inflate_speed, which builds, prepares the benchmark's Wine prefix and starts its server;
--stub measures another setup program (an older build, to compare)."""

import argparse
import os
import statistics
import subprocess
import sys
import time

import payloads
from environment import Tools
from measure import BenchError
from ours import OurSetup

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE = "Inflate Bench"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stub", help="setup program to pack with (default: the one that runs here)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size-mb", type=int, default=64)
    args = parser.parse_args()
    tools = Tools.from_env(ROOT)
    stub = os.path.abspath(args.stub or tools.stub)
    work = os.path.join(os.environ["ONESETUP_BUILD_DIR"], "bench")
    payload = payloads.ensure(work, f"one-{args.size_mb}", args.size_mb, one_file=True)
    ours = OurSetup(tools, os.path.join(work, "inflate"), payload, TITLE)
    ours.write_project()
    ours.build(stub=stub)
    times = []
    for _ in range(args.runs):
        ours.clean()
        start = time.monotonic()
        code = subprocess.run([tools.run_wine, ours.output, "/S"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        times.append(time.monotonic() - start)
        if code != 0:
            raise BenchError(f"{ours.output} /S ended with exit code {code}")
        payloads.check_same_tree(payload, ours.installed, OurSetup.extra_files)
    ours.clean()
    median = statistics.median(times)
    print(f"{os.path.relpath(stub, ROOT) if stub.startswith(ROOT) else stub}: {payload.mib:.0f} MiB in one entry, "
          f"median of {args.runs}: {median:.2f} s, {payload.mib / median:.1f} MiB/s "
          f"(runs: {', '.join(f'{t:.2f}' for t in times)})")


if __name__ == "__main__":
    try:
        main()
    except (BenchError, subprocess.CalledProcessError) as e:
        sys.exit(f"inflate_speed: {e}")
