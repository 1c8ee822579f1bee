// Starts the mksetup under test as a child process; its output goes through files.
#include "tool_run.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

ToolRun RunMksetup(const std::vector<std::string>& args, const std::string& cwd)
{
    const char* tool = std::getenv("MKSETUP");
    if (!tool)
        throw std::runtime_error("MKSETUP is not set: the path of the mksetup under test");
    // The log folder outlives the child and is removed only on return, after both files have been
    // read back.
    ScratchFolder logs;
    std::string outPath = logs / "out", errPath = logs / "err";
    pid_t pid = fork();
    if (pid == 0) {
        // These files are opened in the child, after fork, so the parent never holds them open.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 127 is the child's exit code when it cannot open its output files, change folder or exec
        // the tool.
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(tool));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so MKSETUP must be a usable path; it returns only on
        // failure.
        execv(tool, argv.data());
        _exit(127);
    }
    // A failed fork returns a negative pid and no child is ever started.
    if (pid < 0)
        throw std::runtime_error(std::string("cannot start ") + tool);
    ToolRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}
