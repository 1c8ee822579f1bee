// UTF-8 <-> UTF-16 over MultiByteToWideChar and WideCharToMultiByte.
#include "wide_text.h"

#include <windows.h>
#include <cstring>

namespace {

std::wstring WideFrom(UINT nCodePage, const char* p, size_t nBytes)
{
    if (nBytes == 0)
        return std::wstring();
    const int nIn = static_cast<int>(nBytes);
    int nUnits = MultiByteToWideChar(nCodePage, 0, p, nIn, nullptr, 0);
    if (nUnits <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(nUnits), L'\0');
    MultiByteToWideChar(nCodePage, 0, p, nIn, &out[0], nUnits);
    return out;
}

}  // namespace

std::wstring WideFromUtf8(const char* psz)
{
    return psz ? WideFrom(CP_UTF8, psz, strlen(psz)) : std::wstring();
}

std::wstring WideFromUtf8(const std::string& s)
{
    return WideFrom(CP_UTF8, s.data(), s.size());
}

CString Utf8FromWide(const wchar_t* psz, int nLength)
{
    if (!psz)
        return CString();
    if (nLength < 0)
        nLength = lstrlenW(psz);
    if (nLength == 0)
        return CString();
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, psz, nLength, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return CString();
    std::string out(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, psz, nLength, &out[0], nBytes, nullptr, nullptr);
    return CString(out);
}

std::string Utf8FromAnsi(const std::string& bytes)
{
    if (IsAsciiText(bytes))
        return bytes;
    const std::wstring wide = WideFrom(CP_ACP, bytes.data(), bytes.size());
    return Utf8FromWide(wide.data(), static_cast<int>(wide.size())).str();
}

bool IsAsciiText(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
