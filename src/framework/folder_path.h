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

// Whether strPath names a stream of a file or folder: a colon anywhere but after a drive letter
// ("C:\Windows:x.log", "C:\Windows\Temp:x.log", "log.txt::$DATA"); a \\?\ prefix is looked past.
bool NamesStream(const CString& strPath);

// Whether strPath names a file on a drive or a share as the system takes it: not a device ("CON",
// "nul.txt", "C:\logs\com1.log": the system makes them "\\.\CON", ...; "\\.\C:\x"), not an object
// path ("\\?\GLOBALROOT\..."), not a stream. Relative paths count from the current folder.
bool IsPlainFilePath(const CString& strPath);
