// Whole-file reading and writing through stdio, and the seeded byte generators.
#include "file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <sys/stat.h>

namespace {

std::string Cause()
{
    return std::strerror(errno);
}

// stat, with the trailing separators dropped: the Windows C runtime refuses a folder named
// with one, and callers often name folders so.
bool Stat(std::string path, struct stat* pInfo)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':')
        path.pop_back();
    return stat(path.c_str(), pInfo) == 0;
}

}  // namespace

std::string ReadFileBytes(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error(path + ": cannot open for reading: " + Cause());
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    bool bFailed = std::ferror(f) != 0;
    std::fclose(f);
    if (bFailed)
        throw std::runtime_error(path + ": read error");
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error(path + ": cannot create: " + Cause());
    size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
    bool bClosed = std::fclose(f) == 0;
    if (n != bytes.size() || !bClosed)
        throw std::runtime_error(path + ": cannot write " + std::to_string(bytes.size()) + " bytes: " + Cause());
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return Stat(path, &info) && !S_ISDIR(info.st_mode);
}

bool FolderExists(const std::string& path)
{
    struct stat info;
    return Stat(path, &info) && S_ISDIR(info.st_mode);
}

std::string TextBytes(size_t n, unsigned seed)
{
    std::string text;
    for (unsigned i = 0; text.size() < n; ++i)
        text += "line " + std::to_string((i * 7919u + seed) % 1000u) + " of a setup test\n";
    text.resize(n);
    return text;
}

std::string RandomBytes(size_t n, unsigned seed)
{
    // mt19937's output is fixed by the standard, so every platform and compiler agrees.
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}
