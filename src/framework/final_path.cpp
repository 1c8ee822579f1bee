// Reading the final path of an open handle, and the long form of a path.
#include "final_path.h"

#include <vector>

#include "file_system_path.h"

CString FinalPathOf(HANDLE hFile)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD nLength = GetFinalPathNameByHandleW(hFile, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (nLength == 0)
            return CString();
        if (nLength < buffer.size())
            return PathFromSystem(buffer.data());
        buffer.resize(nLength + 1);
    }
}

CString LongPathOf(const CString& strPath)
{
    const std::wstring path = FileSystemPath(strPath);
    std::vector<wchar_t> buffer(path.size() + MAX_PATH);
    for (;;) {
        DWORD nLength = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (nLength == 0)
            return strPath;
        if (nLength < buffer.size())
            return PathFromSystem(buffer.data());
        buffer.resize(nLength + 1);
    }
}
