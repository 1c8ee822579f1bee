// The run journal: written ahead of a run's changes, read back after a run that died.
#include "run_journal.h"

#include <cstring>
#include <string>
#include "install_log.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "framework/random_name.h"
#include "framework/string_set.h"
#include "framework/wide_text.h"

namespace {

constexpr const char kJournalHeader[] = "onesetup run journal 1";
constexpr const char kJournalFileFormat[] = "%ssetup-%08x.journal";
constexpr const char kJournalPattern[] = "setup-*.journal";
constexpr const char kRecordLog[] = "log";
constexpr const char kRecordEarlier[] = "earlier";
constexpr const char kRecordAside[] = "aside";
constexpr const char kRecordMade[] = "made";
constexpr const char kRecordFolders[] = "folders";
constexpr const char kRecordCommitted[] = "committed";
constexpr const char kRecordRegistered[] = "registered";

bool Exists(const CString& strPath)
{
    return GetFileAttributesW(FileSystemPath(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DeleteIfThere(const CString& strPath)
{
    return DeleteFileW(FileSystemPath(strPath).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
           GetLastError() == ERROR_PATH_NOT_FOUND;
}

// Whether strName is a temporary file of a run: "~", a work folder name, ".tmp".
bool IsRunTemporaryName(const CString& strName)
{
    const CString strPrefix = CString("~") + kWorkFolderPrefix;
    const int nHex = 24;
    if (strName.GetLength() != strPrefix.GetLength() + nHex + 4 || strName.Left(strPrefix.GetLength()) != strPrefix ||
        strName.Right(4).CompareNoCase(".tmp") != 0)
        return false;
    for (int i = strPrefix.GetLength(); i < strPrefix.GetLength() + nHex; ++i) {
        if (!strchr("0123456789abcdef", strName[i]))
            return false;
    }
    return true;
}

// Deletes the temporary files a killed run left in strFolder; one still open is refused.
void DeleteRunTemporaries(const CString& strFolder)
{
    WIN32_FIND_DATAW entry;
    HANDLE hFind = FindFirstFileW(FileSystemPath(strFolder + "~*.tmp").c_str(), &entry);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString strName = Utf8FromWide(entry.cFileName);
        if (IsRunTemporaryName(strName))
            DeleteFileW(FileSystemPath(strFolder + strName).c_str());
    } while (FindNextFileW(hFind, &entry));
    FindClose(hFind);
}

struct JournalText {
    CString strLog, strEarlier;
    std::vector<std::pair<CString, CString>> aside;  // target, kept name
    std::vector<CString> made;
    std::vector<std::pair<CString, CString>> folders;
    bool bCommitted = false;
    bool bRegistered = false;
};

// Reads the journal through hFile; false when it is none of ours. A line cut short by the kill
// (no line end) is not read.
bool ReadJournal(HANDLE hFile, JournalText* pText)
{
    std::string text;
    char buffer[65536];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buffer, sizeof buffer, &dwRead, nullptr) && dwRead)
        text.append(buffer, dwRead);
    bool bHeader = false;
    // Each line split in place at its tabs into the kind and up to two fields.
    for (size_t nStart = 0, nEnd; (nEnd = text.find("\r\n", nStart)) != std::string::npos; nStart = nEnd + 2) {
        text[nEnd] = '\0';
        const char* fields[3] = {&text[nStart], nullptr, nullptr};
        int nFields = 1;
        for (char* p = &text[nStart]; (p = strchr(p, '\t')) != nullptr && nFields < 3;) {
            *p++ = '\0';
            fields[nFields++] = p;
        }
        const char* pszKind = fields[0];
        if (!bHeader) {
            if (strcmp(pszKind, kJournalHeader) != 0)
                return false;
            bHeader = true;
        } else if (!strcmp(pszKind, kRecordLog) && nFields == 2) {
            pText->strLog = fields[1];
        } else if (!strcmp(pszKind, kRecordEarlier) && nFields == 2) {
            pText->strEarlier = fields[1];
        } else if (!strcmp(pszKind, kRecordAside) && nFields == 3) {
            pText->aside.emplace_back(fields[1], fields[2]);
        } else if (!strcmp(pszKind, kRecordMade) && nFields == 2) {
            pText->made.push_back(fields[1]);
        } else if (!strcmp(pszKind, kRecordFolders) && nFields == 3) {
            pText->folders.emplace_back(fields[1], fields[2]);
        } else if (!strcmp(pszKind, kRecordCommitted)) {
            pText->bCommitted = true;
        } else if (!strcmp(pszKind, kRecordRegistered)) {
            pText->bRegistered = true;
        }
    }
    return bHeader && !pText->strLog.IsEmpty();
}

// Puts back what the run replaced and deletes what it made, as the run's own rollback does.
void RollBack(const JournalText& journal, const CString& strSelf, std::vector<CString>* pLeft)
{
    // Each target named existed when the line was written: it is put back or, never moved, kept.
    // Of several kept names of one target, the first that exists holds what was there before.
    CStringSet keptTargets;
    CStringSet restored;
    CStringSet folders;
    folders.Add(ComparablePath(FolderOf(journal.strLog)).str());
    for (const auto& kept : journal.aside) {
        const std::string target = ComparablePath(kept.first).str();
        keptTargets.Add(target);
        folders.Add(ComparablePath(FolderOf(kept.first)).str());
        if (!Exists(kept.second))
            continue;
        if (!restored.Add(target) || ComparablePath(kept.first) == ComparablePath(strSelf)) {
            DeleteIfThere(kept.second);
            continue;
        }
        if (!MoveFileExW(FileSystemPath(kept.second).c_str(), FileSystemPath(kept.first).c_str(), MOVEFILE_REPLACE_EXISTING))
            pLeft->push_back(kept.first);
    }
    CInstallLog log;
    CInstallLog earlier;
    if (!journal.strEarlier.IsEmpty())
        earlier.Read(journal.strEarlier);
    // What the run made, and what its log lists when it is one, each in place: no joined copy.
    const bool bLogRead = log.Read(journal.strLog) == CInstallLog::logRead;
    const std::vector<CString> noItems;
    for (const std::vector<CString>* pItems : {&journal.made, bLogRead ? &log.GetFiles() : &noItems,
                                               bLogRead ? &log.GetShortcuts() : &noItems}) {
        for (const CString& strItem : *pItems) {
            folders.Add(ComparablePath(FolderOf(strItem)).str());
            if (!keptTargets.Contains(ComparablePath(strItem).str()) && !DeleteIfThere(strItem))
                pLeft->push_back(strItem);
        }
    }
    for (const std::string& folder : folders.Keys())
        DeleteRunTemporaries(CString(folder.c_str()));
    if (ComparablePath(journal.strLog) != ComparablePath(journal.strEarlier))
        DeleteIfThere(journal.strLog);

    // The folders it made, and those its log lists that the earlier log does not, each when empty.
    CStringSet earlierFolders;
    for (const CString& strFolder : earlier.GetFolders())
        earlierFolders.Add(ComparablePath(strFolder).str());
    std::vector<CString> made;
    for (const auto& folder : journal.folders) {
        for (CString strFolder = folder.first; strFolder.GetLength() >= folder.second.GetLength();) {
            made.push_back(strFolder);
            const int n = strFolder.Left(strFolder.GetLength() - 1).ReverseFind('\\');
            if (n < 0)
                break;
            strFolder = strFolder.Left(n + 1);
        }
    }
    for (const CString& strFolder : log.GetFolders()) {
        if (!earlierFolders.Contains(ComparablePath(strFolder).str()))
            made.push_back(strFolder);
    }
    // Passes until none goes: a folder empties once those inside it went.
    for (bool bRemoved = true; bRemoved;) {
        bRemoved = false;
        for (const CString& strFolder : made) {
            if (RemoveDirectoryW(FileSystemPath(strFolder).c_str()))
                bRemoved = true;
        }
    }
}

}  // namespace

CString JournalPathFor(const CString& strLogFolder, const CString& strProductKey)
{
    // The hash of the key in its comparable form: a name of fixed length for any key.
    const CString strComparable = ComparablePath(strProductKey);
    CString strPath;
    strPath.Format(kJournalFileFormat, strLogFolder.c_str(), StringHash(strComparable.str()));
    return strPath;
}

CRunJournal::~CRunJournal()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

bool CRunJournal::Create(const CString& strPath, const CString& strLog, const CString& strEarlierLog)
{
    m_strPath = strPath;
    m_hFile = CreateFileW(FileSystemPath(strPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE)
        return false;
    Record(kJournalHeader);
    Record(kRecordLog, strLog);
    Record(kRecordEarlier, strEarlierLog);
    Flush();
    return true;
}

void CRunJournal::Record(const char* pszKind, const CString& strFirst, const CString& strSecond)
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    // Empty fields are left out: an earlier log that is none reads back as empty.
    std::string line = pszKind;
    for (const CString* pField : {&strFirst, &strSecond}) {
        if (!pField->IsEmpty()) {
            line += '\t';
            line += pField->c_str();
        }
    }
    line += "\r\n";
    DWORD dwWritten = 0;
    AcquireSRWLockExclusive(&m_lock);
    WriteFile(m_hFile, line.data(), static_cast<DWORD>(line.size()), &dwWritten, nullptr);
    ReleaseSRWLockExclusive(&m_lock);
}

void CRunJournal::Aside(const CString& strTarget, const std::wstring& aside)
{
    Record(kRecordAside, strTarget, Utf8FromWide(aside.c_str()));
}

void CRunJournal::Made(const CString& strFile)
{
    Record(kRecordMade, strFile);
}

void CRunJournal::MadeFolders(const CString& strFolder, const CString& strOutermost)
{
    Record(kRecordFolders, strFolder, strOutermost);
}

void CRunJournal::Committed()
{
    Record(kRecordCommitted);
    Flush();
}

void CRunJournal::Registered()
{
    Record(kRecordRegistered);
    Flush();
}

void CRunJournal::Flush()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        FlushFileBuffers(m_hFile);
}

