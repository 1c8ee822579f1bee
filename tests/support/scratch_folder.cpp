// Scratch folders under the temporary folder, made and removed through std::filesystem.
#include "scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include "file_bytes.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
unsigned long ProcessId() { return static_cast<unsigned long>(_getpid()); }
#else
constexpr char kSeparator = '/';
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
#endif

}  // namespace

ScratchFolder::ScratchFolder()
{
    const fs::path temp = fs::temp_directory_path();
    static unsigned s_nCounter = 0;
    // The process id keeps test programs that run at the same time apart; the counter the
    // folders of one program. A name still taken (left by a killed run) is skipped.
    for (int nTries = 0; nTries < 10000; ++nTries) {
        fs::path folder = temp / ("ostest_" + std::to_string(ProcessId()) + "_" + std::to_string(++s_nCounter));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            m_path = folder.string() + kSeparator;
            return;
        }
        if (error)
            throw std::runtime_error("cannot create the scratch folder " + folder.string() + ": " + error.message());
    }
    throw std::runtime_error("no free scratch folder name under " + temp.string());
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(m_path);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const
{
    std::string path = *this / name;
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, bytes);
    return path;
}

std::vector<std::string> ScratchFolder::List(const std::string& sub) const
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(*this / sub))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::string& path)
{
    std::error_code error;
    // On Windows a read-only file cannot be deleted: make everything writable first.
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, error);
    fs::remove_all(path, error);
}
