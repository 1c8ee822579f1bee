// Where the builder finds the programs built beside it.
#pragma once

#include <string>

// The path of name in the folder of the running builder (out/ in a build).
std::string BesideBuilder(const std::string& name);

constexpr const char kStubFileName[] = "setupstub.exe";
constexpr const char kUninstallerFileName[] = "uninst.exe";
