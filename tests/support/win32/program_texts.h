// The English texts a setup program or uninstaller carries, read from its file as the tests see it.
#pragma once

#include <windows.h>
#include <string>

// Text nId of the program's TEXTS resource (UTF-8 records: scripts/program-texts.py) in hModule,
// a program loaded as a data file; empty when it has none.
std::string ProgramText(HMODULE hModule, unsigned nId);
