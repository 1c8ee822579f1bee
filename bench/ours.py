"""Our side: a project made by mksetup init, packed by mksetup build, installed by the setup program
silently (/S, as NSIS is) or driven through its windows by the scripted user (tests/e2e/programs/driver.cpp)."""

import glob
import os
import re
import shutil
import struct
import subprocess
import threading
import time
import zlib

from measure import BenchError, timed, wait_for_adopted

# Controls and strings of the setup program (src/res/resource.h).
IDC_INTRO_TEXT = 1002
IDOK = 1
IDS_INSTALL_FINISHED = 8110
# The scripted user gives up on a window after 30 s. Larger installs take longer, so the script
# holds it at sync points, each released once the last file is complete or after HOLD_S seconds.
HOLD_S = 25
HOLD_MIB_EACH = 128


class OurSetup:
    name = "onesetup"
    extra_files = ()  # installed besides the payload, in the target folder

    def __init__(self, tools, case_dir, payload, title):
        self.tools = tools
        self.dir = case_dir
        self.payload = payload
        self.title = title
        self.project = os.path.join(case_dir, "project.ini")
        self.output = os.path.join(case_dir, "setup.exe")
        self.installed = tools.drive_c("Program Files", title)
        self.last_file = None

    def write_project(self):
        os.makedirs(self.dir, exist_ok=True)
        if self.payload.main_file:
            self._run([self.tools.mksetup, "init", self.payload.root, "-o", self.project, "--title", self.title,
                       "--main", self.payload.main_file])
            # One zlib stream per file, as against NSIS's zlib: bench/solid.py measures LZMA.
            with open(self.project) as f:
                text = f.read()
            with open(self.project, "w") as f:
                f.write(text.replace("Compressor=lzma", "Compressor=deflate"))
        else:
            # init wants a program to point a shortcut at; an empty payload gets only the uninstall shortcut.
            with open(self.project, "w") as f:
                f.write(f"[Setup]\nTitle={self.title}\nIntro=Setup will install {self.title}.\nTargetFolder=3\n"
                        f"TargetPath={self.title}\nUninstallFolder=7\nUninstallPath={self.title}\n"
                        f"UninstallName=Uninstall {self.title}\n")

    def build(self, stub=None, uninstaller=None, output=None):
        """Packs the project; returns the Sample of mksetup build."""
        output = output or self.output
        return timed([self.tools.mksetup, "build", self.project, "-o", output, "-q",
                      "--stub", stub or self.tools.stub, "--uninstaller", uninstaller or self.tools.uninstaller],
                     os.path.join(self.dir, "build.log"))

    def output_size(self):
        return os.path.getsize(self.output)

    def after_build(self):
        """Checks the setup program and learns which file it installs last."""
        self._run([self.tools.mksetup, "verify", self.output])
        listing = self._run([self.tools.mksetup, "list", self.output])
        entries = re.findall(r"^\s*\d+\s+\S+\s+\d+\s+(\d+)\s+Entry\d+ \[3\]\\(.*)$", listing, re.M)
        if entries:
            size, path = entries[-1]
            self.last_file = (self.tools.drive_c("Program Files", *path.split("\\")), int(size))

    def clean(self):
        shutil.rmtree(self.installed, ignore_errors=True)
        # Each run leaves an installation log; without them every run starts from the same state.
        for log in glob.glob(self.tools.drive_c("windows", "setup*.log")):
            os.remove(log)
        for work in glob.glob(self.tools.drive_c("users", "*", "Temp", "onesetup-*")):
            shutil.rmtree(work, ignore_errors=True)

    def install(self):
        """One silent install (/S); returns the Sample of the setup program's process."""
        self.clean()
        return timed([self.tools.wine, self.output, "/S"], os.path.join(self.dir, "install-silent.log"))

    def write_without_digests(self):
        """A copy of the setup program whose script records no SHA-256 (as one built before digests
        were): its files are checked by CRC-32 alone. A new script entry and trailer are appended;
        the entries before them stay where they are."""
        with open(self.output, "rb") as f:
            image = f.read()
        trailer = list(struct.unpack("<5iI", image[-24:]))
        magic, compressed, size, stored = struct.unpack_from("<4I", image, trailer[2])
        body = image[trailer[2] + 16:trailer[2] + 16 + stored]
        script = zlib.decompress(body) if compressed else body
        lines = [line for line in script.split(b"\r\n") if not re.match(rb"^(SHA256|Volume\d+SHA256|UninstallSHA256)=", line)]
        script = b"\r\n".join(lines)
        packed = zlib.compress(script, 9)
        trailer[2] = len(image)
        plain = image + struct.pack("<4I", magic, 1, len(script), len(packed)) + packed + struct.pack("<5iI", *trailer)
        self.without_digests = os.path.join(self.dir, "setup-crc-only.exe")
        with open(self.without_digests, "wb") as f:
            f.write(plain)

    def install_without_digests(self):
        """One silent install of the copy write_without_digests made."""
        self.clean()
        return timed([self.tools.wine, self.without_digests, "/S"], os.path.join(self.dir, "install-crc-only.log"))

    def install_through_windows(self):
        """One install through the windows; returns the Sample of the setup program's own process."""
        self.clean()
        scratch = os.path.join(self.dir, "driver")
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        holds = [os.path.join(scratch, f"hold{i}") for i in range(int(self.payload.mib // HOLD_MIB_EACH) + 1)]
        steps = [f"start {self.tools.windows_path(self.output)}", f"dialog {IDC_INTRO_TEXT}", f"click {IDOK}"]
        steps += [f"sync {self.tools.windows_path(h)}" for h in holds]
        steps += [f"message {IDS_INSTALL_FINISHED}", f"click {IDOK}", "exit 60"]
        script = os.path.join(scratch, "steps.txt")
        with open(script, "w") as f:
            f.write("\n".join(steps) + "\n")
        log_path = os.path.join(scratch, "driver.log")
        with open(log_path, "w") as log:
            driver = subprocess.Popen([self.tools.run_wine, self.tools.driver, self.tools.windows_path(script)],
                                      stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        holder = threading.Thread(target=self._release_holds, args=(holds, driver), daemon=True)
        holder.start()
        try:
            # Wine later rewrites the command line to the Windows one, which starts with the path.
            marker = self.tools.windows_path(self.output).encode() + b"\0"
            sample = wait_for_adopted(marker, driver)
        finally:
            code = driver.wait(timeout=120)
            holder.join()
        if code != 0:
            with open(log_path, errors="replace") as f:
                raise BenchError(f"the scripted user failed on {self.output}: {f.read().strip()}")
        return sample

    def _done(self):
        if not self.last_file:
            return True
        path, size = self.last_file
        try:
            return os.path.getsize(path) == size
        except OSError:
            return False

    def _release_holds(self, holds, driver):
        """Releases a hold that has lasted HOLD_S seconds; once the last file is complete, releases
        every remaining hold at once, so that the scripted user passes them without waiting."""
        waiting_since = None
        while holds and driver.poll() is None:
            if self._done():
                for hold in holds:
                    open(hold + ".go", "w").close()
                return
            if os.path.exists(holds[0] + ".ready"):
                waiting_since = waiting_since or time.monotonic()
                if time.monotonic() - waiting_since >= HOLD_S:
                    open(holds.pop(0) + ".go", "w").close()
                    waiting_since = None
            time.sleep(0.02)

    def _run(self, command):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise BenchError(f"{' '.join(command)} exited with {result.returncode}: {result.stderr.strip()}")
        return result.stdout
