// CSetupApp: the setup program's application object; its start-up is the whole program.
#pragma once

#include "framework/win_app.h"

class CSetupApp : public CWinApp {
public:
    CSetupApp() : CWinApp(nullptr) {}
    ~CSetupApp() override = default;

    // Backdrop, main dialog, end: returns FALSE so that no message loop runs.
    BOOL InitInstance() override;
};
