// CInstaller::ExtractSpanned and CheckVolume: the data archive from its first part and its
// continuation volumes, each asked for in the volume prompt (a silent run looks for them).
#include "installer.h"

#include "framework/file.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "ui/volume_prompt_dlg.h"
#include "archive/volume.h"
#include "archive/volume_literals.h"

namespace {

// Shows the prompt for continuation volume nIndex until the user names that volume. False
// when the user gives up or the prompt cannot be shown at all.
bool AskForVolume(CInstaller& installer, CVolumePromptDlg& dlg, int32_t nIndex, CString* pstrPath)
{
    for (;;) {
        INT_PTR nResult = dlg.DoModal();
        // -1: the dialog could not be created; asking again would fail the same way forever.
        if (nResult == IDCANCEL || nResult == -1)
            return false;
        *pstrPath = dlg.GetVolumePath();
        int32_t nPayloadSize = 0;
        if (installer.CheckVolume(*pstrPath, nIndex, &nPayloadSize))
            return true;
        AfxMessageBox(IDS_WRONG_VOLUME, MB_OK);
    }
}

// Appends the piece of the volume at strPath to dest. False when the volume cannot be opened,
// its trailer is not volume nIndex's any more, or it ends early.
bool AppendVolume(const CString& strPath, int32_t nIndex, CFile& dest)
{
    CFile volume;
    if (!volume.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    dest.SeekToEnd();
    VolumeTrailer trailer;
    if (!ReadVolumeTrailer(volume, &trailer))
        return false;
    if (trailer.nVolumeIndex != nIndex || trailer.dwMagic != kVolumeTrailerMagic)
        return false;
    return CopyVolumePiece(volume, dest, volume.GetLength() - static_cast<int64_t>(kVolumeTrailerSize));
}

}  // namespace

bool CInstaller::ExtractSpanned(const ArchiveTrailer* pTrailer, CFile& dest)
{
    dest.SeekToEnd();
    if (!ExtractArchiveEntry(SetupArchive(), pTrailer->nSpannedOffset, dest))
        return Fail(RunFailure::damagedSetup, m_archive.GetFilePath() + ": the first part of the data cannot be read");

    const CString strFolder(kVolumeDefaultFolder);
    for (int32_t c = 1; c < pTrailer->nSpannedParts; ++c) {
        CString strFileName;
        strFileName.Format(kVolumeFileNameFormat, c + 1);
        CString strPath;
        if (m_bSilent) {
            if (!FindVolume(c, strFileName, &strPath))
                return Fail(RunFailure::volume, "Volume " + strFileName + " was not found beside the setup program "
                                                "or in the current folder, or it is not the right volume");
        } else {
            CVolumePromptDlg dlg(strFolder, strFileName, c);
            if (!AskForVolume(*this, dlg, c, &strPath))
                return Fail(RunFailure::cancelled, "No volume " + strFileName + " given: cancelled at the volume prompt");
        }
        if (!AppendVolume(strPath, c, dest))
            return Fail(RunFailure::volume, strPath + ": the volume cannot be read, is not volume " + strFileName +
                                                " any more, or ends early");
        Note("Volume: " + strPath);
    }
    return true;
}

bool CInstaller::FindVolume(int32_t nIndex, const CString& strFileName, CString* pstrPath)
{
    const CString& strSetup = m_archive.GetFilePath();
    const CString candidates[] = {strSetup.Left(strSetup.ReverseFind('\\') + 1) + strFileName,
                                  CString(kVolumeDefaultFolder) + strFileName};
    for (const CString& strCandidate : candidates) {
        int32_t nPayloadSize = 0;
        if (CheckVolume(strCandidate, nIndex, &nPayloadSize)) {
            *pstrPath = strCandidate;
            return true;
        }
        Note("Not volume " + strFileName + ": " + strCandidate);
    }
    return false;
}

bool CInstaller::CheckVolume(const CString& strPath, int32_t nIndex, int32_t* pnPayloadSize)
{
    return CheckVolumeFile(strPath, nIndex, pnPayloadSize);
}
