#!/usr/bin/env python3
"""Our builder and setup program against NSIS on the same payload, and this machine's limits.
Prints a table and writes results.json. Run it through bench/run.sh, which builds everything and
prepares Wine, NSIS and a display."""

import argparse
import datetime
import json
import os
import platform
import shutil
import subprocess
import sys
import time

import limits
import payloads
from environment import Tools
from measure import BenchError, become_subreaper, median_of, reap_orphans, with_server_cpu
from nsis import NsisSetup, makensis_version, stub_size
from ours import OurSetup
from report import print_report

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def machine():
    def first_line(command):
        try:
            return subprocess.run(command, capture_output=True, text=True).stdout.strip().splitlines()[0]
        except (OSError, IndexError):
            return ""
    with open("/proc/cpuinfo") as f:
        cpu = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "")
    with open("/proc/meminfo") as f:
        memory_kb = int(f.readline().split()[1])
    return {
        "cpu": cpu,
        "cores": os.cpu_count(),
        "memory_gib": round(memory_kb / (1 << 20), 1),
        "kernel": platform.release(),
        "wine": first_line(["/usr/lib/wine/wine64", "--version"]),
        "makensis": makensis_version(),
        "load_average_at_start": os.getloadavg(),
    }


def revision():
    """The commit measured, and whether the sources differed from it (others may edit this checkout)."""
    def git(*args):
        return subprocess.run(["git", "-C", ROOT, *args], capture_output=True, text=True).stdout.strip()
    return {"commit": git("rev-parse", "--short", "HEAD"),
            "uncommitted_source_changes": bool(git("status", "--porcelain", "--", "src", "tools"))}


def repeat(what, runs, action):
    samples = []
    for i in range(runs):
        log(f"{what} ({i + 1}/{runs})")
        samples.append(action())
    return median_of(samples)


def both(tools, work, payload):
    case = os.path.join(work, "cases", payload.name)
    title = f"Bench {payload.name}"
    return OurSetup(tools, case, payload, title), NsisSetup(tools, case, payload, title)


def checked_install(setup, install=None):
    """One install (silent unless another way is given), measured, then the installed tree checked
    against the payload byte for byte."""
    def run():
        sample = with_server_cpu(setup.tools.prefix, install or setup.install)
        payloads.check_same_tree(setup.payload, setup.installed, setup.extra_files)
        return sample
    return run


def with_throughput(result, payload):
    result["mib_per_s"] = payload.mib / result["wall_s"] if result["wall_s"] else None
    return result


def bench_main(tools, work, payload, runs):
    ours, nsis = both(tools, work, payload)
    figures = {"payload": {"files": payload.files, "bytes": payload.bytes}}
    for setup in (ours, nsis):
        setup.write_project()
        build = repeat(f"build {setup.name}, {payload.name}", runs, setup.build)
        setup.after_build()
        build["output_bytes"] = setup.output_size()
        figures.setdefault("build", {})[setup.name] = build
    for setup in (ours, nsis):
        install = repeat(f"install {setup.name} silently, {payload.name}", runs, checked_install(setup))
        figures.setdefault("install", {})[setup.name] = with_throughput(install, payload)
        setup.clean()
    # What checking every file's SHA-256 costs: the same setup program with and without the digests
    # in its script, installed by turns in this run.
    ours.write_without_digests()
    with_digests, crc_only = [], []
    for i in range(runs):
        log(f"install {ours.name} with and without digests, {payload.name} ({i + 1}/{runs})")
        with_digests.append(checked_install(ours)())
        crc_only.append(checked_install(ours, ours.install_without_digests)())
    figures["digest_cost"] = {"with_sha256": median_of(with_digests), "crc32_only": median_of(crc_only)}
    ours.clean()
    windows = repeat(f"install {ours.name} through its windows, {payload.name}", runs,
                     checked_install(ours, ours.install_through_windows))
    figures["install_through_windows"] = {ours.name: with_throughput(windows, payload)}
    ours.clean()
    return figures, ours


def bench_limits(tools, work, payload, ours, runs):
    def wine_copy():
        return with_server_cpu(tools.prefix, lambda: limits.wine_copy(tools, payload, work))
    figures = {"plain_copy": repeat("plain copy", runs, lambda: limits.plain_copy(payload, work)),
               "wine_copy": repeat("Win32 copy under Wine", runs, wine_copy)}
    for result in figures.values():
        with_throughput(result, payload)
    made = []

    def inflate():
        sample, n = limits.inflate(ours.output)
        made.append(n)
        return sample
    result = repeat("zlib inflate", runs, inflate)
    result["inflated_bytes"] = made[0]
    result["mib_per_s"] = made[0] / (1 << 20) / result["wall_s"]
    figures["inflate"] = result
    return figures


