// CHeldFolders: folders made and held one level at a time, from the root down.
#include "held_folders.h"

#include <string>
#include <sddl.h>

#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "install_log/reparse_points.h"
#include "script/folders.h"

const wchar_t kProtectedFolderRules[] =
    L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICIIO;GA;;;CO)";

namespace {

// Enough to look at a folder and at what is in it; DELETE is left out, and so is FILE_SHARE_DELETE:
// nobody renames or deletes a held folder.
constexpr DWORD kHoldAccess = FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_TRAVERSE;
constexpr DWORD kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool IsInside(const CString& strComparable, const CString& strFolder)
{
    CString strOuter = ComparablePath(strFolder);
    return strComparable.GetLength() >= strOuter.GetLength() &&
           strComparable.Left(strOuter.GetLength()) == strOuter;
}

// The folder made with the protected folder's rules; CreateDirectoryW's own result.
bool MakeProtected(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderRules, SDDL_REVISION_1, &pDescriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), pDescriptor, FALSE};
    bool bMade = CreateDirectoryW(path.c_str(), &attributes) != FALSE;
    DWORD dwError = GetLastError();
    LocalFree(pDescriptor);
    SetLastError(dwError);
    return bMade;
}

}  // namespace

bool NeedsProtection(const CString& strFolder)
{
    CString strComparable = ComparablePath(strFolder);
    return !IsInside(strComparable, GetWindowsFolder()) && !IsInside(strComparable, GetFixedFolder());
}

bool CHeldFolders::Hold(const CString& strFolder, CString* pstrMade, FolderRefusal* pRefusal)
{
    pstrMade->Empty();
    CString strFull = FullPathName(strFolder);
    int nRoot = PathRootLength(strFull);
    int nEnd = strFull.GetLength();
    // Each part is opened without a final backslash: Wine opens a linked folder named with one as
    // the folder it points at.
    while (nEnd > nRoot && strFull.GetAt(nEnd - 1) == '\\')
        --nEnd;
    for (int nPos = nRoot; nPos < nEnd; ++nPos) {
        int nSlash = strFull.Find('\\', nPos);
        if (nSlash == nPos)
            continue;
        int nPartEnd = nSlash < 0 || nSlash > nEnd ? nEnd : nSlash;
        bool bMade = false;
        if (!HoldPart(strFull.Left(nPartEnd), &bMade, pRefusal))
            return false;
        if (bMade && pstrMade->IsEmpty())
            *pstrMade = strFull.Left(nPartEnd);
        nPos = nPartEnd;
    }
    return true;
}

bool CHeldFolders::HoldPart(const CString& strPart, bool* pbMade, FolderRefusal* pRefusal)
{
    if (Find(strPart) != m_held.end())
        return true;
    CHeldItem folder;
    if (!folder.Open(strPart, kHoldAccess, kHoldSharing)) {
        DWORD dwError = GetLastError();
        const std::wstring path = FileSystemPath(strPart);
        if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND) {
            // The rules are the folder's from its first moment: no window in which another
            // user could open it for writing.
            bool bMade = Protects(strPart) ? MakeProtected(path) : CreateDirectoryW(path.c_str(), nullptr) != FALSE;
            *pbMade = bMade;
            // Made meanwhile by another program: looked at as any existing folder is.
            if (!bMade && GetLastError() != ERROR_ALREADY_EXISTS) {
                *pRefusal = {strPart, false, GetLastError()};
                return false;
            }
            folder.Open(strPart, kHoldAccess, kHoldSharing);
        } else if (dwError == ERROR_SHARING_VIOLATION) {
            // Another program holds it with the right to delete it: held as far as that allows.
            folder.Open(strPart, kHoldAccess, kHoldSharing | FILE_SHARE_DELETE);
        }
        if (!folder.IsOpen()) {
            *pRefusal = {strPart, false, GetLastError()};
            return false;
        }
    }
    if (folder.IsLink() || !folder.IsAt(strPart)) {
        *pRefusal = {strPart, true, 0};
        return false;
    }
    if (!folder.IsFolder()) {
        *pRefusal = {strPart, false, ERROR_DIRECTORY};
        return false;
    }
    m_held.push_back({ComparablePath(strPart), std::move(folder)});
    return true;
}

std::vector<CHeldFolders::HeldFolder>::iterator CHeldFolders::Find(const CString& strFolder)
{
    CString strComparable = ComparablePath(strFolder);
    auto held = m_held.begin();
    while (held != m_held.end() && held->strComparable != strComparable)
        ++held;
    return held;
}

void CHeldFolders::Release(const CString& strFolder)
{
    auto held = Find(strFolder);
    if (held != m_held.end())
        m_held.erase(held);
}
