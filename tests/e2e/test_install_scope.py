"""For all users or for one: the real setup program and uninstaller under Wine, started as a user
without administrator rights (Wine runs every process elevated; e2e_limited.exe and the scripted
user's "limited" step start them with the limited token linked to it)."""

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
from resource_ids import IDOK, SETUP
from scripted_user import Driven
from wine_prefix import DRIVE_C, E2E_PROGRAMS, PROGRAM_FILES, PROGRAMS, RUN_WINE, WINDOWS, built, common_folder, \
    shell_folder, to_windows, wine_path_of

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def run(args):
    result = subprocess.run([RUN_WINE] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace", timeout=120)
    return result.returncode, result.stdout


def key_exists(key):
    return run(["reg", "query", key])[0] == 0


def listing(folder, skip=()):
    """Every file and folder below a Linux folder, as paths relative to it."""
    found = set()
    for root, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if os.path.relpath(os.path.join(root, f), folder) not in skip]
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def wait_for_lines(path, count):
    """The started program runs on its own after the setup program has ended: give it time."""
    for _ in range(200):
        if os.path.exists(path) and len(read(path).decode().splitlines()) >= count:
            break
        time.sleep(0.1)
    return read(path).decode().splitlines()


class InstallScopeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-scope-")
        self.stub = read(built(PROGRAMS, "setupstub.exe"))
        self.uninstaller = read(built(PROGRAMS, "uninst.exe"))
        self.marker = read(built(E2E_PROGRAMS, "e2e_marker.exe"))
        self.limited = to_windows(built(E2E_PROGRAMS, "e2e_limited.exe"))
        self.installed = InstallationCleanup()
        self.product = f"Scoped {os.getpid()}-{random.randrange(10**6)}"
        self.id = "OneSetupTest." + self.product.replace(" ", "-")
        self.local = shell_folder("Local AppData") + "\\"
        self.user_dest = self.local + "Programs\\" + self.product + "\\"
        self.installed.remove_tree(PROGRAM_FILES + self.product)
        self.installed.remove_tree(self.user_dest)

    def tearDown(self):
        self.installed.clean()
        for root in ("HKLM", "HKCU"):
            run(["reg", "delete", f"{root}\\{UNINSTALL_KEY}{self.id}", "/f"])
        shutil.rmtree(self.scratch, ignore_errors=True)

    def build(self, setup_keys):
        data = DataArchive()
        at = data.add(self.marker, compress=True)
        script = (f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\nEntries=2\n"
                  f"ProductId={self.id}\nVersion=1.0\nRun=acme.exe\nRunArgs=--token\nUninstallFolder=6\n"
                  f"UninstallPath={self.product}\n{setup_keys}"
                  f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nFile=acme.exe\nOffset={at}\n"
                  f"[Entry1]\nKind=2\nFolder=6\nPath={self.product}\nShortcut={self.product}\nTarget=acme.exe\n")
        path = os.path.join(self.scratch, "setup.exe")
        setup_fixture.write_setup(path, self.stub, script, "Welcome.", self.uninstaller, data.bytes)
        return path

    def test_for_one_user_without_rights_and_removed_again_the_profile_is_as_it_was(self):
        setup = self.build("InstallFor=either\n")
        user_folder = os.path.dirname(wine_path_of(self.local.rstrip("\\")).rstrip("/"))
        profile = os.path.dirname(user_folder)  # C:\users\<name>
        setup_folder = wine_path_of(self.local + "onesetup")
        had_setup_folder = os.path.exists(setup_folder)
        skip = {"Temp", os.path.join("AppData", "Local", "Temp")}
        before = listing(profile, skip)
        windows_before = set(os.listdir(WINDOWS))
        program_files_before = set(os.listdir(wine_path_of(PROGRAM_FILES)))
        common_before = listing(wine_path_of(common_folder("Programs")))
        run_log = os.path.join(self.scratch, "run.txt")

        code, out = run([self.limited, to_windows(setup), "/S", f"/LOG={to_windows(run_log)}"])
        self.assertEqual(code, 0, out + read(run_log).decode(errors="replace"))
        self.assertIn("For the current user", read(run_log).decode().split("\r\n"))

        # The user's own places: the files, the shortcut, the log and the uninstaller, HKCU.
        self.assertEqual(read(wine_path_of(self.user_dest + "acme.exe")), self.marker)
        programs = shell_folder("Programs") + "\\" + self.product + "\\"
        self.assertTrue(os.path.exists(wine_path_of(programs + self.product + ".lnk")))
        uninstall = shell_folder("UninstallString", f"HKCU\\{UNINSTALL_KEY}{self.id}")
        uninstaller = self.local + "onesetup\\uninst.exe"
        self.assertTrue(uninstall.lower().startswith(f'"{uninstaller}" '.lower()), uninstall)
        log = uninstall[len(uninstaller) + 3:]
        self.assertTrue(log.lower().startswith((self.local + "onesetup\\setup").lower()), log)
        self.assertIn(self.user_dest + "acme.exe", read_log(wine_path_of(log))["Files"])
        self.assertEqual(read(wine_path_of(uninstaller)), self.uninstaller)
        # Nothing of the machine's: no key in HKLM, nothing new in the Windows folder, Program
        # Files or the all-users Start menu.
        self.assertFalse(key_exists(f"HKLM\\{UNINSTALL_KEY}{self.id}"))
        self.assertEqual(set(os.listdir(WINDOWS)), windows_before)
        self.assertEqual(set(os.listdir(wine_path_of(PROGRAM_FILES))), program_files_before)
        self.assertEqual(listing(wine_path_of(common_folder("Programs"))), common_before)

        # The uninstaller named in the list of installed programs, without rights, removes it all.
        code, out = run([self.limited, uninstaller, "/S", log])
        self.assertEqual(code, 0, out)
        self.assertFalse(key_exists(f"HKCU\\{UNINSTALL_KEY}{self.id}"))
        after = listing(profile, skip)
        # Only the user's copy of the shared uninstaller stays, as the Windows folder's does.
        kept = {os.path.relpath(os.path.join(setup_folder, "uninst.exe"), profile), os.path.relpath(setup_folder, profile)}
        self.assertEqual(after - before, kept - before)
        self.assertEqual(before - after, set())
        self.assertEqual(set(os.listdir(WINDOWS)), windows_before)
        if not had_setup_folder:
            shutil.rmtree(setup_folder, ignore_errors=True)

    def test_for_all_users_started_without_rights_runs_elevated_and_starts_the_program_itself(self):
        setup = self.build("")  # no InstallFor=: for all users, as before the key
        run_log = os.path.join(self.scratch, "run.txt")
        code, out = Driven([
            "limited",
            f"start {to_windows(setup)} /LOG={to_windows(run_log)}",
            f"dialog {SETUP.IDC_INTRO_TEXT}",
            f"click {IDOK}",
            # Shown by the process the first one started through the consent.
            f"message {SETUP.IDS_INSTALL_FINISHED}",
            f"click {IDOK}",
            "exit 30",
        ]).run()
        self.assertEqual(code, 0, out)
        self.assertIn("exit code 0", out)

        dest = PROGRAM_FILES + self.product + "\\"
        self.assertEqual(read(wine_path_of(dest + "acme.exe")), self.marker)
        self.assertTrue(key_exists(f"HKLM\\{UNINSTALL_KEY}{self.id}"))
        self.assertFalse(key_exists(f"HKCU\\{UNINSTALL_KEY}{self.id}"))
        [log_path] = self.installed.new_logs()
        programs = common_folder("Programs") + "\\" + self.product + "\\"
        self.assertIn(programs + self.product + ".lnk", read_log(log_path)["Shortcuts"])

        # The account: the first process handed the run to a copy started with "runas", which
        # installed and started nothing; then the first one started the program.
        lines = read(run_log).decode().split("\r\n")
        self.assertEqual(lines[0], "Installation")
        started = [n for n, line in enumerate(lines) if line.endswith("through the consent (runas)")]
        self.assertEqual(len(started), 1, lines)
        self.assertIn("/ALLUSERS /ELEVATED", lines[started[0]])
        elevated = lines.index("Installation for all users, elevated")
        finished = lines.index("Installation finished")
        ended = lines.index("The elevated installation ended")
        program = lines.index("Started the program with the user's own rights")
        self.assertLess(started[0], elevated)
        self.assertLess(elevated, finished)
        self.assertLess(finished, ended)
        self.assertLess(ended, program)
        self.assertEqual(lines[-2], "Exit code: 0")

        # The product's first run has the user's own token, not an administrator's.
        marker = wait_for_lines(wine_path_of(dest + "marker.txt"), 3)
        self.assertEqual(marker[0], f'"{dest}acme.exe" --token')
        self.assertEqual(read(wine_path_of(dest + "token.txt")), b"elevated 0")
        os.remove(wine_path_of(dest + "marker.txt"))
        os.remove(wine_path_of(dest + "token.txt"))

    def test_the_uninstaller_without_rights_removes_a_product_for_all_users_through_the_consent(self):
        setup = self.build("")
        code, out = run([to_windows(setup), "/S"])  # elevated, as Wine runs it
        self.assertEqual(code, 0, out)
        uninstall = shell_folder("UninstallString", f"HKLM\\{UNINSTALL_KEY}{self.id}")
        log = uninstall.split('" ', 1)[1]
        self.assertTrue(log.lower().startswith("c:\\windows\\setup"), log)

        # Without rights it takes no log from the Windows folder itself, but starts itself again
        # through the consent, whose process removes the product.
        code, out = run([self.limited, "C:\\windows\\uninst.exe", "/S", log])
        self.assertEqual(code, 0, out)
        self.assertFalse(key_exists(f"HKLM\\{UNINSTALL_KEY}{self.id}"))
        self.assertFalse(os.path.exists(wine_path_of(PROGRAM_FILES + self.product)))
        self.assertFalse(os.path.exists(wine_path_of(log)))

    def test_the_main_dialog_offers_both_and_for_me_only_needs_no_rights(self):
        setup = self.build("InstallFor=either\n")
        code, out = Driven([
            "limited",
            f"start {to_windows(setup)}",
            f"dialog {SETUP.IDC_SCOPE_ALL_USERS}",
            f"print {SETUP.IDC_SCOPE_ALL_USERS}",
            f"print {SETUP.IDC_SCOPE_ONE_USER}",
            f"click {SETUP.IDC_SCOPE_ONE_USER}",
            f"click {IDOK}",
            f"message {SETUP.IDS_INSTALL_FINISHED}",
            f"click {IDOK}",
            "exit 30",
        ]).run()
        self.assertEqual(code, 0, out)
        self.assertIn("Install for &all users of this computer\nInstall for &me only\n", out)
        self.assertEqual(read(wine_path_of(self.user_dest + "acme.exe")), self.marker)
        self.assertTrue(key_exists(f"HKCU\\{UNINSTALL_KEY}{self.id}"))
        self.assertFalse(os.path.exists(wine_path_of(PROGRAM_FILES + self.product)))
        marker = wait_for_lines(wine_path_of(self.user_dest + "marker.txt"), 3)
        self.assertEqual(marker[0], f'"{self.user_dest}acme.exe" --token')
        self.assertEqual(read(wine_path_of(self.user_dest + "token.txt")), b"elevated 0")
        for name in ("marker.txt", "token.txt"):  # not the product's: the uninstaller would leave them
            os.remove(wine_path_of(self.user_dest + name))

        # Installed for this user, the product is not installed for all users over it.
        code, out = run([self.limited, to_windows(setup), "/S", "/ALLUSERS"])
        self.assertEqual(code, 9, out)
        self.assertFalse(key_exists(f"HKLM\\{UNINSTALL_KEY}{self.id}"))
        log = shell_folder("UninstallString", f"HKCU\\{UNINSTALL_KEY}{self.id}").split('" ', 1)[1]
        code, out = run([self.limited, self.local + "onesetup\\uninst.exe", "/S", log])
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(wine_path_of(self.user_dest + "acme.exe")))


if __name__ == "__main__":
    unittest.main()
