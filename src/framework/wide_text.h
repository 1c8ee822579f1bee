// UTF-8 <-> UTF-16 for the wide Win32 calls: texts stay UTF-8 in CString, UTF-16 only at the call.
#pragma once

#include <string>
#include "cstring.h"

// The UTF-16 form of UTF-8 text; each malformed piece becomes U+FFFD.
std::wstring WideFromUtf8(const char* psz);
std::wstring WideFromUtf8(const std::string& s);
// The UTF-8 form of nLength UTF-16 units (up to the NUL when nLength < 0); a lone surrogate
// becomes U+FFFD.
CString Utf8FromWide(const wchar_t* psz, int nLength = -1);
// Text in the system's ANSI code page (GetACP) as UTF-8.
std::string Utf8FromAnsi(const std::string& bytes);
// True when every byte is below 0x80: such text reads the same in any code page.
bool IsAsciiText(const std::string& s);
