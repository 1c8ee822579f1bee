// A fresh folder for one test's files, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <vector>

// Created empty under the system's temporary folder; the destructor removes it on every way out
// of the test, a failed ASSERT included. Builds natively and for Windows.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending in the platform's separator ('\' on Windows, '/' elsewhere).
    const std::string& Path() const { return m_path; }
    // The path of name inside the folder (name as given: its separators are not changed).
    std::string operator/(const std::string& name) const { return m_path + name; }
    // Writes bytes to name, making the folders on the way; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // The names directly inside sub (the folder itself when empty), sorted.
    std::vector<std::string> List(const std::string& sub = "") const;

private:
    std::string m_path;
};

// Removes a folder and everything in it, read-only files included; no error when it is missing.
void RemoveTree(const std::string& path);
