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

bool NamesStream(const CString& strPath)
{
    std::string path = strPath.str();
    if (path.rfind("\\\\?\\", 0) == 0)
        path = path.substr(4);
    size_t nColon = path.find(':');
    if (nColon == std::string::npos)
        return false;
    bool bDrive = nColon == 1 && path.size() > 2 && path[2] == '\\';
    return !bDrive || path.find(':', 2) != std::string::npos;
}

bool IsPlainFilePath(const CString& strPath)
{
    if (strPath.IsEmpty())
        return false;
    // The \\?\ form of a drive or share path loses its prefix; a device, an object path or
    // a volume keeps its \\.\, \??\ or \\?\ form.
    const CString strFull = PathFromSystem(FileSystemPath(FullPathName(strPath)).c_str());
    const std::string& full = strFull.str();
    for (const char* pszSystemForm : {"\\\\.\\", "\\\\?\\", "\\??\\"}) {
        if (full.rfind(pszSystemForm, 0) == 0)
            return false;
    }
    return !NamesStream(strFull);
}
