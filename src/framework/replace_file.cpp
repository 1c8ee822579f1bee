// CReplacement and ReplaceFile: a temporary file beside the target, then one rename over it.
#include "replace_file.h"

#include <vector>
#include "fatal_error.h"
#include "file_system_path.h"
#include "folder_path.h"
#include "held_item.h"
#include "random_name.h"
#include "restart_manager.h"

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 8;

// The objects that hold a temporary file (a list through them), and the lock a rename holds: at
// a fatal end, no temporary file is deleted while another thread renames it, and none is renamed
// after.
CReplacement* g_pFirst = nullptr;
SRWLOCK g_renameLock = SRWLOCK_INIT;

// The request that renames an open file over strTarget through its own handle: no second open
// of the file, which costs as much as the write of a small file. Only for drive-letter paths,
// whose system form is \??\ before them (in place of the \\?\ of a long one); empty otherwise.
std::vector<char> RenameRequest(const CString& strTarget, const std::wstring& target)
{
    if (strTarget.GetLength() < 3 || strTarget[1] != ':' || strTarget[2] != '\\')
        return {};
    static const wchar_t kPrefix[] = L"\\??\\";
    constexpr size_t kPrefixLength = 4;
    size_t nSkip = wcsncmp(target.c_str(), L"\\\\?\\", kPrefixLength) == 0 ? kPrefixLength : 0;
    size_t nLength = kPrefixLength + target.size() - nSkip;
    std::vector<char> request(sizeof(FILE_RENAME_INFO) + nLength * sizeof(wchar_t));
    auto* pInfo = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
    pInfo->RootDirectory = nullptr;
    pInfo->FileNameLength = static_cast<DWORD>(nLength * sizeof(wchar_t));
    wmemcpy(pInfo->FileName, kPrefix, kPrefixLength);
    wmemcpy(pInfo->FileName + kPrefixLength, target.c_str() + nSkip, target.size() - nSkip);
    return request;
}

}  // namespace

CReplacement::CReplacement()
{
    if (!g_pFirst)
        AfxSetFatalCleanup(DiscardAll, nullptr);
    m_pNext = g_pFirst;
    if (m_pNext)
        m_pNext->m_pPrevious = this;
    g_pFirst = this;
}

CReplacement::~CReplacement()
{
    Discard();
    (m_pPrevious ? m_pPrevious->m_pNext : g_pFirst) = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrevious = m_pPrevious;
    if (!g_pFirst)
        AfxSetFatalCleanup(nullptr, nullptr);
}

void CReplacement::Discard()
{
    // Deleted through its own handle while it is open: its name may lead elsewhere by now. Only a
    // file closed for a rename by name (Commit) is deleted by its name.
    if (!m_bRenamed && !m_temporary.empty()) {
        if (m_file.IsOpen())
            MarkForDeletion(m_file.GetOsHandle());
        else
            DeleteFileW(m_temporary.c_str());
    }
    m_file.Close();
    m_temporary.clear();
}

void CReplacement::DiscardAll(void*)
{
    // Never released: the program ends.
    AcquireSRWLockExclusive(&g_renameLock);
    for (CReplacement* p = g_pFirst; p; p = p->m_pNext)
        p->Discard();
}

bool CReplacement::Write(const CString& strTarget, FillFile pfnFill, void* pContext, WriteFailure* pFailure)
{
    *pFailure = WriteFailure();
    for (int i = 0; i < kNameAttempts && !m_file.IsOpen(); ++i) {
        CString strPath = FolderOf(strTarget) + "~" + NewWorkFolderName() + ".tmp";
        if (m_file.Open(strPath,
                        CFile::modeCreate | CFile::modeCreateNew | CFile::modeReadWrite | CFile::osRenameWhileOpen))
            m_temporary = FileSystemPath(strPath);
        else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!m_file.IsOpen()) {
        pFailure->dwError = GetLastError();
        return false;
    }
    if (!pfnFill(m_file, pContext)) {
        // The temporary file's own errors (a full disk) are the system's reason.
        if (m_file.HasError())
            pFailure->dwError = m_file.GetError().m_dwOsError;
        else
            pFailure->bDamaged = true;
        Discard();
        return false;
    }
    m_target = FileSystemPath(strTarget);
    m_renameInfo = RenameRequest(strTarget, m_target);
    if (m_bKeepAside && m_asideName.empty())
        m_asideName = KeptAsideName(strTarget);
    return true;
}

