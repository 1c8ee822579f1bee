"""LZMA in solid blocks beside deflate, against NSIS /SOLID lzma and 7-Zip -mx=9: output sizes, build
times, and the silent install's wall time and peak memory under Wine, on real programs (a fixed subset
of about 200 MiB of the 64-bit DLLs of Debian's Wine, chosen by name), 20,000 small files and the main
payload; on the DLLs also the block size. Prints a table and writes bench/solid-results.json. Run it
through bench/solid.sh, which builds, installs NSIS and p7zip and prepares Wine and a display."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

import payloads
from environment import Tools
from measure import BenchError, become_subreaper, reap_orphans, timed
from nsis import NsisSetup
from ours import OurSetup

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_DLLS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def wine_dlls(work, limit_mib):
    """The DLLs of Wine's x86_64-windows folder in name order, as many as fit in limit_mib, copied."""
    root = os.path.join(work, "payloads", f"wine-dlls-{limit_mib}")
    if not os.path.isdir(root):
        os.makedirs(root + ".tmp", exist_ok=True)
        total = 0
        for name in sorted(os.listdir(WINE_DLLS)):
            path = os.path.join(WINE_DLLS, name)
            if not name.endswith(".dll") or not os.path.isfile(path):
                continue
            if total + os.path.getsize(path) > limit_mib << 20:
                break
            shutil.copyfile(path, os.path.join(root + ".tmp", name))
            total += os.path.getsize(path)
        os.rename(root + ".tmp", root)
    return payloads._describe(f"wine-dlls-{limit_mib}", root)


class OurVariant(OurSetup):
    """Our project with Compressor= (and SolidBlockSize=, SolidDictionarySize=) set in place of what init
    writes."""

    def __init__(self, tools, case_dir, payload, title, keys):
        super().__init__(tools, case_dir, payload, title)
        self.keys = keys

    def write_project(self):
        super().write_project()
        with open(self.project) as f:
            lines = [line for line in f.read().split("\n") if not line.startswith(("Compressor=", "SolidBlockSize=", "SolidDictionarySize="))]
        at = lines.index("[Setup]") + 1
        with open(self.project, "w") as f:
            f.write("\n".join(lines[:at] + [f"{k}={v}" for k, v in self.keys.items()] + lines[at:]))


class NsisSolid(NsisSetup):
    name = "NSIS /SOLID lzma"

    def write_project(self):
        super().write_project()
        with open(self.script) as f:
            text = f.read()
        with open(self.script, "w") as f:
            f.write(text.replace("SetCompressor zlib", "SetCompressor /SOLID lzma"))


def seven_zip(case_dir, payload):
    """Size and build of 7-Zip's -mx=9 archive of the payload (the class to aim at)."""
    os.makedirs(case_dir, exist_ok=True)
    output = os.path.join(case_dir, "payload.7z")
    if os.path.exists(output):
        os.remove(output)
    sample = timed(["7z", "a", "-mx=9", "-bd", output, payload.root + "/."], os.path.join(case_dir, "7z.log"))
    return {"size": os.path.getsize(output), "build_s": round(sample.wall_s, 1)}


def build(setup, stub=None):
    setup.write_project()
    sample = setup.build(stub=stub)
    setup.after_build()
    return {"size": setup.output_size(), "build_s": round(sample.wall_s, 1),
            "build_rss_mib": round(sample.max_rss_kb / 1024)}


def install_rounds(setups, rounds):
    """Installs each built setup program rounds times, taking turns so that the shared machine's load
    falls on all alike; the median time and the peak memory of each, and every round's time."""
    times = {label: [] for label in setups}
    peaks = {label: [] for label in setups}
    for _ in range(rounds):
        for label, setup in setups.items():
            sample = setup.install()
            times[label].append(round(sample.wall_s, 2))
            peaks[label].append(round(sample.max_rss_kb / 1024, 1))
            setup.clean()
    return {label: {"install_s": round(statistics.median(times[label]), 2), "install_rss_mib": max(peaks[label]),
                    "install_s_rounds": times[label]} for label in setups}


def lzma_keys(variant):
    """SolidBlockSize[/SolidDictionarySize] as the project's keys."""
    keys = {"Compressor": "lzma", "SolidBlockSize": variant.split("/")[0]}
    if "/" in variant:
        keys["SolidDictionarySize"] = variant.split("/")[1]
    return keys


