// A program for the tests to start: writes its command line, its arguments and its current
// folder into marker.txt beside itself.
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
    return 0;
}
