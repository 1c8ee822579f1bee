// CInstaller::ReadTrailer: the 24 bytes at the end of the archive file that locate its entries.
#include "installer.h"

#include "framework/file.h"

bool CInstaller::ReadTrailer(const CString& strArchive, ArchiveTrailer* pTrailer)
{
    CFile archive;
    if (!archive.Open(strArchive, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    if (static_cast<uint64_t>(archive.GetLength()) < kArchiveTrailerSize)
        return false;
    archive.Seek(-static_cast<int64_t>(kArchiveTrailerSize), CFile::end);
    unsigned char bytes[kArchiveTrailerSize] = {};
    archive.Read(bytes, sizeof bytes);
    // The record is filled even when the magic is wrong; only the magic decides.
    *pTrailer = DecodeArchiveTrailer(bytes);
    return pTrailer->dwMagic == kArchiveTrailerMagic;
}
