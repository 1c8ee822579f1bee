"""What an installation left, read by readers other than ours: logs, shortcuts, files."""

import configparser
import glob
import os
import subprocess

from wine_prefix import WINDOWS


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def logs():
    """The installation logs now in the Windows folder."""
    return set(glob.glob(os.path.join(WINDOWS, "setup*.log")))


def read_log(path):
    """An installation log as {section: {path: value}}, paths in the order written."""
    log = configparser.ConfigParser(delimiters=("=",), interpolation=None)
    log.optionxform = str
    with open(path, encoding="latin-1") as f:
        log.read_file(f)
    return {section: dict(log[section]) for section in log.sections()}


def lnkinfo(path):
    """Target, arguments and description of a shortcut file, as lnkinfo reads them."""
    out = subprocess.run(["lnkinfo", path], capture_output=True, text=True, check=True).stdout
    fields = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            fields.setdefault(key.strip(), value.strip())
    return fields
