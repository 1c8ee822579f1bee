// Starts the real uninst.exe and plays its user: reads every message box it shows, answers the
// confirmation and waits for the program to end.
#pragma once

#include <string>
#include <vector>

struct ShownMessage {
    std::string caption;
    std::string text;
    bool bQuestion;  // a Yes/No box
};

struct UninstallerRun {
    unsigned long exitCode;
    std::vector<ShownMessage> messages;
};

// The uninst.exe built for this test architecture (from ONESETUP_TEST_PROGRAMS).
std::string UninstallerPath();

// A string-table entry of that uninst.exe, as its windows show it.
std::string UninstallerText(unsigned nId);

// Runs program with the arguments as its command line's tail; answers a Yes/No box with Yes
// when bConfirm, else No, the Files in Use dialog with Close and continue (its message: the
// list), and every other box with OK.
UninstallerRun RunUninstaller(const std::string& program, const std::string& arguments, bool bConfirm = true);
