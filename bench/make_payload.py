#!/usr/bin/env python3
"""Writes the benchmark payload: a deterministic tree of about SIZE MB (default 256).

Half of the bytes are text-like (about 3:1 under zlib), half are random. One file takes a
quarter of the total (64 MB at the default size); the rest is split into files of 1-100 KB,
every eighth of them 1-4 MB instead: a few hundred files in all. The same arguments always
give the same bytes.

With --small-files N it writes N files of 0.5-8 KB instead, 25 to a folder in three levels of
folders, three in four text-like: the shape of a source tree or a package folder."""

import argparse
import os
import random

WORDS = ("install setup archive volume folder shortcut program files windows registry log "
         "entry offset stored compressed stream header trailer data user desktop menu the of "
         "and to in is for with on as by at from that this").split()


CHUNK = 1 << 20


def text_block(rng, size):
    """Yields size bytes of words from a small vocabulary with numbers mixed in, a chunk at a time:
    roughly 3:1 under zlib."""
    while size > 0:
        n = min(size, CHUNK)
        out = []
        total = 0
        while total < n:
            word = rng.choice(WORDS) if rng.random() < 0.8 else str(rng.randrange(100000))
            out.append(word)
            total += len(word) + 1
            if rng.random() < 0.08:
                out.append("\n")
        yield " ".join(out).encode()[:n]
        size -= n


def random_block(rng, size):
    while size > 0:
        n = min(size, 16 * CHUNK)
        yield rng.randbytes(n)
        size -= n


def write(path, *blocks):
    """Writes the blocks one after the other, so that no file has to fit in memory."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        for block in blocks:
            for chunk in block:
                f.write(chunk)


def make(root, total_mb, big_only=False):
    rng = random.Random(20261212)
    total = total_mb * 1024 * 1024
    if big_only:
        write(os.path.join(root, "big.bin"), random_block(rng, total // 2), text_block(rng, total - total // 2))
        return
    big = total // 4
    # The large file: half text, half random, so it too is half compressible.
    write(os.path.join(root, "data", "big.bin"), text_block(rng, big // 2), random_block(rng, big - big // 2))
    remaining = total - big
    budget = {"text": remaining // 2, "random": remaining - remaining // 2}
    n = 0
    while budget["text"] > 0 or budget["random"] > 0:
        kind = "text" if budget["text"] >= budget["random"] else "random"
        if n % 8 == 7:
            size = rng.randrange(1024 * 1024, 4 * 1024 * 1024)
        else:
            size = rng.randrange(1024, 100 * 1024)
        size = min(size, budget[kind])
        folder = os.path.join(root, f"dir{n % 7}", f"sub{n % 3}")
        name = f"file{n:04d}.{'txt' if kind == 'text' else 'bin'}"
        write(os.path.join(folder, name), (text_block if kind == "text" else random_block)(rng, size))
        budget[kind] -= size
        n += 1


def make_small(root, count):
    rng = random.Random(20261213)
    for n in range(count):
        size = rng.randrange(512, 8 * 1024 + 1)
        folder = n // 25
        path = os.path.join(root, f"pkg{folder // 100:03d}", f"mod{folder // 10 % 10}", f"part{folder % 10}",
                            f"f{n:05d}.{'bin' if n % 4 == 3 else 'txt'}")
        write(path, (random_block if n % 4 == 3 else text_block)(rng, size))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("root", help="folder to create (must not exist)")
    parser.add_argument("--size-mb", type=int, default=256)
    parser.add_argument("--one-file", action="store_true", help="a single file of the whole size")
    parser.add_argument("--small-files", type=int, default=0, metavar="N", help="N files of 0.5-8 KB instead")
    args = parser.parse_args()
    if os.path.exists(args.root):
        parser.error(f"{args.root} exists")
    if args.small_files:
        make_small(args.root, args.small_files)
    else:
        make(args.root, args.size_mb, args.one_file)


if __name__ == "__main__":
    main()
