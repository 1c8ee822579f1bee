"""What an installation left, read by readers other than ours (logs, shortcuts, files), and the
clean-up that removes it again after a test."""

import configparser
import glob
import os
import shutil
import subprocess

from wine_prefix import WINDOWS, common_folder, shell_folder, wine_path_of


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
    """An installation log as {section: {path: value}}, paths in the order written: UTF-16LE after
    its mark, else one byte a character."""
    log = configparser.ConfigParser(delimiters=("=",), interpolation=None)
    log.optionxform = str
    data = read(path)
    log.read_string(data[2:].decode("utf-16-le") if data.startswith(b"\xff\xfe") else data.decode("latin-1"))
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


UNINSTALLER_COPY = os.path.join(WINDOWS, "uninst.exe")


class InstallationCleanup:
    """Taken before a test installs anything; clean() (in tearDown) removes what the test's
    installations left in the shared prefix: the files, shortcuts and empty folders that each new
    log lists, the logs, the product folders named with remove_tree(), and the uninstaller copy
    in the Windows folder when it was not there before."""

    def __init__(self):
        self.logs_before = logs()
        self.had_uninstaller = os.path.exists(UNINSTALLER_COPY)
        self.trees = []

    def new_logs(self):
        return sorted(logs() - self.logs_before)

    def remove_tree(self, windows_folder):
        self.trees.append(windows_folder)

    def clean(self):
        # The shell folders, the user's and all users', are shared by every product: never removed,
        # even when empty.
        kept = {wine_path_of(folder(v)) for v in ("Desktop", "Start Menu", "Programs")
                for folder in (shell_folder, common_folder)}
        for log_path in self.new_logs():
            entries = read_log(log_path)
            for path in list(entries.get("Files", {})) + list(entries.get("Shortcuts", {})):
                linux = wine_path_of(path)
                if os.path.isfile(linux):
                    os.remove(linux)
            for folder in sorted(entries.get("Folders", {}), key=len, reverse=True):
                linux = wine_path_of(folder).rstrip("/")
                if linux not in kept and os.path.isdir(linux) and not os.listdir(linux):
                    os.rmdir(linux)
            os.remove(log_path)
        for folder in self.trees:
            shutil.rmtree(wine_path_of(folder), ignore_errors=True)
        if not self.had_uninstaller and os.path.exists(UNINSTALLER_COPY):
            os.remove(UNINSTALLER_COPY)