void CRunJournal::Remove()
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    DeleteFileW(FileSystemPath(m_strPath).c_str());
}

JournalRecovery RecoverInterruptedRun(const CString& strJournal, const CString& strSelf)
{
    JournalRecovery recovery;
    HANDLE hFile = CreateFileW(FileSystemPath(strJournal).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            recovery.state = JournalRecovery::busy;
        return recovery;
    }
    JournalText journal;
    const bool bRead = ReadJournal(hFile, &journal);
    CloseHandle(hFile);
    if (!bRead) {
        // A journal cut short before its header names no change: nothing was done yet.
        DeleteFileW(FileSystemPath(strJournal).c_str());
        return recovery;
    }
    recovery.strLog = journal.strLog;
    recovery.strEarlierLog = journal.strEarlier;
    recovery.bRegistered = journal.bRegistered;
    if (journal.bCommitted) {
        recovery.state = JournalRecovery::finished;
        for (const auto& kept : journal.aside)
            DeleteIfThere(kept.second);
        if (journal.bRegistered && !journal.strEarlier.IsEmpty() &&
            ComparablePath(journal.strEarlier) != ComparablePath(journal.strLog))
            DeleteIfThere(journal.strEarlier);
    } else {
        recovery.state = JournalRecovery::rolledBack;
        RollBack(journal, strSelf, &recovery.left);
    }
    DeleteFileW(FileSystemPath(strJournal).c_str());
    return recovery;
}

CString FindJournalOfLog(const CString& strLogFolder, const CString& strLog)
{
    WIN32_FIND_DATAW entry;
    HANDLE hFind = FindFirstFileW(FileSystemPath(strLogFolder + kJournalPattern).c_str(), &entry);
    if (hFind == INVALID_HANDLE_VALUE)
        return CString();
    CString strFound;
    do {
        const CString strPath = strLogFolder + Utf8FromWide(entry.cFileName);
        HANDLE hFile = CreateFileW(FileSystemPath(strPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            continue;
        JournalText journal;
        if (ReadJournal(hFile, &journal) && (ComparablePath(journal.strLog) == ComparablePath(strLog) ||
                                             ComparablePath(journal.strEarlier) == ComparablePath(strLog)))
            strFound = strPath;
        CloseHandle(hFile);
    } while (strFound.IsEmpty() && FindNextFileW(hFind, &entry));
    FindClose(hFind);
    return strFound;
}
