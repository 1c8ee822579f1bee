// CInstaller::AssignLogFile and RecordInstalledItem: the installation log the uninstaller reads.
#include "installer.h"

#include "engine_literals.h"
#include "framework/file.h"
#include "script/folders.h"
#include "script/ini_file.h"
#include "script/script_layout.h"

CString CInstaller::AssignLogFile()
{
    // The first number whose name is free of files and folders; no file is created here,
    // the log comes into being with its first record.
    CString strWindowsFolder = GetWindowsFolder();
    CString strLog;
    CFileStatus status;
    for (int i = 0;; ++i) {
        strLog.Format(kLogFileFormat, strWindowsFolder.c_str(), i);
        if (!CFile::GetStatus(strLog, status))
            break;
    }
    m_strLogPath = strLog;
    return strLog;
}

void CInstaller::RecordInstalledItem(int nKind, const CString& strItem)
{
    const CString& strLog = m_strLogPath;
    if (strItem == kDefaultLogPath)
        return;
    // Without an assigned log there is nowhere to record: the profile functions would
    // otherwise choose a file of their own (such as win.ini) for a name without a folder.
    if (strLog == kDefaultLogPath)
        return;

    CIniFile log(strLog);
    switch (nKind) {
    case kLogKindFolder: log.WriteString(kLogSectionFolders, strItem, kLogValue); break;
    case kLogKindFile: log.WriteString(kLogSectionFiles, strItem, kLogValue); break;
    case kLogKindShortcut: log.WriteString(kLogSectionShortcuts, strItem, kLogValue); break;
    default: break;
    }
    // The accessor's destructor flushes: the record is on disk when this returns.
}
