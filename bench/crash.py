"""Kills the setup program at random points of an install and checks what the next run makes of it
(not part of the test suite; bench/crash.sh prepares the Wine prefix and the display).

A setup program of a few thousand small files is built with mksetup. Each round installs it
silently, kills every process of it (SIGKILL, as a crash or a power loss ends it) after a delay
drawn with a fixed seed from the time a whole install takes, then either runs the setup program
again and compares the result with a clean install (the tree, the product's registry entry, the
log), or runs the uninstaller and checks that nothing of the product is left. The update rounds
install an earlier version first: after the kill and the next run, the new version is whole; after
the uninstaller, nothing is left of either. Prints: kills tried, states recovered."""

import argparse
import glob
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from environment import Tools  # noqa: E402

TITLE = "Crash Test"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


class CrashBench:
    def __init__(self, tools, work, files, seed):
        self.tools = tools
        self.work = work
        self.files = files
        self.random = random.Random(seed)
        self.installed = tools.drive_c("Program Files", TITLE)
        self.windows = tools.drive_c("windows")
        self.setups = {}

    # The setup programs: version 1 (the earlier one of the update rounds) and version 2, which
    # changes every tenth file, drops every twentieth and adds some.
    def build(self):
        for version in (1, 2):
            payload = os.path.join(self.work, f"payload{version}")
            shutil.rmtree(payload, ignore_errors=True)
            content = random.Random(version)
            for n in range(self.files):
                if version == 2 and n % 20 == 7:
                    continue
                path = os.path.join(payload, f"d{n % 16}", f"f{n}.txt")
                os.makedirs(os.path.dirname(path), exist_ok=True)
                body = f"file {n}\n".encode() * 8
                if version == 2 and n % 10 == 3:
                    body += content.randbytes(64)
                with open(path, "wb") as f:
                    f.write(body)
            if version == 2:
                for n in range(self.files // 10):
                    with open(os.path.join(payload, "d0", f"new{n}.txt"), "wb") as f:
                        f.write(b"new\n" * 4)
            with open(os.path.join(payload, "main.exe"), "wb") as f:
                f.write(b"MZ" + bytes(version) * 100)
            project = os.path.join(self.work, f"project{version}.ini")
            self._run([self.tools.mksetup, "init", payload, "-o", project, "--title", TITLE, "--main", "main.exe"])
            with open(project) as f:
                text = f.read()
            with open(project, "w") as f:
                f.write(text.replace("Compressor=lzma", "Compressor=deflate"))
            output = os.path.join(self.work, f"setup{version}.exe")
            self._run([self.tools.mksetup, "build", project, "-o", output, "-q", "--stub", self.tools.stub,
                       "--uninstaller", self.tools.uninstaller])
            self.setups[version] = output

    def _run(self, args, check=True, timeout=600):
        # The output goes through a file: a Wine process started meanwhile may hold a pipe open.
        with tempfile.TemporaryFile() as output:
            code = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                  timeout=timeout).returncode
            output.seek(0)
            text = output.read().decode(errors="replace")
        if check and code != 0:
            run_log = os.path.join(self.work, "run.log")
            if os.path.exists(run_log):
                with open(run_log, errors="replace") as f:
                    text += f.read()
            raise RuntimeError(f"{' '.join(args)}: exit code {code}: {text.strip()}")
        return subprocess.CompletedProcess(args, code, text)

    def wine(self, *args, check=True):
        return self._run([self.tools.wine, *args], check=check)

    # The state of the machine as far as the product goes.
    def registry(self):
        result = self.wine("reg", "query", UNINSTALL_KEY, "/s", check=False)
        lines = [line.strip() for line in result.stdout.splitlines() if line.strip()]
        # Only the product's own key, without the date it was installed on.
        return [line for line in lines if "InstallDate" not in line and (TITLE in line or "setup" in line.lower())]

    def state(self):
        tree = {}
        for folder in (self.installed, self.windows):
            for root, dirs, names in os.walk(folder):
                if folder == self.windows and root != folder:
                    continue
                for name in names:
                    # The shared uninstaller stays, whatever removes a product.
                    if folder == self.windows and not (name.startswith("setup") or name.startswith("~onesetup")):
                        continue
                    path = os.path.join(root, name)
                    with open(path, "rb") as f:
                        digest = hashlib.sha256(f.read()).hexdigest()
                    # A log's number is only the first free one: its content is what counts.
                    tree[re.sub(r"setup\d+\.log$", "setupN.log", os.path.relpath(path, self.tools.drive_c()))] = digest
                for name in dirs:
                    tree.setdefault(os.path.relpath(os.path.join(root, name), self.tools.drive_c()) + "/", "")
        menu = self.tools.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", TITLE)
        if os.path.isdir(menu):
            tree["menu"] = sorted(os.listdir(menu))
        return tree, [re.sub(r"setup\d+\.log", "setupN.log", line) for line in self.registry()]

    def clean(self):
        uninstall = glob.glob(os.path.join(self.windows, "setup*.log"))
        for log in uninstall:
            self.wine(os.path.join(self.windows, "uninst.exe"), "/S", self.tools.windows_path(log), check=False)
        shutil.rmtree(self.installed, ignore_errors=True)
        for pattern in ("setup*", "~onesetup-*", "uninst.exe"):
            for path in glob.glob(os.path.join(self.windows, pattern)):
                os.remove(path)
        self.wine("reg", "delete", UNINSTALL_KEY + "\\" + TITLE, "/f", check=False)

    def install(self, version):
        self.wine(self.setups[version], "/S", "/LOG=" + self.tools.windows_path(os.path.join(self.work, "run.log")))

    def reference(self):
        """The state after a clean install of each version, and nothing installed."""
        self.clean()
        self.nothing = self.state()
        self.after = {}
        self.seconds = {}
        for version in (1, 2):
            self.clean()
            start = time.monotonic()
            self.install(version)
            self.seconds[version] = time.monotonic() - start
            self.after[version] = self.state()
        # An update's result: the earlier version, then this one, uninterrupted.
        self.clean()
        self.install(1)
        self.install(2)
        self.after_update = self.state()
        self.clean()

    def kill_at(self, version, delay):
        """Starts the setup program and kills each of its processes after delay seconds; returns
        whether it was still running then."""
        # Wine rewrites the command line to the Windows one once the program runs: either names it.
        markers = (self.tools.windows_path(self.setups[version]).encode() + b"\0",
                   os.path.abspath(self.setups[version]).encode() + b"\0")
        process = subprocess.Popen([self.tools.wine, self.setups[version], "/S"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        running = process.poll() is None
        killed = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmdline = f.read()
                if int(pid) == process.pid or any(marker in cmdline for marker in markers):
                    os.kill(int(pid), signal.SIGKILL)
                    killed.append(pid)
            except (OSError, ProcessLookupError):
                pass
        process.wait()
        # Gone once the kernel has reaped them or left only their exit status.
        for pid in killed:
            while True:
                try:
                    with open(f"/proc/{pid}/stat") as f:
                        if f.read().split(")")[-1].split()[0] in "ZX":
                            break
                except OSError:
                    break
                time.sleep(0.01)
        # The Wine server closes their handles (the journal's among them) once it sees them gone.
        time.sleep(0.3)
        return running

    def uninstall(self):
        """Runs the uninstaller as the user would: the registered command, or the uninstall
        shortcut's (the log of a first installation that never registered)."""
        result = self.wine("reg", "query", UNINSTALL_KEY + "\\" + TITLE, "/v", "UninstallString", check=False)
        logs = [line.split("uninst.exe", 1)[1].strip().strip('"') for line in result.stdout.splitlines()
                if "uninst.exe" in line]
        if not logs:
            logs = [self.tools.windows_path(log) for log in glob.glob(os.path.join(self.windows, "setup*.log"))]
        for log in logs[:1]:
            self.wine(os.path.join(self.windows, "uninst.exe"), "/S", log, check=False)

    def round(self, update, fraction, remove):
        """One kill and its recovery; returns whether the state recovered."""
        self.clean()
        if update:
            self.install(1)
        killed = self.kill_at(2, fraction * self.seconds[2])
        if remove:
            self.uninstall()
            # Nothing to remove when the run died before its log existed: the next run clears up.
            if self.state() != self.nothing and not glob.glob(os.path.join(self.windows, "setup*.log")):
                self.install(2)
                self.uninstall()
            expected = self.nothing
        else:
            self.install(2)
            expected = self.after_update if update else self.after[2]
        got = self.state()
        ok = got == expected
        if not ok:
            self.report(expected, got)
        return killed, ok

    @staticmethod
    def report(expected, got):
        files_expected, files_got = expected[0], got[0]
        missing = sorted(set(files_expected) - set(files_got))[:5]
        extra = sorted(set(files_got) - set(files_expected))[:5]
        differ = sorted(k for k in set(files_expected) & set(files_got) if files_expected[k] != files_got[k])[:5]
        print(f"  differs: missing {missing} extra {extra} changed {differ}"
              f"{'' if expected[1] == got[1] else ' registry ' + repr(got[1])}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files", type=int, default=3000, help="files of the setup program (3000)")
    parser.add_argument("--kills", type=int, default=40, help="kills tried (40)")
    parser.add_argument("--seed", type=int, default=1, help="the seed of the kill points (1)")
    parser.add_argument("--points", help="fixed kill points instead, as fractions of an install's time: 0.2,0.5")
    parser.add_argument("--work", default=None, help="scratch folder")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tools = Tools.from_env(root)
    work = args.work or os.path.join(os.environ["ONESETUP_BUILD_DIR"], "crash-bench")
    os.makedirs(work, exist_ok=True)
    bench = CrashBench(tools, work, args.files, args.seed)
    bench.build()
    bench.reference()
    print(f"files: {args.files}; install: {bench.seconds[2]:.1f} s, update's earlier version: {bench.seconds[1]:.1f} s")
    if args.points:
        # Each fixed point four ways: first install or update, next run or uninstaller.
        rounds = [(update, float(p), remove) for p in args.points.split(",") for update in (False, True)
                  for remove in (False, True)]
    else:
        rounds = [(bench.random.random() < 0.5, bench.random.uniform(0.05, 1.0), bench.random.random() < 0.3)
                  for _ in range(args.kills)]
    tried = killed = recovered = 0
    for update, fraction, remove in rounds:
        was_killed, ok = bench.round(update, fraction, remove)
        tried += 1
        killed += was_killed
        recovered += ok
        print(f"{'update' if update else 'install'} killed at {fraction:.2f} "
              f"{'(ended before)' if not was_killed else ''} -> {'uninstaller' if remove else 'next run'}: "
              f"{'recovered' if ok else 'NOT RECOVERED'}", flush=True)
    bench.clean()
    print(f"kills tried: {tried} (runs killed mid-way: {killed}); states recovered: {recovered}")
    return 0 if recovered == tried else 1


if __name__ == "__main__":
    sys.exit(main())
