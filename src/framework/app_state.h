// The framework's own access to the application registry (not for program code).
#pragma once

#include "cstring.h"

class CWinApp;

// Registers pApp as the running application (NULL: none).
void AfxSetApp(CWinApp* pApp);
// The program file's name without folder and extension.
CString AfxGetModuleTitle();
