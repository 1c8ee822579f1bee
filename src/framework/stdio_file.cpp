// CStdioFile: line reading on top of CFile's reads.
#include "file.h"

BOOL CStdioFile::Open(const char* pszFileName, UINT nOpenFlags)
{
    m_nBuffered = m_nNext = 0;
    return CFile::Open(pszFileName, nOpenFlags & ~(typeText | typeBinary));
}

bool CStdioFile::FillBuffer()
{
    m_nNext = 0;
    m_nBuffered = Read(m_buffer, sizeof m_buffer);
    return m_nBuffered > 0;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    bool bAny = false;
    for (;;) {
        if (m_nNext == m_nBuffered && !FillBuffer())
            break;
        bAny = true;
        char ch = m_buffer[m_nNext++];
        if (ch == '\n')
            break;
        rString += ch;
    }
    // Text mode turns CR LF into LF.
    if (rString.GetLength() && rString.GetAt(rString.GetLength() - 1) == '\r')
        rString = rString.Left(rString.GetLength() - 1);
    return bAny ? TRUE : FALSE;
}
