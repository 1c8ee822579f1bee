// CSetupArchive: the setup program's file, held open, the 24-byte trailer that locates its
// entries (at the end of the file, or before the certificate table of a signed one), and the data
// archive where it lies in place.
#include "setup_archive.h"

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

bool CSetupArchive::Open(const CString& strArchive, ArchiveTrailer* pTrailer)
{
    // Read sharing only: nobody may write, rename or delete the file while the run reads it.
    // The file is opened once: a later call for the same file reads what is held.
    bool bHeld = m_file.IsOpen() && m_file.GetFilePath() == strArchive;
    if (!bHeld && !m_file.Open(strArchive, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    // Held from here on, the file can no longer be renamed or replaced: checked once, now.
    if (!bHeld && m_bRunningImage && !IsRunningImage(m_file.GetOsHandle())) {
        m_report.Note(strArchive + ": not the file this program was started from (it was replaced after the start)");
        m_file.Close();
        return false;
    }
    HeldFileBytes file(m_file);
    // The record is filled even when no trailer is found (from the last 24 bytes).
    const char* pszProblem = nullptr;
    int64_t nEnd = FindArchiveTrailer(file, pTrailer, &pszProblem);
    if (nEnd < 0) {
        m_nLength = 0;
        if (pszProblem)
            m_report.Note(strArchive + ": " + pszProblem);
        return false;
    }
    m_nLength = nEnd - static_cast<int64_t>(kArchiveTrailerSize);
    return true;
}

ArchiveView CSetupArchive::Entries()
{
    // Entries are read only from before the trailer: in a signed file, never from the
    // certificate table, which the signature does not cover.
    ArchiveView view;
    view.pFile = &m_file;
    view.nLength = m_nLength;
    return view;
}

bool CSetupArchive::DataInPlace(const ArchiveTrailer& trailer, ArchiveView* pView)
{
    if (trailer.nSpannedParts > 1)
        return false;
    const ArchiveView whole = Entries();
    if (trailer.nSpannedOffset < 0 ||
        trailer.nSpannedOffset > whole.nLength - static_cast<int64_t>(kArchiveEntryHeaderSize))
        return false;
    unsigned char bytes[kArchiveEntryHeaderSize];
    if (m_file.Seek(trailer.nSpannedOffset, CFile::begin) < 0 || m_file.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    ArchiveEntryHeader header = DecodeEntryHeader(bytes);
    int64_t nStart = trailer.nSpannedOffset + static_cast<int64_t>(kArchiveEntryHeaderSize);
    if (header.dwMagic != kArchiveEntryMagic || header.dwCompressed != 0 || header.nStoredSize < 0 ||
        header.nStoredSize > whole.nLength - nStart)
        return false;
    pView->pFile = &m_file;
    pView->nStart = nStart;
    pView->nLength = header.nStoredSize;
    return true;
}
