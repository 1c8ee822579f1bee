// CSetupArchive::ExtractSpanned: the data archive from its first part and its continuation
// volumes, each asked for in the volume prompt (a silent run looks for them).
#include "setup_archive.h"

#include "archive/content_crc.h"
#include "archive/sha256.h"
#include "archive/volume.h"
#include "archive/volume_literals.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "script/script_layout.h"
#include "ui/volume_prompt_dlg.h"

namespace {

// Shows the prompt for continuation volume nIndex until the user names that volume. False
// when the user gives up or the prompt cannot be shown at all.
bool AskForVolume(CVolumePromptDlg& dlg, int32_t nIndex, CString* pstrPath)
{
    for (;;) {
        INT_PTR nResult = dlg.DoModal();
        // -1: the dialog could not be created; asking again would fail the same way forever.
        if (nResult == IDCANCEL || nResult == -1)
            return false;
        *pstrPath = dlg.GetVolumePath();
        int32_t nPayloadSize = 0;
        if (CheckVolumeFile(*pstrPath, nIndex, &nPayloadSize))
            return true;
        AfxMessageBox(IDS_WRONG_VOLUME, MB_OK);
    }
}

// Opens the volume at strPath and appends its piece to dest; *pnCrc receives the CRC-32 of the
// piece, and the piece is added to *pSha when it is given. False when the volume cannot be
// opened, its trailer is not volume nIndex's any more, it ends early, or a read or write fails
// (the file keeps the error).
bool AppendVolume(const CString& strPath, int32_t nIndex, CFile& volume, CFile& dest, uint32_t* pnCrc, Sha256* pSha)
{
    if (!volume.Open(strPath, CFile::modeRead | CFile::shareDenyWrite) || dest.SeekToEnd() < 0)
        return false;
    VolumeTrailer trailer;
    if (!ReadVolumeTrailer(volume, &trailer))
        return false;
    if (trailer.nVolumeIndex != nIndex || trailer.dwMagic != kVolumeTrailerMagic)
        return false;
    return CopyVolumePiece(volume, dest, volume.GetLength() - static_cast<int64_t>(kVolumeTrailerSize),
                           kVolumeCopyChunkSize, pnCrc, pSha);
}

CString PartKey(const char* pszFormat, int32_t nPart)
{
    CString strKey;
    strKey.Format(pszFormat, nPart);
    return strKey;
}

// The CRC-32 the script records for part nPart; false when it records none.
bool PartCrc(const IniText& script, int32_t nPart, uint32_t* pnCrc)
{
    return ParseCrc32(script.GetString(kSectionMain, PartKey(kKeyVolumeCrcFormat, nPart).str(), "").c_str(), pnCrc);
}

// The SHA-256 the script records for part nPart; false when it records none.
bool PartSha256(const IniText& script, int32_t nPart, Sha256Digest* pDigest)
{
    return ParseSha256(script.GetString(kSectionMain, PartKey(kKeyVolumeSha256Format, nPart).str(), "").c_str(),
                       pDigest);
}

}  // namespace

bool CSetupArchive::ExtractSpanned(const ArchiveTrailer& trailer, const IniText& script, CFile& dest)
{
    // Each part is checked against the sum the builder recorded (setup programs without sums
    // are taken as they are): no part of another build, nor a damaged one, reaches the archive.
    ContentCheck firstPart;
    firstPart.bCrc = PartCrc(script, 1, &firstPart.nCrc);
    if (dest.SeekToEnd() < 0 || !m_extractor.Extract(Entries(), trailer.nSpannedOffset, dest, &firstPart)) {
        if (m_report.FailedOnFile(m_file) || m_report.FailedOnFile(dest))
            return false;
        return m_report.Fail(RunFailure::damagedSetup,
                             m_file.GetFilePath() + ": the first part of the data cannot be read");
    }

    const CString strFolder(kVolumeDefaultFolder);
    for (int32_t c = 1; c < trailer.nSpannedParts; ++c) {
        char volumeName[kVolumeFileNameSize];
        FormatVolumeFileName(c + 1, volumeName);
        const CString strFileName(volumeName);
        CVolumePromptDlg dlg(strFolder, strFileName, c);
        // The digest, where the script records one, is what a forged volume cannot match.
        uint32_t nExpected = 0;
        bool bChecked = PartCrc(script, c + 1, &nExpected);
        Sha256Digest expected;
        bool bDigest = PartSha256(script, c + 1, &expected);
        for (;;) {
            CString strPath;
            if (m_report.IsSilent()) {
                if (!FindVolume(c, strFileName, &strPath))
                    return m_report.Fail(RunFailure::volume,
                                         "Volume " + strFileName + " was not found beside the setup program or in "
                                                                   "the current folder, or it is not the right volume");
            } else if (!AskForVolume(dlg, c, &strPath)) {
                return m_report.Fail(RunFailure::cancelled,
                                     "No volume " + strFileName + " given: cancelled at the volume prompt");
            }
            int64_t nBefore = dest.GetLength();
            uint32_t nCrc = 0;
            Sha256 sha;
            CFile volume;
            bool bAppended = AppendVolume(strPath, c, volume, dest, &nCrc, bDigest ? &sha : nullptr);
            // Closed at once: the user may put another file in its place before the next try.
            volume.Close();
            if (!bAppended) {
                if (m_report.FailedOnFile(volume) || m_report.FailedOnFile(dest))
                    return false;
                return m_report.Fail(RunFailure::volume, strPath + ": the volume cannot be read, is not volume " +
                                                             strFileName + " any more, or ends early");
            }
            if ((!bChecked || nCrc == nExpected) && (!bDigest || sha.Finish() == expected)) {
                m_report.Note("Volume: " + strPath);
                break;
            }
            // Taken back, named, and asked for again; a silent run has no one to ask.
            if (!dest.SetLength(nBefore) && m_report.FailedOnFile(dest))
                return false;
            if (m_report.IsSilent())
                return m_report.Fail(RunFailure::volume,
                                     strPath + ": the volume belongs to another setup program or is damaged");
            CString strText, strFormat;
            strFormat.LoadString(IDS_VOLUME_NOT_OF_THIS_SETUP);
            strText.Format(strFormat, strPath.c_str());
            AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    return true;
}

bool CSetupArchive::FindVolume(int32_t nIndex, const CString& strFileName, CString* pstrPath)
{
    const CString& strSetup = m_file.GetFilePath();
    const CString candidates[] = {strSetup.Left(strSetup.ReverseFind('\\') + 1) + strFileName,
                                  CString(kVolumeDefaultFolder) + strFileName};
    for (const CString& strCandidate : candidates) {
        int32_t nPayloadSize = 0;
        if (CheckVolumeFile(strCandidate, nIndex, &nPayloadSize)) {
            *pstrPath = strCandidate;
            return true;
        }
        m_report.Note("Not volume " + strFileName + ": " + strCandidate);
    }
    return false;
}
