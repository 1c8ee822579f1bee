// One archive entry extracted from a file named by its path into another: the tests' way to read
// what an archive holds (the setup program reads its entries through the one handle it holds).
#pragma once

#include <cstdint>
#include "archive/extract_entry.h"

// Opens strArchive and strDest (created or truncated, or extended when bAppend is set) and
// extracts as ExtractArchiveEntry does. False also when a file cannot be opened. A failure after
// the destination was opened leaves it as it was opened.
bool ExtractArchiveEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend);
