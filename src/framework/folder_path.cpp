// Comparable paths, folder depth and the folder that holds an item.
#include "folder_path.h"

#include <windows.h>

#include "file_system_path.h"
#include "wide_text.h"

CString ComparablePath(const CString& strPath)
{
    CString strFull = FullPathName(strPath);
    if (strFull.IsEmpty() || strFull.GetAt(strFull.GetLength() - 1) != '\\')
        strFull += "\\";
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

CString FolderOf(const CString& strPath)
{
    int nSlash = strPath.ReverseFind('\\');
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}
