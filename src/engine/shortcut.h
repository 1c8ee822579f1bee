// Shell shortcut files, and the two path functions shortcut names are made with.
#pragma once

#include "framework/cstring.h"

// Writes the shortcut file strLinkPath pointing to strTarget with the command-line
// arguments strArguments; its description is the shortcut file's own name. Uses the shell's
// link object through COM, which must be initialised on the calling thread. True when the
// file was saved; false, with nothing written, when the shell object is not available or
// the path or the target does not fit MAX_PATH UTF-16 units with its terminator.
bool CreateShortcut(const CString& strLinkPath, const CString& strTarget, const CString& strArguments);

// The text after the last backslash; the whole text when there is none.
CString GetPathFileName(const CString& strPath);
// GetPathFileName cut before its last dot; the whole file name when it has no dot.
CString GetPathFileTitle(const CString& strPath);
