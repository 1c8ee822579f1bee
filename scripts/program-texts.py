#!/usr/bin/env python3
"""Writes the English texts of the string tables of src/res/*.rc as the programs carry them: one
RCDATA resource (TEXTS) of UTF-8 records, each a 16-bit id, a 16-bit length and that many bytes,
little-endian, by rising id (src/framework/resources.cpp reads them). Half the size of the UTF-16
string table. Usage: program-texts.py OUT.bin RC [RC ...]
"""
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ENTRY = re.compile(r'^\s*(IDS_\w+)\s+"((?:[^"]|"")*)"\s*$', re.M)
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}


def unescape(rc, name, text):
    """The text of a string-table entry as the resource compiler makes it."""
    out = []
    i = 0
    while i < len(text):
        if text.startswith('""', i):
            out.append('"')
            i += 2
        elif text[i] == "\\":
            if text[i + 1:i + 2] not in ESCAPES:
                sys.exit(f"{rc}: {name}: the escape \\{text[i + 1:i + 2]} is not one this script knows")
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: program-texts.py OUT.bin RC [RC ...]")
    header = (ROOT / "src/res/resource.h").read_text()
    ids = {name: int(value) for name, value in re.findall(r"^#define (\w+) (\d+)\s*$", header, re.M)}
    texts = {}
    for rc in sys.argv[2:]:
        # The uninstaller words some of the setup program's ids for a removal: where several files
        # are joined (the test programs'), the first file's text stands, as its string table does.
        own = set()
        for name, text in ENTRY.findall(pathlib.Path(rc).read_text(encoding="utf-8")):
            if name not in ids:
                sys.exit(f"{rc}: {name} is no resource name of src/res/resource.h")
            if ids[name] in own:
                sys.exit(f"{rc}: {name}: a second text for id {ids[name]}")
            own.add(ids[name])
            texts.setdefault(ids[name], unescape(rc, name, text).encode("utf-8"))
    out = bytearray()
    for number in sorted(texts):
        if number > 0xFFFF or len(texts[number]) > 0xFFFF:
            sys.exit(f"string {number}: the id or the text does not fit 16 bits")
        out += struct.pack("<HH", number, len(texts[number])) + texts[number]
    pathlib.Path(sys.argv[1]).write_bytes(bytes(out))


main()
