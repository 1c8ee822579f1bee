// Running another program (the signing tool) and keeping what it printed.
#pragma once

#include <string>
#include <vector>

struct ToolOutput {
    int nExitCode = -1;  // 127: the program could not be started; 128 + N: killed by signal N
    std::string text;    // its standard output and error, interleaved as written
};

// Runs args[0], looked up in PATH, with the rest as its arguments, standard input from
// /dev/null. std::runtime_error only when no process can be made; a program that is not
// installed gives exit code 127 and a message that names the package to install.
ToolOutput RunTool(const std::vector<std::string>& args, const std::string& package);

// The last lines of a tool's output, enough to tell why it failed.
std::string OutputTail(const std::string& text);
