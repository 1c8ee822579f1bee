// CInstaller: the installation engine. One object serves one load or one install run.
#pragma once

#include "archive/archive_format.h"
#include "framework/cstring.h"
#include "framework/string_map.h"

class CIniFile;

// What the main dialog shows: filled by LoadScript.
struct SetupSummary {
    CString strTitle;
    CString strIntro;
    CString strTargetFolder;
};

class CInstaller {
public:
    // With a non-empty path the object owns that working copy of a setup script.
    explicit CInstaller(const CString& strScriptPath);
    virtual ~CInstaller();
    CInstaller(const CInstaller&) = delete;
    CInstaller& operator=(const CInstaller&) = delete;

    // Script loading.
    bool LoadScript(const CString& strArchive, SetupSummary* pSummary);
    bool ReadTrailer(const CString& strArchive, ArchiveTrailer* pTrailer);
    int GetEntryCount();
    CString GetEntrySection(int nEntry);

    // The install run.
    bool Install(const CString& strArchive, CString strDestFolder);

    // Entries.
    bool InstallEntry(const CString& strSection, const CString& strDataArchive);
    bool InstallFileEntry(const CString& strSection, const CString& strDataArchive);
    bool InstallShortcutEntry(const CString& strSection);
    void CreateUninstallShortcut(const CString& strUninstallProgram);

    // Installation log.
    CString AssignLogFile();
    void RecordInstalledItem(int nKind, const CString& strItem);

    // Folders.
    CString ResolvePath(int nFolderCode, const CString& strSubPath);

    // Archive extraction.
    bool ExtractEntry(const CString& strArchive, const CString& strDest, int32_t nOffset, bool bAppend);
    bool ExtractSpanned(const CString& strArchive, const ArchiveTrailer* pTrailer, const CString& strDest);
    bool CheckVolume(const CString& strPath, int32_t nIndex, int32_t* pnPayloadSize);

protected:
    CString m_strScriptPath;
    CIniFile* m_pScript;
    CMapStringToString m_installedFiles;
};
