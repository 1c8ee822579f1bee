"""The 32-bit products themselves under 32-bit Wine: one scripted user (built for i686 too) installs a
spanned product through the setup program's windows, answers the volume prompt once, and removes
the product again with the uninstaller its shortcut names. Each 32-bit process start costs about a
minute under emulation, so the whole round trip is one run of the scripted user.

qemu-user keeps one descriptor table for all the threads of a 32-bit process, and 32-bit Wine finds
each thread's own data through a descriptor of it: once a second thread exists, a thread that
reloads that descriptor (on a signal, an exception) finds the newest thread's data and may wait for
ever. So the 32-bit programs run here must keep to one thread: the product below has too few files
for the setup program to start its renaming thread (its first files go one after another), and
SHA-256 digests only on its small files, which the setup program hashes itself (a file of more
than one 256 KiB chunk would be hashed on a thread of its own)."""

import hashlib
import os
import random
import shutil
import tempfile
import time
import unittest

import setup_fixture  # tests/e2e: the setup program's file format, written independently of ours
from setup_fixture import DataArchive
from install_checks import InstallationCleanup, lnkinfo, read, read_log
from resource_ids import IDOK, IDYES, MESSAGE_BOX_TEXT, SETUP
from scripted_user import Driven
from wine_prefix import E2E_PROGRAMS, PROGRAM_FILES, PROGRAMS, WINDOWS, built, common_folder, to_windows, \
    wine_path_of

# Under emulation a 32-bit program takes about a minute to show its first window.
PATIENCE_SECONDS = 900
I386_MACHINE = 0x14C


def pe_machine(path):
    """The machine field of a PE file's header."""
    data = read(path)
    at = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[at + 4:at + 6], "little")


class ProductsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-i686-")
        self.installed = InstallationCleanup()
        self.product = f"Acme 32 {os.getpid()}-{random.randrange(10**6)}"
        self.installed.remove_tree(PROGRAM_FILES + self.product)

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def test_install_across_a_volume_then_uninstall(self):
        programs = {name: built(folder, name) for folder, name in
                    ((PROGRAMS, "setupstub.exe"), (PROGRAMS, "uninst.exe"),
                     (E2E_PROGRAMS, "e2e_driver.exe"), (E2E_PROGRAMS, "e2e_marker.exe"))}
        for name, path in programs.items():
            self.assertEqual(pe_machine(path), I386_MACHINE, f"{path} is not a 32-bit program")
        stub, uninstaller, marker = (read(programs[n]) for n in ("setupstub.exe", "uninst.exe", "e2e_marker.exe"))

        product = self.product
        readme = b"Read me first.\r\n" * 400
        big = random.Random(11).randbytes(1024 * 1024 + 5)
        data = DataArchive()
        exe_at = data.add(marker, compress=True)
        readme_at = data.add(readme, compress=True)
        big_at = data.add(big)
        old_at = data.add(b"soon gone")
        script = f"""[Setup]
Title={product}
TargetFolder=3
TargetPath={product}
Entries=6
Run=acme.exe
RunArgs=--installed "with space"
UninstallFolder=6
UninstallPath={product}
UninstallName=Remove {product}
[Entry0]
Kind=1
Folder=3
Path={product}
File=acme.exe
Offset={exe_at}
SHA256={hashlib.sha256(marker).hexdigest()}
[Entry1]
Kind=1
Folder=3
Path={product}\\docs
File=readme.txt
Offset={readme_at}
SHA256={hashlib.sha256(readme).hexdigest()}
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
"""
        setup = os.path.join(self.scratch, "setup.exe")
        # setup2.vol holds the end of big.bin and the last entry: the install stops once for it.
        volumes = setup_fixture.write_setup(setup, stub, script, "First line\\nSecond line", uninstaller,
                                            data.bytes, volume_sizes=(600000,))
        self.assertEqual(len(volumes), 1)
        uninstall_steps = os.path.join(self.scratch, "uninstall.txt")

        user = Driven([
            f"patience {PATIENCE_SECONDS}",
            f"start {to_windows(setup)}",
            f"dialog {SETUP.IDC_INTRO_TEXT}",
            f"caption {product}",
            f"text {SETUP.IDC_INTRO_TEXT} First line\\nSecond line",
            f"click {IDOK}",
            f"dialog {SETUP.IDC_PROGRESS_BAR}",
            f"dialog {SETUP.IDC_VOLUME_PATH}", f"text {SETUP.IDC_VOLUME_PATH} .\\setup2.vol", f"click {IDOK}", "gone",
            f"message {SETUP.IDS_INSTALL_FINISHED}", f"click {IDOK}",
            f"exit {PATIENCE_SECONDS}",
            "sync installed",
            f"steps {to_windows(uninstall_steps)}",
        ], on_sync={"installed": lambda: self.check_installation(big, readme, marker, uninstaller, uninstall_steps)},
            timeout=4 * PATIENCE_SECONDS)
        code, out = user.run()
        self.assertEqual(user.synced, {"installed"}, out)
        self.assertEqual(code, 0, out)

        # The uninstaller asked about the product's folder, removed everything and ended well.
        self.assertIn(PROGRAM_FILES + product, out)
        self.assertIn("exit code 0", out)
        for path in self.listed + [wine_path_of(PROGRAM_FILES + product), self.log_path]:
            self.assertFalse(os.path.exists(path), path)
        self.assertTrue(os.path.isdir(wine_path_of(common_folder("Programs"))))

    def check_installation(self, big, readme, marker, uninstaller, uninstall_steps):
        """While the scripted user waits after the setup program ended: what the installation left, the
        program it started, and then the uninstall steps taken from the uninstall shortcut."""
        product = self.product
        dest = PROGRAM_FILES + product + "\\"
        programs = common_folder("Programs") + "\\" + product + "\\"
        self.assertEqual(read(wine_path_of(dest + "acme.exe")), marker)
        self.assertEqual(read(wine_path_of(dest + "docs\\readme.txt")), readme)
        self.assertEqual(read(wine_path_of(dest + "big.bin")), big)
        self.assertFalse(os.path.exists(wine_path_of(dest + "obsolete.txt")))

        [self.log_path] = self.installed.new_logs()
        log_name = "C:\\windows\\" + os.path.basename(self.log_path)
        log = read_log(self.log_path)
        # What the files whose entries carry a sum held when installed, for setup /VERIFY.
        digests = log.pop("Digests", {})
        self.assertEqual(list(digests), [dest + "acme.exe", dest + "docs\\readme.txt"])
        self.assertTrue(all(d.startswith(("SHA256:", "CRC32:")) for d in digests.values()), digests)
        self.assertEqual(log, {
            "Folders": {dest: "1", programs: "1"},
            "Files": {dest + "acme.exe": "1", dest + "docs\\readme.txt": "1", dest + "big.bin": "1",
                      dest + "obsolete.txt": "1"},
            "Shortcuts": {programs + f"Remove {product}.lnk": "1", programs + f"{product}.lnk": "1"},
        })
        self.listed = [wine_path_of(p) for p in list(log["Files"]) + list(log["Shortcuts"])]
        self.listed.remove(wine_path_of(dest + "obsolete.txt"))

        menu = lnkinfo(wine_path_of(programs + f"{product}.lnk"))
        self.assertEqual(menu["Command line arguments"], "--from-menu")
        self.assertEqual(menu["Description"], f"{product}.lnk")
        self.assertTrue(menu["Local path"].lower().endswith(f"\\{product}\\acme.exe".lower()), menu)
        self.assertEqual(read(os.path.join(WINDOWS, "uninst.exe")), uninstaller)
        remove = lnkinfo(wine_path_of(programs + f"Remove {product}.lnk"))
        self.assertEqual(remove["Local path"].lower(), "c:\\windows\\uninst.exe")
        self.assertEqual(remove["Command line arguments"].lower(), log_name.lower())

        # The program named for the end of the run starts on its own once the setup program has ended.
        marker_path = wine_path_of(dest + "marker.txt")
        deadline = time.monotonic() + PATIENCE_SECONDS
        while time.monotonic() < deadline:
            if os.path.exists(marker_path) and len(read(marker_path).decode().splitlines()) == 3:
                break
            time.sleep(0.5)
        started = read(marker_path).decode().splitlines()
        self.assertEqual(started[0], f'"{dest}acme.exe" --installed "with space"')
        self.assertEqual(started[2].lower().rstrip("\\"), dest.lower().rstrip("\\"), "started in its own folder")
        os.remove(marker_path)  # not the product's: the uninstaller would rightly leave it and its folder

        with open(uninstall_steps, "w") as f:
            f.write("\n".join([
                f"start {remove['Local path']} {remove['Command line arguments']}",
                f"dialog {MESSAGE_BOX_TEXT}", f"print {MESSAGE_BOX_TEXT}", f"click {IDYES}", "gone",
                f"dialog {MESSAGE_BOX_TEXT}", f"print {MESSAGE_BOX_TEXT}", f"click {IDOK}",
                f"exit {PATIENCE_SECONDS}",
            ]) + "\n")


if __name__ == "__main__":
    unittest.main()
