"""No DLL planted beside the setup program or the uninstaller is loaded.

Wine's load trace of a full install and of an uninstaller run lists every DLL the programs load
after start-up; a DLL that leaves a marker file (programs/planted_dll.cpp) is planted beside each
program under each of those names, Wine is told to prefer such native DLLs, and the programs run
again: no marker may appear. A program that does not narrow its DLL search shows that the
planted DLLs are loaded when nothing stops it.

DLLs loaded while the process starts (the executable's imports, the DLLs they import and what
their initialisation loads) are left out: the loader resolves them before any code of the
program runs (see src/framework/dll_search.h for what holds on Windows)."""

import contextlib
import os
import random
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import setup_fixture
from setup_fixture import DataArchive
from install_checks import read
from scripted_user import Driven
from wine_prefix import E2E_PROGRAMS, PROGRAMS, ROOT, built, to_windows, wine_path_of

LOAD_TRACE = "+pid,+loaddll,+module"
FILE_NAME_LABEL = 1090  # stc3, the "File name:" label of the common file dialog
LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.*)" at ', re.I)
# The loader attaches a DLL of the process's start-up with a context (DllMain's reserved
# argument); one loaded later by name gets none.
STARTUP_ATTACH_END = re.compile(
    r'^([0-9a-f]+):[0-9a-f]+:trace:module:process_attach \(L".*",0*[1-9a-f][0-9a-f]*\) - END', re.I)


