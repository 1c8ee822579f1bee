// A program for the tests to start another one as a user without administrator rights: Wine runs
// every process elevated, and the limited token linked to its own is the one a standard user (or
// an administrator before the consent) has. "limited PROGRAM ARGUMENTS..." starts the rest of its
// command line with that token, waits for it and ends with its exit code (255 when it could not
// be started).
#include <windows.h>

#include <cstdio>

namespace {

// The command line after the program's own name (quoted or not) and the blanks after it.
wchar_t* ArgumentsAfterName(wchar_t* p)
{
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) {
        }
        if (*p)
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

}  // namespace

int main()
{
    HANDLE hToken = nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD dwSize = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken) ||
        !GetTokenInformation(hToken, TokenLinkedToken, &linked, sizeof linked, &dwSize)) {
        fprintf(stderr, "limited: no linked token: %lu\n", GetLastError());
        return 255;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessAsUserW(linked.LinkedToken, nullptr, ArgumentsAfterName(GetCommandLineW()), nullptr, nullptr,
                              FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fprintf(stderr, "limited: not started: %lu\n", GetLastError());
        return 255;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD dwExitCode = 255;
    GetExitCodeProcess(process.hProcess, &dwExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(dwExitCode);
}
