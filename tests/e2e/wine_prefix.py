"""The private Wine prefix seen from the tests: paths, folders, and running the scripted user."""

import os
import subprocess
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = os.environ["ONESETUP_TEST_PROGRAMS"]
E2E_PROGRAMS = os.environ["ONESETUP_E2E_PROGRAMS"]
RUN_WINE = os.path.join(ROOT, "scripts", "run-wine.sh")


def prefix():
    out = subprocess.run(["bash", "-c", f"source {ROOT}/scripts/wine-env.sh && echo $WINEPREFIX"],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


PREFIX = prefix()


def to_windows(path: str) -> str:
    """A Linux path as Wine names it."""
    drive_c = os.path.join(PREFIX, "drive_c")
    if path.startswith(drive_c):
        return "C:" + path[len(drive_c):].replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def to_linux(path: str) -> str:
    """A C: or Z: path of Wine as a Linux path (case as given)."""
    if path[:2].upper() == "C:":
        return os.path.join(PREFIX, "drive_c") + path[2:].replace("\\", "/")
    if path[:2].upper() == "Z:":
        return path[2:].replace("\\", "/")
    raise ValueError(path)


def wine_path_of(name: str) -> str:
    """Finds a file or folder by a case-insensitive walk of a Windows path below C:."""
    assert name[:3].upper() == "C:\\", name
    current = os.path.join(PREFIX, "drive_c")
    for part in [p for p in name[3:].split("\\") if p]:
        matches = [e for e in os.listdir(current) if e.lower() == part.lower()] if os.path.isdir(current) else []
        current = os.path.join(current, matches[0] if matches else part)
    return current


WINDOWS = wine_path_of("C:\\windows")


def shell_folder(value: str) -> str:
    """A value of the user's Shell Folders key, read from the prefix's registry file."""
    with open(os.path.join(PREFIX, "user.reg"), encoding="latin-1") as f:
        section = None
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                section = line
            elif section and "Explorer\\\\Shell Folders]" in section and line.startswith(f'"{value}"='):
                return line.split("=", 1)[1].strip('"').replace("\\\\", "\\")
    raise KeyError(value)


class Driven:
    """Runs the scripted user (tests/e2e/programs/driver.cpp) with the given steps."""

    def __init__(self, steps, on_sync=None, timeout=120):
        self.steps = steps
        self.on_sync = on_sync or {}
        self.timeout = timeout

    def run(self):
        with tempfile.TemporaryDirectory() as scratch:
            script = os.path.join(scratch, "steps.txt")
            lines = []
            for step in self.steps:
                if step.startswith("sync "):
                    name = step.split()[1]
                    step = "sync " + to_windows(os.path.join(scratch, name))
                lines.append(step)
            with open(script, "w") as f:
                f.write("\n".join(lines) + "\n")
            stop = threading.Event()
            watcher = threading.Thread(target=self._answer_syncs, args=(scratch, stop))
            watcher.start()
            try:
                result = subprocess.run([RUN_WINE, os.path.join(E2E_PROGRAMS, "e2e_driver.exe"), to_windows(script)],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, timeout=self.timeout)
            finally:
                stop.set()
                watcher.join()
            return result.returncode, result.stdout

    def _answer_syncs(self, scratch, stop):
        answered = set()
        while not stop.is_set():
            for name, action in self.on_sync.items():
                ready = os.path.join(scratch, name + ".ready")
                if name not in answered and os.path.exists(ready):
                    answered.add(name)
                    try:
                        action()
                    finally:
                        open(os.path.join(scratch, name + ".go"), "w").close()
            time.sleep(0.05)


def screenshot(path):
    subprocess.run(["import", "-window", "root", "-display", os.environ["DISPLAY"], path], check=True)
