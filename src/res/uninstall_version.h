// The uninstaller's version, the one place it is set: uninstall.rc builds its version resource
// from it. Every product installed by any setup program shares the one uninst.exe in the Windows
// folder, and a setup program replaces it only with an equal or newer version. Raise the version
// whenever the uninstaller changes: one of the same version is replaced, so a setup program built
// before the change would put the earlier uninstaller back.
// Read by the resource compiler too, so plain #defines only.
#pragma once

#define UNINSTALL_VERSION_MAJOR 1
#define UNINSTALL_VERSION_MINOR 2
#define UNINSTALL_VERSION_PATCH 0

// "1.0.0", made from the numbers above.
#define UNINSTALL_VERSION_TEXT_OF(major, minor, patch) #major "." #minor "." #patch
#define UNINSTALL_VERSION_TEXT_FROM(major, minor, patch) UNINSTALL_VERSION_TEXT_OF(major, minor, patch)
#define UNINSTALL_VERSION_TEXT \
    UNINSTALL_VERSION_TEXT_FROM(UNINSTALL_VERSION_MAJOR, UNINSTALL_VERSION_MINOR, UNINSTALL_VERSION_PATCH)
