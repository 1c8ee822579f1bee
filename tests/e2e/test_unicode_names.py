"""Names and texts in any script, whatever the ANSI code page: a project whose files, folders, title
and shortcuts are named in accented Latin, Greek, Cyrillic, CJK and with an emoji, built by the real
mksetup, installed and removed silently under Wine with the ANSI code page 1252 and 932."""

import configparser
import os
import random
import shutil
import subprocess
import tempfile
import unittest

from install_checks import InstallationCleanup, read, write
from wine_prefix import E2E_PROGRAMS, PROGRAM_FILES, PROGRAMS, RUN_WINE, WINDOWS, built, common_folder, to_windows, \
    wine_path_of

MKSETUP = os.environ["MKSETUP"]
STUB = built(PROGRAMS, "setupstub.exe")
UNINSTALLER = built(PROGRAMS, "uninst.exe")
PROBE = built(E2E_PROGRAMS, "e2e_probe.exe")

# The Unix locale Wine takes the ANSI code page from, for each code page (scripts/bootstrap.sh
# generates the Japanese one).
LOCALES = {1252: "C.UTF-8", 932: "ja_JP.UTF-8"}

# Relative path (with '/') of each file of the project's tree: one per script, and a folder.
NAMES = ["café.txt", "Ελληνικά.txt", "Кириллица.txt", "日本語テキスト.txt", "emoji 😀.txt",
         "Ünïcödé 目录 🎉/straße Ωμέγα.dat"]
SHORTCUT = "Ωμέγα Привет 日本 😀"
UNINSTALL_NAME = "Удалить 削除 é"


def tree(root):
    """Relative path (with '/') to content for every file under root."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            files[os.path.relpath(path, root)] = read(path)
    return files


def read_unicode_log(path):
    """An installation log written with characters beyond ASCII: UTF-16LE after its mark; as
    {section: [paths in the order written]}."""
    data = read(path)
    if not data.startswith(b"\xff\xfe"):
        raise AssertionError(f"{path}: no UTF-16LE mark at the start: {data[:16]!r}")
    log = configparser.ConfigParser(delimiters=("=",), interpolation=None)
    log.optionxform = str
    log.read_string(data[2:].decode("utf-16-le"))
    return {section: list(log[section]) for section in log.sections()}


class UnicodeNamesTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-unicode-")
        self.installed = InstallationCleanup()
        self.unique = f"{os.getpid()}-{random.randrange(10**6)}"
        self.product = f"Ünïcode Ωμέγα Привет 日本 😀 {self.unique}"
        self.installed.remove_tree(PROGRAM_FILES + self.product)
        rnd = random.Random(7)
        for name in NAMES:
            write(os.path.join(self.scratch, "app", *name.split("/")), name.encode() + rnd.randbytes(300))
        write(os.path.join(self.scratch, "p.ini"), (
            f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\n"
            f"Intro=Installs {self.product}.\nUninstaller={UNINSTALLER}\n"
            f"UninstallFolder=6\nUninstallPath={self.product}\nUninstallName={UNINSTALL_NAME}\n"
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nSourceDir=app\n"
            f"[Entry1]\nKind=2\nFolder=7\nPath={self.product}\nShortcut={SHORTCUT}\nTarget={NAMES[3]}\n").encode())
        built_setup = subprocess.run([MKSETUP, "build", "p.ini", "-o", "setup.exe", "--stub", STUB, "-q"],
                                     cwd=self.scratch, capture_output=True, text=True)
        self.assertEqual(built_setup.returncode, 0, built_setup.stderr)

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_in(self, code_page, args):
        """Runs a Windows program with the ANSI code page given, after checking that a process of
        that environment has it; returns the exit code and the output."""
        env = dict(os.environ, LANG=LOCALES[code_page], LC_ALL=LOCALES[code_page])
        probe = subprocess.run([RUN_WINE, PROBE, "acp"], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=120)
        self.assertEqual(probe.stdout.decode(errors="replace").strip(), str(code_page),
                         f"{LOCALES[code_page]}: Wine's processes do not get code page {code_page}")
        result = subprocess.run([RUN_WINE] + args, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=180)
        return result.returncode, result.stdout.decode(errors="replace")

    def link(self, windows_path):
        """Target, arguments and description of a shortcut, as the shell's link object reads them."""
        result = subprocess.run([RUN_WINE, PROBE, "link", windows_path], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace"))
        fields = dict(line.split("=", 1) for line in result.stdout.decode().splitlines() if "=" in line)
        return fields

    def install_and_remove(self, code_page):
        dest = PROGRAM_FILES + self.product + "\\"
        run_log = os.path.join(self.scratch, f"run {code_page}.txt")
        code, out = self.run_in(code_page, [os.path.join(self.scratch, "setup.exe"), "/S",
                                            f"/LOG={to_windows(run_log)}"])
        self.assertEqual(code, 0, out)

        # The files by name on disk, each with its own content.
        self.assertEqual(tree(wine_path_of(dest)), tree(os.path.join(self.scratch, "app")))
        run_lines = read(run_log).decode("utf-8").split("\r\n")
        for name in NAMES:
            self.assertIn(f"File: {dest}{name.replace('/', chr(92))}", run_lines)

        # The log lists them as written, and both shortcuts.
        [log_path] = self.installed.new_logs()
        log = read_unicode_log(log_path)
        self.assertEqual(sorted(log["Files"]), sorted(dest + name.replace("/", "\\") for name in NAMES))
        self.assertIn(dest, log["Folders"])
        programs = common_folder("Programs") + "\\" + self.product + "\\"
        self.assertEqual(sorted(log["Shortcuts"]), sorted([programs + SHORTCUT + ".lnk",
                                                           programs + UNINSTALL_NAME + ".lnk"]))

        # The shortcuts read back: the program's, and the uninstaller's on this log. The target is
        # compared through the link's item list, which the shell resolves: Wine's link object keeps
        # the plain target path only in the ANSI code page of the process that saved it.
        app = self.link(programs + SHORTCUT + ".lnk")
        self.assertEqual(app["item"], dest + NAMES[3])
        self.assertEqual(app["description"], SHORTCUT + ".lnk")
        uninstall = self.link(programs + UNINSTALL_NAME + ".lnk")
        log_name = "C:\\windows\\" + os.path.basename(log_path)
        self.assertEqual(uninstall["item"].lower(), "c:\\windows\\uninst.exe")
        self.assertEqual(uninstall["arguments"].lower(), log_name.lower())
        self.assertEqual(uninstall["description"], UNINSTALL_NAME + ".lnk")

        code, out = self.run_in(code_page, [os.path.join(WINDOWS, "uninst.exe"), "/S", log_name])
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(log_path))
        self.assertFalse(os.path.exists(wine_path_of(dest)))
        self.assertFalse(os.path.exists(wine_path_of(programs)))

    def test_western_code_page(self):
        self.install_and_remove(1252)

    def test_japanese_code_page(self):
        self.install_and_remove(932)


if __name__ == "__main__":
    unittest.main()
