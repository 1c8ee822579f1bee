// A program for the tests to start: writes its command line, its arguments and its current
// folder into marker.txt beside itself; with --token among its arguments also whether its token is
// elevated ("elevated 1" or "elevated 0") into token.txt beside it.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR pszCmdLine, int)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    strcpy(slash ? slash + 1 : path, "marker.txt");
    FILE* f = fopen(path, "wb");
    if (!f)
        return 1;
    fputs(GetCommandLineA(), f);
    fputs("\n", f);
    fputs(pszCmdLine, f);
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    fputs("\n", f);
    fputs(folder, f);
    fclose(f);

    if (!strstr(pszCmdLine, "--token"))
        return 0;
    HANDLE hToken = nullptr;
    TOKEN_ELEVATION elevation = {};
    DWORD dwSize = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken) ||
        !GetTokenInformation(hToken, TokenElevation, &elevation, sizeof elevation, &dwSize))
        return 1;
    CloseHandle(hToken);
    strcpy(strrchr(path, '\\') + 1, "token.txt");
    FILE* token = fopen(path, "wb");
    if (!token)
        return 1;
    fputs(elevation.TokenIsElevated ? "elevated 1" : "elevated 0", token);
    fclose(token);
    return 0;
}
