// CFolderCreator: makes a folder exist, parents included, and tells whether a folder exists.
#pragma once

#include "framework/cstring.h"

class CFolderCreator {
public:
    CFolderCreator() = default;
    ~CFolderCreator() = default;
    CFolderCreator(const CFolderCreator&) = delete;
    CFolderCreator& operator=(const CFolderCreator&) = delete;

    // Creates strFolder and every missing folder above it; a trailing backslash is allowed.
    // Returns the length of the outermost folder it created (strFolder.Left of it), 0 for none.
    // Failures are not reported: callers that care ask FolderExists afterwards.
    int CreateFolder(const CString& strFolder);
    // TRUE when strFolder names an existing folder (not a file).
    BOOL FolderExists(const CString& strFolder);
};