def bench_payload(tools, work, payload, block_sizes, installed_blocks, rounds, peers, stub_before):
    log(f"{payload.name}: {payload.files} files, {payload.mib:.1f} MiB")
    cases = os.path.join(work, "cases", payload.name)
    row = {"files": payload.files, "bytes": payload.bytes}
    variants = [("deflate", {"Compressor": "deflate"}, None), ("lzma", {"Compressor": "lzma"}, None)]
    variants += [(f"lzma {b}", lzma_keys(b), None) for b in installed_blocks + block_sizes]
    if stub_before:
        # The blocks of 32 MiB (and as large a dictionary) that setup programs before
        # SolidDictionarySize= were built with by default, read by such a program.
        variants.append(("lzma 32M, program before", lzma_keys("32M/32M"), stub_before))
    installed = {}
    for label, keys, stub in variants:
        log(f"  ours, {label}")
        title = f"Solid {payload.name} {label.replace(' ', '-').replace('/', '-')}"
        setup = OurVariant(tools, os.path.join(cases, label.replace(" ", "-").replace("/", "-")), payload, title, keys)
        row[f"ours {label}"] = build(setup, stub)
        if label in ("deflate", "lzma") or label[len("lzma "):] in installed_blocks or stub:
            installed[f"ours {label}"] = setup
        else:
            os.remove(setup.output)
    if peers:
        log("  NSIS /SOLID lzma")
        nsis = NsisSolid(tools, os.path.join(cases, "nsis"), payload, f"Nsis {payload.name}")
        row["nsis solid lzma"] = build(nsis)
        installed["nsis solid lzma"] = nsis
    log(f"  installs, {rounds} rounds")
    for label, figures in install_rounds(installed, rounds).items():
        row[label].update(figures)
    for setup in installed.values():
        os.remove(setup.output)
    if peers:
        log("  7-Zip -mx=9")
        row["7z -mx=9"] = seven_zip(os.path.join(cases, "7z"), payload)
    return row


def mib(n):
    return f"{n / (1 << 20):8.1f}"


def print_report(results):
    for name, row in results["payloads"].items():
        print(f"\n{name}: {row['files']} files, {row['bytes'] / (1 << 20):.1f} MiB")
        nsis = row.get("nsis solid lzma", row["ours deflate"])
        deflate = row["ours deflate"]
        print(f"  {'':22} {'MiB':>8} {'/NSIS':>6} {'build s':>8} {'install s':>9} {'/NSIS':>6} {'/deflate':>8} "
              f"{'peak MiB':>8}")
        for label, f in row.items():
            if not isinstance(f, dict):
                continue
            line = f"  {label:22} {mib(f['size'])} {f['size'] / nsis['size']:6.2f} {f['build_s']:8.1f}"
            if "install_s" in f:
                line += (f" {f['install_s']:9.2f} {f['install_s'] / nsis['install_s']:6.2f}"
                         f" {f['install_s'] / deflate['install_s']:8.2f} {f['install_rss_mib']:8.1f}")
            print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dll-mib", type=int, default=200, help="size of the subset of Wine's DLLs (0: leave it out)")
    parser.add_argument("--files", default="20000",
                        help="file counts of the payloads of small files, comma-separated (20000,80000 adds the large one)")
    parser.add_argument("--size-mb", type=int, default=256, help="size of the main payload (0: leave it out)")
    parser.add_argument("--block-sizes", default="8M,64M",
                        help="SolidBlockSize[/SolidDictionarySize] values also measured on the DLLs")
    parser.add_argument("--installed-blocks", default="32M/32M",
                        help="SolidBlockSize[/SolidDictionarySize] values also installed, on every payload "
                             "(32M/32M: the defaults before SolidDictionarySize)")
    parser.add_argument("--rounds", type=int, default=1, help="installs of each setup program, taking turns")
    parser.add_argument("--no-peers", action="store_true", help="leave out NSIS and 7-Zip")
    parser.add_argument("--stub-before", help="a setup program built before (its setupstub.exe): also installed "
                                              "with the blocks of 32 MiB it was made for")
    parser.add_argument("--work", default=os.path.join(os.environ.get("ONESETUP_BUILD_DIR", "build"), "bench"))
    parser.add_argument("--output", default=os.path.join(ROOT, "bench", "solid-results.json"))
    args = parser.parse_args()
    become_subreaper()
    tools = Tools.from_env(ROOT)
    work = os.path.abspath(args.work)
    results = {"date": time.strftime("%Y-%m-%d %H:%M:%S"),
               "nsis": subprocess.run(["makensis", "-VERSION"], capture_output=True, text=True).stdout.strip(),
               "payloads": {}}
    try:
        blocks = [b for b in args.block_sizes.split(",") if b]
        installed = [b for b in args.installed_blocks.split(",") if b]
        bench = lambda payload, more: bench_payload(tools, work, payload, more, installed, args.rounds,
                                                    not args.no_peers, args.stub_before)
        if args.dll_mib:
            results["payloads"]["Wine DLLs"] = bench(wine_dlls(work, args.dll_mib), blocks)
        for count in [int(c) for c in args.files.split(",") if c]:
            small = payloads.ensure(work, f"small-{count}", small_files=count)
            results["payloads"][f"{count} small files"] = bench(small, [])
        if args.size_mb:
            main_payload = payloads.ensure(work, f"main-{args.size_mb}", args.size_mb)
            results["payloads"]["main"] = bench(main_payload, [])
    except BenchError as e:
        print(f"solid: {e}", file=sys.stderr)
        return 1
    finally:
        reap_orphans()
    with open(args.output, "w") as f:
        json.dump(results, f, indent=1)
        f.write("\n")
    print_report(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
