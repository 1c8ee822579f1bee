"""Where the benchmark finds its programs and the Wine prefix, from the variables bench/run.sh sets."""

import os
from dataclasses import dataclass

from measure import BenchError


def _need(variable):
    value = os.environ.get(variable)
    if not value:
        raise BenchError(f"{variable} is not set: start the benchmark with bench/run.sh")
    return value


@dataclass
class Tools:
    mksetup: str
    stub: str            # the setup program that runs here (x86_64 on a 64-bit-only kernel)
    uninstaller: str
    product_stub: str    # the i686 product, out/setupstub.exe
    product_uninstaller: str
    driver: str          # the scripted user
    run_wine: str
    wine: str
    prefix: str
    arch: str

    @staticmethod
    def from_env(root):
        build = _need("ONESETUP_BUILD_DIR")
        out = _need("ONESETUP_OUT_DIR")
        programs = _need("ONESETUP_PROGRAMS")
        arch = _need("ONESETUP_WINDOWS_ARCH")
        tests = os.path.join(build, "windows" if arch == "i686" else f"windows-{arch}")
        tools = Tools(
            mksetup=os.path.join(out, "mksetup"),
            stub=os.path.join(programs, "setupstub.exe"),
            uninstaller=os.path.join(programs, "uninst.exe"),
            product_stub=os.path.join(out, "setupstub.exe"),
            product_uninstaller=os.path.join(out, "uninst.exe"),
            driver=os.path.join(tests, "e2e", "e2e_driver.exe"),
            run_wine=os.path.join(root, "scripts", "run-wine.sh"),
            wine=_need("WINE"),
            prefix=_need("WINEPREFIX"),
            arch=arch,
        )
        for name, path in vars(tools).items():
            if name not in ("arch",) and not os.path.exists(path):
                raise BenchError(f"{path} ({name}) does not exist: build with scripts/build.sh first")
        return tools

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def windows_path(self, path):
        """A Linux path as the Windows programs under Wine name it."""
        path = os.path.abspath(path)
        drive_c = self.drive_c()
        if path.startswith(drive_c + os.sep):
            return "C:" + path[len(drive_c):].replace("/", "\\")
        return "Z:" + path.replace("/", "\\")
