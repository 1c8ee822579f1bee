// Scratch folders, fixtures and the tool runner of the builder tests.
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

namespace fs = std::filesystem;

// mkdtemp swaps the trailing XXXXXX for unique characters in the buffer itself and creates that
// folder, so m_path ends up as the rewritten pattern.
ScratchDir::ScratchDir()
{
    std::string pattern = ::testing::TempDir() + "mksetup-test-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a scratch folder from " + pattern);
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor; what is
    // left behind is then simply left.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const
{
    std::string path = *this / name;
    // ofstream does not create folders, so the parents of a nested name such as "app/data/two.dat"
    // are made first.
    fs::create_directories(fs::path(path).parent_path());
    // Binary mode keeps the bytes unchanged; the temporary stream closes at the end of the
    // statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<std::string> ScratchDir::List(const std::string& sub) const
{
    std::vector<std::string> names;
    // An empty sub lists the folder itself; directory_iterator gives no fixed order, hence the
    // sort.
    for (const auto& e : fs::directory_iterator(sub.empty() ? m_path : *this / sub))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, since the failed stream's iterator
    // already equals the end.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TextBytes(size_t n, unsigned seed)
{
    std::string s;
    for (unsigned i = 0; s.size() < n; ++i)
        s += "line " + std::to_string((i * 7919u + seed) % 1000u) + " of a setup test\n";
    s.resize(n);
    return s;
}

std::string NoiseBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

ToolRun RunMksetup(const std::vector<std::string>& args, const std::string& cwd)
{
    const char* tool = std::getenv("MKSETUP");
    if (!tool)
        throw std::runtime_error("MKSETUP is not set: the path of the mksetup under test");
    ScratchDir logs;
    std::string outPath = logs / "out", errPath = logs / "err";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(tool));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool, argv.data());
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus its number, e.g. 137 for signal 9.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}
