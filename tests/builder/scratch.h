// Scratch folders and files for the builder tests, and running the real mksetup.
#pragma once

#include <string>
#include <vector>

// A fresh folder under the test temp folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to name (folders created as needed); returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Names of the entries directly in sub (sorted).
    std::vector<std::string> List(const std::string& sub = "") const;

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
// Text that zlib shrinks well, and bytes that it cannot shrink, both reproducible.
std::string TextBytes(size_t n, unsigned seed = 1);
std::string NoiseBytes(size_t n, unsigned seed = 1);

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the mksetup under test (MKSETUP from the environment) with args, in folder cwd.
ToolRun RunMksetup(const std::vector<std::string>& args, const std::string& cwd);
