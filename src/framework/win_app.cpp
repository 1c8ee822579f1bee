// CWinApp's life and the program entry point that runs it.
#include "win_app.h"

#include <cstdlib>
#include <cstring>
#include <ole2.h>
#include "app_state.h"
#include "dll_search.h"
#include "wide_text.h"

CWinApp::CWinApp(const char* pszAppName)
    : m_pszAppName(_strdup(pszAppName ? pszAppName : AfxGetModuleTitle().c_str()))
{
    AfxSetApp(this);
}

CWinApp::~CWinApp()
{
    if (AfxGetApp() == this)
        AfxSetApp(nullptr);
    free(const_cast<char*>(m_pszAppName));
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (msg.message == WM_QUIT)
        m_nQuitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return m_nQuitCode;
}

BOOL AfxOleInit()
{
    return SUCCEEDED(OleInitialize(nullptr));
}

namespace {

// The command line after the program's name, as WinMain would get it, but as UTF-8: the name ends
// at the closing quote when it starts with one, else at the first blank; blanks after it go too.
std::string ArgumentsOfCommandLine()
{
    const wchar_t* p = GetCommandLineW();
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) {
        }
        if (*p)
            ++p;
    } else {
        for (; *p && *p != L' ' && *p != L'\t'; ++p) {
        }
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return Utf8FromWide(p).str();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Before anything loads a DLL by name: see dll_search.h.
    AfxRestrictDllSearch();
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return 1;
    const std::string arguments = ArgumentsOfCommandLine();
    pApp->m_lpCmdLine = arguments.c_str();
    return pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
}
