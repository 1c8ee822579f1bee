// Removing what an installation log lists, and the account of what was removed and what was
// left.
#pragma once

#include <functional>
#include <vector>

#include "framework/cstring.h"
#include "install_log/install_log.h"

// An item that stayed, with the string id of the reason and, for unexpected errors, the
// system's error code.
struct LeftItem {
    CString strPath;
    unsigned nReasonId;
    DWORD dwError;
};

struct RemovalReport {
    int nFilesRemoved = 0;
    int nShortcutsRemoved = 0;
    int nFoldersRemoved = 0;
    // Product keys removed from the list of installed programs.
    int nKeysRemoved = 0;
    bool bLogRemoved = false;
    // Items were left: the log now lists exactly those, for a second run.
    bool bLogKept = false;
    // Listed items that did not exist any more: not an error.
    int nAlreadyGone = 0;
    std::vector<LeftItem> left;
    // Files in use, and then the folders that hold them, deleted at the next restart: not left.
    int nAtRestart = 0;
};

// Called before each item with its path, the number of items done and the number of all
// items (known once the folders have been gathered), so that progress can be shown.
using RemovalStep = std::function<void(const CString& strPath, int nDone, int nTotal)>;

// Adds to held the files and shortcuts the log lists that another program holds now, so that
// they cannot be deleted (never the uninstaller's own file, which the removal leaves anyway).
void AddHeldListedFiles(const CInstallLog& log, std::vector<CString>& held);

// Deletes the log's files, then its shortcuts, then each listed folder that is now empty,
// deepest first (never a protected folder), then each product key the log lists under the list of
// installed programs (nothing else in the registry, whatever the log says), then the log itself;
// when items are left, the log is
// rewritten to list exactly those instead. Folders between a listed item
// and a listed folder above it count as listed. The program's own file is never deleted, and
// nothing that is, or lies behind, a reparse point: such items are left and reported.
// With bHeldAtRestart (an elevated removal: the system takes the request from such a process only),
// a file another program holds is deleted at the next restart instead of being left, and so are
// the folders it keeps (deleted then if empty).
RemovalReport RemoveLoggedItems(const CInstallLog& log, const RemovalStep& onStep, bool bHeldAtRestart = false);
