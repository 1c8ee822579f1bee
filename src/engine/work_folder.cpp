// CWorkFolder: creation with an unpredictable name and a private access list, and removal.
#include "work_folder.h"

#include <ntsecapi.h>
#include <sddl.h>

#include "engine_literals.h"
#include "script/folders.h"

namespace {

// Attempts before giving up: a collision with an existing name is already improbable.
constexpr int kCreateAttempts = 16;

// Closes a handle or frees a LocalAlloc'ed block on every path.
struct LocalBlock {
    HLOCAL h = nullptr;
    ~LocalBlock() { LocalFree(h); }
};
struct TokenHandle {
    HANDLE h = nullptr;
    ~TokenHandle()
    {
        if (h)
            CloseHandle(h);
    }
};

// The SDDL string of the process user's SID; empty when it cannot be read.
CString CurrentUserSid()
{
    TokenHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.h))
        return CString();
    union {
        TOKEN_USER user;
        BYTE bytes[256];
    } info;
    DWORD dwSize = 0;
    if (!GetTokenInformation(token.h, TokenUser, &info, sizeof info, &dwSize))
        return CString();
    LocalBlock text;
    char* pszSid = nullptr;
    if (!ConvertSidToStringSidA(info.user.User.Sid, &pszSid))
        return CString();
    text.h = pszSid;
    return pszSid;
}

// Full control for SYSTEM, Administrators and the user, inherited by everything inside, and
// nothing inherited from the parent: the user's temporary folder may be open to others.
bool PrivateFolderSecurity(LocalBlock& descriptor)
{
    CString strUser = CurrentUserSid();
    if (strUser.IsEmpty())
        return false;
    CString strSddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + strUser + ")";
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(strSddl, SDDL_REVISION_1, &pDescriptor, nullptr))
        return false;
    descriptor.h = pDescriptor;
    return true;
}

}  // namespace

CWorkFolder::~CWorkFolder()
{
    Remove();
}

bool CWorkFolder::Create(const CString& strParent)
{
    Remove();
    LocalBlock descriptor;
    if (!PrivateFolderSecurity(descriptor))
        return false;
    SECURITY_ATTRIBUTES security = {sizeof security, descriptor.h, FALSE};
    for (int i = 0; i < kCreateAttempts; ++i) {
        CString strFolder = strParent + NewWorkFolderName();
        if (!CreateDirectoryA(strFolder, &security)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        // Held without delete sharing from here on; opened as itself, should it be a link.
        HANDLE hFolder = CreateFileA(strFolder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (hFolder == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(hFolder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            CloseHandle(hFolder);
            return false;
        }
        m_hFolder = hFolder;
        m_strPath = strFolder + "\\";
        return true;
    }
    return false;
}

void CWorkFolder::Remove()
{
    if (m_strPath.IsEmpty())
        return;
    // Only plain files can be in it: the run makes nothing else there, and nobody else may.
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA(m_strPath + "*", &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
                DeleteFileA(m_strPath + found.cFileName);
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
    }
    CloseHandle(m_hFolder);
    m_hFolder = INVALID_HANDLE_VALUE;
    RemoveDirectoryA(m_strPath);
    m_strPath.Empty();
}

CString GetWorkFolderParent()
{
    if (IsProcessElevated()) {
        CString strSystemTemp = GetWindowsFolder() + kSystemTempFolderName;
        DWORD dwAttributes = GetFileAttributesA(strSystemTemp);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return WithTrailingBackslash(strSystemTemp);
    }
    return GetTempFolder();
}

CString NewWorkFolderName()
{
    unsigned char bytes[12] = {};
    // RtlGenRandom: the system's cryptographic generator, in advapi32 since Windows XP.
    if (!RtlGenRandom(bytes, sizeof bytes)) {
        // Never predictable from outside the process, even so.
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        DWORD dwMix = GetCurrentProcessId() ^ GetTickCount() ^ counter.LowPart;
        for (size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>((dwMix >> (8 * (i % 4))) + i * 131 + counter.HighPart);
    }
    static const char kHex[] = "0123456789abcdef";
    CString strName = kWorkFolderPrefix;
    for (unsigned char b : bytes) {
        char pair[3] = {kHex[b >> 4], kHex[b & 15], '\0'};
        strName += pair;
    }
    return strName;
}

bool IsProcessElevated()
{
    TokenHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.h))
        return false;
    TOKEN_ELEVATION elevation = {};
    DWORD dwSize = 0;
    return GetTokenInformation(token.h, TokenElevation, &elevation, sizeof elevation, &dwSize) &&
           elevation.TokenIsElevated != 0;
}
