// CInstaller::ReadTrailer: the setup program's file, held open, and the 24 bytes at its end
// that locate its entries.
#include "installer.h"

bool CInstaller::ReadTrailer(const CString& strArchive, ArchiveTrailer* pTrailer)
{
    // Read sharing only: nobody may write, rename or delete the file while the run reads it.
    // The file is opened once: a later call for the same file reads what is held.
    bool bHeld = m_archive.IsOpen() && m_archive.GetFilePath() == strArchive;
    if (!bHeld && !m_archive.Open(strArchive, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    if (static_cast<uint64_t>(m_archive.GetLength()) < kArchiveTrailerSize)
        return false;
    m_archive.Seek(-static_cast<int64_t>(kArchiveTrailerSize), CFile::end);
    unsigned char bytes[kArchiveTrailerSize] = {};
    m_archive.Read(bytes, sizeof bytes);
    // The record is filled even when the magic is wrong; only the magic decides.
    *pTrailer = DecodeArchiveTrailer(bytes);
    return pTrailer->dwMagic == kArchiveTrailerMagic;
}

ArchiveView CInstaller::SetupArchive()
{
    return WholeArchive(m_archive);
}
