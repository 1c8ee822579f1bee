// Running the real mksetup from a builder test, with its output captured.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the mksetup under test (MKSETUP from the environment) with args, in folder cwd.
ToolRun RunMksetup(const std::vector<std::string>& args, const std::string& cwd);
