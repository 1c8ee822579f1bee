// Reparse points (symbolic links, junctions, mount points) on the paths a removal deletes, the
// uninstaller's or an update's: none deletes through one, so a log cannot lead it into folders
// the product does not own.
#pragma once

#include "framework/cstring.h"

// The length of a full path's root with its backslash: 3 for "C:\", that of "\\server\share\";
// 0 for anything else, so that every part of such a path is looked at.
int PathRootLength(const CString& strFull);

// The first reparse point on strPath, made full: a folder on the way below its root (a drive's
// "C:\" or a share's "\\server\share\"), or the item itself; without a final backslash. Empty
// when there is none. A part that does not exist ends the search: nothing below it exists either.
// Each part is looked at without a final backslash: Wine reports a linked folder named with one
// as the folder it points at.
CString ReparsePointOnPath(const CString& strPath);
