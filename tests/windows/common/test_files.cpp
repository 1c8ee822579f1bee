// Scratch folders and whole-file helpers for the Windows tests.
#include "test_files.h"

#include <cstdio>
#include <stdexcept>

ScratchFolder::ScratchFolder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static unsigned s_nCounter = 0;
    for (;;) {
        char name[MAX_PATH];
        snprintf(name, sizeof name, "%sostest_%lu_%u\\", temp, GetCurrentProcessId(), ++s_nCounter);
        if (CreateDirectoryA(name, nullptr)) {
            m_path = name;
            return;
        }
    }
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(m_path);
}

void WriteWholeFile(const std::string& path, const std::string& content)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path);
    size_t n = fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    if (n != content.size())
        throw std::runtime_error("cannot write " + path);
}

std::string ReadWholeFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::string content;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        content.append(buffer, n);
    fclose(f);
    return content;
}

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& path)
{
    std::string folder = path;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name);
            else {
                SetFileAttributesA((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA((folder + name).c_str());
            }
        } while (FindNextFileA(h, &data));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

static unsigned NextRandom(unsigned& state)
{
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(NextRandom(seed));
    return bytes;
}

std::string TextBytes(size_t n, unsigned seed)
{
    static const char* const kWords[] = {"setup ", "install ", "folder ", "file ", "archive ", "volume ",
                                         "shortcut ", "the ", "of ", "and ", "log\r\n"};
    std::string text;
    while (text.size() < n)
        text += kWords[NextRandom(seed) % (sizeof kWords / sizeof kWords[0])];
    text.resize(n);
    return text;
}
