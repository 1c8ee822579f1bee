// Narrowing the DLL search to the system folder, and the DLLs loaded from there at once.
#include "dll_search.h"

#include <windows.h>

namespace {

// DLLs that system DLLs load by name after start-up, which Wine 8 resolves in the default
// order (program folder first) even after SetDefaultDllDirectories: delay-loads of builtin
// DLLs do not follow it. Found with Wine's load trace (WINEDEBUG=+loaddll,+module) of a full
// install and of the uninstaller: every DLL loaded after start-up was planted beside the program
// (tests/e2e/test_dll_planting.py), and the ones still taken from there are listed here.
// Loaded once, from the system folder, they are found by name afterwards and never searched for.
const wchar_t* const kPreloadedDlls[] = {
    L"msimg32.dll",  // delay-loaded by the theme library (uxtheme) at the first themed paint
};

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Whether the system knows the LOAD_LIBRARY_SEARCH_* flags (set by AfxRestrictDllSearch).
bool g_bSearchFlagsKnown = false;

// Loads a DLL of the system folder by its full path; NULL when it is not there. The DLLs it
// imports come from the system folder too: through the search flags where the system knows them,
// else through the altered search order, which starts in the DLL's own folder.
HMODULE LoadSystemDll(const wchar_t* pszName, bool bSearchFlagsKnown)
{
    wchar_t szPath[MAX_PATH];
    UINT nLength = GetSystemDirectoryW(szPath, MAX_PATH);
    if (nLength == 0 || nLength + 1 + lstrlenW(pszName) >= MAX_PATH)
        return nullptr;
    szPath[nLength] = L'\\';
    lstrcpyW(szPath + nLength + 1, pszName);
    DWORD dwFlags = bSearchFlagsKnown ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH;
    return LoadLibraryExW(szPath, nullptr, dwFlags);
}

}  // namespace

void AfxRestrictDllSearch()
{
    // SetDefaultDllDirectories exists from Windows 8 on, and on Vista and 7 with KB2533623.
    auto pSetDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    bool bRestricted = pSetDefaultDllDirectories && pSetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!bRestricted) {
        // Older systems: at least the current folder leaves the search order.
        SetDllDirectoryW(L"");
    }
    g_bSearchFlagsKnown = bRestricted;
    for (const wchar_t* pszName : kPreloadedDlls)
        LoadSystemDll(pszName, bRestricted);
}

HMODULE AfxLoadSystemLibrary(const wchar_t* pszName)
{
    return LoadSystemDll(pszName, g_bSearchFlagsKnown);
}
