"""Signing as a publisher does it: a key on a PKCS#11 token (a SoftHSM2 token made here) or a key
file, RFC 3161 timestamps from an authority on the loopback address (openssl ts behind a small
HTTP responder), the uninstaller signed before it is packed, and what mksetup verify reports."""

import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import unittest

MKSETUP = os.environ["MKSETUP"]
OUT = os.environ["ONESETUP_OUT_DIR"]
SOFTHSM_MODULE = "/usr/lib/softhsm/libsofthsm2.so"
PIN = "4711"

TSA_CONFIG = """
[req]
distinguished_name = dn
[dn]
[tsa_certificate]
basicConstraints = critical,CA:false
extendedKeyUsage = critical,timeStamping
keyUsage = critical,digitalSignature
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = {folder}/tsa-serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def run(*args, env=None, cwd=None):
    done = subprocess.run(list(args), capture_output=True, text=True, env=env, cwd=cwd)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


class TimestampAuthority(http.server.BaseHTTPRequestHandler):
    """Answers an RFC 3161 request (POST, application/timestamp-query) through openssl ts -reply."""
    folder = None

    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory(dir=self.folder) as work:
            with open(os.path.join(work, "query"), "wb") as f:
                f.write(query)
            subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(self.folder, "tsa.cnf"),
                            "-queryfile", os.path.join(work, "query"), "-signer", os.path.join(self.folder, "tsa.pem"),
                            "-inkey", os.path.join(self.folder, "tsa.key"), "-out", os.path.join(work, "reply")],
                           capture_output=True, check=True)
            with open(os.path.join(work, "reply"), "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def closed_port():
    """A loopback port nothing listens on: an authority that does not answer."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="onesetup-signing-")
        f = cls.folder
        # A token of its own: SoftHSM2 keeps its tokens where its configuration file says.
        os.makedirs(os.path.join(f, "tokens"))
        with open(os.path.join(f, "softhsm2.conf"), "w") as conf:
            conf.write(f"directories.tokendir = {f}/tokens\nobjectstore.backend = file\nlog.level = ERROR\n")
        cls.env = dict(os.environ, SOFTHSM2_CONF=os.path.join(f, "softhsm2.conf"))
        run("softhsm2-util", "--init-token", "--free", "--label", "publisher", "--pin", PIN, "--so-pin", "0000",
            env=cls.env)
        run("pkcs11-tool", "--module", SOFTHSM_MODULE, "--token-label", "publisher", "--login", "--pin", PIN,
            "--keypairgen", "--key-type", "rsa:2048", "--id", "01", "--label", "signing", env=cls.env)
        cls.pin_file = os.path.join(f, "pin")
        with open(cls.pin_file, "w") as pin:
            pin.write(PIN)
        cls.key_uri = f"pkcs11:token=publisher;object=signing;type=private;pin-source=file:{cls.pin_file}"
        # The certificate of the token's key, signed by that key on the token.
        cls.token_cert = os.path.join(f, "token.pem")
        run("openssl", "req", "-new", "-x509", "-days", "2", "-subj", "/CN=Onesetup Token Publisher", "-engine",
            "pkcs11", "-keyform", "engine", "-key", f"pkcs11:token=publisher;object=signing;type=private;pin-value={PIN}",
            "-out", cls.token_cert, env=cls.env)
        # A key file and its certificate, and the timestamp authority's.
        cls.file_cert, cls.file_key = os.path.join(f, "file.pem"), os.path.join(f, "file.key")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
            "/CN=Onesetup File Publisher", "-keyout", cls.file_key, "-out", cls.file_cert)
        with open(os.path.join(f, "tsa.cnf"), "w") as conf:
            conf.write(TSA_CONFIG.format(folder=f))
        with open(os.path.join(f, "tsa-serial"), "w") as serial:
            serial.write("01\n")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Onesetup Test TSA",
            "-config", os.path.join(f, "tsa.cnf"), "-extensions", "tsa_certificate",
            "-keyout", os.path.join(f, "tsa.key"), "-out", os.path.join(f, "tsa.pem"))
        # The roots a verifier trusts here: both publishers and the authority.
        cls.roots = os.path.join(f, "roots.pem")
        with open(cls.roots, "w") as roots:
            for name in ("token.pem", "file.pem", "tsa.pem"):
                with open(os.path.join(f, name)) as pem:
                    roots.write(pem.read())

        TimestampAuthority.folder = f
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), TimestampAuthority)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.tsa_url = f"http://127.0.0.1:{cls.server.server_address[1]}/"

        # The real setup program and uninstaller, and a small application.
        os.makedirs(os.path.join(f, "app"))
        with open(os.path.join(f, "app", "Tool.exe"), "wb") as tool:
            tool.write(b"MZ" + bytes(range(256)) * 40)
        with open(os.path.join(f, "p.ini"), "w") as project:
            project.write(f"[Setup]\nTitle=Signed Tool\nTargetFolder=3\nTargetPath=Signed Tool\n"
                          f"Uninstaller={OUT}/uninst.exe\n"
                          f"[Entry0]\nKind=1\nFolder=3\nPath=Signed Tool\nSourceDir=app\n")

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def token_signing(self):
        return ["--sign-pkcs11", SOFTHSM_MODULE, "--key-uri", self.key_uri, "--cert", self.token_cert]

    def mksetup(self, *args):
        return subprocess.run([MKSETUP, *args], capture_output=True, text=True, env=self.env, cwd=self.folder)

    def build(self, output, *signing):
        return self.mksetup("build", "p.ini", "-o", output, "--stub", f"{OUT}/setupstub.exe", "-q", *signing)

    def test_signed_and_timestamped_with_a_token_or_a_key_file(self):
        # The first authority does not answer: the next one is asked.
        timestamps = ["--timestamp", f"http://127.0.0.1:{closed_port()}/", "--timestamp", self.tsa_url]
        cases = {"token": (self.token_signing(), "/CN=Onesetup Token Publisher"),
                 "key file": (["--sign", self.file_cert, self.file_key], "/CN=Onesetup File Publisher")}
        for name, (signing, signer) in cases.items():
            with self.subTest(name):
                output = f"{name.replace(' ', '-')}/setup.exe"
                built = self.build(output, *signing, *timestamps)
                self.assertEqual(built.returncode, 0, built.stderr)
                checked = subprocess.run(["osslsigncode", "verify", "-CAfile", self.roots, "-TSA-CAfile", self.roots,
                                          "-in", os.path.join(self.folder, output)], capture_output=True, text=True)
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                self.assertIn("Timestamp Server Signature verification: ok", checked.stdout)
                self.assertIn("Signature verification: ok", checked.stdout)

                # Both programs signed, timestamped and trusted; UninstallSHA256 is of the signed bytes.
                verified = self.mksetup("verify", "--json", "--ca", self.roots, output)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                report = json.loads(verified.stdout)
                self.assertTrue(report["ok"], report["problems"])
                for program in ("setupProgram", "uninstallProgram"):
                    signature = report["signatures"][program]
                    self.assertEqual((signature["signed"], signature["signer"], signature["digestMatches"],
                                      signature["trusted"]), (True, signer, True, True), program)
                    self.assertRegex(signature["timestamp"] or "", r"\d\d:\d\d:\d\d \d{4} GMT", program)
                text = self.mksetup("verify", output).stdout
                self.assertIn(f"uninstall program signed by {signer}, timestamped ", text)

    def test_unsigned_programs_are_reported_unsigned(self):
        built = self.build("unsigned/setup.exe")
        self.assertEqual(built.returncode, 0, built.stderr)
        report = json.loads(self.mksetup("verify", "--json", "unsigned/setup.exe").stdout)
        self.assertEqual(report["signatures"], {"setupProgram": {"signed": False},
                                                "uninstallProgram": {"signed": False}})
        refused = self.mksetup("verify", "--ca", self.roots, "unsigned/setup.exe")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("setup program: unsigned", refused.stdout)

    def test_changed_or_untrusted_signed_program_is_a_problem(self):
        built = self.build("changed/setup.exe", "--sign", self.file_cert, self.file_key)
        self.assertEqual(built.returncode, 0, built.stderr)
        path = os.path.join(self.folder, "changed", "setup.exe")
        # Roots that do not hold the publisher's certificate.
        other = self.mksetup("verify", "--ca", self.token_cert, "changed/setup.exe")
        self.assertEqual(other.returncode, 1, other.stdout)
        self.assertIn("whose certificates do not lead to the roots of --ca", other.stdout)
        # A byte of the stub's DOS text, which nothing but the signature covers.
        with open(path, "r+b") as f:
            f.seek(0x50)
            byte = f.read(1)
            f.seek(0x50)
            f.write(bytes([byte[0] ^ 0x20]))
        changed = self.mksetup("verify", "changed/setup.exe")
        self.assertEqual(changed.returncode, 1, changed.stdout)
        self.assertIn("setup program: its signature does not match its bytes", changed.stdout)

    def test_refused_signing_leaves_no_output(self):
        wrong_pin = f"pkcs11:token=publisher;object=signing;type=private;pin-value=9999"
        cases = [
            ("wrong PIN", ["--sign-pkcs11", SOFTHSM_MODULE, "--key-uri", wrong_pin, "--cert", self.token_cert], 1,
             "PIN incorrect"),
            ("no authority answers", ["--sign", self.file_cert, self.file_key, "--timestamp",
                                      f"http://127.0.0.1:{closed_port()}/"], 1, "signing the uninstall program"),
            ("no module", ["--key-uri", self.key_uri, "--cert", self.token_cert], 2, "--key-uri needs --sign-pkcs11"),
            ("not a URI", ["--sign-pkcs11", SOFTHSM_MODULE, "--key-uri", "signing", "--cert", self.token_cert], 2,
             "is not a PKCS#11 URI"),
            ("both kinds of key", self.token_signing() + ["--sign", self.file_cert, self.file_key], 2,
             "exclude each other"),
            ("timestamp unsigned", ["--timestamp", self.tsa_url], 2, "--timestamp needs a signature"),
            ("missing module", ["--sign-pkcs11", "/nonexistent/module.so", "--key-uri", self.key_uri, "--cert",
                                self.token_cert], 2, "PKCS#11 module: cannot read /nonexistent/module.so"),
        ]
        for name, signing, code, message in cases:
            with self.subTest(name):
                output = f"refused-{name.replace(' ', '-')}"
                built = self.build(f"{output}/setup.exe", *signing)
                self.assertEqual(built.returncode, code, built.stderr)
                self.assertIn(message, built.stderr)
                self.assertNotIn("9999", built.stderr)
                folder = os.path.join(self.folder, output)
                self.assertEqual(os.listdir(folder) if os.path.isdir(folder) else [], [])


if __name__ == "__main__":
    unittest.main()
