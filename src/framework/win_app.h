// CWinApp: the one application object, its name and main window, and how the program starts.
//
// A program that defines a global object of a class derived from CWinApp gets its WinMain
// from the framework (win_app.cpp): WinMain runs the object's InitInstance and, when that
// returns TRUE, the message loop (Run) until WM_QUIT. The exit code is ExitInstance's.
#pragma once

#include <windows.h>
#include "cstring.h"

class CWnd;

class CWinApp {
public:
    // pszAppName NULL: the name is the program file's name without its extension.
    explicit CWinApp(const char* pszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The whole start-up; FALSE ends the program without entering the message loop.
    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance() once WM_QUIT arrives.
    virtual int Run();
    // The program's exit code: by default the WM_QUIT code, 0 when the loop never ran.
    virtual int ExitInstance();

    // Caption of every message box. Allocated with malloc (_strdup) and released with free,
    // so a program may free it and put its own _strdup'ed name in its place.
    const char* m_pszAppName;
    // The window that owns dialogs and message boxes that name no parent; not owned.
    CWnd* m_pMainWnd = nullptr;
    // The command line after the program's name, as WinMain received it (NULL until then).
    const char* m_lpCmdLine = nullptr;

protected:
    int m_nQuitCode = 0;
};

// The application object, or NULL when the program defines none (the test programs).
CWinApp* AfxGetApp();
// The caption of message boxes: the application name, else the program file's name.
CString AfxGetAppName();
// Initialises OLE (and COM) on this thread for the rest of the process; TRUE on success.
BOOL AfxOleInit();
