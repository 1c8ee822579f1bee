// A DLL for the tests to plant beside a program under the name of a system DLL: when any process
// loads it, it leaves a file named after itself in the folder PLANTED_DLL_MARKS names, and fails
// the load. Imports kernel32 only (no runtime library), which is mapped before any planted name.
#include <windows.h>

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t szModule[MAX_PATH];
    wchar_t szMarker[2 * MAX_PATH];
    DWORD nFolder = GetEnvironmentVariableW(L"PLANTED_DLL_MARKS", szMarker, MAX_PATH);
    DWORD nModule = GetModuleFileNameW(hInstance, szModule, MAX_PATH);
    if (nFolder == 0 || nFolder >= MAX_PATH || nModule == 0 || nModule >= MAX_PATH)
        return FALSE;
    const wchar_t* pszName = szModule;
    for (const wchar_t* p = szModule; *p; ++p) {
        if (*p == L'\\' || *p == L'/')
            pszName = p + 1;
    }
    lstrcatW(szMarker, L"\\");
    lstrcatW(szMarker, pszName);
    HANDLE hFile = CreateFileW(szMarker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        // The marker holds the path the DLL was loaded from.
        DWORD dwWritten = 0;
        WriteFile(hFile, szModule, nModule * sizeof(wchar_t), &dwWritten, nullptr);
        CloseHandle(hFile);
    }
    // Failing keeps the process from calling into a DLL that exports nothing.
    return FALSE;
}
