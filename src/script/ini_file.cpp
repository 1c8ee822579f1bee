// CIniFile over GetPrivateProfileStringW, GetPrivateProfileIntW and WritePrivateProfileStringW.
#include "ini_file.h"

#include "framework/file_system_path.h"
#include "framework/wide_text.h"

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
    wchar_t buffer[512];
    GetPrivateProfileStringW(WideFromUtf8(strSection.str()).c_str(), WideFromUtf8(strKey.str()).c_str(),
                             WideFromUtf8(strDefault.str()).c_str(), buffer, 512, FileSystemPath(m_strPath).c_str());
    return Utf8FromWide(buffer);
}

int CIniFile::GetInt(const CString& strSection, const CString& strKey, int nDefault) const
{
    return static_cast<int>(GetPrivateProfileIntW(WideFromUtf8(strSection.str()).c_str(),
                                                  WideFromUtf8(strKey.str()).c_str(), nDefault,
                                                  FileSystemPath(m_strPath).c_str()));
}

BOOL CIniFile::WriteString(const CString& strSection, const CString& strKey, const CString& strValue)
{
    return WritePrivateProfileStringW(WideFromUtf8(strSection.str()).c_str(), WideFromUtf8(strKey.str()).c_str(),
                                      WideFromUtf8(strValue.str()).c_str(), FileSystemPath(m_strPath).c_str());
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
    return WritePrivateProfileStringW(nullptr, nullptr, nullptr, FileSystemPath(m_strPath).c_str());
}
