// CInstaller::AssignLogFile, RecordInstalledItem and the records written ahead of the files:
// the installation log the uninstaller reads.
#include "installer.h"

#include "engine_literals.h"
#include "framework/file.h"
#include "script/folders.h"
#include "script/script_layout.h"

namespace {

// Records written ahead at least at once, and at most as many as the log holds already, so that
// the whole log is written a number of times that grows with the logarithm of its length.
constexpr size_t kFirstBatch = 64;

}  // namespace

CString CInstaller::AssignLogFile()
{
    // The first number whose name is free of files and folders; no file is created here,
    // the log comes into being with its first record.
    CString strSetupFolder = GetSetupFolder();
    CString strLog;
    CFileStatus status;
    for (int i = 0;; ++i) {
        strLog.Format(kLogFileFormat, strSetupFolder.c_str(), i);
        if (!CFile::GetStatus(strLog, status))
            break;
    }
    m_strLogPath = strLog;
    m_log.Clear();
    return strLog;
}

void CInstaller::RecordInstalledItem(int nKind, const CString& strItem)
{
    if (strItem == kDefaultLogPath)
        return;
    // Without an assigned log there is nowhere to record.
    if (m_strLogPath == kDefaultLogPath)
        return;
    // A record written ahead is on disk already; any other is on disk when this returns.
    if (m_log.Add(nKind, strItem))
        m_log.Write(m_strLogPath);
}

bool CInstaller::FileRecordAhead(int nEntry, CString* pstrDest)
{
    CString strSection = GetEntrySection(nEntry);
    if (ScriptInt(strSection, kKeyEntryKind, -1) != kEntryKindFile || ScriptInt(strSection, kKeyOffset, -1) == -1)
        return false;
    CString strFolder;
    if (!ReadEntryFolder(strSection, strFolder))
        return false;
    *pstrDest = ScriptBool(strSection, kKeyRecordInLog, true) ? strFolder + ScriptString(strSection, kKeyFileName, "")
                                                               : CString();
    return true;
}

int CInstaller::WriteFileRecordsAhead(int nEntry)
{
    m_ahead.clear();
    if (m_strLogPath == kDefaultLogPath)
        return nEntry + 1;
    size_t nBatch = m_log.Count() > kFirstBatch ? m_log.Count() : kFirstBatch;
    int nCount = GetEntryCount();
    int nNext = nEntry;
    // Consecutive file entries only: the run may stop at any other.
    for (size_t n = 0; n < nBatch && nNext <= nCount; ++n, ++nNext) {
        CString strDest;
        if (!FileRecordAhead(nNext, &strDest))
            break;
        if (!strDest.IsEmpty() && m_log.Add(kLogKindFile, strDest))
            m_ahead.push_back(nNext);
    }
    m_log.Write(m_strLogPath);
    return nNext > nEntry ? nNext : nEntry + 1;
}

void CInstaller::TakeBackRecordsAhead(int nLastAttempted)
{
    bool bChanged = false;
    for (int nAhead : m_ahead) {
        CString strDest;
        if (nAhead > nLastAttempted && FileRecordAhead(nAhead, &strDest))
            bChanged = m_log.Remove(kLogKindFile, strDest) || bChanged;
    }
    m_ahead.clear();
    if (bChanged)
        m_log.Write(m_strLogPath);
}
