"""Resource ids of the programs under test, read from their resource headers, so that the tests
name controls and strings as the code does (SETUP.IDC_INTRO_TEXT, not 1002)."""

import os
import re

from wine_prefix import ROOT

# Ids that Windows itself gives: the buttons of dialogs and message boxes, and the static
# control that holds a message box's text.
IDOK = 1
IDCANCEL = 2
IDYES = 6
MESSAGE_BOX_TEXT = 0xFFFF

_DEFINE = re.compile(r"^\s*#define\s+(ID[A-Z0-9_]*)\s+\(?(-?\d+)\)?\s*$")


class ResourceIds:
    """The #define ID... lines of one header as attributes; an unknown name raises
    AttributeError naming the header."""

    def __init__(self, header):
        self._header = header
        with open(os.path.join(ROOT, header), encoding="utf-8") as f:
            for line in f:
                match = _DEFINE.match(line)
                if match:
                    setattr(self, match.group(1), int(match.group(2)))

    def __getattr__(self, name):
        raise AttributeError(f"{self._header} defines no {name}")


SETUP = ResourceIds("src/res/resource.h")
