// Small helpers for tests that work on real files in a scratch folder.
#pragma once

#include <string>
#include <windows.h>

// A fresh, empty folder under the temporary folder; removed with its content at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // The folder, ending in a backslash.
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

void WriteWholeFile(const std::string& path, const std::string& content);
// The whole file; throws std::runtime_error naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Removes a folder and everything in it.
void RemoveTree(const std::string& path);
// Deterministic bytes that compress poorly (seeded), or well (text-like).
std::string RandomBytes(size_t n, unsigned seed);
std::string TextBytes(size_t n, unsigned seed);
