// Messages of the framework's error descriptions.
#include "exceptions.h"

#include <cstring>
#ifdef _WIN32
#include "wide_text.h"
#endif

static CString DescribeOsError(DWORD dwOsError)
{
    CString strText;
#ifdef _WIN32
    wchar_t buffer[256] = L"";
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwOsError,
                             0, buffer, 256, nullptr);
    while (n > 0 &&
           (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' ' || buffer[n - 1] == L'.'))
        buffer[--n] = L'\0';
    strText = Utf8FromWide(buffer, static_cast<int>(n));
#else
    strText = strerror(static_cast<int>(dwOsError));
#endif
    if (strText.IsEmpty())
        strText.Format("system error %lu", static_cast<unsigned long>(dwOsError));
    return strText;
}

CString CFileException::GetErrorMessage() const
{
    const char* pszWhat = "An error occurred while accessing";
    switch (m_cause) {
    case badSeek: pszWhat = "A seek failed in"; break;
    case readError: pszWhat = "A read error occurred in"; break;
    case writeError: pszWhat = "A write error occurred in"; break;
    case diskFull: pszWhat = "The disk is full while writing"; break;
    case endOfFile: pszWhat = "The end of the file was reached unexpectedly in"; break;
    default: break;
    }
    CString strMessage;
    if (m_dwOsError)
        strMessage.Format("%s %s (%s).", pszWhat, m_strFileName.c_str(), DescribeOsError(m_dwOsError).c_str());
    else
        strMessage.Format("%s %s.", pszWhat, m_strFileName.c_str());
    return strMessage;
}
