// A build: the project's files packed into the data archive, the setup program and its volumes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "code_signing.h"
#include "project/project.h"

struct BuildOptions {
    std::string outputPath;       // the setup program to write; volumes go beside it
    std::string stubPath;         // setupstub.exe
    std::string uninstallerPath;  // the uninstall program to carry
    unsigned nThreads = 1;
    bool bProgress = false;       // draw the progress line on stderr
    SigningOptions signing;       // when enabled: sign the uninstaller, then the setup program
};

struct BuildResult {
    uint64_t nSetupSize = 0;
    uint64_t nDataSize = 0;
    std::vector<uint64_t> pieces;  // sizes of the data archive's parts, the setup program's first
    std::string buildId;
    std::vector<std::string> warnings;  // volumes of another setup program that were replaced
};

// Writes the setup program and its volumes, all or nothing: they replace the files of an
// earlier build together (setupN.vol beyond the new last volume are removed), or, when a step
// fails, what was there stays. Throws InputError for unusable
// input (naming the file, and the line for the project), std::runtime_error when writing fails.
BuildResult BuildSetup(const Project& project, const BuildOptions& options);
