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
    // Failures are not reported: callers that care ask FolderExists afterwards.
    void CreateFolder(const CString& strFolder);
    // TRUE when strFolder names an existing folder (not a file).
    BOOL FolderExists(const CString& strFolder);
};
