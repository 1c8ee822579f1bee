// The file version of a Windows program, read from the fixed part of its version resource.
#pragma once

#include <cstdint>
#include "cstring.h"
#include "file.h"

// The file version (dwFileVersionMS, then dwFileVersionLS, of the VS_FIXEDFILEINFO of the
// program's version resource) as one number, so that a later version compares greater. Read
// through the open file, which must be readable (the position moves); false, with *pnVersion
// 0, for a file that is no PE program, has no version resource or cannot be read. Nothing is
// taken from beyond the file's end, wherever a damaged header points.
bool ReadFileVersion(CFile& file, uint64_t* pnVersion);

// A version as ReadFileVersion gives it, in the usual form: "1.0.0.0".
CString FileVersionText(uint64_t nVersion);
