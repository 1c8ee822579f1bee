"""The peer: an NSIS installer of the same payload (zlib, non-solid, amd64-unicode so that it runs under
64-bit Wine), built by makensis and installed silently with /S /D=...."""

import os
import shutil
import subprocess

from measure import BenchError, timed

STUBS = "/usr/share/nsis/Stubs"


def makensis_version():
    result = subprocess.run(["makensis", "-VERSION"], capture_output=True, text=True)
    return result.stdout.strip()


def stub_size(target):
    """Size of makensis's zlib stub for a target such as amd64-unicode."""
    return os.path.getsize(os.path.join(STUBS, f"zlib-{target}"))


class NsisSetup:
    name = "NSIS"
    extra_files = ("uninstall.exe",)  # installed besides the payload, in the target folder

    def __init__(self, tools, case_dir, payload, title, target="amd64-unicode"):
        self.tools = tools
        self.dir = case_dir
        self.payload = payload
        self.title = title
        self.target = target
        self.script = os.path.join(case_dir, f"nsis-{target}.nsi")
        self.output = os.path.join(case_dir, f"nsis-{target}.exe")
        # No spaces: /D= takes the rest of the command line, and Wine would quote an argument with spaces.
        self.installed = tools.drive_c("nsis-bench", payload.name)

    def write_project(self):
        os.makedirs(self.dir, exist_ok=True)
        files = ""
        if self.payload.main_file:
            main = self.payload.main_file.replace("/", "\\")
            files = (f'  File /r "{self.payload.root}/*"\n'
                     f'  CreateShortcut "$SMPROGRAMS\\{self.title}\\{self.title}.lnk" "$INSTDIR\\{main}"\n')
        with open(self.script, "w") as f:
            f.write(f"""; {self.title}: what the onesetup project of the same payload installs.
Unicode true
Target {self.target}
SetCompressor zlib
Name "{self.title}"
OutFile "{self.output}"
InstallDir "C:\\nsis-bench\\{self.payload.name}"
RequestExecutionLevel user
Section
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\\{self.title}"
{files}  WriteUninstaller "$INSTDIR\\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\\{self.title}\\Uninstall {self.title}.lnk" "$INSTDIR\\uninstall.exe"
SectionEnd
Section "Uninstall"
  RMDir /r "$INSTDIR"
  RMDir /r "$SMPROGRAMS\\{self.title}"
SectionEnd
""")

    def build(self):
        return timed(["makensis", "-V2", self.script], os.path.join(self.dir, f"makensis-{self.target}.log"))

    def output_size(self):
        return os.path.getsize(self.output)

    def after_build(self):
        pass

    def clean(self):
        shutil.rmtree(self.installed, ignore_errors=True)

    def install(self):
        """One silent install; returns the Sample of the installer's process."""
        if not self.target.startswith("amd64"):
            raise BenchError(f"{self.output}: only amd64 installers run under this 64-bit Wine")
        self.clean()
        return timed([self.tools.wine, self.output, "/S", "/D=" + self.tools.windows_path(self.installed)],
                     os.path.join(self.dir, "nsis-install.log"))
