"""mksetup list --json and verify --json, as a CI pipeline reads them: the entries, sizes, digests
and volumes of a real build, parsed as JSON and compared with the source files and the files
written; a damaged volume turns verify's answer."""

import hashlib
import json
import os
import random
import shutil
import subprocess
import tempfile
import unittest
import zlib

MKSETUP = os.environ["MKSETUP"]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class JsonOutputTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="onesetup-json-")
        rnd = random.Random(5)
        # Stand-ins for the stub and the uninstaller: the builder only copies them.
        write(self.path("stub.exe"), b"MZ" + rnd.randbytes(3000))
        write(self.path("uninst.exe"), b"MZ" + b"uninstall " * 500)
        self.files = {"Tool.exe": b"MZ" + rnd.randbytes(150000), "readme.txt": b"line\r\n" * 20000, "empty.txt": b"",
                      "data\\levels.dat": rnd.randbytes(40000)}
        for name, content in self.files.items():
            write(self.path("app", *name.split("\\")), content)
        # An intro with what JSON must escape: quotes, a backslash, a tab, letters beyond ASCII.
        self.intro = 'Installs "Tool"\\nC:\\\\Tools\tand \u00dcber'
        write(self.path("p.ini"), (f"[Setup]\nTitle=Tool\nTargetFolder=3\nTargetPath=Tool\nIntro={self.intro}\n"
                                   "Uninstaller=uninst.exe\nVolumeSize=64k\n"
                                   "[Entry0]\nKind=1\nFolder=3\nPath=Tool\nSourceDir=app\n").encode())
        built = self.mksetup("build", "p.ini", "-o", "out/setup.exe", "--stub", "stub.exe", "-q")
        self.assertEqual(built.returncode, 0, built.stderr)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def mksetup(self, *args):
        return subprocess.run([MKSETUP, *args], capture_output=True, text=True, cwd=self.folder)

    def test_list_gives_entries_sizes_digests_and_volumes(self):
        listed = self.mksetup("list", "--json", "out/setup.exe")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        report = json.loads(listed.stdout)
        self.assertEqual(report["size"], os.path.getsize(self.path("out", "setup.exe")))
        self.assertEqual(report["certificateTable"], 0)
        self.assertEqual([e["name"] for e in report["entries"]],
                         ["setup script", "intro", "uninstall program", "data archive, part 1"])
        self.assertEqual(report["entries"][2]["size"], os.path.getsize(self.path("uninst.exe")))
        self.assertEqual(report["intro"], self.intro)

        volumes = sorted(n for n in os.listdir(self.path("out")) if n.endswith(".vol"))
        self.assertGreaterEqual(len(volumes), 2)
        self.assertEqual([os.path.basename(v["path"]) for v in report["volumes"]], volumes)
        for v in report["volumes"]:
            self.assertEqual(v["size"] + 8, os.path.getsize(self.path("out", os.path.basename(v["path"]))))
        self.assertEqual(report["trailer"]["parts"], len(volumes) + 1)

        by_name = {f["destination"].split("\\", 2)[2]: f for f in report["files"]}
        self.assertEqual(sorted(by_name), sorted(self.files))
        for name, content in self.files.items():
            entry = by_name[name]
            self.assertEqual((entry["size"], entry["sha256"].lower(), int(entry["crc"], 16)),
                             (len(content), hashlib.sha256(content).hexdigest(), zlib.crc32(content)), name)
            self.assertIn(entry["form"], ("stored", "compressed"))
        self.assertIn("Entries=4", report["script"])

    def test_verify_answers_ok_or_names_the_problems(self):
        verified = self.mksetup("verify", "--json", "out/setup.exe")
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        report = json.loads(verified.stdout)
        self.assertEqual((report["ok"], report["files"], report["problems"]), (True, len(self.files), []))
        parts = report["parts"]

        last = self.path("out", f"setup{parts}.vol")
        with open(last, "r+b") as f:
            f.seek(100)
            byte = f.read(1)
            f.seek(100)
            f.write(bytes([byte[0] ^ 0x55]))
        damaged = self.mksetup("verify", "--json", "out/setup.exe")
        self.assertEqual(damaged.returncode, 1, damaged.stdout)
        report = json.loads(damaged.stdout)
        self.assertFalse(report["ok"])
        self.assertTrue(any(f"setup{parts}.vol" in p for p in report["problems"]), report["problems"])


if __name__ == "__main__":
    unittest.main()
