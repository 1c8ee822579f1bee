"""Peak memory of silent installs of many small files, side by side: ours with deflate and with LZMA,
NSIS with zlib and with /SOLID lzma, at each file count (20,000 and 80,000 by default). One run of
each under Wine; the peak is the installing process's resident set. Run it through
bench/measure_one.sh memory [arguments]; writes bench/memory-results.json."""

import argparse
import json
import os
import sys
import time

import payloads
from environment import Tools
from measure import BenchError, become_subreaper, reap_orphans
from nsis import NsisSetup
from solid import NsisSolid, OurVariant

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VARIANTS = {
    "ours deflate": lambda tools, d, p, t: OurVariant(tools, d, p, t, {"Compressor": "deflate"}),
    "ours lzma": lambda tools, d, p, t: OurVariant(tools, d, p, t, {"Compressor": "lzma"}),
    "NSIS zlib": NsisSetup,
    "NSIS /SOLID lzma": NsisSolid,
}


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def measure(setup, stub):
    setup.write_project()
    build = setup.build(stub=stub) if stub else setup.build()
    setup.after_build()
    sample = setup.install()
    setup.clean()
    figures = {"size": setup.output_size(), "build_s": round(build.wall_s, 1), "install_s": round(sample.wall_s, 2),
               "peak_mib": round(sample.max_rss_kb / 1024, 1)}
    os.remove(setup.output)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--files", default="20000,80000", help="file counts of the payloads of small files")
    parser.add_argument("--variants", default=",".join(VARIANTS), help="which installers, comma-separated")
    parser.add_argument("--stub", help="another setup program stub for ours (an earlier build, to compare)")
    parser.add_argument("--work", default=os.path.join(os.environ.get("ONESETUP_BUILD_DIR", "build"), "bench"))
    parser.add_argument("--output", default=os.path.join(ROOT, "bench", "memory-results.json"))
    args = parser.parse_args()
    variants = [v for v in args.variants.split(",") if v]
    unknown = [v for v in variants if v not in VARIANTS]
    if unknown:
        parser.error(f"unknown variants {unknown}; known: {', '.join(VARIANTS)}")
    become_subreaper()
    tools = Tools.from_env(ROOT)
    work = os.path.abspath(args.work)
    results = {"date": time.strftime("%Y-%m-%d %H:%M:%S"), "stub": args.stub or tools.stub, "files": {}}
    try:
        for count in [int(c) for c in args.files.split(",") if c]:
            payload = payloads.ensure(work, f"small-{count}", small_files=count)
            row = results["files"][str(count)] = {}
            for name in variants:
                log(f"{count} files: {name}")
                title = f"Memory {count} {name.replace('/', '').replace(' ', '-')}"
                case = os.path.join(work, "cases", "memory", f"{count}-{name.replace('/', '').replace(' ', '-')}")
                row[name] = measure(VARIANTS[name](tools, case, payload, title), args.stub if "ours" in name else None)
    except BenchError as e:
        print(f"memory: {e}", file=sys.stderr)
        return 1
    finally:
        reap_orphans()
    with open(args.output, "w") as f:
        json.dump(results, f, indent=1)
        f.write("\n")
    print(f"\n{'files':>7} {'installer':18} {'peak MiB':>9} {'install s':>9} {'MiB':>8}")
    for count, row in results["files"].items():
        for name, f in row.items():
            print(f"{count:>7} {name:18} {f['peak_mib']:9.1f} {f['install_s']:9.2f} {f['size'] / (1 << 20):8.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
