"""Files in use: an update or a repair whose target a running program holds open
(tests/e2e/programs/holder.cpp, no sharing), silently and through the real dialog, and the
uninstaller meeting the same file, or the journal of an install still going on.
Whole programs under Wine; a file replaced or deleted at the next restart is looked for after
`wineboot -r`, which carries out the pending renames as Windows does at its restart."""

import hashlib
import os
import random
import shutil
import subprocess
import tempfile
import time
import unittest

import setup_fixture
from setup_fixture import DataArchive
from install_checks import InstallationCleanup, read, read_log
from resource_ids import IDCANCEL, IDOK, IDYES, MESSAGE_BOX_TEXT, SETUP
from scripted_user import Driven
from wine_prefix import E2E_PROGRAMS, PROGRAMS, RUN_WINE, WINDOWS, built, to_windows, wine_path_of

PRODUCT_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def run_program(args):
    result = subprocess.run([RUN_WINE] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace", timeout=180)
    return result.returncode, result.stdout


def run_to_end(program, *args):
    """Runs a Windows program through the scripted user, which tells its whole exit code (Wine
    hands Linux only its low byte: 3010 would read 194); returns it and the output."""
    code, out = Driven([f"start {to_windows(program)} {' '.join(args)}", "exit 120"], timeout=180).run()
    if code != 0 or "exit code " not in out:
        raise AssertionError(out)
    return int(out.rsplit("exit code ", 1)[1].split()[0]), out


def restart_wine():
    """Wine's restart: the renames and deletions pending for the restart are carried out."""
    subprocess.run([RUN_WINE, "wineboot", "-r"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=180, check=True)


def tree(folder):
    """Every file and folder below folder: path -> (content, modification time); None for folders."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder)] = None
        for name in files:
            path = os.path.join(root, name)
            found[os.path.relpath(path, folder)] = (read(path), os.stat(path).st_mtime_ns)
    return found


class Holder:
    """e2e_holder.exe holding a file open until release()."""

    def __init__(self, path, scratch, *mode):
        self.signal = os.path.join(scratch, f"holder-{random.randrange(10**6)}")
        self.process = subprocess.Popen([RUN_WINE, built(E2E_PROGRAMS, "e2e_holder.exe"), to_windows(path),
                                         to_windows(self.signal), *mode],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        for _ in range(600):
            if os.path.exists(self.signal + ".held"):
                return
            if self.process.poll() is not None:
                raise RuntimeError(f"{path}: the holder could not open it")
            time.sleep(0.05)
        raise RuntimeError(f"{path}: the holder did not start")

    def release(self):
        open(self.signal + ".release", "w").close()
        self.process.wait(timeout=60)


class FilesInUseTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-inuse-")
        self.stub = read(built(PROGRAMS, "setupstub.exe"))
        self.uninstaller = read(built(PROGRAMS, "uninst.exe"))
        self.installed = InstallationCleanup()
        self.product = f"Held {os.getpid()}-{random.randrange(10**6)}"
        self.folder = f"C:\\Program Files\\{self.product}"
        self.installed.remove_tree(self.folder)
        self.holders = []
        # Ten files before the held one: it is renamed by the run's renaming thread, not in line.
        libraries = {f"lib{i}.dll": bytes([i]) * 100 for i in range(10)}
        self.v1 = {**libraries, "app.exe": b"app 1" * 2000, "data.bin": random.Random(1).randbytes(30000)}
        self.v2 = {**libraries, "app.exe": b"app 2" * 3000, "data.bin": random.Random(2).randbytes(40000)}

    def tearDown(self):
        for holder in self.holders:
            if holder.process.poll() is None:
                holder.release()
        self.forget()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def forget(self):
        """No installation of the product left: its files, logs and entry."""
        self.installed.clean()
        run_program(["reg", "delete", PRODUCT_KEY + self.product, "/f"])

    def build(self, name, version, files):
        data = DataArchive()
        script = (f"[Setup]\nTitle={self.product}\nProductId={self.product}\nVersion={version}\n"
                  f"TargetFolder=3\nTargetPath={self.product}\nEntries={len(files)}\n"
                  f"UninstallFolder=6\nUninstallPath={self.product}\n")
        for index, (file_name, content) in enumerate(files.items()):
            script += (f"[Entry{index}]\nKind=1\nFolder=3\nPath={self.product}\nFile={file_name}\n"
                       f"Offset={data.add(content, compress=True)}\nSHA256={hashlib.sha256(content).hexdigest()}\n")
        path = os.path.join(self.scratch, name)
        setup_fixture.write_setup(path, self.stub, script, "Hi", self.uninstaller, data.bytes)
        return path

    def installed_files(self):
        folder = wine_path_of(self.folder)
        return {name: read(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}

    def product_key(self):
        return run_program(["reg", "query", PRODUCT_KEY + self.product])[1]

    def state(self):
        """The product's folder, the logs of the Windows folder and the product's entry."""
        logs = {name: read(os.path.join(WINDOWS, name)) for name in os.listdir(WINDOWS)
                if name.lower().startswith("setup") and name.lower().endswith(".log")}
        return tree(wine_path_of(self.folder)), logs, self.product_key()

    def hold_installed_v1(self, damaged=None):
        """Installs version 1 and holds its app.exe, first overwritten with damaged unless None."""
        code, out = run_program([self.build("setup1.exe", "1.0", self.v1), "/S"])
        self.assertEqual(code, 0, out)
        if damaged is not None:
            with open(wine_path_of(self.folder + "\\app.exe"), "wb") as f:
                f.write(damaged)
        holder = Holder(wine_path_of(self.folder + "\\app.exe"), self.scratch)
        self.holders.append(holder)
        return holder

    def test_an_update_or_a_repair_that_meets_a_held_file(self):
        # How the run ends, and whether the held file is then replaced at the restart.
        cases = [
            # silent, without /CLOSEAPPLICATIONS: refused before anything changed
            ("silent", False, ["/S"], 11),
            # silent, closing the applications: Wine's Restart Manager names none, so the file
            # stays held and is replaced at the restart
            ("silent closing", False, ["/S", "/CLOSEAPPLICATIONS"], 3010),
            # the dialog, Cancel: as the first
            ("dialog cancel", False, [f"dialog {SETUP.IDC_IN_USE_LIST}", f"click {IDCANCEL}"], 11),
            # the dialog, Continue: as the second
            ("dialog continue", False, [f"dialog {SETUP.IDC_IN_USE_LIST}", f"click {SETUP.IDC_IN_USE_CLOSE}",
                                        f"message {SETUP.IDS_RESTART_NEEDED}", f"click {IDOK}"], 3010),
            # a repair of the held file, which was damaged before it was held: as an install
            ("repair silent", True, ["/S", "/REPAIR"], 11),
            ("repair silent closing", True, ["/S", "/REPAIR", "/CLOSEAPPLICATIONS"], 3010),
        ]
        for name, repair, steps, expected in cases:
            with self.subTest(name):
                damaged = b"damaged" if repair else None
                holder = self.hold_installed_v1(damaged)
                try:
                    before = self.state()
                    setup = self.build("setup1.exe", "1.0", self.v1) if repair else self.build("setup2.exe", "2.0", self.v2)
                    wanted = self.v1 if repair else self.v2
                    run_log = os.path.join(self.scratch, "run.txt")
                    if steps[0] == "/S":
                        code, out = run_to_end(setup, *steps, f"/LOG={to_windows(run_log)}")
                    else:
                        code, out = Driven([f"start {to_windows(setup)} /LOG={to_windows(run_log)}",
                                            f"dialog {SETUP.IDC_INTRO_TEXT}", f"click {IDOK}", *steps, "exit 60"]).run()
                        self.assertEqual(code, 0, out)
                        code = int(read(run_log).decode("latin-1").split("\r\n")[-2].split(": ")[1])
                    lines = read(run_log).decode("latin-1").split("\r\n")
                    self.assertEqual(code, expected, lines)
                    self.assertIn(f"In use: {self.folder}\\app.exe", lines)
                    if expected == 11:
                        holder.release()
                        self.assertEqual(self.state(), before, "nothing changed")
                    else:
                        self.assertIn(f"Replaced at the next restart: {self.folder}\\app.exe", lines)
                        # The log and the entry describe the new version already; the held file waits.
                        self.assertEqual(self.installed_files()["data.bin"], wanted["data.bin"])
                        if not repair:
                            self.assertIn("2.0", self.product_key())
                        holder.release()
                        self.assertEqual(self.installed_files()["app.exe"], damaged or self.v1["app.exe"])
                        restart_wine()
                        self.assertEqual(self.installed_files(), wanted, "replaced at the restart")
                finally:
                    if holder.process.poll() is None:
                        holder.release()
                    self.forget()

    def test_retry_once_the_program_let_go(self):
        holder = self.hold_installed_v1()
        setup = self.build("setup2.exe", "2.0", self.v2)
        code, out = Driven([
            f"start {to_windows(setup)}", f"dialog {SETUP.IDC_INTRO_TEXT}", f"click {IDOK}",
            f"dialog {SETUP.IDC_IN_USE_LIST}", f"click {SETUP.IDC_IN_USE_RETRY}",
            # still held: asked again, the file named (Wine's Restart Manager names no application)
            "gone", f"dialog {SETUP.IDC_IN_USE_LIST}", f"print {SETUP.IDC_IN_USE_LIST}", "sync let_go",
            f"click {SETUP.IDC_IN_USE_RETRY}",
            f"message {SETUP.IDS_INSTALL_FINISHED}", f"click {IDOK}", "exit 60",
        ], on_sync={"let_go": holder.release}).run()
        self.assertEqual(code, 0, out)
        self.assertIn(f"{self.folder}\\app.exe", out)
        self.assertEqual(self.installed_files(), self.v2)

    def uninstall(self, args, steps):
        """The uninstaller of the Windows folder with args: to its end, or through steps of the
        scripted user (None: none); its exit code and the output."""
        program = os.path.join(WINDOWS, "uninst.exe")
        if steps is None:
            return run_to_end(program, *args)
        code, out = Driven([f"start {to_windows(program)} {' '.join(args)}", *steps, "exit 60"]).run()
        self.assertEqual(code, 0, out)
        return int(out.rsplit("exit code ", 1)[1].split()[0]), out

    def test_the_uninstaller_meets_a_held_file(self):
        confirm = [f"dialog {MESSAGE_BOX_TEXT}", f"click {IDYES}", "gone"]
        cases = [
            # silent, without /CLOSEAPPLICATIONS: nothing removed
            ("silent", ["/S"], None, 11),
            # silent, closing the applications (Wine names none): the held file and its folder go
            # at the restart, everything else now
            ("silent closing", ["/S", "/CLOSEAPPLICATIONS"], None, 3010),
            # the dialog, Cancel: as the first
            ("dialog cancel", [], [*confirm, f"dialog {SETUP.IDC_IN_USE_LIST}", f"print {SETUP.IDC_IN_USE_LIST}",
                                   f"click {IDCANCEL}"], 11),
            # the dialog, Continue: as the second, with the summary
            ("dialog continue", [], [*confirm, f"dialog {SETUP.IDC_IN_USE_LIST}", f"click {SETUP.IDC_IN_USE_CLOSE}",
                                     f"dialog {MESSAGE_BOX_TEXT}", f"click {IDOK}"], 3010),
        ]
        for name, switches, steps, expected in cases:
            with self.subTest(name):
                holder = self.hold_installed_v1()
                try:
                    [log_path] = self.installed.new_logs()
                    self.assertIn(self.folder + "\\app.exe", read_log(log_path)["Files"])
                    before = self.state()
                    code, out = self.uninstall(switches + ["C:\\windows\\" + os.path.basename(log_path)], steps)
                    self.assertEqual(code, expected, out)
                    if expected == 11:
                        holder.release()
                        self.assertEqual(self.state(), before, "nothing removed")
                        if steps:
                            self.assertIn(f"{self.folder}\\app.exe", out, "the dialog names the held file")
                    else:
                        self.assertEqual(list(self.installed_files()), ["app.exe"])
                        holder.release()
                        restart_wine()
                        self.assertFalse(os.path.exists(wine_path_of(self.folder)),
                                         "the file and its folder went at the restart")
                finally:
                    if holder.process.poll() is None:
                        holder.release()
                    self.forget()

    def test_the_uninstaller_leaves_a_product_being_installed(self):
        # An install of the product is going on: its journal, beside the log, is held open.
        for name, switches, steps in [
            ("silent", ["/S"], None),
            ("message", [], [f"dialog {MESSAGE_BOX_TEXT}", f"print {MESSAGE_BOX_TEXT}", f"click {IDOK}"]),
        ]:
            with self.subTest(name):
                code, out = run_program([self.build("setup1.exe", "1.0", self.v1), "/S"])
                self.assertEqual(code, 0, out)
                [log_path] = self.installed.new_logs()
                log_name = "C:\\windows\\" + os.path.basename(log_path)
                journal = os.path.join(WINDOWS, f"setup-{random.randrange(16**8):08x}.journal")
                with open(journal, "wb") as f:
                    f.write(f"onesetup run journal 1\r\nlog\t{log_name}\r\nearlier\t{log_name}\r\n".encode())
                holder = Holder(journal, self.scratch, "writer")
                try:
                    before = self.state()
                    code, out = self.uninstall(switches + [log_name], steps)
                    self.assertEqual(code, 8, out)
                    if steps:
                        self.assertIn(log_name, out, "the message names the log")
                    self.assertEqual(self.state(), before, "nothing removed")
                    self.assertTrue(os.path.exists(journal), "the journal is the run's own")
                finally:
                    holder.release()
                    os.remove(journal)
                    self.forget()


if __name__ == "__main__":
    unittest.main()
