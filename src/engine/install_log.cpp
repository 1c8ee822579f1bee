// CInstaller::AssignLogFile, RecordInstalledItem and the records written ahead of the files:
// the installation log the uninstaller reads.
#include "installer.h"

#include "engine_literals.h"
#include "archive/content_crc.h"
#include "archive/sha256.h"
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

void CInstaller::RecordInstalledItem(int nKind, const CString& strItem, const CString& strDigest)
{
    if (strItem == kDefaultLogPath)
        return;
    // Without an assigned log there is nowhere to record; a repair records nothing.
    if (m_strLogPath == kDefaultLogPath || m_bKeepLog)
        return;
    // A record written ahead is on disk already; any other is on disk when this returns.
    m_log.Add(nKind, strItem, strDigest);
    m_log.Write(m_strLogPath);
}

CString CInstaller::EntryDigestRecord(const CString& strSection) const
{
    Sha256Digest digest;
    if (ScriptSha256(strSection, kKeyContentSha256, &digest)) {
        char text[kSha256TextLength + 1];
        FormatSha256(digest, text);
        return CString(kLogDigestSha256) + text;
    }
    uint32_t nCrc = 0;
    if (ScriptCrc(strSection, kKeyContentCrc, &nCrc)) {
        char text[kCrcTextLength + 1];
        FormatCrc32(nCrc, text);
        return CString(kLogDigestCrc32) + text;
    }
    return CString();
}

bool CInstaller::FileRecordAhead(int nEntry, CString* pstrDest, CString* pstrDigest)
{
    CString strSection = GetEntrySection(nEntry);
    if (ScriptInt(strSection, kKeyEntryKind, -1) != kEntryKindFile || ScriptInt(strSection, kKeyOffset, -1) == -1)
        return false;
    CString strFolder;
    if (!ReadEntryFolder(strSection, strFolder))
        return false;
    *pstrDest = ScriptBool(strSection, kKeyRecordInLog, true) ? strFolder + ScriptString(strSection, kKeyFileName, "")
                                                               : CString();
    if (pstrDigest && !pstrDest->IsEmpty())
        *pstrDigest = EntryDigestRecord(strSection);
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
        CString strDest, strDigest;
        if (!FileRecordAhead(nNext, &strDest, &strDigest))
            break;
        if (strDest.IsEmpty())
            continue;
        m_undo.ExpectReplaced(strDest);
        if (m_log.Add(kLogKindFile, strDest, strDigest))
            m_ahead.push_back(nNext);
    }
    // The journal names the files these replace before the log names them as the run's.
    m_undo.FlushExpected();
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
