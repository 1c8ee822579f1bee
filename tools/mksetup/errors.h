// The builder's two kinds of failure and its exit codes.
#pragma once

#include <stdexcept>
#include <string>

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;   // a check failed, or writing went wrong
constexpr int kExitBadInput = 2;  // the user's input cannot be used (file, line and cause are named)

// Bad input: a project, a source, a stub or an argument that cannot be used.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "file:line: message", or "file: message" when no line is known.
inline std::string Located(const std::string& file, int line, const std::string& message)
{
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}
