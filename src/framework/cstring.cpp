// CString operations that are more than one line.
#include "cstring.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace {
// Far beyond any message or path the programs format (a path has at most 32,767 characters).
constexpr size_t kMaxFormatted = 1 << 20;
}  // namespace

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // Formatted into a buffer that doubles until the text fits: the system's own _vsnprintf,
    // which tells only that a buffer is too small, so no length-counting pass (and no second
    // printf implementation) is linked. A text that fits nowhere below the limit is an error.
    m_str.clear();
    for (size_t nSize = 256; nSize <= kMaxFormatted; nSize *= 2) {
        m_str.resize(nSize);
        va_list copy;
        va_copy(copy, args);
#ifdef _WIN32
        int n = _vsnprintf(&m_str[0], nSize, pszFormat, copy);
#else
        int n = vsnprintf(&m_str[0], nSize, pszFormat, copy);
#endif
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < nSize) {
            m_str.resize(static_cast<size_t>(n));
            break;
        }
        m_str.clear();
    }
    va_end(args);
}

int CString::Replace(const char* pszOld, const char* pszNew)
{
    std::string strOld(pszOld ? pszOld : "");
    std::string strNew(pszNew ? pszNew : "");
    if (strOld.empty())
        return 0;
    int nCount = 0;
    std::string result;
    size_t pos = 0;
    for (size_t hit; (hit = m_str.find(strOld, pos)) != std::string::npos; pos = hit + strOld.size()) {
        result.append(m_str, pos, hit - pos);
        result += strNew;
        ++nCount;
    }
    if (nCount) {
        result.append(m_str, pos, std::string::npos);
        m_str.swap(result);
    }
    return nCount;
}

int CString::Find(const char* pszSub, int nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub ? pszSub : "", static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst >= GetLength() || nCount <= 0)
        return CString();
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount <= 0)
        return CString();
    if (nCount >= GetLength())
        return *this;
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

int CString::CompareNoCase(const char* psz) const
{
    return strcasecmp(m_str.c_str(), psz ? psz : "");
}
