// Holds a file open as a running program holds its own: no sharing at all, so that nothing can
// read, replace or delete it meanwhile; with "writer", open for writing and shared for reading, as
// a running setup program holds its journal. Usage: e2e_holder FILE SIGNAL [writer]
// Creates SIGNAL.held once the file is open and lets it go when SIGNAL.release appears (or after
// five minutes). Exit code 1 when the file cannot be opened.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && !(argc == 4 && !wcscmp(argv[3], L"writer")))
        return 2;
    const bool bWriter = argc == 4;
    HANDLE hFile = CreateFileW(argv[1], bWriter ? GENERIC_WRITE : GENERIC_READ, bWriter ? FILE_SHARE_READ : 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return 1;
    const std::wstring signal = argv[2];
    HANDLE hHeld = CreateFileW((signal + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(hHeld);
    const std::wstring release = signal + L".release";
    for (int i = 0; i < 5 * 60 * 20 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    CloseHandle(hFile);
    return 0;
}
