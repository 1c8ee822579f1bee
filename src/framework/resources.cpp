// The resource module and string-table loading.
#include "resources.h"

#include <vector>
#include "cstring.h"

namespace {
HINSTANCE g_hResources = nullptr;  // NULL: the program's own module
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hResources ? g_hResources : GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hResources)
{
    g_hResources = hResources;
}

BOOL CString::LoadString(UINT nId)
{
    m_str.clear();
    // With a zero buffer size LoadStringW hands out the resource text itself and its exact
    // length, so no string is cut at a guessed buffer size.
    const wchar_t* pText = nullptr;
    int nLength = LoadStringW(AfxGetResourceHandle(), nId, reinterpret_cast<LPWSTR>(&pText), 0);
    if (nLength <= 0 || !pText)
        return FALSE;
    int nBytes = WideCharToMultiByte(CP_ACP, 0, pText, nLength, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return FALSE;
    std::vector<char> text(static_cast<size_t>(nBytes));
    WideCharToMultiByte(CP_ACP, 0, pText, nLength, text.data(), nBytes, nullptr, nullptr);
    m_str.assign(text.data(), text.size());
    return TRUE;
}
