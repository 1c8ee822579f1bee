"""Setup programs built by the real mksetup in the user's language, under Wine: chosen by the UI
language (the locale Wine takes from LANG) or /LANG=, English for a language the project did not
pack, the project's own title in the language where it gives one (Title.de=); Arabic mirrored;
every button and label whole in the language's text. A run in one language
writes a log that the uninstaller, in another, removes in full. Screenshots of each run go to
<build>/screenshots/languages/."""

import contextlib
import glob
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

from install_checks import InstallationCleanup, logs, read, write
from resource_ids import IDCANCEL, IDOK, IDYES, SETUP
from scripted_user import Driven, screenshot
from wine_prefix import PROGRAM_FILES, PROGRAMS, RUN_WINE, built, to_windows, wine_path_of

MKSETUP = os.environ["MKSETUP"]
STUB = built(PROGRAMS, "setupstub.exe")
UNINSTALLER = built(PROGRAMS, "uninst.exe")
LANG_FOLDER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "lang")
DIALOG_FONT = "8 MS Shell Dlg 2"
MESSAGE_TEXT = 0xFFFF  # the static text of a message box


def translation(tag, section, name):
    """The text lang/<tag>.ini gives name in [section]."""
    current = None
    with open(os.path.join(LANG_FOLDER, tag + ".ini"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                current = line[1:-1]
            elif current == section and line.startswith(name + "="):
                return line[len(name) + 1:]
    raise KeyError(f"{tag}: {name}")


@contextlib.contextmanager
def locale(name):
    """Programs started meanwhile see this locale, and Wine makes its language their UI language."""
    saved = {key: os.environ.get(key) for key in ("LANG", "LC_ALL")}
    os.environ["LANG"] = os.environ["LC_ALL"] = name
    try:
        yield
    finally:
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value


def utf8_texts(out):
    return {int(m.group(1)): m.group(2) for m in re.finditer(r"^utf8 (\d+): (.*)$", out, re.M)}


class LanguagesTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-languages-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.product = f"Languages {os.getpid()}-{random.randrange(10**6)}"
        self.installed = InstallationCleanup()
        self.addCleanup(self.installed.clean)
        self.installed.remove_tree(PROGRAM_FILES + self.product)
        self.screenshots = os.path.join(os.environ["ONESETUP_BUILD_DIR"], "screenshots", "languages")
        os.makedirs(self.screenshots, exist_ok=True)
        write(os.path.join(self.scratch, "app", "readme.txt"), b"read me\r\n")

    def build(self, name, languages=None):
        write(os.path.join(self.scratch, name + ".ini"), (
            f"[Setup]\nTitle={self.product}\nTitle.de=Deutsch {self.product}\nTargetFolder=3\n"
            f"TargetPath={self.product}\nChooseFolder=1\n"
            f"Intro=Installs {self.product}.\nUninstaller={UNINSTALLER}\n" +
            (f"Languages={languages}\n" if languages is not None else "") +
            f"[Entry0]\nKind=1\nFolder=3\nPath={self.product}\nSourceDir=app\n").encode())
        packed = subprocess.run([MKSETUP, "build", name + ".ini", "-o", name + ".exe", "--stub", STUB, "-q"],
                                cwd=self.scratch, capture_output=True, text=True)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        return os.path.join(self.scratch, name + ".exe")

    def show(self, setup, args, shot):
        """The main dialog of setup with args: its button and label texts, whether it is mirrored,
        and its layout; a screenshot of the screen; then cancelled."""
        steps = [f"start {to_windows(setup)} {args}".rstrip(), f"dialog {SETUP.IDC_INTRO_TEXT}", "mirrored",
                 f"layout {DIALOG_FONT}"]
        steps += [f"utf8 {control}" for control in (0, IDOK, IDCANCEL, SETUP.IDC_DEST_LABEL, SETUP.IDC_DEST_BROWSE)]
        steps += ["sync shot", f"click {IDCANCEL}", "exit 20"]
        user = Driven(steps, on_sync={"shot": lambda: screenshot(os.path.join(self.screenshots, shot + ".png"))})
        code, out = user.run()
        self.assertEqual(code, 0, out)
        return out

    def expect_whole(self, out):
        """Every visible button and label holds its text: what it needs in the dialog's font
        against its size (a button keeps a margin of a dialog unit and a half on each side)."""
        unit_x = int(re.search(r"^window dpi \d+ awareness -?\d+ client \d+ \d+ units (\d+) \d+$", out, re.M).group(1))
        for m in re.finditer(r"^control (-?\d+) (\S+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) needs (\d+) (\d+)$", out, re.M):
            control, kind = int(m.group(1)), m.group(2)
            left, top, right, bottom, need_x, need_y = map(int, m.groups()[2:])
            if control in (SETUP.IDC_INTRO_TEXT, SETUP.IDC_DEST_FOLDER) or kind == "Static" and control == -1:
                continue
            margin = 2 * (3 * unit_x // 4) if kind == "Button" else 0
            self.assertLessEqual(need_x + margin, right - left, f"control {control} is cut: {m.group(0)}")
            self.assertLessEqual(need_y, bottom - top, f"control {control} is cut: {m.group(0)}")

    def test_the_language_is_the_users_or_the_command_lines(self):
        every = self.build("every")
        german_only = self.build("german", "de")
        # (locale, setup program, arguments, language expected, screenshot)
        cases = (("ja_JP.UTF-8", every, "", "ja", "setup_ui_ja"),
                 ("de_AT.UTF-8", every, "", "de", "setup_ui_de_AT"),
                 ("tr_TR.UTF-8", every, "", "tr", "setup_ui_tr"),
                 ("fr_FR.UTF-8", every, "/LANG=ko", "ko", "setup_lang_ko"),
                 ("fr_FR.UTF-8", every, "/LANG=pt-br", "pt-BR", "setup_lang_pt-BR"),
                 ("de_DE.UTF-8", every, "/LANG=en", "en", "setup_lang_en"),
                 ("de_DE.UTF-8", every, "/LANG=xx", "en", "setup_lang_unknown"),
                 ("fr_FR.UTF-8", german_only, "", "en", "setup_not_packed_fr"),
                 ("en_US.UTF-8", german_only, "/LANG=de", "de", "setup_packed_de"),
                 ("ar_EG.UTF-8", every, "", "ar", "setup_ui_ar"))
        for name, setup, args, expected, shot in cases:
            with self.subTest(locale=name, args=args), locale(name):
                out = self.show(setup, args, shot)
                texts = utf8_texts(out)
                install = "&Install" if expected == "en" else translation(expected, "Setup", "IDD_SETUP.IDOK")
                cancel = "Cancel" if expected == "en" else translation(expected, "Setup", "IDD_SETUP.IDCANCEL")
                # The project's title has a German form (Title.de=): the caption in German only.
                self.assertEqual(texts[0], ("Deutsch " if expected == "de" else "") + self.product)
                self.assertEqual(texts[IDOK], install)
                self.assertEqual(texts[IDCANCEL], cancel)
                self.assertIn(f"mirrored {1 if expected == 'ar' else 0}", out)
                self.expect_whole(out)

    def test_a_log_written_in_one_language_is_removed_in_another(self):
        setup = self.build("every")
        before = logs()
        run_log = os.path.join(self.scratch, "run.txt")
        with locale("de_DE.UTF-8"):
            installed = subprocess.run([RUN_WINE, to_windows(setup), "/S", "/LOG=" + to_windows(run_log)],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       timeout=180)
        self.assertEqual(installed.returncode, 0, read(run_log).decode("utf-8", "replace"))
        [log] = logs() - before
        text = read(log)
        text = text[2:].decode("utf-16-le") if text.startswith(b"\xff\xfe") else text.decode("latin-1")
        for name in ("IDS_STATUS_INSTALLING", "IDS_INSTALL_FINISHED", "IDS_SETUP_NAME"):
            self.assertNotIn(translation("de", "Setup", name), text)
        folder = wine_path_of(PROGRAM_FILES + self.product)
        self.assertTrue(os.path.isdir(folder))

        uninstaller = glob.glob(os.path.join(os.path.dirname(log), "uninst.exe"))[0]
        # The boxes are found by their text control: "box" would print the text in the ANSI code page.
        steps = [f"start {to_windows(uninstaller)} {to_windows(log)}", f"dialog {MESSAGE_TEXT}", f"utf8 {MESSAGE_TEXT}",
                 "sync confirm", f"click {IDYES}", "gone", f"dialog {MESSAGE_TEXT}", f"utf8 {MESSAGE_TEXT}",
                 f"click {IDOK}", "exit 30"]
        with locale("fr_FR.UTF-8"):
            user = Driven(steps, on_sync={"confirm": lambda: screenshot(
                os.path.join(self.screenshots, "uninstall_fr_confirm.png"))}, timeout=180)
            code, out = user.run()
        self.assertEqual(code, 0, out)
        confirm, summary = re.findall(rf"^utf8 {MESSAGE_TEXT}: (.*)$", out, re.M)
        self.assertTrue(confirm.startswith(translation("fr", "Uninstall", "IDS_CONFIRM_FOLDER")), confirm)
        self.assertTrue(summary.startswith(translation("fr", "Uninstall", "IDS_DONE")), summary)
        self.assertFalse(os.path.exists(folder))
        self.assertFalse(os.path.exists(log))


if __name__ == "__main__":
    unittest.main()
