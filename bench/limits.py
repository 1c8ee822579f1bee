"""What this machine allows at best: a plain copy of the payload, a Win32 copy of it under Wine, and
single-thread zlib inflate of the compressed payload as our setup program carries it."""

import os
import resource
import shutil
import struct
import time
import zlib

from measure import BenchError, Sample, timed
from payloads import check_same_tree

ENTRY_MAGIC = 0x00053B19
TRAILER_MAGIC = 0x00023A42


def plain_copy(payload, work):
    dest = os.path.join(work, "limits", "plain-copy")
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    sample = timed(["cp", "-r", payload.root, dest], os.path.join(work, "limits", "cp.log"))
    check_same_tree(payload, dest)
    shutil.rmtree(dest)
    return sample


def wine_copy(tools, payload, work):
    """xcopy under Wine from the payload (Z:) into the prefix (C:), where the installers write too."""
    dest = tools.drive_c("bench-copy", payload.name)
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(os.path.join(work, "limits"), exist_ok=True)
    sample = timed([tools.wine, "xcopy.exe", "/E", "/I", "/Q", "/Y", tools.windows_path(payload.root),
                    tools.windows_path(dest)], os.path.join(work, "limits", "xcopy.log"))
    check_same_tree(payload, dest)
    shutil.rmtree(dest)
    return sample


def compressed_entries(setup_exe):
    """(zlib stream, size) of every compressed file entry in the data archive of a one-part setup program."""
    with open(setup_exe, "rb") as f:
        image = f.read()
    *offsets, parts, magic = struct.unpack_from("<5iI", image, len(image) - 24)
    if magic != TRAILER_MAGIC or parts != 1:
        raise BenchError(f"{setup_exe}: not a one-part setup program")
    data_at = offsets[3] + 16
    entry_magic, _, _, data_size = struct.unpack_from("<IIii", image, offsets[3])
    if entry_magic != ENTRY_MAGIC:
        raise BenchError(f"{setup_exe}: no data archive at {offsets[3]}")
    entries = []
    at = 0
    while at < data_size:
        magic, compressed, size, stored = struct.unpack_from("<IIii", image, data_at + at)
        if magic != ENTRY_MAGIC:
            raise BenchError(f"{setup_exe}: no entry at data offset {at}")
        if compressed:
            start = data_at + at + 16
            entries.append((image[start:start + stored], size))
        at += 16 + stored
    return entries


def inflate(setup_exe):
    """Inflates every compressed entry once, in one thread; returns the Sample and the bytes made."""
    entries = compressed_entries(setup_exe)
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    made = 0
    for stream, size in entries:
        made += len(zlib.decompress(stream, bufsize=size))
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_SELF)
    if made != sum(size for _, size in entries):
        raise BenchError(f"{setup_exe}: inflating gave {made} bytes, the entries name another size")
    return Sample(wall, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime, after.ru_maxrss), made
