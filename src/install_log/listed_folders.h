// The folders an installation log accounts for, in the order they can be removed: shared by the
// uninstaller and the setup program, which removes what an earlier installation left.
#pragma once

#include <vector>

#include "framework/cstring.h"
#include "install_log.h"
#include "protected_folders.h"

struct ListedFolder {
    CString strPath;
    CString strComparable;
    // The log lists it; else it lies between a listed item and a listed folder above it.
    bool bListed = false;
};

// The listed folders and those between them and the listed items, each once, deepest first;
// among equals in reverse name order, so that the result does not depend on the log's order.
std::vector<ListedFolder> FoldersDeepestFirst(const CInstallLog& log, const CProtectedFolders& protectedFolders);
