// The resource module and string-table loading.
#include "resources.h"

#include "cstring.h"
#include "translation.h"
#include "wide_text.h"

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

std::string AfxResourceBytes(UINT nId, LPCWSTR pszType)
{
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hInfo = FindResourceW(hModule, MAKEINTRESOURCEW(nId), pszType);
    HGLOBAL hData = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    const char* pBytes = hData ? static_cast<const char*>(LockResource(hData)) : nullptr;
    return pBytes ? std::string(pBytes, SizeofResource(hModule, hInfo)) : std::string();
}

BOOL CString::LoadString(UINT nId)
{
    m_str.clear();
    if (FindTranslatedString(nId, this))
        return TRUE;
    // With a zero buffer size LoadStringW hands out the resource text itself and its exact
    // length, so no string is cut at a guessed buffer size.
    const wchar_t* pText = nullptr;
    int nLength = LoadStringW(AfxGetResourceHandle(), nId, reinterpret_cast<LPWSTR>(&pText), 0);
    if (nLength <= 0 || !pText)
        return FALSE;
    *this = Utf8FromWide(pText, nLength);
    return !IsEmpty();
}
