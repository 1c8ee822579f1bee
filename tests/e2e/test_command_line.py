"""The setup program's and the uninstaller's command lines, as scripts give them: whole programs
under Wine, no window, the exit code and the files as the only answer."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

import setup_fixture
from setup_fixture import DataArchive
from install_checks import InstallationCleanup, read, read_log
from wine_prefix import PROGRAMS, RUN_WINE, WINDOWS, built, to_windows, wine_path_of


def run_program(args, cwd=None):
    """Runs a Windows program with these words as its command line (Wine joins them with single
    spaces, quoting none that has no space); returns its exit code and output."""
    result = subprocess.run([RUN_WINE] + args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=120)
    return result.returncode, result.stdout


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-cli-")
        self.stub = read(built(PROGRAMS, "setupstub.exe"))
        self.uninstaller = read(built(PROGRAMS, "uninst.exe"))
        self.installed = InstallationCleanup()
        self.product = f"Quiet {os.getpid()}-{random.randrange(10**6)}"

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def build(self, folder, data, at, volume_sizes=()):
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "setup.exe")
        script = (f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\nEntries=1\n"
                  f"UninstallFolder=6\nUninstallPath={self.product}\n"
                  f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\\bin\nFile=tool.bin\nOffset={at}\n")
        setup_fixture.write_setup(path, self.stub, script, "Hi", self.uninstaller, data, volume_sizes)
        return path

    def test_silent_install_into_d_with_spaces_its_run_log_and_the_silent_removal(self):
        content = random.Random(5).randbytes(70000)
        data = DataArchive()
        at = data.add(content, compress=True)
        setup = self.build(self.scratch, data.bytes, at)
        dest = f"C:\\Program Files\\{self.product} chosen\\Acme Tools"
        self.installed.remove_tree(f"C:\\Program Files\\{self.product} chosen")
        run_log = os.path.join(self.scratch, "run.txt")

        code, out = run_program([setup, "/s", f"/LOG={to_windows(run_log)}", *f"/D={dest}".split(" ")])
        self.assertEqual(code, 0, out)
        self.assertEqual(read(wine_path_of(dest + "\\bin\\tool.bin")), content)
        self.assertFalse(os.path.exists(wine_path_of(f"C:\\Program Files\\{self.product}")))
        lines = read(run_log).decode("latin-1").split("\r\n")
        self.assertEqual(lines[0], "Silent installation")
        self.assertIn(f"Destination folder: {dest}\\", lines)
        self.assertIn(f"File: {dest}\\bin\\tool.bin", lines)
        self.assertEqual(lines[-2:], ["Exit code: 0", ""])

        [log_path] = self.installed.new_logs()
        self.assertIn(dest + "\\", read_log(log_path)["Folders"])
        log_name = "C:\\windows\\" + os.path.basename(log_path)
        code, out = run_program([os.path.join(WINDOWS, "uninst.exe"), "/S", log_name])
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(log_path))
        self.assertFalse(os.path.exists(wine_path_of(dest)))

    def test_an_elevated_run_into_a_linked_destination_writes_nothing_there(self):
        # Wine's processes run elevated; a Linux symbolic link is a link to them.
        data = DataArchive()
        setup = self.build(self.scratch, data.bytes, data.add(b"tool", compress=False))
        elsewhere = os.path.join(self.scratch, "elsewhere")
        os.makedirs(elsewhere)
        link = os.path.join(self.scratch, "linked")
        os.symlink(elsewhere, link)
        run_log = os.path.join(self.scratch, "run.txt")

        code, out = run_program([setup, "/S", f"/LOG={to_windows(run_log)}", f"/D={to_windows(link)}"])
        self.assertEqual(code, 7, out)
        self.assertEqual(os.listdir(elsewhere), [])
        lines = read(run_log).decode("latin-1").split("\r\n")
        self.assertIn(to_windows(link), "\n".join(lines))
        self.assertEqual(lines[-2:], ["Exit code: 7", ""])

    def test_a_destination_beyond_max_path_installed_and_removed(self):
        # A destination of about 230 characters: files and folders of the nested folder go past
        # 260, the file at the destination's top stays below it.
        top = f"C:\\Program Files\\{self.product} long"
        self.installed.remove_tree(top)
        dest = top
        while len(dest) < 230:
            dest += "\\" + "Folder-of-a-long-path"[:max(1, 230 - len(dest) - 1)]
        nested = "bin\\" + "A nested folder with a name of sixty-one characters in it ok" + "\\deeper"
        files = {"readme.txt": b"read me\r\n", "bin\\tool.bin": random.Random(7).randbytes(70000),
                 nested + "\\" + "a file with a long name of fifty characters.dat": random.Random(8).randbytes(5000)}
        data = DataArchive()
        script = (f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\n"
                  f"Entries={len(files)}\nUninstallFolder=6\nUninstallPath={self.product}\n")
        for index, (name, content) in enumerate(files.items()):
            folder, _, file_name = (self.product + "\\" + name).rpartition("\\")
            script += (f"[Entry{index}]\nKind=1\nFolder=3\nPath={folder}\nFile={file_name}\n"
                       f"Offset={data.add(content, compress=True)}\n")
        setup = os.path.join(self.scratch, "setup.exe")
        setup_fixture.write_setup(setup, self.stub, script, "Hi", self.uninstaller, data.bytes)
        parent = dest.rpartition("\\")[0]
        os.makedirs(wine_path_of(parent))
        paths = {f"{dest}\\{name}": content for name, content in files.items()}
        self.assertTrue(230 <= len(dest) < 248 and max(map(len, paths)) > 300, dest)

        code, out = run_program([setup, "/S", *f"/D={dest}".split(" ")])
        self.assertEqual(code, 0, out)
        for path, content in paths.items():
            self.assertEqual(read(wine_path_of(path)), content, path)
        [log_path] = self.installed.new_logs()
        log = read_log(log_path)
        self.assertEqual(set(log["Files"]), set(paths))
        self.assertIn(dest + "\\", log["Folders"])

        log_name = "C:\\windows\\" + os.path.basename(log_path)
        code, out = run_program([os.path.join(WINDOWS, "uninst.exe"), "/S", log_name])
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(log_path))
        # Nothing left: the folder above the destination, there before the installation, is empty.
        self.assertEqual(os.listdir(wine_path_of(parent)), [])

    def test_a_volume_in_the_current_folder(self):
        content = random.Random(6).randbytes(50000)
        data = DataArchive()
        at = data.add(content)
        setup = self.build(os.path.join(self.scratch, "program"), data.bytes, at, volume_sizes=(20000,))
        self.installed.remove_tree(f"C:\\Program Files\\{self.product}")
        volumes = os.path.join(self.scratch, "volumes")
        os.makedirs(volumes)
        shutil.move(os.path.join(os.path.dirname(setup), "setup2.vol"), volumes)

        code, out = run_program([setup, "/S"], cwd=os.path.join(self.scratch, "program"))
        self.assertEqual(code, 4, out)
        code, out = run_program([setup, "/S"], cwd=volumes)
        self.assertEqual(code, 0, out)
        self.assertEqual(read(wine_path_of(f"C:\\Program Files\\{self.product}\\bin\\tool.bin")), content)

    def test_a_bad_switch(self):
        setup = self.build(self.scratch, DataArchive().bytes, 0)
        code, out = run_program([setup, "/S", "/INSTALLDIR=C:\\x"])
        self.assertEqual(code, 2, out)
        self.assertEqual(self.installed.new_logs(), [])


if __name__ == "__main__":
    unittest.main()
