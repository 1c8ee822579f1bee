// The resource module, and the program's texts loaded from it.
#include "resources.h"

#include "cstring.h"
#include "translation.h"

namespace {
HINSTANCE g_hResources = nullptr;  // NULL: the program's own module
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hResources ? g_hResources : GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hResources)
{
    g_hResources = hResources;
}

namespace {

// The bytes of a resource of the resource module and their count; null when there is none.
const unsigned char* ResourceData(LPCWSTR pszName, LPCWSTR pszType, DWORD* pdwSize)
{
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hInfo = FindResourceW(hModule, pszName, pszType);
    HGLOBAL hData = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    *pdwSize = hData ? SizeofResource(hModule, hInfo) : 0;
    return hData ? static_cast<const unsigned char*>(LockResource(hData)) : nullptr;
}

}  // namespace

std::string AfxResourceBytes(UINT nId, LPCWSTR pszType)
{
    DWORD dwSize;
    const unsigned char* pBytes = ResourceData(MAKEINTRESOURCEW(nId), pszType, &dwSize);
    return pBytes ? std::string(reinterpret_cast<const char*>(pBytes), dwSize) : std::string();
}

BOOL CString::LoadString(UINT nId)
{
    m_str.clear();
    if (FindTranslatedString(nId, this))
        return TRUE;
    // The English texts are one RCDATA resource of UTF-8 records (scripts/program-texts.py): a
    // 16-bit id, a 16-bit length, the text; half the size of the system's UTF-16 string table.
    DWORD dwSize;
    const unsigned char* p = ResourceData(L"TEXTS", MAKEINTRESOURCEW(10), &dwSize);  // RT_RCDATA
    for (const unsigned char* pEnd = p + dwSize; p && pEnd - p >= 4;) {
        const UINT nEntry = p[0] | p[1] << 8;
        const size_t nLength = p[2] | p[3] << 8;
        p += 4;
        if (nLength > static_cast<size_t>(pEnd - p))
            break;
        if (nEntry == nId) {
            m_str.assign(reinterpret_cast<const char*>(p), nLength);
            break;
        }
        p += nLength;
    }
    return !IsEmpty();
}
