"""Builds setup programs for the tests: the stub, archive entries, the trailer and volumes.

Written independently of the C++ writer and the builder, so that the setup program is
checked against a second reading of its file format."""

import struct
import zlib

ENTRY_MAGIC = 0x00053B19
TRAILER_MAGIC = 0x00023A42
VOLUME_MAGIC = 0x0005E149


def entry(content: bytes, compress: bool = False) -> bytes:
    """One archive entry: the 16-byte header and the stored or zlib data."""
    if compress:
        data = zlib.compress(content, 9)
        return struct.pack("<IIii", ENTRY_MAGIC, 1, len(content), len(data)) + data
    return struct.pack("<IIii", ENTRY_MAGIC, 0, len(content), len(content)) + content


class DataArchive:
    """The data archive: file entries one after another; remembers each entry's offset."""

    def __init__(self):
        self.bytes = b""

    def add(self, content: bytes, compress: bool = False) -> int:
        offset = len(self.bytes)
        self.bytes += entry(content, compress)
        return offset


def write_setup(path, stub: bytes, script: str, intro: str, uninstaller: bytes,
                data: bytes, volume_sizes=()):
    """Writes stub + entries + trailer to path. The data archive's first part is what is left
    after cutting off the volume pieces (sizes in order) from its end; the volumes are written
    beside path as setup2.vol, setup3.vol, ... Returns the list of volume paths."""
    pieces = []
    rest = data
    for size in reversed(volume_sizes):
        pieces.insert(0, rest[len(rest) - size:])
        rest = rest[:len(rest) - size]
    body = stub
    offsets = {}
    for name, content in (("script", script.replace("\n", "\r\n").encode("latin-1")),
                          ("intro", intro.encode("latin-1")),
                          ("uninstall", uninstaller),
                          ("spanned", rest)):
        offsets[name] = len(body)
        body += entry(content, compress=(name != "spanned"))
    body += struct.pack("<iiiiiI", offsets["uninstall"], offsets["intro"], offsets["script"],
                        offsets["spanned"], 1 + len(pieces), TRAILER_MAGIC)
    with open(path, "wb") as f:
        f.write(body)
    folder = str(path)[:str(path).rfind("/") + 1]
    volumes = []
    for index, piece in enumerate(pieces, start=1):
        volume = f"{folder}setup{index + 1}.vol"
        with open(volume, "wb") as f:
            f.write(piece + struct.pack("<iI", index, VOLUME_MAGIC))
        volumes.append(volume)
    return volumes
