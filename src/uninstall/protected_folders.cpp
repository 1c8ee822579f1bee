// Recognising the system's and the user's shared folders.
#include "protected_folders.h"

#include <windows.h>

#include "command_line.h"
#include "script/folders.h"
#include "framework/wide_text.h"

CString ComparablePath(const CString& strFolder)
{
    CString strFull = WithTrailingBackslash(FullPath(strFolder));
    // A share ("\\server\share") keeps its two leading backslashes; elsewhere doubled ones,
    // as a sub-path with a leading backslash produces, count once.
    std::string text;
    const std::string& full = strFull.str();
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '\\' && i > 1 && full[i - 1] == '\\')
            continue;
        text += full[i];
    }
    // Lowered as the file system compares names: every letter, not only ASCII ones.
    std::wstring wide = WideFromUtf8(text);
    if (!wide.empty())
        CharLowerBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide.c_str(), static_cast<int>(wide.size()));
}

int FolderDepth(const CString& strComparable)
{
    int nDepth = 0;
    for (char ch : strComparable.str())
        nDepth += ch == '\\';
    return nDepth;
}

CString ParentFolder(const CString& strPath)
{
    int nEnd = strPath.GetLength() - 1;
    while (nEnd >= 0 && strPath.GetAt(nEnd) == '\\')
        --nEnd;
    int nSlash = strPath.Left(nEnd + 1).ReverseFind('\\');
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

namespace {

bool IsRoot(const CString& strComparable)
{
    const std::string& text = strComparable.str();
    if (text.compare(0, 2, "\\\\") == 0)
        return FolderDepth(strComparable) <= 4;  // "\\server\share\"
    return FolderDepth(strComparable) <= 1;      // "c:\" or "\"
}

}  // namespace

CProtectedFolders::CProtectedFolders()
{
    const CString folders[] = {
        GetWindowsFolder(),
        GetSystemFolder(),
        GetFixedFolder(),
        GetUserFolder(kUserFolderValue4),
        GetUserFolder(kUserFolderValue5),
        GetUserFolder(kUserFolderValue6),
    };
    for (const CString& strFolder : folders)
        m_folders.push_back(ComparablePath(strFolder));
}

bool CProtectedFolders::IsProtected(const CString& strFolder) const
{
    CString strComparable = ComparablePath(strFolder);
    if (IsRoot(strComparable))
        return true;
    for (const CString& strProtected : m_folders) {
        if (strComparable == strProtected)
            return true;
    }
    return false;
}
