#!/usr/bin/env python3
"""Draws the setup program's icon (a white arrow into a tray on a blue tile) into setup.ico, and with
--uninstall the uninstaller's (a white bar on a blue-green square in a dark red frame) into uninst.ico.

Run it again after changing a drawing; the output is deterministic. Both icons hold 16, 24, 32 and
48 px for the caption, the task bar and the file windows at 100% to 300% scale, and 256 px for the
large views, which Windows scales down for sizes between. Every size is a PNG image
(Windows reads PNG icons of any size since Vista): a third of the bytes of 32-bit BMP images, which
the program carries. The images are compressed with `zopfli` (Debian package zopfli) when it is
installed, 6% smaller than with zlib's best level, which is used otherwise. `make_icon.py --repack uninst.ico` rewrites the BMP images of another icon
file as PNG images of the same pixels.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 24, 32, 48, 256)
SAMPLES = 4  # per axis: 16 samples per pixel smooth the edges


def inside_rounded_square(x, y, lo, hi, radius):
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def sample(x, y, size):
    """Colour (r, g, b, a) of the setup drawing at (x, y) in the unit square, y downwards."""
    if not inside_rounded_square(x, y, 0.05, 0.95, 0.2):
        return (0, 0, 0, 0)
    arrow = (0.41 <= x <= 0.59 and 0.17 <= y <= 0.50) or \
        inside_triangle(x, y, (0.22, 0.46), (0.78, 0.46), (0.50, 0.74))
    tray = 0.22 <= x <= 0.78 and 0.79 <= y <= 0.86
    if arrow or tray:
        return (255, 255, 255, 255)
    if not inside_rounded_square(x, y, 0.085, 0.915, 0.165):
        return (18, 58, 140, 255)  # the tile's darker rim
    t = (y - 0.05) / 0.9
    return (int(70 - 50 * t), int(150 - 80 * t), int(240 - 70 * t), 255)


def sample_uninstall(x, y, size):
    """Colour (r, g, b, a) of the uninstaller's drawing at (x, y) in the unit square (size pixels)."""
    # Edges on whole pixels, so that no size shows them blurred: a frame of a 32nd (one pixel
    # at 16 and 32 px), the bar from 13/32 to 20/32 of the height.
    rim = max(1, round(size / 32)) / size
    if min(x, y, 1 - x, 1 - y) < rim:
        return (90, 40, 40, 255)
    if 0.25 <= x <= 0.75 and round(size * 13 / 32) / size <= y <= round(size * 20 / 32) / size:
        return (255, 255, 255, 255)
    return (30, 90, round(201 - 120 * y), 255)


def render(size, drawing=sample):
    """Rows of (r, g, b, a), top row first, premultiplied-free averaging of the samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = drawing((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size,
                                         size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3]:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def compress(raw):
    """The zlib stream of raw: zopfli's when it is installed, else zlib's best."""
    if not shutil.which("zopfli"):
        return zlib.compress(raw, 9)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "image")
        with open(path, "wb") as f:
            f.write(raw)
        stream = subprocess.run(["zopfli", "--zlib", "--i1000", "-c", path], capture_output=True, check=True).stdout
    if zlib.decompress(stream) != raw:
        raise RuntimeError("zopfli made a stream that does not inflate to its input")
    return stream


def png_image(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", compress(raw)) + chunk(b"IEND", b"")


def bmp_rows(image):
    """The rows of (r, g, b, a) of a 32-bit BMP icon image, top row first."""
    header_size, width, height2, _, bits = struct.unpack_from("<IiiHH", image)
    if bits != 32 or height2 != 2 * width:
        raise ValueError(f"only square 32-bit BMP images can be repacked, not {width}x{height2 // 2}x{bits}")
    rows = []
    for y in range(width):
        start = header_size + 4 * width * y
        rows.append([(image[i + 2], image[i + 1], image[i], image[i + 3]) for i in range(start, start + 4 * width, 4)])
    return list(reversed(rows))


def write_icon(path, sizes, images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def repack(path):
    with open(path, "rb") as f:
        data = f.read()
    count, = struct.unpack_from("<H", data, 4)
    sizes, images = [], []
    for i in range(count):
        width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        image = data[offset:offset + length]
        sizes.append(width or 256)
        images.append(image if image.startswith(b"\x89PNG") else png_image(bmp_rows(image)))
    write_icon(path, sizes, images)


def main(path, drawing=sample):
    write_icon(path, SIZES, [png_image(render(s, drawing)) for s in SIZES])


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--repack":
        repack(sys.argv[2])
    elif len(sys.argv) >= 2 and sys.argv[1] == "--uninstall":
        main(sys.argv[2] if len(sys.argv) > 2 else "uninst.ico", sample_uninstall)
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else "setup.ico")
