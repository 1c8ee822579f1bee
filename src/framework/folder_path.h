// Paths taken apart and compared: the forms in which the programs tell whether two names are one
// file or folder, and which folder holds an item.
#pragma once

#include "cstring.h"

// A path in one comparable form: full, lower case, single backslashes, ending in a backslash
// (files too, so that any two paths compare alike).
CString ComparablePath(const CString& strPath);

// How many folders deep a comparable folder lies ("c:\" is 1, "c:\a\" is 2).
int FolderDepth(const CString& strComparable);

// The folder that holds strPath, with its final backslash; empty at a root.
CString ParentFolder(const CString& strPath);

// The folder part of a full path up to its last backslash, which it keeps; empty without one.
CString FolderOf(const CString& strPath);