def default_dll_overrides():
    out = subprocess.run(["bash", "-c", f"source {ROOT}/scripts/wine-env.sh && echo $WINEDLLOVERRIDES"],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


@contextlib.contextmanager
def environment(values):
    """The Wine programs started inside see these environment variables."""
    saved = {name: os.environ.get(name) for name in values}
    os.environ.update(values)
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                del os.environ[name]
            else:
                os.environ[name] = value


def loads(trace, program):
    """Names (lower case) of the DLLs the process of `program` loaded while it started, and of
    those it loaded after its start-up."""
    lines = trace.splitlines()
    starts = [LOADED.match(line) for line in lines]
    pids = {m.group(1) for m in starts if m and m.group(2).lower().endswith("\\" + program.lower())}
    assert len(pids) == 1, f"one process of {program} in the trace, not {pids}"
    [pid] = pids
    ends = [i for i, line in enumerate(lines) if (m := STARTUP_ATTACH_END.match(line)) and m.group(1) == pid]
    assert ends, f"start-up of {program} in the trace"
    startup, later = set(), set()
    for i, line in enumerate(lines):
        m = LOADED.match(line)
        if m and m.group(1) == pid:
            (startup if i < ends[-1] else later).add(m.group(2).split("\\")[-1].lower())
    return startup, later


class DllPlantingTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-planting-")
        self.stub = read(built(PROGRAMS, "setupstub.exe"))
        self.uninstaller = built(PROGRAMS, "uninst.exe")
        self.overrides = default_dll_overrides()

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path)
        return path

    # --- the programs' runs ---------------------------------------------------------------

    def install(self, folder, variables):
        """Builds a small setup program with one continuation volume in folder and installs it
        through its windows: the main dialog, the volume prompt with a look into its file dialog,
        a file, a shortcut and the uninstall shortcut. Returns the scripted user's output."""
        product = f"Planting {os.getpid()}-{random.randrange(10**6)}"
        data = DataArchive()
        content = random.Random(5).randbytes(3000)
        at = data.add(content)
        script = (f"[Setup]\nTitle={product}\nTargetFolder=3\nTargetPath={product}\nEntries=2\n"
                  f"UninstallFolder=6\nUninstallPath={product}\n"
                  f"[Entry0]\nKind=1\nFolder=3\nPath={product}\nFile=data.bin\nOffset={at}\n"
                  f"[Entry1]\nKind=2\nFolder=6\nPath={product}\nShortcut={product}\nTarget=data.bin\n")
        setup = os.path.join(folder, "setup.exe")
        setup_fixture.write_setup(setup, self.stub, script, "Welcome.", read(self.uninstaller), data.bytes,
                                  volume_sizes=(1000,))
        with environment(variables):
            code, out = Driven([
                f"start {to_windows(setup)}", "dialog 1002", "click 1",
                "dialog 1500", "click 1501", f"dialog {FILE_NAME_LABEL}", "click 2", "gone",
                "dialog 1500", "click 1", "message 8110", "click 1", "exit 30",
            ]).run()
        self.assertEqual(code, 0, out[-3000:])
        self.assertEqual(read(wine_path_of(f"C:\\Program Files\\{product}\\data.bin")), content)
        return out

    def refuse_uninstall(self, folder, variables):
        """Starts the uninstaller from folder with a log that does not exist and answers its refusal."""
        shutil.copy(self.uninstaller, folder)
        program = to_windows(os.path.join(folder, "uninst.exe"))
        with environment(variables):
            code, out = Driven([f"start {program} C:\\windows\\setup987654.log", "box", "click 1",
                                "exit 10"]).run()
        self.assertEqual(code, 0, out[-3000:])
        self.assertIn("setup987654.log", out)
        return out

    def show_unhardened(self, folder, variables, marks):
        """Starts the program without a narrowed DLL search from folder and answers its message
        once a marker shows that a planted DLL was loaded (the theme's delay-load happens when the
        message paints, which may come after the box is found), or after ten seconds."""
        shutil.copy(built(E2E_PROGRAMS, "e2e_unhardened.exe"), folder)
        program = to_windows(os.path.join(folder, "e2e_unhardened.exe"))

        def until_marked():
            for _ in range(100):
                if os.listdir(marks):
                    return
                time.sleep(0.1)

        with environment(variables):
            code, out = Driven([f"start {program}", "box", "sync painted", "click 1", "exit 10"],
                               on_sync={"painted": until_marked}).run()
        self.assertEqual(code, 0, out[-3000:])

    # --- planting -------------------------------------------------------------------------

    traced = None  # program name -> (DLLs loaded while starting, DLLs loaded later); traced once

    def names_to_plant(self, program):
        """Every DLL the setup program or the uninstaller loads after its start-up, less those
        that the loader of `program` resolves while it starts."""
        if DllPlantingTest.traced is None:
            trace = {"WINEDEBUG": LOAD_TRACE}
            DllPlantingTest.traced = {
                "setup.exe": loads(self.install(self.folder("trace-setup"), trace), "setup.exe"),
                "uninst.exe": loads(self.refuse_uninstall(self.folder("trace-uninstaller"), trace), "uninst.exe"),
            }
        later = set().union(*(later for _, later in DllPlantingTest.traced.values()))
        names = later - DllPlantingTest.traced[program][0]
        self.assertNotEqual(names, set(), "the trace shows DLLs loaded by name")
        return names

    def planted(self, name, names):
        """A folder holding the planted DLLs, a folder for their markers, and the environment
        that makes Wine prefer them."""
        folder = self.folder(name)
        marks = self.folder(name + "-marks")
        for dll in names:
            shutil.copy(built(E2E_PROGRAMS, "planted.dll"), os.path.join(folder, dll))
        preferred = ";".join(f"{os.path.splitext(dll)[0]}=n,b" for dll in sorted(names))
        return folder, marks, {"PLANTED_DLL_MARKS": to_windows(marks),
                               "WINEDLLOVERRIDES": f"{self.overrides};{preferred}"}

    def test_setup_program_loads_no_planted_dll(self):
        names = self.names_to_plant("setup.exe")

        folder, marks, variables = self.planted("control", names)
        self.show_unhardened(folder, variables, marks)
        self.assertNotEqual(os.listdir(marks), [], "without a narrowed search the planted DLLs are loaded")

        folder, marks, variables = self.planted("setup", names)
        self.install(folder, variables)
        self.assertEqual(sorted(os.listdir(marks)), [], "the setup program loaded planted DLLs")

    def test_uninstaller_loads_no_planted_dll(self):
        folder, marks, variables = self.planted("uninstaller", self.names_to_plant("uninst.exe"))
        self.refuse_uninstall(folder, variables)
        self.assertEqual(sorted(os.listdir(marks)), [], "the uninstaller loaded planted DLLs")


if __name__ == "__main__":
    unittest.main()
