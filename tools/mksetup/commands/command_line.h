// The builder's commands and the small argument reader they share.
#pragma once

#include <string>
#include <vector>

// Each command takes the arguments after its name and returns the exit code.
int RunBuildCommand(const std::vector<std::string>& args);
int RunListCommand(const std::vector<std::string>& args);
int RunVerifyCommand(const std::vector<std::string>& args);
int RunInitCommand(const std::vector<std::string>& args);

// Walks arguments: options (with their values) and positional arguments.
class ArgReader {
public:
    explicit ArgReader(const std::vector<std::string>& args) : m_args(args) {}
    bool Done() const { return m_next >= m_args.size(); }
    const std::string& Next() { return m_args[m_next++]; }
    // The value after option; InputError when it is missing.
    std::string ValueOf(const std::string& option);

private:
    const std::vector<std::string>& m_args;
    size_t m_next = 0;
};

// InputError for an argument the command does not know.
[[noreturn]] void UnknownArgument(const std::string& command, const std::string& arg);
bool IsHelp(const std::string& arg);
