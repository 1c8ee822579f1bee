"""The scripted user: runs tests/e2e/programs/driver.cpp (e2e_driver.exe) under Wine with a list
of steps (see the driver's opening comment for them), and answers its sync points."""

import os
import subprocess
import tempfile
import threading
import time

from wine_prefix import E2E_PROGRAMS, RUN_WINE, built, to_windows


class Driven:
    """Steps for the scripted user; run() returns its exit code and output. A step "sync NAME"
    calls on_sync[NAME] while the driver waits there."""

    def __init__(self, steps, on_sync=None, timeout=120):
        self.steps = steps
        self.on_sync = on_sync or {}
        self.timeout = timeout
        self.synced = set()

    def run(self):
        driver = built(E2E_PROGRAMS, "e2e_driver.exe")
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
            errors = []
            stop = threading.Event()
            watcher = threading.Thread(target=self._answer_syncs, args=(scratch, stop, errors))
            watcher.start()
            try:
                result = subprocess.run([RUN_WINE, driver, to_windows(script)],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, timeout=self.timeout)
            finally:
                stop.set()
                watcher.join()
            if errors:
                raise errors[0]
            return result.returncode, result.stdout

    def _answer_syncs(self, scratch, stop, errors):
        while not stop.is_set():
            for name, action in self.on_sync.items():
                ready = os.path.join(scratch, name + ".ready")
                if name not in self.synced and os.path.exists(ready):
                    self.synced.add(name)
                    try:
                        action()
                    except Exception as error:  # raised again by run(), in the test's thread
                        errors.append(error)
                    finally:
                        open(os.path.join(scratch, name + ".go"), "w").close()
            time.sleep(0.05)


def screenshot(path):
    """The whole X display (DISPLAY) as an image file."""
    subprocess.run(["import", "-window", "root", "-display", os.environ["DISPLAY"], path], check=True)
