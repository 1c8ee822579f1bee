// CInstaller::ReadTrailer: the setup program's file, held open, and the 24-byte trailer that
// locates its entries: at the end of the file, or before the certificate table of a signed one.
#include "installer.h"

#include <algorithm>
#include "archive/archive_end.h"
#include "framework/running_image.h"

namespace {

// The held file as archive_end.h reads it: every read is inside the file.
class HeldFileBytes : public RandomAccessBytes {
public:
    // A length that cannot be had (-1: an error the file keeps) reads as an empty file.
    explicit HeldFileBytes(CFile& file)
        : m_file(file), m_nSize(static_cast<uint64_t>(std::max<int64_t>(file.GetLength(), 0)))
    {
    }
    uint64_t Size() const override { return m_nSize; }
    bool ReadAt(uint64_t nOffset, void* p, size_t n) override
    {
        return m_file.Seek(static_cast<int64_t>(nOffset), CFile::begin) >= 0 &&
               m_file.Read(p, static_cast<UINT>(n)) == n;
    }

private:
    CFile& m_file;
    uint64_t m_nSize;
};

}  // namespace

bool CInstaller::ReadTrailer(const CString& strArchive, ArchiveTrailer* pTrailer)
{
    // Read sharing only: nobody may write, rename or delete the file while the run reads it.
    // The file is opened once: a later call for the same file reads what is held.
    bool bHeld = m_archive.IsOpen() && m_archive.GetFilePath() == strArchive;
    if (!bHeld && !m_archive.Open(strArchive, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    // Held from here on, the file can no longer be renamed or replaced: checked once, now.
    if (!bHeld && m_bRunningImage && !IsRunningImage(m_archive.GetOsHandle())) {
        Note(strArchive + ": not the file this program was started from (it was replaced after the start)");
        m_archive.Close();
        return false;
    }
    HeldFileBytes file(m_archive);
    // The record is filled even when no trailer is found (from the last 24 bytes).
    const char* pszProblem = nullptr;
    int64_t nEnd = FindArchiveTrailer(file, pTrailer, &pszProblem);
    if (nEnd < 0) {
        m_nArchiveLength = 0;
        if (pszProblem)
            Note(strArchive + ": " + pszProblem);
        return false;
    }
    m_nArchiveLength = nEnd - static_cast<int64_t>(kArchiveTrailerSize);
    return true;
}

ArchiveView CInstaller::SetupArchive()
{
    // Entries are read only from before the trailer: in a signed file, never from the
    // certificate table, which the signature does not cover.
    ArchiveView view;
    view.pFile = &m_archive;
    view.nLength = m_nArchiveLength;
    return view;
}
