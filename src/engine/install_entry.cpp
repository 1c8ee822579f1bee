// CInstaller::InstallEntry and the entry actions: install a file, create a shortcut, delete a file.
#include "installer.h"

#include <cstdlib>

#include "engine_literals.h"
#include "folder_creator.h"
#include "shortcut.h"
#include "framework/file_system_path.h"
#include "install_log/held_delete.h"
#include "script/script_layout.h"

bool CInstaller::ReadEntryFolder(const CString& strSection, CString& strFolder)
{
    int nFolderCode = ScriptInt(strSection, kKeyFolderCode, -1);
    if (nFolderCode == -1)
        return false;
    strFolder = ResolvePath(nFolderCode, ScriptString(strSection, kKeySubPath, ""));
    int nLength = m_strScriptFolder.GetLength();
    if (!m_strDestFolder.IsEmpty() && strFolder.GetLength() >= nLength &&
        strFolder.Left(nLength).CompareNoCase(m_strScriptFolder) == 0)
        strFolder = m_strDestFolder + strFolder.Mid(nLength);
    return true;
}

void CInstaller::NoteInstalledFile(const CString& strSection, const CString& strName)
{
    // Entry sections are named by their number, from 0 (GetEntrySection).
    const int nEntry = std::atoi(strSection.str().c_str() + sizeof(kEntrySectionPrefix) - 1) + 1;
    m_installedFiles.push_back(InstalledFile{static_cast<uint32_t>(IniNameHash(strName.str())), nEntry});
}

bool CInstaller::FindInstalledFile(const CString& strName, CString* pstrPath)
{
    const uint32_t nHash = static_cast<uint32_t>(IniNameHash(strName.str()));
    // A later entry of the same name replaced the file: the latest counts.
    for (auto it = m_installedFiles.rbegin(); it != m_installedFiles.rend(); ++it) {
        if (it->nNameHash != nHash)
            continue;
        const CString strSection = GetEntrySection(it->nEntry);
        CString strFolder;
        if (ScriptString(strSection, kKeyFileName, "") == strName && ReadEntryFolder(strSection, strFolder)) {
            *pstrPath = strFolder + strName;
            return true;
        }
    }
    return false;
}

bool CInstaller::InstallEntry(const CString& strSection, const ArchiveView& dataArchive)
{
    int nKind = ScriptInt(strSection, kKeyEntryKind, -1);
    if (nKind == kEntryKindFile)
        return InstallFileEntry(strSection, dataArchive);
    // Anything else acts on what is in place: the files written before it are renamed first.
    if (!CollectRenamed(true))
        return false;
    if (nKind == kEntryKindShortcut)
        return InstallShortcutEntry(strSection);
    if (nKind == kEntryKindDelete) {
        CString strFolder;
        if (!ReadEntryFolder(strSection, strFolder))
            return false;
        CString strPath = strFolder + ScriptString(strSection, kKeyFileName, "");
        // A file that is missing or cannot be deleted does not stop the run. An elevated run
        // deletes nothing through a link, as the uninstaller does not.
        DWORD dwError;
        bool bDeleted = m_bElevated ? DeleteHeldItem(strPath, false, &dwError) == HeldDelete::deleted
                                    : DeleteFileW(FileSystemPath(strPath).c_str()) != FALSE;
        if (bDeleted)
            Note("Deleted: " + strPath);
        return true;
    }
    // Any other kind is no action.
    return true;
}

bool CInstaller::InstallFileEntry(const CString& strSection, const ArchiveView& dataArchive)
{
    // An earlier file whose rename failed came first: it is told before this entry does anything.
    // This also makes room in the queue for this file.
    if (!CollectRenamed(false))
        return false;
    int nOffset = ScriptInt(strSection, kKeyOffset, -1);
    if (nOffset == -1)
        return false;
    CString strFolder;
    if (!ReadEntryFolder(strSection, strFolder))
        return false;
    auto pFile = std::make_unique<PendingFile>();
    if (!MakeFolder(strFolder, &pFile->strMadeFolder))
        return false;

    CString strName = ScriptString(strSection, kKeyFileName, "");
    CString strDest = strFolder + strName;
    // Recorded before the file is written (the install run wrote it ahead already): the log
    // lists at least what exists. A file the user gave up on is taken out again.
    bool bRecord = ScriptBool(strSection, kKeyRecordInLog, true) && m_strLogPath != kDefaultLogPath;
    if (bRecord)
        RecordInstalledItem(kLogKindFile, strDest, EntryDigestRecord(strSection));
    pFile->strSection = strSection;
    pFile->strDest = strDest;
    pFile->archive = dataArchive;
    pFile->nOffset = nOffset;
    pFile->bSolid = ScriptSolidSpan(strSection, &pFile->solid);
    // Setup programs built with checksums have them on every file entry; older ones have none,
    // or a CRC-32 only. The digest, where there is one, is the check: it cannot be forged.
    pFile->check.bDigest = ScriptSha256(strSection, kKeyContentSha256, &pFile->check.digest);
    pFile->check.bCrc = ScriptCrc(strSection, kKeyContentCrc, &pFile->check.nCrc);
    pFile->bRecorded = bRecord;
    uint64_t nSize = 0;
    if (!WriteFileEntry(std::move(pFile), &nSize)) {
        if (bRecord && m_log.Remove(kLogKindFile, strDest))
            m_log.Write(m_strLogPath);
        return false;
    }
    RecordInstalledSize(strDest, nSize);
    // A later entry of the same name replaces this one.
    NoteInstalledFile(strSection, strName);
    return true;
}

bool CInstaller::InstallShortcutEntry(const CString& strSection)
{
    CString strFolder;
    if (!ReadEntryFolder(strSection, strFolder))
        return false;
    // The folder is made before the target is checked, so it stays even when the entry fails.
    if (!MakeFolder(strFolder))
        return false;

    CString strShortcutName = LocalScriptString(strSection, kKeyShortcutName, kDefaultShortcutName);
    CString strTargetName = ScriptString(strSection, kKeyShortcutTarget, "");
    if (strTargetName.IsEmpty())
        return false;
    CString strLinkPath = strFolder + strShortcutName + kShortcutExtension;
    CString strArguments = ScriptString(strSection, kKeyShortcutArgs, "");

    // Only files of earlier entries are known here, by their exact script name.
    CString strTarget;
    if (!FindInstalledFile(strTargetName, &strTarget))
        return false;

    // A shortcut is saved in place: the one it replaces is kept aside first, before the log
    // names the shortcut as this run's. Recorded before it is written: the log lists at least
    // what exists.
    if (!m_undo.KeepAside(strLinkPath))
        return false;
    RecordInstalledItem(kLogKindShortcut, strLinkPath);
    RecordInstalledItem(kLogKindFolder, strFolder);
    if (!CreateShortcut(strLinkPath, strTarget, strArguments))
        return false;
    Note("Shortcut: " + strLinkPath);
    return true;
}
