#!/usr/bin/env python3
"""What checking every file's SHA-256 costs a silent install of the main payload: the same setup
program with and without the digests in its script, installed in alternation so that both see the
same machine. Prints each pair and the medians (wall, the process's CPU, the Wine server's CPU).
Run it through bench/measure_one.sh digest_cost, which builds and prepares Wine and a display."""

import argparse
import os
import statistics
import sys

import payloads
from environment import Tools
from measure import become_subreaper, reap_orphans, with_server_cpu
from ours import OurSetup


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pairs", type=int, default=7, help="install pairs to run")
    parser.add_argument("--size-mb", type=int, default=256, help="size of the main payload")
    parser.add_argument("--work", default=os.path.join(os.environ.get("ONESETUP_BUILD_DIR", "build"), "bench"),
                        help="folder for payloads and outputs")
    args = parser.parse_args()

    become_subreaper()
    tools = Tools.from_env(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    work = os.path.abspath(args.work)
    payload = payloads.ensure(work, f"main-{args.size_mb}", args.size_mb)
    setup = OurSetup(tools, os.path.join(work, "cases", "digest-cost"), payload, "Bench digest cost")
    try:
        setup.write_project()
        setup.build()
        setup.after_build()
        setup.write_without_digests()
        rows = {"with SHA-256": [], "CRC-32 only": []}
        # The first install of a run pays for a cold prefix and page cache: not counted.
        setup.install()
        setup.install_without_digests()
        for i in range(args.pairs):
            for name, install in (("with SHA-256", setup.install), ("CRC-32 only", setup.install_without_digests)):
                sample = with_server_cpu(tools.prefix, install)
                rows[name].append(sample)
                print(f"pair {i + 1}: {name:13} wall {sample.wall_s:.3f} s  cpu {sample.cpu_s:.3f} s  "
                      f"server {sample.server_cpu_s or 0:.3f} s", file=sys.stderr, flush=True)
        setup.clean()
    finally:
        reap_orphans()
    medians = {name: statistics.median(s.wall_s for s in samples) for name, samples in rows.items()}
    for name, samples in rows.items():
        print(f"{name:13}  wall {medians[name]:.3f} s  cpu {statistics.median(s.cpu_s for s in samples):.3f} s")
    base = medians["CRC-32 only"]
    print(f"cost of the digests: {100 * (medians['with SHA-256'] - base) / base:+.1f}% of the install's wall time "
          "(medians)")
    # Each pair ran back to back, so their ratio leaves out what the machine did meanwhile.
    ratios = [a.wall_s / b.wall_s for a, b in zip(rows["with SHA-256"], rows["CRC-32 only"])]
    print(f"median of the pairs' ratios: {100 * (statistics.median(ratios) - 1):+.1f}%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
