"""Install a product with the real setup program, then remove it through its uninstall shortcut."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

from install_checks import InstallationCleanup, lnkinfo, read_log, write
from resource_ids import IDOK, IDYES, MESSAGE_BOX_TEXT, SETUP
from scripted_user import Driven
from wine_prefix import PROGRAM_FILES, PROGRAMS, WINDOWS, built, to_windows, wine_path_of

MKSETUP = os.environ["MKSETUP"]
STUB = built(PROGRAMS, "setupstub.exe")
UNINSTALLER = built(PROGRAMS, "uninst.exe")


class RoundTripTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-uninstall-")
        self.product = f"Round Trip {os.getpid()}-{random.randrange(10**6)}"
        self.installed = InstallationCleanup()
        self.installed.remove_tree(PROGRAM_FILES + self.product)
        app = os.path.join(self.scratch, "app")
        write(os.path.join(app, "Tool.exe"), b"MZ" + bytes(3000))
        write(os.path.join(app, "readme.txt"), b"read me\r\n" * 50)
        write(os.path.join(app, "data", "one.map"), bytes(range(256)) * 8)
        write(os.path.join(self.scratch, "p.ini"), (
            f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\n"
            f"UninstallPath={self.product}\nUninstallName=Uninstall {self.product}\n"
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nSourceDir=app\n"
            f"[Entry1]\nKind=2\nFolder=7\nPath={self.product}\nShortcut=Tool\nTarget=Tool.exe\n").encode())

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def install(self):
        packed = subprocess.run([MKSETUP, "build", "p.ini", "-o", "setup.exe", "--stub", STUB, "--uninstaller",
                                UNINSTALLER, "-q"], cwd=self.scratch, capture_output=True, text=True)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        code, out = Driven([f"start {to_windows(os.path.join(self.scratch, 'setup.exe'))}",
                            f"dialog {SETUP.IDC_INTRO_TEXT}", f"click {IDOK}", f"message {SETUP.IDS_INSTALL_FINISHED}",
                            f"click {IDOK}", "exit 30"]).run()
        self.assertEqual(code, 0, out)
        new_logs = self.installed.new_logs()
        self.assertEqual(len(new_logs), 1, new_logs)
        return new_logs[0]

    def test_the_uninstall_shortcut_removes_what_the_setup_program_installed(self):
        log_path = self.install()
        log = read_log(log_path)
        destination = PROGRAM_FILES + self.product + "\\"
        self.assertEqual(next(iter(log["Folders"])).lower(), destination.lower())
        uninstall = [s for s in log["Shortcuts"] if s.endswith(f"\\Uninstall {self.product}.lnk")]
        self.assertEqual(len(uninstall), 1, log["Shortcuts"])
        listed = [wine_path_of(p) for p in list(log["Files"]) + list(log["Shortcuts"])]
        for path in listed:
            self.assertTrue(os.path.exists(path), path)

        link = lnkinfo(wine_path_of(uninstall[0]))
        target, arguments = link["Local path"], link["Command line arguments"]
        self.assertEqual(target.lower(), to_windows(os.path.join(WINDOWS, "uninst.exe")).lower())
        code, out = Driven([f"start {target} {arguments}",
                            f"dialog {MESSAGE_BOX_TEXT}", f"print {MESSAGE_BOX_TEXT}", f"click {IDYES}", "gone",
                            f"dialog {MESSAGE_BOX_TEXT}", f"print {MESSAGE_BOX_TEXT}", f"click {IDOK}",
                            "exit 30"]).run()
        self.assertEqual(code, 0, out)
        self.assertIn(destination, out)
        self.assertIn("exit code 0", out)

        for path in listed + [wine_path_of(p) for p in list(log["Folders"])[:1]] + [log_path]:
            self.assertFalse(os.path.exists(path), path)
        # The shortcut folder of the product goes; the Programs folder above it stays.
        shortcut_folder = os.path.dirname(wine_path_of(uninstall[0]))
        self.assertFalse(os.path.exists(shortcut_folder))
        self.assertTrue(os.path.isdir(os.path.dirname(shortcut_folder)))
        # Shared by every product: the uninstaller stays.
        self.assertTrue(os.path.exists(os.path.join(WINDOWS, "uninst.exe")))


if __name__ == "__main__":
    unittest.main()
