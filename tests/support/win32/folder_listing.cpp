// NamesMatching over FindFirstFileA and FindNextFileA.
#include "folder_listing.h"

#include <windows.h>
#include <algorithm>

std::vector<std::string> NamesMatching(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA(pattern.c_str(), &found);
    // A pattern that matches nothing gives an empty list rather than an error.
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    // do/while because FindFirstFileA has already filled in the first match.
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(hFind, &found));
    FindClose(hFind);
    std::sort(names.begin(), names.end());
    return names;
}
