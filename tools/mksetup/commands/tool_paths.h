// Where the builder finds the Windows programs it packs: beside it (out/ in a build), or where
// the package installs them (/usr/lib/onesetup beside /usr/bin/mksetup).
#pragma once

#include <string>

// The folder, relative to the builder's own, where an installed builder's programs lie.
constexpr const char kInstalledProgramsFolder[] = "../lib/onesetup";

// The path of the program name: in the running builder's folder when it is there, else in
// kInstalledProgramsFolder when it is there, else the first (for the error message).
std::string BuilderProgram(const std::string& name);

constexpr const char kStubFileName[] = "setupstub.exe";
constexpr const char kUninstallerFileName[] = "uninst.exe";
