// Writing a file under a temporary name beside its target and renaming it over the target once
// it is complete and checked, so that no target is ever left half-written.
#pragma once

#include <functional>
#include <windows.h>
#include "framework/cstring.h"
#include "framework/file.h"

// Why a file could not be written: the system's error, or content that failed its check.
struct WriteFailure {
    DWORD dwError = 0;
    bool bDamaged = false;
};

// Creates a new file with an unpredictable name in strTarget's folder (never an existing file
// or link), lets write fill it (write returns false for content that fails its check), and
// renames it over strTarget. False with *pFailure filled when anything fails: the temporary
// file is gone then, and an existing target is untouched. When write fails without an error of
// the temporary file, the content is taken as damaged; errors of write's source are for the
// caller to find in that source.
bool ReplaceFile(const CString& strTarget, const std::function<bool(CFile&)>& write, WriteFailure* pFailure);

// The system's description of an error (no line break at its end); the number when it has none.
CString SystemErrorText(DWORD dwError);
