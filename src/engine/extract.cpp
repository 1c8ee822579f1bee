// CInstaller::ExtractEntry: the engine's door to the archive reader.
#include "installer.h"

bool CInstaller::ExtractEntry(const ArchiveView& archive, const CString& strDest, int32_t nOffset)
{
    CFile dest;
    if (!dest.Open(strDest, CFile::modeCreate | CFile::modeWrite))
        return false;
    return m_extractor.Extract(archive, nOffset, dest);
}
