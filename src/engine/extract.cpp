// CInstaller::ExtractEntry: the engine's door to the archive reader.
#include "installer.h"
#include "archive/extract_entry.h"

bool CInstaller::ExtractEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend)
{
    return ExtractArchiveEntry(strArchive, strDest, nOffset, bAppend);
}
