#!/usr/bin/env python3
"""Makes the language packs from lang/*.ini (framework/translation.h describes a pack's text).

A translation names texts by their resource names: [Setup] and [Uninstall] hold IDS_...=text for
string-table entries and IDD_....IDC_...=text for a dialog's controls (IDD_....CAPTION for its
caption, IDOK and IDCANCEL for its buttons). Every name must exist in src/res/resource.h and every
string keep the printf placeholders of its English text in src/res/*.rc; a text a language lacks
stays English. Usage:
  language-packs.py --setup-source OUT.cpp   the setup program's texts of every language, as C++
  language-packs.py --uninstall-pack OUT     the uninstaller's texts of every language, as a pack
  language-packs.py --setup-pack OUT         the setup program's texts of every language, as a pack
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXED_IDS = {"CAPTION": 0, "IDOK": 1, "IDCANCEL": 2}
PLACEHOLDER = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z%]")


def resource_ids():
    text = (ROOT / "src/res/resource.h").read_text()
    return {name: int(value) for name, value in re.findall(r"^#define (\w+) (\d+)\s*$", text, re.M)}


def english_strings():
    strings = {}
    for rc in ("setup.rc", "uninstall.rc"):
        for name, text in re.findall(r'^\s*(IDS_\w+)\s+"((?:[^"]|"")*)"\s*$', (ROOT / "src/res" / rc).read_text(), re.M):
            strings[name] = text
    return strings


def read_translation(path):
    """{section: [(line, key, value)]} of one translation file."""
    sections, current = {}, None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], [])
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current.append((number, key.strip(), value.strip()))
        else:
            sys.exit(f"{path}:{number}: neither a [section] nor key=text")
    return sections


def numeric_key(path, number, key, ids):
    parts = key.split(".")
    try:
        if len(parts) == 1 and key.startswith("IDS_"):
            return str(ids[key])
        if len(parts) == 2 and parts[0].startswith("IDD_"):
            return f"{ids[parts[0]]}.{FIXED_IDS[parts[1]] if parts[1] in FIXED_IDS else ids[parts[1]]}"
    except KeyError as e:
        sys.exit(f"{path}:{number}: {e.args[0]} is no resource name of src/res/resource.h")
    sys.exit(f"{path}:{number}: {key} names neither a string (IDS_...) nor a dialog's control (IDD_....IDC_...)")


def pack_section(path, entries, ids, english):
    lines = []
    for number, key, value in entries:
        if key.startswith("IDS_") and key in english:
            want, have = PLACEHOLDER.findall(english[key]), PLACEHOLDER.findall(value)
            if want != have:
                sys.exit(f"{path}:{number}: {key} has the placeholders {have}, its English text {want}")
        lines.append(f"{numeric_key(path, number, key, ids)}={value}")
    return lines


def packs(section):
    ids, english = resource_ids(), english_strings()
    result = {}
    for path in sorted((ROOT / "lang").glob("*.ini")):
        entries = read_translation(path).get(section, [])
        result[path.stem] = pack_section(path, entries, ids, english)
    return result


def c_string(text):
    return '"' + "".join(c if c.isascii() and c.isprintable() and c not in '"\\' else
                         "".join(f"\\{b:03o}" for b in c.encode("utf-8")) for c in text) + '"'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup-source")
    parser.add_argument("--uninstall-pack")
    parser.add_argument("--setup-pack")
    args = parser.parse_args()
    if args.setup_source:
        out = ["// Made by scripts/language-packs.py from lang/*.ini; do not edit.",
               '#include "image/language_texts.h"', "", "const LanguageTexts kLanguageTexts[] = {"]
        for tag, lines in packs("Setup").items():
            out.append(f"    {{{c_string(tag)},")
            out += [f"     {c_string(line + chr(13) + chr(10))}" for line in lines]
            out.append('     ""},')
        out += ["};", "const size_t kLanguageTextsCount = sizeof kLanguageTexts / sizeof kLanguageTexts[0];", ""]
        pathlib.Path(args.setup_source).write_text("\n".join(out))
    for path, section in ((args.uninstall_pack, "Uninstall"), (args.setup_pack, "Setup")):
        if path:
            text = "".join(f"[{tag}]\r\n" + "".join(line + "\r\n" for line in lines)
                           for tag, lines in packs(section).items())
            pathlib.Path(path).write_bytes(text.encode("utf-8"))


main()
