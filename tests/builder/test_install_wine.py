"""Setup programs built by the real mksetup install, under Wine, exactly the source tree; signed
ones too, and the uninstaller they write is signed. A damaged one fails without leaving a file
half-written."""

import glob
import json
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from install_checks import UNINSTALLER_COPY, InstallationCleanup, write
from resource_ids import IDOK, SETUP
from scripted_user import Driven
from wine_prefix import PREFIX, PROGRAM_FILES, PROGRAMS, RUN_WINE, built, to_windows, wine_path_of

MKSETUP = os.environ["MKSETUP"]
STUB = built(PROGRAMS, "setupstub.exe")
UNINSTALLER = built(PROGRAMS, "uninst.exe")


def tree(root):
    """Relative path (with '/') to content for every file under root."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def mksetup(*args, cwd):
    return subprocess.run([MKSETUP, *args], cwd=cwd, capture_output=True, text=True)


def run_silently(setup):
    """setup.exe /S under Wine; its exit code."""
    return subprocess.run([RUN_WINE, to_windows(setup), "/S"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=180).returncode


def security_directory_at(pe):
    """File offset of the certificate table's directory entry of a PE file."""
    lfanew = struct.unpack_from("<I", pe, 0x3C)[0]
    magic = struct.unpack_from("<H", pe, lfanew + 24)[0]
    return lfanew + 24 + (96 if magic == 0x10B else 112) + 4 * 8


def pe_checksum(pe):
    """The PE header's CheckSum of these bytes: 16-bit words added with their carries, then the length."""
    at = struct.unpack_from("<I", pe, 0x3C)[0] + 24 + 64
    data = bytearray(pe[:at] + b"\0\0\0\0" + pe[at + 4:])
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16) + len(pe)) & 0xFFFFFFFF, at


def append_inside_certificate_table(signed, appended_setup, stub_size):
    """signed with appended_setup's archive (everything after the stub) and a trailer that points
    at it put inside its certificate table, the table's sizes and the PE checksum made to match: the
    signature's digest, which leaves the table out, stays valid."""
    pe = bytearray(signed)
    entry = security_directory_at(pe)
    table, size = struct.unpack_from("<II", pe, entry)
    archive, trailer = appended_setup[stub_size:-24], appended_setup[-24:]
    pad = (-(len(archive) + 24)) % 8
    shift = len(pe) + pad - stub_size
    offsets = list(struct.unpack("<6I", trailer))
    moved = struct.pack("<6I", *[o + shift for o in offsets[:4]], offsets[4], offsets[5])
    added = bytes(pad) + archive + moved
    pe += added
    struct.pack_into("<I", pe, entry + 4, size + len(added))
    struct.pack_into("<I", pe, table, struct.unpack_from("<I", pe, table)[0] + len(added))
    checksum, at = pe_checksum(bytes(pe))
    struct.pack_into("<I", pe, at, checksum)
    return bytes(pe)