def bench_stub(tools, work, empty, runs):
    ours, nsis = both(tools, work, empty)
    product = os.path.join(ours.dir, "setup-product.exe")
    nsis_x86 = NsisSetup(tools, ours.dir, empty, ours.title, target="x86-unicode")
    for setup in (ours, nsis, nsis_x86):
        setup.write_project()
        setup.build()
    ours.build(tools.product_stub, tools.product_uninstaller, product)
    ours.after_build()
    figures = {
        "onesetup": {
            "stub_i686_bytes": os.path.getsize(tools.product_stub),
            "stub_x86_64_bytes": os.path.getsize(tools.stub),
            "uninstaller_i686_bytes": os.path.getsize(tools.product_uninstaller),
            "empty_setup_i686_bytes": os.path.getsize(product),
            "empty_setup_x86_64_bytes": ours.output_size(),
        },
        "NSIS": {
            "stub_x86_bytes": stub_size("x86-unicode"),
            "stub_amd64_bytes": stub_size("amd64-unicode"),
            "empty_setup_x86_bytes": nsis_x86.output_size(),
            "empty_setup_amd64_bytes": nsis.output_size(),
        },
        "empty_install": {},
    }
    for setup in (ours, nsis):
        # The first program of a fresh Wine server pays for starting the desktop (seconds): not ours.
        log(f"warm-up install {setup.name}, empty payload")
        setup.install()
        figures["empty_install"][setup.name] = repeat(f"install {setup.name}, empty payload", runs,
                                                      checked_install(setup))
        setup.clean()
    return figures


def bench_scaling(tools, work, sizes, runs):
    figures = []
    for size in sizes:
        payload = payloads.ensure(work, f"one-file-{size}", size, one_file=True)
        ours, nsis = both(tools, work, payload)
        point = {"size_mib": size, "runs": runs, "build": {}, "install": {}}
        for setup in (ours, nsis):
            setup.write_project()
            log(f"build {setup.name}, {payload.name}")
            point["build"][setup.name] = {**setup.build().as_dict(), "output_bytes": setup.output_size()}
            setup.after_build()
            point["install"][setup.name] = with_throughput(
                repeat(f"install {setup.name}, {payload.name}", runs, checked_install(setup)), payload)
            setup.clean()
            os.remove(setup.output)
        figures.append(point)
    return figures


def bench_files(tools, work, counts, runs):
    """Many small files: the cost per file, and how it holds as the count grows."""
    figures = []
    for count in counts:
        payload = payloads.ensure(work, f"files-{count}", small_files=count)
        ours, nsis = both(tools, work, payload)
        point = {"files": count, "bytes": payload.bytes, "runs": runs, "build": {}, "install": {}}
        for setup in (ours, nsis):
            setup.write_project()
            log(f"build {setup.name}, {payload.name}")
            point["build"][setup.name] = {**setup.build().as_dict(), "output_bytes": setup.output_size()}
            setup.after_build()
            install = repeat(f"install {setup.name} silently, {payload.name}", runs, checked_install(setup))
            install["ms_per_file"] = install["wall_s"] * 1000 / count
            point["install"][setup.name] = install
            setup.clean()
            os.remove(setup.output)
        figures.append(point)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=3, help="runs of each figure; the median is reported")
    parser.add_argument("--size-mb", type=int, default=256, help="size of the main payload")
    parser.add_argument("--scaling", default="64,256,1024", help="sizes in MiB of the one-file payloads")
    parser.add_argument("--files", default="5000,20000,80000",
                        help="file counts of the payloads of small files (0.5-8 KB each)")
    parser.add_argument("--work", default=os.path.join(os.environ.get("ONESETUP_BUILD_DIR", "build"), "bench"),
                        help="folder for payloads and outputs")
    parser.add_argument("--output", default=os.path.join(ROOT, "bench", "results.json"))
    args = parser.parse_args()

    started = time.monotonic()
    become_subreaper()
    tools = Tools.from_env(ROOT)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    results = {"date": datetime.datetime.now().astimezone().isoformat(timespec="seconds"),
               "revision": revision(),
               "machine": machine(),
               "settings": {"runs": args.runs, "size_mib": args.size_mb,
                            "scaling_mib": [int(s) for s in args.scaling.split(",") if s],
                            "file_counts": [int(s) for s in args.files.split(",") if s],
                            "windows_arch": tools.arch, "compression": "zlib level 9, per file"}}
    try:
        log("payloads")
        main_payload = payloads.ensure(work, f"main-{args.size_mb}", args.size_mb)
        empty = payloads.ensure(work, "empty")
        results["stub"] = bench_stub(tools, work, empty, args.runs)
        results["main"], ours = bench_main(tools, work, main_payload, args.runs)
        results["limits"] = bench_limits(tools, work, main_payload, ours, args.runs)
        results["scaling"] = bench_scaling(tools, work, results["settings"]["scaling_mib"], args.runs)
        results["files"] = bench_files(tools, work, results["settings"]["file_counts"], args.runs)
    except BenchError as e:
        print(f"benchmark: {e}", file=sys.stderr)
        return 1
    finally:
        reap_orphans()
    results["machine"]["load_average_at_end"] = os.getloadavg()
    results["duration_s"] = round(time.monotonic() - started, 1)
    with open(args.output, "w") as f:
        json.dump(results, f, indent=1)
        f.write("\n")
    print_report(results)
    print(f"\nwritten to {args.output}")
    shutil.rmtree(os.path.join(work, "cases"), ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
