// The main dialog run in the test's own process over a backdrop, its windows answered by the
// scripted user.
#pragma once

#include <windows.h>
#include <string>
#include <vector>
#include "support/win32/modal_driver.h"

struct DialogRun {
    INT_PTR nResult = 0;
    std::vector<SeenWindow> seen;
    size_t nStepsLeft = 0;
    int nUnexpected = 0;
    std::string backdropTitle;
};

// Runs the main dialog on the setup program at setup, answering its windows with the steps.
DialogRun RunMainDialog(const std::string& setup, std::vector<ModalStep> steps);
