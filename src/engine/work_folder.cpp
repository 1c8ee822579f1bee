// CWorkFolder: creation with an unpredictable name and a private access list, and removal.
#include "work_folder.h"

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>

#include "engine_literals.h"
#include "framework/file_system_path.h"
#include "framework/process_token.h"
#include "framework/wide_text.h"
#include "script/folders.h"

namespace {

// Attempts before giving up: a collision with an existing name is already improbable.
constexpr int kCreateAttempts = 16;

// Closes a handle or frees a LocalAlloc'ed block on every path.
struct LocalBlock {
    HLOCAL h = nullptr;
    ~LocalBlock() { LocalFree(h); }
};
bool PrivateFolderSecurity(LocalBlock& descriptor)
{
    CString strSddl = PrivateFolderSddl();
    if (strSddl.IsEmpty())
        return false;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(strSddl, SDDL_REVISION_1, &pDescriptor, nullptr))
        return false;
    descriptor.h = pDescriptor;
    return true;
}

// Sets the access list once more through the held handle: some file systems and emulations keep
// only what is set on an open object, and the folder must not be used with any other list.
bool ApplyPrivateAccess(HANDLE hFolder, const LocalBlock& descriptor)
{
    BOOL bPresent = FALSE, bDefaulted = FALSE;
    PACL pDacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.h, &bPresent, &pDacl, &bDefaulted) || !bPresent)
        return false;
    return SetSecurityInfo(hFolder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, pDacl, nullptr) == ERROR_SUCCESS;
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
        if (!CreateDirectoryW(FileSystemPath(strFolder).c_str(), &security)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        // Held without delete sharing from here on; opened as itself, should it be a link.
        HANDLE hFolder = CreateFileW(FileSystemPath(strFolder).c_str(),
                                     FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (hFolder == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(hFolder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !ApplyPrivateAccess(hFolder, descriptor)) {
            CloseHandle(hFolder);
            RemoveDirectoryW(FileSystemPath(strFolder).c_str());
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
    WIN32_FIND_DATAW found;
    HANDLE hFind = FindFirstFileW(FileSystemPath(m_strPath + "*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
                DeleteFileW(FileSystemPath(m_strPath + Utf8FromWide(found.cFileName)).c_str());
        } while (FindNextFileW(hFind, &found));
        FindClose(hFind);
    }
    CloseHandle(m_hFolder);
    m_hFolder = INVALID_HANDLE_VALUE;
    RemoveDirectoryW(FileSystemPath(m_strPath).c_str());
    m_strPath.Empty();
}

CString GetWorkFolderParent(bool bElevated)
{
    if (bElevated) {
        CString strSystemTemp = GetWindowsFolder() + kSystemTempFolderName;
        DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strSystemTemp).c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return WithTrailingBackslash(strSystemTemp);
    }
    return GetTempFolder();
}

CString PrivateFolderSddl()
{
    CString strUser = ProcessUserSid();
    if (strUser.IsEmpty())
        return CString();
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + strUser + ")";
}
