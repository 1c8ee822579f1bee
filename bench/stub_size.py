#!/usr/bin/env python3
"""Sizes of the 32-bit products by section, their resources by type, and the largest contributors
to each section from the link maps (our objects, libstdc++, libgcc's unwinder, zlib, the CRT).

Run it after scripts/build.sh: bench/stub_size.py [--top N]. It reads out/setupstub.exe and
out/uninst.exe and the maps the product build writes beside them (build/windows/*.map). The map
is of the link before stripping: its sizes are the input sections' own, without the padding
the linker adds between them."""

import argparse
import collections
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRODUCTS = ("setupstub", "uninst")
LONG_SECTION_NAMES = {".eh_fram": ".eh_frame"}
RESOURCE_TYPES = {1: "cursor", 2: "bitmap", 3: "icon", 4: "menu", 5: "dialog", 6: "string table",
                  9: "accelerators", 10: "raw data", 12: "cursor group", 14: "icon group",
                  16: "version", 24: "manifest"}


class PeError(Exception):
    pass


def read_pe(path):
    """The sections of a PE file as (name, raw size, virtual size, raw offset, virtual address),
    and the file's bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        raise PeError(f"{path}: not a Windows program (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError(f"{path}: no PE signature at offset {pe}")
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        raw_name, vsize, vaddr, rsize, roffset = struct.unpack_from("<8sIIII", data, table + 40 * i)
        name = raw_name.rstrip(b"\0").decode("ascii", "replace")
        # A stripped program keeps only the first eight bytes of a longer name.
        name = LONG_SECTION_NAMES.get(name, name)
        sections.append((name, rsize, vsize, roffset, vaddr))
    return sections, data


def resources_by_type(sections, data):
    """Bytes of resource data per type name, from the .rsrc section's directory tree."""
    rsrc = next((s for s in sections if s[0] == ".rsrc"), None)
    totals = collections.Counter()
    if rsrc is None:
        return totals
    _, _, _, base, vbase = rsrc

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield name, target

    def leaves(offset):
        for _, target in entries(offset):
            if target & 0x80000000:
                yield from leaves(target & 0x7FFFFFFF)
            else:
                rva, size = struct.unpack_from("<II", data, base + target)
                yield size

    for name, target in entries(0):
        kind = RESOURCE_TYPES.get(name, f"type {name}") if not name & 0x80000000 else "named type"
        totals[kind] += sum(leaves(target & 0x7FFFFFFF))
    return totals


def parse_map(path):
    """The input sections the linker kept: (output section, size, input file)."""
    kept = []
    output = None
    pending = None
    started = False
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                started = True
                continue
            if not started:
                continue
            m = re.match(r"^(\.\S+)(\s+0x[0-9a-f]+\s+0x[0-9a-f]+)?\s*$", line)
            if m:
                output = m.group(1)
                continue
            m = re.match(r"^ (\S+)\s*$", line)
            if m and not line.lstrip().startswith("*"):
                pending = m.group(1)
                continue
            m = re.match(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if m and (m.group(1) or pending) and output:
                kept.append((output, int(m.group(2), 16), m.group(3)))
            pending = None
    return kept


def origin(input_file):
    """Who an input section comes from: 'ours: file.cpp', or 'library: member'."""
    m = re.search(r"([^/(]+\.(?:cpp|c))\.obj\)?$", input_file)
    if m:
        return ("zlib" if "libzlib_windows.a(" in input_file else "ours"), m.group(1)
    if input_file.endswith(".ltrans.o"):
        # Link-time optimisation compiles our code anew as one unit: its objects have no file names.
        return "ours", "all files, optimised at link time"
    m = re.search(r"/lib([^/(]+)\.a\(([^)]+)\)$", input_file)
    if m:
        library = m.group(1)
        if library.startswith(("kernel32", "user32", "gdi32", "advapi32", "shell32", "ole32", "comctl32",
                               "comdlg32", "uuid")):
            return "import stubs", library
        if library in ("mingw32", "mingwex", "msvcrt"):
            return "CRT", library + ": " + re.sub(r"^lib32_lib\w+_a-", "", m.group(2))
        return "lib" + library, m.group(2)
    return "CRT", os.path.basename(input_file)


def kib(n):
    return f"{n / 1024:7.1f}"


def report(product, exe, map_path, top):
    sections, data = read_pe(exe)
    print(f"{product}.exe: {len(data)} bytes ({len(data) / 1024:.1f} KiB)")
    print(f"  {'section':10} {'file KiB':>8} {'memory KiB':>10}")
    for name, rsize, vsize, _, _ in sections:
        print(f"  {name:10} {kib(rsize):>8} {kib(vsize):>10}")
    resources = resources_by_type(sections, data)
    if resources:
        print("  resources: " + ", ".join(f"{kind} {size}" for kind, size in resources.most_common()))
    if not os.path.exists(map_path):
        print(f"  (no link map {map_path}: build first)")
        return
    kept = parse_map(map_path)
    for section in (".text", ".eh_frame", ".rdata", ".data"):
        owners = collections.Counter()
        groups = collections.Counter()
        for output, size, input_file in kept:
            if output != section:
                continue
            group, part = origin(input_file)
            owners[f"{group}: {part}"] += size
            groups[group] += size
        if not owners:
            continue
        total = sum(owners.values())
        print(f"  {section} from the map: {total} bytes; " +
              ", ".join(f"{g} {n}" for g, n in groups.most_common()))
        for name, size in owners.most_common(top):
            print(f"    {size:7}  {name}")
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.environ.get("ONESETUP_OUT_DIR", os.path.join(ROOT, "out")),
                        help="folder of the products (default out/)")
    parser.add_argument("--maps", default=os.path.join(os.environ.get("ONESETUP_BUILD_DIR",
                                                                      os.path.join(ROOT, "build")), "windows"),
                        help="folder of the link maps (default build/windows)")
    parser.add_argument("--top", type=int, default=12, help="contributors listed per section")
    args = parser.parse_args()
    try:
        for product in PRODUCTS:
            report(product, os.path.join(args.out, product + ".exe"),
                   os.path.join(args.maps, product + ".map"), args.top)
    except (OSError, PeError) as e:
        sys.exit(f"stub_size: {e}")


if __name__ == "__main__":
    main()
