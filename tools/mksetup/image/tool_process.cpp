// fork and exec, with the child's output in an unnamed temporary file.
#include "tool_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include "file_bytes.h"

namespace {

constexpr size_t kMessageTail = 2000;

std::string ReadAll(FILE* f)
{
    std::string text;
    char buffer[4096];
    std::fflush(f);
    std::rewind(f);
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    return text;
}

}  // namespace

ToolOutput RunTool(const std::vector<std::string>& args, const std::string& package)
{
    FilePtr output(std::tmpfile());
    if (!output)
        throw std::runtime_error("cannot create a temporary file: " + ErrnoText());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + ErrnoText());
    if (pid == 0) {
        int fd = fileno(output.get());
        int nullIn = open("/dev/null", O_RDONLY);
        if (nullIn >= 0)
            dup2(nullIn, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s: %s (install the package %s)\n", argv[0], std::strerror(errno),
                     package.c_str());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + args[0] + ": " + ErrnoText());
    }
    ToolOutput result;
    result.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.text = ReadAll(output.get());
    return result;
}

std::string OutputTail(const std::string& text)
{
    std::string tail = text.size() > kMessageTail ? text.substr(text.size() - kMessageTail) : text;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r'))
        tail.pop_back();
    return tail;
}
