// Deleting one listed file or folder through a handle: opened without following links, checked
// there, deleted there, so that no name is looked up again between the check and the delete.
#pragma once

#include <windows.h>

#include "framework/cstring.h"

enum class HeldDelete {
    deleted,
    link,     // the item is a reparse point, or the name led elsewhere (a folder on its way was a link)
    refused,  // the system refused (missing, in use, not empty, access denied, ...): see the error
};

// Deletes the file (bFolder false) or the empty folder strPath, only when the handle opened on it
// is no reparse point and its final path is strPath itself. *pdwError receives the system's error
// for refused: ERROR_DIRECTORY / ERROR_ACCESS_DENIED when the item is not of the kind expected.
HeldDelete DeleteHeldItem(const CString& strPath, bool bFolder, DWORD* pdwError);
