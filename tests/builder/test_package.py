"""The builder's Debian package as a fresh machine gets it: its control data, and, unpacked into a
scratch root, a mksetup that builds the demo from another folder without --stub or --uninstaller,
taking the programs the package put beside it."""

import glob
import json
import os
import shutil
import subprocess
import tempfile
import unittest

OUT = os.environ["ONESETUP_OUT_DIR"]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class DebianPackageTest(unittest.TestCase):
    def setUp(self):
        packages = glob.glob(os.path.join(OUT, "onesetup_*_amd64.deb"))
        self.assertEqual(len(packages), 1, f"one package in {OUT} (scripts/build.sh makes it): {packages}")
        self.package = packages[0]
        self.scratch = tempfile.mkdtemp(prefix="onesetup-package-")
        self.root = os.path.join(self.scratch, "root")
        subprocess.run(["dpkg-deb", "-x", self.package, self.root], check=True)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def test_control_data_names_the_package_and_what_it_needs(self):
        fields = subprocess.run(["dpkg-deb", "-f", self.package, "Package", "Version", "Architecture", "Depends"],
                                capture_output=True, text=True, check=True).stdout
        version = subprocess.run([os.path.join(OUT, "mksetup"), "--version"], capture_output=True, text=True,
                                 check=True).stdout.split()[-1]
        self.assertEqual(os.path.basename(self.package), f"onesetup_{version}_amd64.deb")
        for line in ("Package: onesetup", f"Version: {version}", "Architecture: amd64"):
            self.assertIn(line, fields)
        for library in ("libdeflate0", "zlib1g", "libstdc++6"):
            self.assertIn(library, fields)

    def test_installed_builder_builds_the_demo_with_its_own_programs(self):
        mksetup = os.path.join(self.root, "usr", "bin", "mksetup")
        programs = os.path.join(self.root, "usr", "lib", "onesetup")
        for name in ("setupstub.exe", "uninst.exe"):
            self.assertEqual(read(os.path.join(programs, name)), read(os.path.join(OUT, name)), name)
        page = subprocess.run(["man", "-l", os.path.join(self.root, "usr", "share", "man", "man1", "mksetup.1")],
                              capture_output=True, text=True, env=dict(os.environ, MANWIDTH="100"))
        self.assertEqual(page.returncode, 0, page.stderr)
        # The page holds the commands' own help too.
        for text in ("usr/lib/onesetup/setupstub.exe", "--sign-pkcs11 MODULE", "usage: mksetup verify"):
            self.assertIn(text, page.stdout)

        publisher = os.path.join(self.scratch, "publisher")
        os.makedirs(publisher)
        shutil.copy(os.path.join(ROOT, "examples", "demo", "demo.ini"), publisher)
        shutil.copytree(os.path.join(OUT, "demo", "app"), os.path.join(publisher, "app"))
        built = subprocess.run([mksetup, "build", "demo.ini", "-o", "dist/setup.exe", "-q"], cwd=publisher,
                               capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stderr)
        listed = subprocess.run([mksetup, "list", "--json", "dist/setup.exe"], cwd=publisher, capture_output=True,
                                text=True, check=True)
        report = json.loads(listed.stdout)
        self.assertEqual(read(os.path.join(publisher, "dist", "setup.exe"))[:os.path.getsize(
            os.path.join(programs, "setupstub.exe"))], read(os.path.join(programs, "setupstub.exe")))
        self.assertEqual(report["entries"][2]["size"], os.path.getsize(os.path.join(programs, "uninst.exe")))
        self.assertEqual(sorted(f["destination"] for f in report["files"]),
                         ["[3]\\onesetup Demo\\DemoApp.exe", "[3]\\onesetup Demo\\readme.txt"])
        verified = subprocess.run([mksetup, "verify", "dist/setup.exe"], cwd=publisher, capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)


if __name__ == "__main__":
    unittest.main()
