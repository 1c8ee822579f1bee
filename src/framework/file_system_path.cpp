// FileSystemPath: every path the program hands to the file system passes here.
#include "file_system_path.h"

#include <vector>
#include <windows.h>
#include "wide_text.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* pszPrefix)
{
    return text.compare(0, wcslen(pszPrefix), pszPrefix) == 0;
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

// "C:\..." (or "C:/..."): a path on a drive letter.
bool IsDrivePath(const std::wstring& path)
{
    return path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]) &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// "\\server\..." but none of the system forms "\\?\" and "\\.\".
bool IsSharePath(const std::wstring& path)
{
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] != L'?' && path[2] != L'.' &&
           !IsSeparator(path[2]);
}

// The system's full form of a path; the path itself when the system refuses it. GetFullPathNameW
// works on the text alone, at any length.
std::wstring FullWide(const std::wstring& path)
{
    std::vector<wchar_t> buffer(path.size() + MAX_PATH);
    for (;;) {
        DWORD nLength = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (nLength == 0)
            return path;
        if (nLength < buffer.size())
            return std::wstring(buffer.data(), nLength);
        buffer.resize(nLength + 1);
    }
}

}  // namespace

std::wstring FileSystemPath(const char* pszPath)
{
    std::wstring path = WideFromUtf8(pszPath);
    if (path.size() < kLongPathLength || !(IsDrivePath(path) || IsSharePath(path)))
        return path;
    path = FullWide(path);
    if (IsDrivePath(path))
        return L"\\\\?\\" + path;
    if (IsSharePath(path))
        return L"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

CString PathFromSystem(const wchar_t* pszPath)
{
    std::wstring path = pszPath;
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (StartsWith(path, L"\\\\?\\") && IsDrivePath(path.substr(4)))
        path = path.substr(4);
    return Utf8FromWide(path.c_str(), static_cast<int>(path.size()));
}

CString FullPathName(const char* pszPath)
{
    std::wstring path = WideFromUtf8(pszPath);
    std::wstring full = FullWide(path);
    return full == path ? CString(pszPath) : PathFromSystem(full.c_str());
}

CString ProgramFilePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD nLength = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A path that does not fit is cut to the buffer's size; the system's limit ends the search.
        if (nLength < buffer.size() || buffer.size() >= kLongestPath)
            return PathFromSystem(std::wstring(buffer.data(), nLength).c_str());
        buffer.resize(buffer.size() * 2);
    }
}
