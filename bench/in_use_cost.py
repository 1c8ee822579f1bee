#!/usr/bin/env python3
"""What looking for files in use costs: the same project of many small files packed with this
setup program and with one built before the look (--base-stub, e.g. from an earlier commit), each
installed fresh and then updated over itself (every target exists, none held), in alternation so
that both see the same machine. Prints each sample and the medians of wall time and of processor
time (the program's and the Wine server's) per case.
Run it through bench/measure_one.sh in_use_cost --base-stub PATH."""

import argparse
import os
import statistics
import sys

import payloads
from environment import Tools
from measure import become_subreaper, reap_orphans, timed, with_server_cpu
from ours import OurSetup


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--base-stub", required=True, help="the setup program without the look")
    parser.add_argument("--rounds", type=int, default=5, help="rounds of each case")
    parser.add_argument("--files", type=int, default=20000, help="small files of the payload")
    parser.add_argument("--work", default=os.path.join(os.environ.get("ONESETUP_BUILD_DIR", "build"), "bench"),
                        help="folder for payloads and outputs")
    args = parser.parse_args()

    become_subreaper()
    tools = Tools.from_env(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    work = os.path.abspath(args.work)
    payload = payloads.ensure(work, f"small-{args.files}", small_files=args.files)
    setup = OurSetup(tools, os.path.join(work, "cases", "in-use-cost"), payload, "Bench in use cost")
    base = os.path.join(setup.dir, "setup-base.exe")
    rows = {}
    try:
        setup.write_project()
        setup.build()
        setup.build(stub=args.base_stub, output=base)
        programs = (("with the look", setup.output), ("without", base))

        def run(name, program, case, fresh):
            if fresh:
                setup.clean()
            run_log = os.path.join(setup.dir, f"{case}-{name.replace(' ', '-')}.txt")
            sample = with_server_cpu(tools.prefix, lambda: timed(
                [tools.wine, program, "/S", "/LOG=Z:" + run_log.replace("/", "\\")],
                os.path.join(setup.dir, f"{case}.log")))
            # The processor time of the program and of the Wine server it keeps busy: what a busy
            # machine's other work adds to the wall time it does not add here.
            cpu = sample.cpu_s + sample.server_cpu_s
            rows.setdefault((case, name), []).append((sample.wall_s, cpu))
            print(f"{case:7} {name:13} wall {sample.wall_s:.3f} s, cpu {cpu:.3f} s", file=sys.stderr, flush=True)

        # The first install pays for a cold prefix and page cache: not counted.
        timed([tools.wine, setup.output, "/S"], os.path.join(setup.dir, "warm.log"))
        for _ in range(args.rounds):
            for name, program in programs:
                run(name, program, "fresh", True)
                run(name, program, "update", False)
        setup.clean()
    finally:
        reap_orphans()
    for case in ("fresh", "update"):
        for index, what in enumerate(("wall", "cpu")):
            with_look = statistics.median(sample[index] for sample in rows[(case, "with the look")])
            without = statistics.median(sample[index] for sample in rows[(case, "without")])
            print(f"{case:7} {what:4} with the look {with_look:.3f} s, without {without:.3f} s: "
                  f"{100 * (with_look - without) / without:+.1f}% (medians of {args.rounds})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