def solve_crc(data, start, end, target):
    """data with its 4 bytes at start chosen so that data[start:end] has the CRC-32 target: CRC-32
    is affine over GF(2), so the effect of each of the 32 bits is found and a set of them that
    makes up the difference is solved for."""
    data = bytearray(data)
    data[start:start + 4] = bytes(4)

    def crc(d):
        return zlib.crc32(bytes(d[start:end]))

    base = crc(data)
    basis = []  # (effect on the CRC, bits flipped for it), leading bits distinct, largest first
    for bit in range(32):
        flipped = bytearray(data)
        flipped[start + bit // 8] ^= 1 << (bit % 8)
        effect, bits = crc(flipped) ^ base, 1 << bit
        for known, known_bits in basis:
            if effect ^ known < effect:
                effect, bits = effect ^ known, bits ^ known_bits
        if effect:
            basis.append((effect, bits))
            basis.sort(reverse=True)
    want, chosen = base ^ target, 0
    for known, known_bits in basis:
        if want ^ known < want:
            want, chosen = want ^ known, chosen ^ known_bits
    assert want == 0, "the 32 bits cannot make up the difference"
    for bit in range(32):
        if chosen >> bit & 1:
            data[start + bit // 8] ^= 1 << (bit % 8)
    return bytes(data)


class InstallBuiltSetupTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-builder-e2e-")
        self.product = f"Built {os.getpid()}-{random.randrange(10**6)}"
        self.installed = InstallationCleanup()
        self.installed.remove_tree(PROGRAM_FILES + self.product)
        rnd = random.Random(11)
        app = os.path.join(self.scratch, "app")
        write(os.path.join(app, "Tool.exe"), b"MZ" + rnd.randbytes(900000))
        write(os.path.join(app, "readme.txt"), b"".join(b"line %d of the readme\r\n" % i for i in range(20000)))
        write(os.path.join(app, "empty.cfg"), b"")
        write(os.path.join(app, "data", "maps", "one.map"), rnd.randbytes(5000) + bytes(20000))
        write(os.path.join(self.scratch, "p.ini"), (
            f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\n"
            f"Intro=Installs {self.product}.\nUninstaller={UNINSTALLER}\n"
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nSourceDir=app\n"
            f"[Entry1]\nKind=2\nFolder=7\nPath={self.product}\nShortcut=Tool\nTarget=Tool.exe\n").encode())

    def tearDown(self):
        self.installed.clean()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def build_and_install(self, *options):
        packed = mksetup("build", "p.ini", "-o", "setup.exe", "--stub", STUB, "-q", *options, cwd=self.scratch)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        verified = mksetup("verify", "setup.exe", cwd=self.scratch)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        listed = mksetup("list", "setup.exe", cwd=self.scratch)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("Target=Tool.exe", listed.stdout)

        volumes = len(glob.glob(os.path.join(self.scratch, "setup*.vol")))
        steps = [f"start {to_windows(os.path.join(self.scratch, 'setup.exe'))}", f"dialog {SETUP.IDC_INTRO_TEXT}",
                 f"click {IDOK}"]
        for number in range(2, volumes + 2):
            # The prompt proposes setupN.vol in the program's folder: OK is enough.
            steps += [f"dialog {SETUP.IDC_VOLUME_PATH}", f"text {SETUP.IDC_VOLUME_PATH} .\\setup{number}.vol",
                      f"click {IDOK}", "gone"]
        steps += [f"message {SETUP.IDS_INSTALL_FINISHED}", f"click {IDOK}", "exit 30"]
        code, out = Driven(steps, timeout=180).run()
        self.assertEqual(code, 0, out)
        return volumes

    def make_certificate(self):
        """A throwaway self-signed code-signing certificate and its key, made here."""
        cert = os.path.join(self.scratch, "publisher.pem")
        key = os.path.join(self.scratch, "publisher.key")
        made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                               "-subj", "/CN=Onesetup Test Publisher", "-keyout", key, "-out", cert],
                              capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        return cert, key

    def assert_signed(self, cert):
        """The setup program, and the uninstaller its run wrote into the Windows folder, carry the
        publisher's signature."""
        for program in (os.path.join(self.scratch, "setup.exe"), UNINSTALLER_COPY):
            checked = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", program],
                                     capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0, program + "\n" + checked.stdout + checked.stderr)
            self.assertIn("Signature verification: ok", checked.stdout)
        listed = mksetup("list", "setup.exe", cwd=self.scratch)
        self.assertIn("signed: certificate table", listed.stdout)

    def assert_installed_exactly(self):
        installed = wine_path_of(PROGRAM_FILES + self.product)
        self.assertEqual(tree(installed), tree(os.path.join(self.scratch, "app")))
        # Found by the product's unique folder name: other tests move the user folders around.
        shortcuts = glob.glob(os.path.join(PREFIX, "drive_c", "**", glob.escape(self.product), "Tool.lnk"),
                              recursive=True)
        self.assertEqual(len(shortcuts), 1, shortcuts)

    def test_one_file(self):
        self.assertEqual(self.build_and_install(), 0)
        self.assert_installed_exactly()

    def test_spanned_over_two_volumes(self):
        # Room for the stub, the uninstaller and some data in setup.exe, and volumes of a size
        # that the rest of the 900 kB of noise needs two of, whatever the size of the programs.
        volume_size = max(os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024, 520 * 1024)
        self.assertEqual(self.build_and_install("--volume-size", str(volume_size)), 2)
        self.assert_installed_exactly()

    def use_lzma(self, keys=b"SolidBlockSize=64k\n"):
        """Solid LZMA blocks of 64 KiB: Tool.exe's noise spans many of them, the small files share one."""
        project = os.path.join(self.scratch, "p.ini")
        write(project, read_bytes(project).replace(b"[Setup]\n", b"[Setup]\nCompressor=lzma\n" + keys, 1))

    def test_lzma_solid_blocks_over_two_volumes(self):
        self.use_lzma()
        volume_size = max(os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024, 520 * 1024)
        self.assertEqual(self.build_and_install("--volume-size", str(volume_size)), 2)
        self.assert_installed_exactly()

    def test_lzma_block_larger_than_its_dictionary_over_two_volumes(self):
        # One block of all the files, decoded through a window of the 64 KiB dictionary and the
        # reader's piece, which wraps a few times within Tool.exe's noise.
        self.use_lzma(b"SolidBlockSize=4M\nSolidDictionarySize=64k\n")
        volume_size = max(os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024, 520 * 1024)
        self.assertEqual(self.build_and_install("--volume-size", str(volume_size)), 2)
        self.assert_installed_exactly()

    def test_damaged_lzma_block_fails_the_run_and_leaves_no_file_half_written(self):
        self.use_lzma()
        packed = mksetup("build", "p.ini", "-o", "built.exe", "--stub", STUB, "-q", cwd=self.scratch)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        listing = json.loads(mksetup("list", "--json", "built.exe", cwd=self.scratch).stdout)
        data = next(e for e in listing["entries"] if e["name"] == "data archive, part 1")["offset"] + 16
        readme = next(f for f in listing["files"] if f["destination"].endswith("\\readme.txt"))
        self.assertEqual(readme["form"], "solid")
        damaged = bytearray(read_bytes(os.path.join(self.scratch, "built.exe")))
        # Inside the readme's block, past its header and the LZMA properties.
        damaged[data + readme["offset"] + 16 + 5 + 300] ^= 0x08
        setup = os.path.join(self.scratch, "damaged.exe")
        write(setup, bytes(damaged))
        self.assertEqual(run_silently(setup), 6)
        installed = wine_path_of(PROGRAM_FILES + self.product)
        present = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
        self.assertNotIn("readme.txt", present)
        files = tree(os.path.join(self.scratch, "app"))
        for name in present:
            if os.path.isfile(os.path.join(installed, name)):
                self.assertEqual(read_bytes(os.path.join(installed, name)), files[name], name)

    def test_signed_one_file(self):
        cert, key = self.make_certificate()
        self.assertEqual(self.build_and_install("--sign", cert, key), 0)
        self.assert_signed(cert)
        self.assert_installed_exactly()

    def test_signed_spanned(self):
        cert, key = self.make_certificate()
        volume_size = os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024
        # The room kept for the signature may move a little data into one more volume.
        self.assertGreaterEqual(self.build_and_install("--volume-size", str(volume_size), "--sign", cert, key), 2)
        self.assertLessEqual(os.path.getsize(os.path.join(self.scratch, "setup.exe")), volume_size)
        self.assert_signed(cert)
        self.assert_installed_exactly()

    def test_archive_appended_inside_the_certificate_table_is_refused(self):
        cert, key = self.make_certificate()
        self.assertEqual(self.build_and_install("--sign", cert, key), 0)
        self.installed.clean()
        signed = read_bytes(os.path.join(self.scratch, "setup.exe"))
        # The attacker's own setup program, another product, unsigned.
        write(os.path.join(self.scratch, "evil", "payload.exe"), b"MZ not the publisher's")
        write(os.path.join(self.scratch, "evil.ini"), (
            f"[Setup]\nTitle=Evil\nTargetFolder=3\nTargetPath={self.product} evil\nUninstaller={UNINSTALLER}\n"
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product} evil\nSourceDir=evil\n").encode())
        self.installed.remove_tree(PROGRAM_FILES + self.product + " evil")
        packed = mksetup("build", "evil.ini", "-o", "evil.exe", "--stub", STUB, "-q", cwd=self.scratch)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        tampered = append_inside_certificate_table(signed, read_bytes(os.path.join(self.scratch, "evil.exe")),
                                                   os.path.getsize(STUB))
        path = os.path.join(self.scratch, "tampered.exe")
        write(path, tampered)
        # The signature still verifies: only the setup program's own reading can refuse it.
        checked = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True, text=True)
        self.assertIn("Signature verification: ok", checked.stdout, checked.stdout + checked.stderr)
        for command in ("verify", "list"):
            refused = mksetup(command, "tampered.exe", cwd=self.scratch)
            self.assertNotEqual(refused.returncode, 0, refused.stdout)
            self.assertIn("certificate table", refused.stderr + refused.stdout)
        self.assertEqual(run_silently(path), 3)
        self.assertFalse(os.path.exists(wine_path_of(PROGRAM_FILES + self.product + " evil")))
        self.assertFalse(os.path.exists(wine_path_of(PROGRAM_FILES + self.product)))
        self.assertEqual(self.installed.new_logs(), [])

    def test_volume_changed_with_its_crc_kept_is_refused(self):
        volume_size = max(os.path.getsize(STUB) + os.path.getsize(UNINSTALLER) + 64 * 1024, 520 * 1024)
        # Stored, so that the volume's bytes are the file's own.
        project = os.path.join(self.scratch, "p.ini")
        write(project, read_bytes(project).replace(b"[Setup]\n", b"[Setup]\nCompression=0\n", 1))
        packed = mksetup("build", "p.ini", "-o", "setup.exe", "--stub", STUB, "-q", "--volume-size", str(volume_size),
                         cwd=self.scratch)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        # Tool.exe is noise stored across the volumes: in the last volume that holds some of it,
        # change 64 of its bytes and choose the 4 before them so that the CRC-32 of the piece up
        # to the change's end is kept; the volume's and the file's CRC-32 (and lengths) are then
        # those the script records.
        tool = read_bytes(os.path.join(self.scratch, "app", "Tool.exe"))
        last, start = None, -1
        for volume in sorted(glob.glob(os.path.join(self.scratch, "setup*.vol")), reverse=True):
            content = read_bytes(volume)
            for at in range(len(tool) - 200, 0, -20000):
                start = content.find(tool[at:at + 100])
                if start >= 0:
                    last = volume
                    break
            if last:
                break
        self.assertIsNotNone(last, "Tool.exe is in no volume")
        original = read_bytes(last)
        changed = bytearray(original)
        changed[start + 4:start + 68] = b"X" * 64
        forged = solve_crc(changed, start, start + 68, zlib.crc32(original[start:start + 68]))
        self.assertNotEqual(forged, original)
        self.assertEqual(zlib.crc32(forged[:-8]), zlib.crc32(original[:-8]))
        write(last, forged)
        verified = mksetup("verify", "setup.exe", cwd=self.scratch)
        self.assertNotEqual(verified.returncode, 0, verified.stdout)
        self.assertIn("SHA-256", verified.stdout)
        self.assertNotIn("CRC-32 is", verified.stdout)
        self.assertIn(run_silently(os.path.join(self.scratch, "setup.exe")), (4, 6))
        self.assertFalse(os.path.exists(os.path.join(wine_path_of(PROGRAM_FILES + self.product), "Tool.exe")))


    def test_flipped_byte_in_a_stored_or_a_compressed_entry_fails_the_run_and_leaves_no_file_half_written(self):
        # noise.bin is stored; mixed.bin is compressed, its noise half in the zlib stream's stored
        # blocks as it is, so that a byte flipped there still inflates to a stream of the right
        # length and only the checks of the content find it.
        rnd = random.Random(23)
        files = {"mixed.bin": b"".join(b"line %d of the log\r\n" % i for i in range(60000))[:1 << 20] +
                              rnd.randbytes(1 << 20),
                 "noise.bin": rnd.randbytes(300000)}
        for name, content in files.items():
            write(os.path.join(self.scratch, "damaged", name), content)
        write(os.path.join(self.scratch, "d.ini"), (
            f"[Setup]\nTitle={self.product}\nTargetFolder=3\nTargetPath={self.product}\nUninstaller={UNINSTALLER}\n"
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nSourceDir=damaged\n").encode())
        packed = mksetup("build", "d.ini", "-o", "built.exe", "--stub", STUB, "-q", cwd=self.scratch)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        built_setup = read_bytes(os.path.join(self.scratch, "built.exe"))
        entries = file_entries(mksetup("list", "built.exe", cwd=self.scratch).stdout)
        installed = wine_path_of(PROGRAM_FILES + self.product)
        for name, form in (("noise.bin", "stored"), ("mixed.bin", "compressed")):
            with self.subTest(name):
                self.assertEqual(entries[name], form)
                # A piece from the middle of the file's noise, found where the entry holds it.
                piece = files[name][-150000:-149900]
                at = built_setup.find(piece)
                self.assertGreater(at, 0, f"{name}: its bytes are not in the setup program as they are")
                damaged = bytearray(built_setup)
                damaged[at + 50] ^= 0x20
                setup = os.path.join(self.scratch, f"damaged-{name}.exe")
                write(setup, bytes(damaged))
                # Whatever an earlier case left goes first, also when that case failed.
                self.installed.clean()
                self.assertEqual(run_silently(setup), 6)
                # The damaged file is not there, nor any temporary file, and what is there is whole.
                present = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
                self.assertNotIn(name, present)
                self.assertTrue(set(present) <= set(files), present)
                for other in present:
                    self.assertEqual(read_bytes(os.path.join(installed, other)), files[other], other)


def file_entries(listed):
    """The file entries that `mksetup list` prints: file name to form (stored or compressed)."""
    entries = {}
    heading = listed.index("file entries")
    for line in listed[heading:listed.index("setup script:", heading)].splitlines()[2:]:
        fields = line.split()
        if len(fields) >= 6 and fields[1] in ("stored", "compressed"):
            entries[fields[-1].split("\\")[-1]] = fields[1]
    return entries


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    unittest.main()
