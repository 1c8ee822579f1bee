// Start-up of the setup program: name, OLE, command line, the run, its exit code.
#include "setup_app.h"

#include <cstdlib>
#include <cstring>
#include "app_literals.h"
#include "command_line.h"
#include "exit_codes.h"
#include "setup_run.h"
#include "framework/error_report.h"
#include "script/folders.h"

BOOL CSetupApp::InitInstance()
{
    // The name captions every message box; the framework frees it the same way.
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(kAppName);

    // Shortcuts are made through COM on this thread.
    AfxOleInit();

    SetupOptions options = ParseCommandLine(m_lpCmdLine);
    try {
        m_nExitCode = RunSetupProgram(GetModulePath(), options);
    } catch (...) {
        // Reported here rather than by WinMain, whose exit code would read as a cancellation.
        if (!options.bSilent)
            AfxReportCurrentException();
        m_nExitCode = kExitFailure;
    }
    return FALSE;
}
