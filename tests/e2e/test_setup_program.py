"""The setup program end to end: built from fixtures, run under Wine, driven through its windows."""

import glob
import os
import random
import shutil
import subprocess
import tempfile
import time
import unittest

import setup_fixture
from setup_fixture import DataArchive
from install_checks import InstallationCleanup, lnkinfo, read, read_log
from resource_ids import IDCANCEL, IDOK, SETUP
from scripted_user import Driven, screenshot
from wine_prefix import E2E_PROGRAMS, PREFIX, PROGRAM_FILES, PROGRAMS, WINDOWS, built, common_folder, to_windows, \
    wine_path_of


class SetupProgramTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-e2e-")
        self.stub = read(built(PROGRAMS, "setupstub.exe"))
        self.uninstaller = read(built(PROGRAMS, "uninst.exe"))
        self.marker = read(built(E2E_PROGRAMS, "e2e_marker.exe"))
        self.installed = InstallationCleanup()

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def unique(self, name):
        """A product name no earlier test installed; its folder under Program Files goes in tearDown."""
        product = f"{name} {os.getpid()}-{random.randrange(10**6)}"
        self.installed.remove_tree(PROGRAM_FILES + product)
        return product

    def build(self, script, data=b"", intro="Welcome.", volume_sizes=()):
        path = os.path.join(self.scratch, "setup.exe")
        setup_fixture.write_setup(path, self.stub, script, intro, self.uninstaller, data, volume_sizes)
        return path

    def new_logs(self):
        return self.installed.new_logs()

    # --- the main path ---------------------------------------------------------------

    def test_install_files_shortcuts_deletion_log_and_program_start(self):
        product = self.unique("Acme Editor")
        readme = b"Read me first.\r\n" * 400
        big = random.Random(7).randbytes(3 * 1024 * 1024 + 5)
        data = DataArchive()
        exe_at = data.add(self.marker, compress=True)
        readme_at = data.add(readme, compress=True)
        big_at = data.add(big)
        old_at = data.add(b"soon gone")
        script = f"""[Setup]
Title={product}
TargetFolder=3
TargetPath={product}
Entries=7
Run=acme.exe
RunArgs=--installed "with space"
UninstallFolder=6
UninstallPath={product}
UninstallName=folder\\Remove {product}.exe
[Entry0]
Kind=1
Folder=3
Path={product}
File=acme.exe
Offset={exe_at}
[Entry1]
Kind=1
Folder=3
Path={product}\\docs
File=readme.txt
Offset={readme_at}
[Entry2]
Kind=1
Folder=3
Path={product}
File=big.bin
Offset={big_at}
[Entry3]
Kind=1
Folder=3
Path={product}
File=obsolete.txt
Offset={old_at}
[Entry4]
Kind=4
Folder=3
Path={product}
File=obsolete.txt
[Entry5]
Kind=2
Folder=6
Path={product}
Shortcut={product}
Target=acme.exe
Args=--from-menu
[Entry6]
Kind=2
Folder=4
Path=
Shortcut=Readme {product}
Target=readme.txt
"""
        setup = self.build(script, data.bytes, intro="First line\\nSecond line")
        code, out = Driven([
            f"start {to_windows(setup)}",
            f"dialog {SETUP.IDC_INTRO_TEXT}",
            f"caption {product}",
            f"text {SETUP.IDC_INTRO_TEXT} First line\\nSecond line",
            f"click {IDOK}",
            f"message {SETUP.IDS_INSTALL_FINISHED}",
            f"click {IDOK}",
            "exit 30",
        ]).run()
        self.assertEqual(code, 0, out)

        dest = PROGRAM_FILES + product + "\\"
        # Installed for all users: the shortcuts go where every user finds them.
        programs = common_folder("Programs") + "\\" + product + "\\"
        desktop = common_folder("Desktop") + "\\"
        self.assertEqual(read(wine_path_of(dest + "acme.exe")), self.marker)
        self.assertEqual(read(wine_path_of(dest + "docs\\readme.txt")), readme)
        self.assertEqual(read(wine_path_of(dest + "big.bin")), big)
        self.assertFalse(os.path.exists(wine_path_of(dest + "obsolete.txt")))

        [log_path] = self.new_logs()
        log_name = "C:\\windows\\" + os.path.basename(log_path)
        self.assertEqual(read_log(log_path), {
            "Folders": {dest: "1", programs: "1", desktop: "1"},
            "Files": {dest + "acme.exe": "1", dest + "docs\\readme.txt": "1", dest + "big.bin": "1",
                      dest + "obsolete.txt": "1"},
            "Shortcuts": {programs + f"Remove {product}.lnk": "1", programs + f"{product}.lnk": "1",
                          desktop + f"Readme {product}.lnk": "1"},
        })

        uninstall = lnkinfo(wine_path_of(programs + f"Remove {product}.lnk"))
        self.assertEqual(uninstall["Command line arguments"].lower(), log_name.lower())
        self.assertEqual(read(os.path.join(WINDOWS, "uninst.exe")), self.uninstaller)
        menu = lnkinfo(wine_path_of(programs + f"{product}.lnk"))
        self.assertEqual(menu["Command line arguments"], "--from-menu")
        self.assertEqual(menu["Description"], f"{product}.lnk")
        self.assertTrue(menu["Local path"].lower().endswith(f"\\{product}\\acme.exe".lower()), menu)
        self.assertEqual(lnkinfo(wine_path_of(desktop + f"Readme {product}.lnk"))["Description"],
                         f"Readme {product}.lnk")

        # The program runs on its own after the setup program has ended: give it time to write.
        marker_path = wine_path_of(dest + "marker.txt")
        for _ in range(200):
            if os.path.exists(marker_path) and len(read(marker_path).decode().splitlines()) == 3:
                break
            time.sleep(0.1)
        marker = read(marker_path).decode().splitlines()
        self.assertEqual(marker[0], f'"{dest}acme.exe" --installed "with space"')
        self.assertEqual(marker[1], '--installed "with space"')
        self.assertEqual(marker[2].lower().rstrip("\\"), dest.lower().rstrip("\\"), "started in its own folder")
        work = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "**", "Temp", "onesetup*"), recursive=True)
        self.assertEqual(work, [], "no work folder is left behind")

    # --- volumes --------------------------------------------------------------------

    def test_two_continuation_volumes_after_a_wrong_one(self):
        product = self.unique("Spanned")
        content = random.Random(3).randbytes(300000)
        data = DataArchive()
        at = data.add(content)
        setup = self.build(f"[Setup]\nTitle={product}\nTargetFolder=3\nTargetPath={product}\nEntries=1\n"
                           f"[Entry0]\nKind=1\nFolder=3\nPath={product}\nFile=spanned.bin\nOffset={at}\n",
                           data.bytes, volume_sizes=(100000, 120000))
        folder = to_windows(self.scratch) + "\\"
        code, out = Driven([
            f"start {to_windows(setup)}", f"dialog {SETUP.IDC_INTRO_TEXT}", f"click {IDOK}",
            f"dialog {SETUP.IDC_PROGRESS_BAR}",  # the progress dialog stays up behind the volume prompt
            f"dialog {SETUP.IDC_VOLUME_PATH}", f"text {SETUP.IDC_VOLUME_PATH} .\\setup2.vol",
            f"set {SETUP.IDC_VOLUME_PATH} {folder}setup3.vol", f"click {IDOK}",
            f"message {SETUP.IDS_WRONG_VOLUME}", f"click {IDOK}", "gone",
            f"dialog {SETUP.IDC_VOLUME_PATH}", f"text {SETUP.IDC_VOLUME_PATH} .\\setup2.vol", f"click {IDOK}", "gone",
            f"dialog {SETUP.IDC_VOLUME_PATH}", f"text {SETUP.IDC_VOLUME_PATH} .\\setup3.vol", f"click {IDOK}", "gone",
            f"message {SETUP.IDS_INSTALL_FINISHED}", f"click {IDOK}", "exit 20",
        ]).run()
        self.assertEqual(code, 0, out)
        self.assertEqual(read(wine_path_of(PROGRAM_FILES + product + "\\spanned.bin")), content)

    # --- what the user sees ------------------------------------------------------------

    def test_backdrop_gradient_and_title(self):
        product = self.unique("Backdrop")
        setup = self.build(f"[Setup]\nTitle={product}\nTargetFolder=3\nTargetPath={product}\nEntries=0\n")
        shot = os.path.join(self.scratch, "screen.png")
        user = Driven([f"start {to_windows(setup)}", f"dialog {SETUP.IDC_INTRO_TEXT}", "sync shot",
                       f"click {IDCANCEL}", "exit 10"], on_sync={"shot": lambda: screenshot(shot)})
        code, out = user.run()
        self.assertEqual(code, 0, out)
        self.assertEqual(user.synced, {"shot"}, "the screen was taken while the dialog was up")
        pixels = subprocess.run(["convert", shot, "-crop", "1x768+5+0", "txt:-"], capture_output=True, text=True,
                                check=True).stdout
        rows = {}
        for line in pixels.splitlines()[1:]:
            position, rest = line.split(":", 1)
            y = int(position.split(",")[1])
            rows[y] = rest.split("#")[1][:6]
        self.assertEqual(rows[0], "0000FC")    # 252
        self.assertEqual(rows[384], "00007E")  # 126
        self.assertEqual(rows[767], "000001")  # 252 - 252*767/768
        title = subprocess.run(["convert", shot, "-crop", "300x70+40+25", "-format", "%[fx:maxima.r]",
                                "info:"], capture_output=True, text=True, check=True).stdout
        self.assertEqual(float(title), 1.0, "white title text near (40,30)")
        shadow = subprocess.run(["convert", shot, "-crop", "300x70+40+25", "-channel", "B", "-separate",
                                 "-format", "%[fx:minima]", "info:"], capture_output=True, text=True,
                                check=True).stdout
        self.assertEqual(float(shadow), 0.0, "black shadow beside the text")


if __name__ == "__main__":
    unittest.main()