bool CReplacement::MoveTargetAside()
{
    return MoveFileExW(m_target.c_str(), m_asideName.c_str(), 0) != FALSE;
}

void CReplacement::PutTargetBack()
{
    // The failure that ended the rename is the one told, not this move's.
    DWORD dwError = GetLastError();
    MoveFileExW(m_asideName.c_str(), m_target.c_str(), 0);
    SetLastError(dwError);
}

bool CReplacement::Commit(WriteFailure* pFailure)
{
    AcquireSRWLockExclusive(&g_renameLock);
    auto rename = [this](bool bReplace) {
        if (m_renameInfo.empty())
            return false;
        auto* pInfo = reinterpret_cast<FILE_RENAME_INFO*>(m_renameInfo.data());
        pInfo->ReplaceIfExists = bReplace;
        return SetFileInformationByHandle(m_file.GetOsHandle(), FileRenameInfo, pInfo,
                                          static_cast<DWORD>(m_renameInfo.size())) != FALSE;
    };
    // Most targets are new: a rename that replaces nothing needs no look at the target first.
    bool bRenamed = rename(false);
    bool bReadOnly = false;
    bool bFolder = false;
    bool bAside = false;
    if (!bRenamed) {
        const DWORD dwRenameError = GetLastError();
        // Windows refuses to replace a read-only file; Wine's rename would replace it all the same.
        DWORD dwAttributes = GetFileAttributesW(m_target.c_str());
        bReadOnly = dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY);
        // Only a file is kept aside: a folder in the target's place fails the rename as it is.
        bFolder = dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (!bReadOnly && (m_asideName.empty() || bFolder)) {
            bRenamed = rename(true);
        } else if (!bReadOnly && !m_renameInfo.empty()) {
            bAside = MoveTargetAside();
            bRenamed = bAside && rename(false);
            if (bAside && !bRenamed) {
                PutTargetBack();
                bAside = false;
            } else if (!bAside && (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
                // No target to keep aside: the rename's own failure is the reason.
                SetLastError(dwRenameError);
            }
        }
    }
    DWORD dwError = bReadOnly ? ERROR_ACCESS_DENIED : GetLastError();
    // Paths that are not drive-letter ones are renamed by name, closed first; a refused rename by
    // the handle leaves the file open, so that Discard deletes it through its handle.
    if (m_renameInfo.empty()) {
        m_file.Close();
        if (m_asideName.empty() || bFolder) {
            bRenamed = MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        } else {
            bAside = MoveTargetAside();
            bRenamed = MoveFileExW(m_temporary.c_str(), m_target.c_str(), 0) != FALSE;
            if (!bRenamed && bAside) {
                PutTargetBack();
                bAside = false;
            }
        }
        dwError = GetLastError();
    }
    // A target another program holds takes the written file at the next restart.
    if (!bRenamed && m_bAtRestartWhenHeld && IsFileInUse(m_target)) {
        m_file.Close();
        m_bAtRestart = MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                                   MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
        bRenamed = m_bAtRestart;
        if (!bRenamed)
            dwError = GetLastError();
    }
    if (bAside)
        m_aside.swap(m_asideName);
    m_bRenamed = bRenamed;
    if (!bRenamed) {
        pFailure->dwError = dwError;
        Discard();
    }
    m_file.Close();
    ReleaseSRWLockExclusive(&g_renameLock);
    return bRenamed;
}

CString KeptAsidePath(const CString& strPath)
{
    return FolderOf(strPath) + "~" + NewWorkFolderName() + ".old";
}

std::wstring KeptAsideName(const CString& strPath)
{
    return FileSystemPath(KeptAsidePath(strPath));
}

bool ReplaceFile(const CString& strTarget, FillFile pfnFill, void* pContext, WriteFailure* pFailure,
                 std::wstring* pKeptAside, const std::wstring& asideName, std::wstring* pAtRestart)
{
    CReplacement replacement;
    if (pKeptAside)
        replacement.KeepReplacedAsideAs(asideName);
    if (pAtRestart)
        replacement.ReplaceAtRestartWhenHeld();
    if (!replacement.Write(strTarget, pfnFill, pContext, pFailure) || !replacement.Commit(pFailure))
        return false;
    if (pKeptAside)
        *pKeptAside = replacement.KeptAside();
    if (pAtRestart)
        *pAtRestart = replacement.IsReplacedAtRestart() ? replacement.TemporaryPath() : std::wstring();
    return true;
}
