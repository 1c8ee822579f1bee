"""The benchmark's table on standard output, from the results that go to results.json."""

MIB = 1 << 20


def _seconds(v):
    return f"{v:.2f} s"


def _mib(v):
    return f"{v / MIB:.1f} MiB"


def _kib(v):
    return f"{v / 1024:.1f} KiB"


def _rss(v):
    return f"{v / 1024:.0f} MiB"


def _rate(v):
    return f"{v:.1f} MiB/s" if v else "-"


def _row(label, ours, nsis, fmt, ratio=True):
    cells = [fmt(ours), fmt(nsis)]
    quotient = f"{ours / nsis:.2f}" if ratio and ours and nsis else ""
    print(f"  {label:<30}{cells[0]:>16}{cells[1]:>16}{quotient:>12}")


def _header(title):
    print(f"\n{title}")
    print(f"  {'':<30}{'onesetup':>16}{'NSIS':>16}{'ratio':>12}")


def _rows(title, figures, rows):
    _header(title)
    for label, key, fmt in rows:
        _row(label, figures["onesetup"][key], figures["NSIS"][key], fmt)


def print_report(r):
    m = r["machine"]
    s = r["settings"]
    print(f"Machine: {m['cpu']}, {m['cores']} cores, {m['memory_gib']} GiB; Linux {m['kernel']}; {m['wine']}; "
          f"makensis {m['makensis']}")
    rev = r["revision"]
    print(f"Sources: commit {rev['commit']}" + (" with uncommitted changes" if rev["uncommitted_source_changes"] else ""))
    print(f"Load average at start {m['load_average_at_start'][0]:.2f}, at end {m['load_average_at_end'][0]:.2f}; "
          f"whole run {r['duration_s']:.0f} s. Ratio = onesetup / NSIS; figures are medians of {s['runs']} runs.")
    main = r["main"]
    p = main["payload"]
    print(f"Payload: {p['bytes'] / MIB:.1f} MiB in {p['files']} files; both {s['compression']}; "
          f"installers run as {s['windows_arch']} under Wine")

    _rows("Build (mksetup build / makensis)", main["build"],
          (("wall time", "wall_s", _seconds), ("CPU time", "cpu_s", _seconds),
           ("peak memory", "max_rss_kb", _rss), ("output size", "output_bytes", _mib)))
    _rows("Install under Wine, both silent (/S), trees checked byte for byte", main["install"],
          (("wall time, start to exit", "wall_s", _seconds), ("throughput", "mib_per_s", _rate),
           ("CPU time", "cpu_s", _seconds), ("Wine server CPU time meanwhile", "server_cpu_s", _seconds),
           ("peak memory", "max_rss_kb", _rss)))
    windows = main.get("install_through_windows", {}).get("onesetup")
    if windows:
        print(f"  {'onesetup through its windows':<30}{_seconds(windows['wall_s']):>16}  "
              f"(CPU {_seconds(windows['cpu_s'])}, Wine server {_seconds(windows['server_cpu_s'])}, "
              f"peak memory {_rss(windows['max_rss_kb'])})")

    cost = main.get("digest_cost")
    if cost:
        with_sha, crc = cost["with_sha256"]["wall_s"], cost["crc32_only"]["wall_s"]
        print(f"  {'onesetup, files by CRC-32 only':<30}{_seconds(crc):>16}  (with SHA-256 {_seconds(with_sha)}: "
              f"{(with_sha / crc - 1) * 100:+.1f}%, same run, by turns)")

    print("\nLimits of this machine (same payload)")
    lim = r["limits"]
    for label, key in (("plain copy (cp -r)", "plain_copy"), ("Win32 copy under Wine (xcopy)", "wine_copy")):
        x = lim[key]
        server = f", Wine server {_seconds(x['server_cpu_s'])}" if x["server_cpu_s"] is not None else ""
        print(f"  {label:<30}{_seconds(x['wall_s']):>16}{_rate(x['mib_per_s']):>16}"
              f"  (CPU {_seconds(x['cpu_s'])}{server})")
    inf = lim["inflate"]
    print(f"  {'zlib inflate, one thread':<30}{_seconds(inf['wall_s']):>16}{_rate(inf['mib_per_s']):>16}"
          f"  ({_mib(inf['inflated_bytes'])} of output)")

    _header("Stub size and fixed cost")
    st = r["stub"]
    o, n = st["onesetup"], st["NSIS"]
    _row("stub, 32-bit (i686 / x86)", o["stub_i686_bytes"], n["stub_x86_bytes"], _kib)
    _row("stub, 64-bit (x86_64 / amd64)", o["stub_x86_64_bytes"], n["stub_amd64_bytes"], _kib)
    _row("empty installer, 32-bit", o["empty_setup_i686_bytes"], n["empty_setup_x86_bytes"], _kib)
    _row("empty installer, 64-bit", o["empty_setup_x86_64_bytes"], n["empty_setup_amd64_bytes"], _kib)
    e = st["empty_install"]
    _row("install of nothing, wall time", e["onesetup"]["wall_s"], e["NSIS"]["wall_s"], _seconds)
    _row("install of nothing, peak mem.", e["onesetup"]["max_rss_kb"], e["NSIS"]["max_rss_kb"], _rss)

    print("\nScaling: install of one file (wall time, throughput, peak memory)")
    print(f"  {'size':>8}{'onesetup':>36}{'NSIS':>36}{'time ratio':>12}")
    for point in r["scaling"]:
        cells = []
        for name in ("onesetup", "NSIS"):
            x = point["install"][name]
            cells.append(f"{_seconds(x['wall_s'])} {_rate(x['mib_per_s'])} {_rss(x['max_rss_kb'])}")
        ratio = point["install"]["onesetup"]["wall_s"] / point["install"]["NSIS"]["wall_s"]
        print(f"  {point['size_mib']:>4} MiB{cells[0]:>36}{cells[1]:>36}{ratio:>12.2f}")

    print("\nScaling: build of the same payloads (wall time, output size; one run each)")
    for point in r["scaling"]:
        cells = [f"{_seconds(point['build'][n]['wall_s'])} {_mib(point['build'][n]['output_bytes'])}"
                 for n in ("onesetup", "NSIS")]
        print(f"  {point['size_mib']:>4} MiB{cells[0]:>36}{cells[1]:>36}")

    if r.get("files"):
        print("\nMany small files (0.5-8 KB each), silent installs: wall time and time per file")
        print(f"  {'files':>8}{'onesetup':>30}{'NSIS':>30}{'time ratio':>12}")
        for point in r["files"]:
            cells = []
            for name in ("onesetup", "NSIS"):
                x = point["install"][name]
                cells.append(f"{_seconds(x['wall_s'])} {x['ms_per_file']:.2f} ms/file {_rss(x['max_rss_kb'])}")
            ratio = point["install"]["onesetup"]["wall_s"] / point["install"]["NSIS"]["wall_s"]
            print(f"  {point['files']:>8}{cells[0]:>30}{cells[1]:>30}{ratio:>12.2f}")
        print("  build (wall time, output size): " + "; ".join(
            f"{p['files']} files: onesetup {_seconds(p['build']['onesetup']['wall_s'])} "
            f"{_mib(p['build']['onesetup']['output_bytes'])}, NSIS {_seconds(p['build']['NSIS']['wall_s'])} "
            f"{_mib(p['build']['NSIS']['output_bytes'])}" for p in r["files"]))
