// Start-up of the setup program: name, OLE, command line, the run, its exit code.
#include "setup_app.h"

#include <cstdlib>
#include <cstring>
#include "app_literals.h"
#include "command_line.h"
#include "exit_codes.h"
#include "setup_run.h"
#include "framework/fatal_error.h"
#include "script/folders.h"

BOOL CSetupApp::InitInstance()
{
    // The name captions every message box; the framework frees it the same way.
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = _strdup(kAppName);

    // Shortcuts are made through COM on this thread.
    AfxOleInit();

    // Any fatal error ends with the exit code of a failure, not WinMain's, which would read as a
    // cancellation; the run tells it its own way once it knows how (setup_run.cpp).
    AfxSetFatalErrorHandling(nullptr, kExitFailure);
    SetupOptions options = ParseCommandLine(m_lpCmdLine);
    options.bArchiveIsRunningImage = true;
    m_nExitCode = RunSetupProgram(GetModulePath(), options);
    return FALSE;
}
