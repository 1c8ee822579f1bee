// ExtractArchiveEntry between two files named by their paths.
#include "extract_file.h"

bool ExtractArchiveEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend)
{
    CFile archive;
    if (!archive.Open(strArchive, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    CFile dest;
    // Without bAppend, modeCreate truncates the destination. With it, modeNoTruncate keeps the old
    // bytes, and SeekToEnd makes the extraction land after them.
    UINT nDestFlags = CFile::modeCreate | CFile::modeWrite | (bAppend ? static_cast<UINT>(CFile::modeNoTruncate) : 0u);
    if (!dest.Open(strDest, nDestFlags) || dest.SeekToEnd() < 0)
        return false;
    return ExtractArchiveEntry(WholeArchive(archive), nOffset, dest);
}
