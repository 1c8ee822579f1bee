// CUninstallApp: uninst.exe's application object; its start-up is the whole program.
#pragma once

#include "framework/win_app.h"

class CUninstallApp : public CWinApp {
public:
    CUninstallApp() : CWinApp(nullptr) {}
    ~CUninstallApp() override = default;

    // Reads the log named on the command line, asks, removes, reports; the exit code
    // (exit_codes.h) is kept for ExitInstance. Returns FALSE so that no message loop runs.
    BOOL InitInstance() override;
    // The exit code of the sequence.
    int ExitInstance() override { return m_nExitCode; }

private:
    // The whole sequence; returns its exit code.
    int Uninstall();

    int m_nExitCode = 0;
};
