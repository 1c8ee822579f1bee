// CIniFile over GetPrivateProfileStringA, GetPrivateProfileIntA and WritePrivateProfileStringA.
#include "ini_file.h"

CIniFile::CIniFile(const CString& strPath)
{
    SetPath(strPath);
}

CIniFile::~CIniFile()
{
    Flush();
}

BOOL CIniFile::SetPath(const CString& strPath)
{
    m_strPath = strPath;
    return TRUE;
}

CString CIniFile::GetString(const CString& strSection, const CString& strKey, const CString& strDefault) const
{
    char buffer[512];
    GetPrivateProfileStringA(strSection, strKey, strDefault, buffer, sizeof buffer, m_strPath);
    return CString(buffer);
}

int CIniFile::GetInt(const CString& strSection, const CString& strKey, int nDefault) const
{
    return static_cast<int>(GetPrivateProfileIntA(strSection, strKey, nDefault, m_strPath));
}

BOOL CIniFile::WriteString(const CString& strSection, const CString& strKey, const CString& strValue)
{
    return WritePrivateProfileStringA(strSection, strKey, strValue, m_strPath);
}

int CIniFile::GetIntInRange(const CString& strSection, const CString& strKey, int nDefault, int nMin, int nMax) const
{
    int n = GetInt(strSection, strKey, nDefault);
    if (n < nMin)
        n = nMin;
    if (n > nMax)
        n = nMax;
    return n;
}

BOOL CIniFile::GetBool(const CString& strSection, const CString& strKey, BOOL bDefault) const
{
    return GetIntInRange(strSection, strKey, bDefault ? 1 : 0, 0, 1) ? TRUE : FALSE;
}

BOOL CIniFile::Flush()
{
    return WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_strPath);
}
