// Messages of the framework's error descriptions.
#include "exceptions.h"

#include <cstring>
#ifdef _WIN32
#include "system_error_text.h"
#endif

// The cause as it stands in parentheses inside a sentence: the system's text without its full stop.
static CString DescribeOsError(DWORD dwOsError)
{
#ifdef _WIN32
    CString strText = SystemErrorText(dwOsError);
#else
    CString strText = strerror(static_cast<int>(dwOsError));
#endif
    int nLength = strText.GetLength();
    // Trailing full stops and spaces are trimmed so the text can sit inside parentheses: a text
    // such as "Access is denied. " (length 18) shrinks to 16 characters; a text made only of dots
    // and spaces becomes empty.
    while (nLength > 0 && (strText.GetAt(nLength - 1) == '.' || strText.GetAt(nLength - 1) == ' '))
        --nLength;
    return strText.Left(nLength);
}

CString CFileException::GetErrorMessage() const
{
    const char* pszWhat = "An error occurred while accessing";
    // The causes none and genericException keep the general wording.
    switch (m_cause) {
    case badSeek: pszWhat = "A seek failed in"; break;
    case readError: pszWhat = "A read error occurred in"; break;
    case writeError: pszWhat = "A write error occurred in"; break;
    case diskFull: pszWhat = "The disk is full while writing"; break;
    case endOfFile: pszWhat = "The end of the file was reached unexpectedly in"; break;
    default: break;
    }
    CString strMessage;
    // An OS error of 0 leaves out the parenthesised cause: readError on "a.dat" gives "A read
    // error occurred in a.dat."
    if (m_dwOsError)
        strMessage.Format("%s %s (%s).", pszWhat, m_strFileName.c_str(), DescribeOsError(m_dwOsError).c_str());
    else
        strMessage.Format("%s %s.", pszWhat, m_strFileName.c_str());
    return strMessage;
}
