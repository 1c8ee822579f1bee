"""A setup program killed mid-run (SIGKILL of its Wine process, as a crash ends it): the next run
leaves the machine as a clean install does, or the uninstaller leaves nothing of the product.
A few fixed points of bench/crash.py, which tries many random ones."""

import os
import shutil
import sys
import tempfile
import unittest

from wine_prefix import DRIVE_C, PROGRAMS, RUN_WINE, built, to_windows

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from crash import CrashBench  # noqa: E402


class PrefixTools:
    """What CrashBench needs of the programs and the prefix, as the tests have them."""

    def __init__(self):
        self.mksetup = os.environ["MKSETUP"]
        self.stub = built(PROGRAMS, "setupstub.exe")
        self.uninstaller = built(PROGRAMS, "uninst.exe")
        self.wine = RUN_WINE

    @staticmethod
    def drive_c(*parts):
        return os.path.join(DRIVE_C, *parts)

    @staticmethod
    def windows_path(path):
        return to_windows(os.path.abspath(path))


class CrashRecoveryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="onesetup-crash-")
        cls.bench = CrashBench(PrefixTools(), cls.work, files=400, seed=1)
        cls.bench.build()
        cls.bench.reference()

    @classmethod
    def tearDownClass(cls):
        cls.bench.clean()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_killed_runs_are_recovered(self):
        # (an update of an earlier version, when in the install it is killed, what runs next)
        cases = [
            (False, 0.3, "next run"),
            (False, 0.7, "next run"),
            (False, 0.5, "uninstaller"),
            (True, 0.3, "next run"),
            (True, 0.7, "next run"),
            (True, 0.5, "uninstaller"),
        ]
        for update, fraction, after in cases:
            with self.subTest(update=update, fraction=fraction, after=after):
                # The point is a share of a reference install's time: on a machine that got faster
                # meanwhile the run may end first, and the round is tried again earlier.
                for attempt in range(3):
                    killed, recovered = self.bench.round(update, fraction * 0.6 ** attempt, after == "uninstaller")
                    if killed:
                        break
                self.assertTrue(killed, "the setup program had ended before it was killed")
                self.assertTrue(recovered)


if __name__ == "__main__":
    unittest.main()
