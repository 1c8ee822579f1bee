// The system's error descriptions, from FormatMessage.
#include "system_error_text.h"

#include "wide_text.h"

CString SystemErrorText(DWORD dwError)
{
    wchar_t buffer[512] = L"";
    DWORD nLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError, 0,
                                   buffer, 512, nullptr);
    while (nLength > 0 && (buffer[nLength - 1] == L'\n' || buffer[nLength - 1] == L'\r' || buffer[nLength - 1] == L' '))
        buffer[--nLength] = L'\0';
    if (nLength == 0) {
        CString strCode;
        strCode.Format("Error %lu.", static_cast<unsigned long>(dwError));
        return strCode;
    }
    return Utf8FromWide(buffer, static_cast<int>(nLength));
}
