#!/usr/bin/env python3
"""Prints how long the setup program takes from its start to a usable main dialog.

Builds a small setup program from the demo project with out/mksetup, then starts it RUNS times
under Wine through the scripted user and reads the time until the main dialog (control 1002)
is up. Run after scripts/build.sh; needs an X display (DISPLAY) such as Xvfb."""

import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
os.environ.setdefault("ONESETUP_BUILD_DIR", os.path.join(ROOT, "build"))
arch = open(os.path.join(os.environ["ONESETUP_BUILD_DIR"], "windows-arch")).read().strip()
os.environ.setdefault("ONESETUP_TEST_PROGRAMS", os.path.join(
    ROOT, "out") if arch == "i686" else os.path.join(os.environ["ONESETUP_BUILD_DIR"], f"windows-{arch}", "out"))
os.environ.setdefault("ONESETUP_E2E_PROGRAMS", os.path.join(
    os.environ["ONESETUP_BUILD_DIR"], "windows" if arch == "i686" else f"windows-{arch}", "e2e"))

from scripted_user import Driven  # noqa: E402
from wine_prefix import PROGRAMS, to_windows  # noqa: E402

RUNS = 5


def main():
    mksetup = os.path.join(os.environ.get("ONESETUP_OUT_DIR", os.path.join(ROOT, "out")), "mksetup")
    with tempfile.TemporaryDirectory() as scratch:
        app = os.path.join(scratch, "app")
        os.makedirs(app)
        with open(os.path.join(app, "app.exe"), "wb") as f:
            f.write(b"MZ" + bytes(100000))
        subprocess.run([mksetup, "init", app, "-o", os.path.join(scratch, "p.ini"), "--title", "Startup"],
                       check=True, stdout=subprocess.DEVNULL)
        setup = os.path.join(scratch, "setup.exe")
        subprocess.run([mksetup, "build", os.path.join(scratch, "p.ini"), "-o", setup, "-q", "--stub",
                        os.path.join(PROGRAMS, "setupstub.exe"), "--uninstaller",
                        os.path.join(PROGRAMS, "uninst.exe")], check=True)
        times = []
        for _ in range(RUNS):
            code, out = Driven([f"start {to_windows(setup)}", "dialog 1002", "elapsed", "click 2", "exit 10"]).run()
            if code != 0:
                sys.exit(f"startup_time: the run failed:\n{out}")
            times.append(float(out.split("elapsed ")[1].split()[0]))
        print(f"start to main dialog: median {statistics.median(times):.0f} ms over {RUNS} runs "
              f"(min {min(times):.0f}, max {max(times):.0f}); stub {os.path.getsize(os.path.join(PROGRAMS, 'setupstub.exe'))} bytes")


if __name__ == "__main__":
    main()
