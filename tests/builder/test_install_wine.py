"""Setup programs built by the real mksetup install, under Wine, exactly the source tree; signed
ones too."""

import glob
import os
import random
import shutil
import subprocess
import tempfile
import unittest

from install_checks import InstallationCleanup, write
from resource_ids import IDOK, SETUP
from scripted_user import Driven
from wine_prefix import PREFIX, PROGRAM_FILES, PROGRAMS, built, to_windows, wine_path_of

MKSETUP = os.environ["MKSETUP"]
STUB = built(PROGRAMS, "setupstub.exe")
UNINSTALLER = built(PROGRAMS, "uninst.exe")


def tree(root):
    """Relative path (with '/') to content for every file under root."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def mksetup(*args, cwd):
    return subprocess.run([MKSETUP, *args], cwd=cwd, capture_output=True, text=True)


class InstallBuiltSetupTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-builder-e2e-")
        self.product = f"Built {os.getpid()}-{random.randrange(10**6)}"
        self.installed = InstallationCleanup()
        self.installed.remove_tree(PROGRAM_FILES + self.product)
        rnd = random.Random(11)
        app = os.path.join(self.scratch, "app")
        write(os.path.join(app, "Tool.exe"), b"MZ" + rnd.randbytes(900000))
        write(os.path.join(app, "readme.txt"), b"".join(b"line %d of the readme\r\n" % i for i in range(20000)))
        write(os.path.join(app, "empty.cfg"), b"")
        write(os.path.join(app, "data", "maps", "one.map"), rnd.randbytes(5000) + bytes(20000))
        write(os.path.join(self.scratch, "p.ini"), (
            f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\n"
            f"Intro=Installs {self.product}.\nUninstaller={UNINSTALLER}\n"
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nSourceDir=app\n"
            f"[Entry1]\nKind=2\nFolder=7\nPath={self.product}\nShortcut=Tool\nTarget=Tool.exe\n").encode())

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def build_and_install(self, *options):
        packed = mksetup("build", "p.ini", "-o", "setup.exe", "--stub", STUB, "-q", *options, cwd=self.scratch)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        verified = mksetup("verify", "setup.exe", cwd=self.scratch)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        listed = mksetup("list", "setup.exe", cwd=self.scratch)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("Target=Tool.exe", listed.stdout)

        volumes = len(glob.glob(os.path.join(self.scratch, "setup*.vol")))
        steps = [f"start {to_windows(os.path.join(self.scratch, 'setup.exe'))}", f"dialog {SETUP.IDC_INTRO_TEXT}",
                 f"click {IDOK}"]
        for number in range(2, volumes + 2):
            # The prompt proposes setupN.vol in the program's folder: OK is enough.
            steps += [f"dialog {SETUP.IDC_VOLUME_PATH}", f"text {SETUP.IDC_VOLUME_PATH} .\\setup{number}.vol",
                      f"click {IDOK}", "gone"]
        steps += [f"message {SETUP.IDS_INSTALL_FINISHED}", f"click {IDOK}", "exit 30"]
        code, out = Driven(steps, timeout=180).run()
        self.assertEqual(code, 0, out)
        return volumes

    def make_certificate(self):
        """A throwaway self-signed code-signing certificate and its key, made here."""
        cert = os.path.join(self.scratch, "publisher.pem")
        key = os.path.join(self.scratch, "publisher.key")
        made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                               "-subj", "/CN=Onesetup Test Publisher", "-keyout", key, "-out", cert],
                              capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        return cert, key

    def assert_signed(self, cert):
        setup = os.path.join(self.scratch, "setup.exe")
        checked = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", setup],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertIn("Signature verification: ok", checked.stdout)
        listed = mksetup("list", "setup.exe", cwd=self.scratch)
        self.assertIn("signed: certificate table", listed.stdout)

    def assert_installed_exactly(self):
        installed = wine_path_of(PROGRAM_FILES + self.product)
        self.assertEqual(tree(installed), tree(os.path.join(self.scratch, "app")))
        # Found by the product's unique folder name: other tests move the user folders around.
        shortcuts = glob.glob(os.path.join(PREFIX, "drive_c", "**", glob.escape(self.product), "Tool.lnk"),
                              recursive=True)
        self.assertEqual(len(shortcuts), 1, shortcuts)

    def test_one_file(self):
        self.assertEqual(self.build_and_install(), 0)
        self.assert_installed_exactly()

    def test_spanned_over_two_volumes(self):
        # Room for the stub, the uninstaller and some data in setup.exe, and volumes of a size
        # that the rest of the 900 kB of noise needs two of, whatever the size of the programs.
        volume_size = max(os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024, 520 * 1024)
        self.assertEqual(self.build_and_install("--volume-size", str(volume_size)), 2)
        self.assert_installed_exactly()

    def test_signed_one_file(self):
        cert, key = self.make_certificate()
        self.assertEqual(self.build_and_install("--sign", cert, key), 0)
        self.assert_signed(cert)
        self.assert_installed_exactly()

    def test_signed_spanned(self):
        cert, key = self.make_certificate()
        volume_size = os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024
        # The room kept for the signature may move a little data into one more volume.
        self.assertGreaterEqual(self.build_and_install("--volume-size", str(volume_size), "--sign", cert, key), 2)
        self.assertLessEqual(os.path.getsize(os.path.join(self.scratch, "setup.exe")), volume_size)
        self.assert_signed(cert)
        self.assert_installed_exactly()


if __name__ == "__main__":
    unittest.main()
