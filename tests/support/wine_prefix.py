"""The private Wine prefix seen from the tests: its folders, the programs under test, and paths
converted between Linux and Windows."""

import os
import re
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN_WINE = os.path.join(ROOT, "scripts", "run-wine.sh")


def _folder_from_environment(variable):
    """A folder that the test registration (cmake/host.cmake) passes in the environment."""
    value = os.environ.get(variable)
    if not value:
        raise RuntimeError(f"{variable} is not set: run the tests through CTest (scripts/test.sh)")
    return value


# The setupstub.exe and uninst.exe built for the architecture Wine runs here, and the programs
# of tests/e2e/programs (the scripted user, the marker program).
PROGRAMS = _folder_from_environment("ONESETUP_TEST_PROGRAMS")
E2E_PROGRAMS = _folder_from_environment("ONESETUP_E2E_PROGRAMS")


def built(folder, name):
    """The path of a program that the build must have made; a missing one fails the test."""
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        raise FileNotFoundError(f"{path}: not built (scripts/build.sh makes it)")
    return path


def _prefix():
    out = subprocess.run(["bash", "-c", f"source {ROOT}/scripts/wine-env.sh && echo $WINEPREFIX"],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


PREFIX = _prefix()
DRIVE_C = os.path.join(PREFIX, "drive_c")
PROGRAM_FILES = "C:\\Program Files\\"


def to_windows(path: str) -> str:
    """A Linux path as Wine names it: C: inside the prefix's drive, else Z: (the root folder)."""
    if path == DRIVE_C or path.startswith(DRIVE_C + "/"):
        return "C:" + (path[len(DRIVE_C):] or "/").replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def to_linux(path: str) -> str:
    """A C: or Z: path of Wine as a Linux path (case as given)."""
    if path[:2].upper() == "C:":
        return DRIVE_C + path[2:].replace("\\", "/")
    if path[:2].upper() == "Z:":
        return path[2:].replace("\\", "/")
    raise ValueError(f"{path}: neither on C: nor on Z:")


def wine_path_of(name: str) -> str:
    """Finds a file or folder by a case-insensitive walk of a Windows path below C:, as Windows
    would; parts that do not exist are kept as given."""
    if name[:3].upper() != "C:\\":
        raise ValueError(f"{name}: not below C:\\")
    current = DRIVE_C
    for part in [p for p in name[3:].split("\\") if p]:
        matches = [e for e in os.listdir(current) if e.lower() == part.lower()] if os.path.isdir(current) else []
        current = os.path.join(current, matches[0] if matches else part)
    return current


WINDOWS = wine_path_of("C:\\windows")


SHELL_FOLDERS_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"
COMMON_SHELL_FOLDERS_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"


def shell_folder(value: str, key: str = SHELL_FOLDERS_KEY) -> str:
    """A value of the user's Shell Folders key (Desktop, Programs, ...) as the running Wine server
    has it (its registry file on disk may lag behind a test that changed the key a moment ago);
    a Windows path without a trailing backslash."""
    # Now and then reg.exe ends without a word while other Wine programs end, or Wine fails to
    # start it at all ("Application could not be started"): asked again then.
    for attempt in range(3):
        if attempt:
            time.sleep(0.5)
        out = subprocess.run([RUN_WINE, "reg", "query", key, "/v", value], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace").stdout
        for line in out.splitlines():
            # "    Start Menu    REG_SZ    C:\\users\\...": name, type and data apart by four spaces.
            match = re.match(r"^\s*(.+?)\s{4}(REG_\w+)\s{4}(.*)$", line)
            if match and match.group(1).lower() == value.lower():
                return match.group(3).rstrip("\\")
        if out.strip() and "could not be started" not in out:
            break
    raise KeyError(f"{value}: not in the Shell Folders key of {PREFIX}: {out.strip()}")


def common_folder(value: str) -> str:
    """The all-users counterpart of a user folder (Desktop, Start Menu, Programs), where a product
    installed for all users puts its shortcuts; a Windows path without a trailing backslash."""
    return shell_folder("Common " + value, COMMON_SHELL_FOLDERS_KEY)
