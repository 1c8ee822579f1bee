// CSetupApp: the setup program's application object; its start-up is the whole program.
#pragma once

#include "framework/win_app.h"

class CSetupApp : public CWinApp {
public:
    CSetupApp() : CWinApp(nullptr) {}
    ~CSetupApp() override = default;

    // Command line, then the silent run or backdrop and main dialog; the exit code
    // (exit_codes.h) is kept for ExitInstance. Returns FALSE so that no message loop runs.
    BOOL InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }

private:
    int m_nExitCode = 0;
};
