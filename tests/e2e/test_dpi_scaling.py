"""The setup program at 100%, 150% and 200% scale (the prefix's LogPixels): per-monitor DPI aware,
its main dialog laid out for the DPI with every text whole, and the backdrop's title drawn to the
same scale. A screenshot of the screen at each scale goes to <build>/screenshots/."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import setup_fixture
from install_checks import read
from resource_ids import IDCANCEL, IDOK, SETUP
from scripted_user import Driven, screenshot
from wine_prefix import PROGRAMS, RUN_WINE, built, to_windows

# LogPixels and the scale it stands for; 96 comes first: the other scales are measured against it.
SCALES = ((96, 1.0), (144, 1.5), (192, 2.0))
# Where Wine 8 takes the system's DPI from (winecfg's "Screen resolution" writes it).
DPI_KEY = "HKCU\\Control Panel\\Desktop"
# The dialog templates' font (src/res/setup.rc: DS_SHELLFONT makes "MS Shell Dlg" this one).
DIALOG_FONT = "8 MS Shell Dlg 2"
PER_MONITOR_AWARE = 2  # DPI_AWARENESS_PER_MONITOR_AWARE
INTRO = ("Welcome to Acme Editor.\\n\\nThis program installs Acme Editor on your computer. Close all other "
         "programs before you continue.")


def set_log_pixels(value):
    """Sets the DPI that programs started from now on see; None removes the value again (the
    prefix has none of its own: 96 DPI)."""
    if value is None:
        args = ["reg", "delete", DPI_KEY, "/v", "LogPixels", "/f"]
    else:
        args = ["reg", "add", DPI_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(value), "/f"]
    subprocess.run([RUN_WINE] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=value is not None)


def parse_layout(out):
    """The driver's "layout" lines: the window's figures and each control by its id."""
    window = re.search(r"^window dpi (\d+) awareness (-?\d+) client (\d+) (\d+) units (\d+) (\d+)$", out, re.M)
    if not window:
        raise AssertionError(f"no layout in the driver's output:\n{out}")
    dpi, awareness, width, height, unit_x, unit_y = map(int, window.groups())
    controls = {}
    for match in re.finditer(r"^control (-?\d+) (\S+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) needs (\d+) (\d+)$", out, re.M):
        control_id, kind = int(match.group(1)), match.group(2)
        left, top, right, bottom, need_x, need_y = map(int, match.groups()[2:])
        controls.setdefault(control_id, []).append({"kind": kind, "rect": (left, top, right, bottom),
                                                     "needs": (need_x, need_y)})
    return {"dpi": dpi, "awareness": awareness, "client": (width, height), "units": (unit_x, unit_y),
            "controls": controls}


def white_title_box(shot):
    """The bounding box (x, y, width, height) of the backdrop title's white pixels, the only pixels
    with much red in the screen's top third (the dialog hidden)."""
    box = subprocess.run(["convert", shot, "-crop", "1024x256+0+0", "+repage", "-channel", "R", "-separate",
                          "-threshold", "80%", "-format", "%@", "info:"], capture_output=True, text=True,
                         check=True).stdout
    width, height, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", box).groups())
    return x, y, width, height


class DpiScalingTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="onesetup-dpi-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.addCleanup(set_log_pixels, None)
        self.screenshots = os.path.join(os.environ["ONESETUP_BUILD_DIR"], "screenshots")
        os.makedirs(self.screenshots, exist_ok=True)
        path = os.path.join(self.scratch, "setup.exe")
        # ChooseFolder shows the destination's controls: the introduction makes room for them.
        setup_fixture.write_setup(path, read(built(PROGRAMS, "setupstub.exe")),
                                  "[Setup]\nTitle=Acme Editor\nTargetFolder=3\nTargetPath=Acme Editor\n"
                                  "ChooseFolder=1\nEntries=0\n", INTRO, read(built(PROGRAMS, "uninst.exe")), b"")
        self.setup = path

    def run_at(self, log_pixels):
        """The main dialog's layout at this LogPixels, and the box of the backdrop's title once the
        dialog is hidden; a screenshot of each. The setup program is cancelled afterwards."""
        set_log_pixels(log_pixels)
        shots = {name: os.path.join(self.screenshots, f"dpi_{log_pixels}_{name}.png") for name in ("setup", "backdrop")}
        user = Driven([f"start {to_windows(self.setup)}", f"dialog {SETUP.IDC_INTRO_TEXT}", f"layout {DIALOG_FONT}",
                       "sync setup", "hide", "sync backdrop", f"click {IDCANCEL}", "exit 20"],
                      on_sync={name: (lambda path=path: screenshot(path)) for name, path in shots.items()})
        code, out = user.run()
        self.assertEqual(code, 0, out)
        self.assertEqual(user.synced, {"setup", "backdrop"})
        return parse_layout(out), white_title_box(shots["backdrop"])

    def test_dialog_and_backdrop_at_each_scale(self):
        reference = None
        for log_pixels, scale in SCALES:
            with self.subTest(log_pixels=log_pixels):
                layout, title = self.run_at(log_pixels)
                self.assertEqual(layout["dpi"], log_pixels)
                self.assertEqual(layout["awareness"], PER_MONITOR_AWARE)
                self.expect_template_font(layout)
                self.expect_whole_texts(layout)
                if reference is None:
                    reference = layout, title
                    continue
                self.expect_scaled(reference, (layout, title), scale)

    def expect_template_font(self, layout):
        """The font measured with is the dialog's: the OK button (60 x 14 dialog units) has the
        size those units give in it."""
        unit_x, unit_y = layout["units"]
        left, top, right, bottom = layout["controls"][IDOK][0]["rect"]
        self.assertAlmostEqual(right - left, 60 * unit_x / 4, delta=1)
        self.assertAlmostEqual(bottom - top, 14 * unit_y / 8, delta=1)

    def expect_whole_texts(self, layout):
        """Each visible text fits its control; a button's keeps a margin of a dialog unit and a
        half on each side; the introduction ends above the destination's label."""
        margin = 3 * layout["units"][0] // 4
        for control_id in (SETUP.IDC_INTRO_TEXT, SETUP.IDC_DEST_LABEL, SETUP.IDC_DEST_FOLDER, SETUP.IDC_DEST_BROWSE,
                           IDOK, IDCANCEL):
            [control] = layout["controls"][control_id]
            left, top, right, bottom = control["rect"]
            need_x, need_y = control["needs"]
            room_x = right - left - (2 * margin if control["kind"] == "Button" else 0)
            if control["kind"] != "Edit":  # an edit box scrolls a long folder
                self.assertLessEqual(need_x, room_x, f"control {control_id} is too narrow: {control}")
            self.assertLessEqual(need_y, bottom - top, f"control {control_id} is too low: {control}")
        intro_bottom = layout["controls"][SETUP.IDC_INTRO_TEXT][0]["rect"][3]
        self.assertLess(intro_bottom, layout["controls"][SETUP.IDC_DEST_LABEL][0]["rect"][1])

    def expect_scaled(self, reference, measured, scale):
        """The dialog, its buttons and the backdrop's title grew by the scale (within the
        rounding of font sizes, 10%); the title starts at its place scaled."""
        (base_layout, base_title), (layout, title) = reference, measured
        for name, base, now in (("client width", base_layout["client"][0], layout["client"][0]),
                                ("client height", base_layout["client"][1], layout["client"][1]),
                                ("OK width", self.width(base_layout, IDOK), self.width(layout, IDOK)),
                                ("title height", base_title[3], title[3])):
            self.assertAlmostEqual(now / base, scale, delta=0.1 * scale, msg=f"{name}: {base} -> {now}")
        self.assertAlmostEqual(title[0], base_title[0] * scale, delta=3 * scale)

    @staticmethod
    def width(layout, control_id):
        left, _, right, _ = layout["controls"][control_id][0]["rect"]
        return right - left


if __name__ == "__main__":
    unittest.main()
