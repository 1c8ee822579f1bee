"""The payloads, made by make_payload.py and kept in the work folder while the generator and its
arguments stay the same (the 1 GB one takes about a minute to write)."""

import hashlib
import os
import shutil
import subprocess
import sys
from dataclasses import dataclass

from measure import BenchError

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_payload.py")


@dataclass
class Payload:
    name: str
    root: str
    files: int
    bytes: int
    main_file: str  # relative path of the file the start-menu shortcut points to (None if empty)

    @property
    def mib(self):
        return self.bytes / (1 << 20)


def tree_sizes(root):
    """Relative path (with /) -> size of every file under root."""
    sizes = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            sizes[os.path.relpath(path, root)] = os.path.getsize(path)
    return sizes


def _describe(name, root):
    sizes = tree_sizes(root)
    main = max(sizes, key=lambda p: (sizes[p], p)) if sizes else None
    return Payload(name, root, len(sizes), sum(sizes.values()), main)


def ensure(work, name, size_mb=0, one_file=False, small_files=0):
    """The payload called name: size_mb MiB (0 for an empty folder), optionally one single file, or
    small_files files of 0.5-8 KB."""
    root = os.path.join(work, "payloads", name)
    args = ["--size-mb", str(size_mb)] + (["--one-file"] if one_file else [])
    if small_files:
        args = ["--small-files", str(small_files)]
    with open(GENERATOR, "rb") as f:
        stamp = hashlib.sha256(f.read() + " ".join(args).encode()).hexdigest()
    stamp_path = root + ".stamp"
    if os.path.isdir(root) and os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return _describe(name, root)
    shutil.rmtree(root, ignore_errors=True)
    if size_mb == 0 and not small_files:
        os.makedirs(root)
    else:
        result = subprocess.run([sys.executable, GENERATOR, root, *args], capture_output=True, text=True)
        if result.returncode != 0:
            raise BenchError(f"{GENERATOR} {root} {' '.join(args)} failed: {result.stderr.strip()}")
    with open(stamp_path, "w") as f:
        f.write(stamp)
    return _describe(name, root)


def check_same_tree(payload, installed, extras=()):
    """Raises unless installed holds exactly the payload's files (plus the named extras), byte for byte."""
    expected = tree_sizes(payload.root)
    actual = tree_sizes(installed) if os.path.isdir(installed) else {}
    for extra in extras:
        actual.pop(extra, None)
    missing = sorted(set(expected) - set(actual))
    unexpected = sorted(set(actual) - set(expected))
    if missing or unexpected:
        raise BenchError(f"{installed}: {len(missing)} files missing (first: {missing[:3]}), "
                         f"{len(unexpected)} unexpected (first: {unexpected[:3]})")
    for rel in sorted(expected):
        a, b = os.path.join(payload.root, rel), os.path.join(installed, rel)
        if expected[rel] != actual[rel] or not _same_bytes(a, b):
            raise BenchError(f"{b} differs from {a}")


def _same_bytes(a, b, chunk=1 << 22):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(chunk), fb.read(chunk)
            if x != y:
                return False
            if not x:
                return True
