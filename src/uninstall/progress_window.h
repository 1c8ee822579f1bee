// CRemovalProgress: the small modeless dialog that shows which item is being removed.
// Plain Win32 for now; a framework dialog class can take its place without changing callers.
#pragma once

#include <windows.h>

#include "framework/cstring.h"

class CRemovalProgress {
public:
    // Opens the dialog; without a window every call does nothing.
    explicit CRemovalProgress(HINSTANCE hInstance);
    ~CRemovalProgress();
    CRemovalProgress(const CRemovalProgress&) = delete;
    CRemovalProgress& operator=(const CRemovalProgress&) = delete;

    // Shows the item about to be removed and nDone of nTotal on the bar, and handles waiting
    // messages, so that the dialog stays painted while the removal works on the same thread.
    void Step(const CString& strPath, int nDone, int nTotal);
    // Closes the dialog before the final message.
    void Close();

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    void PumpMessages();

    HWND m_hWnd = nullptr;
    CString m_strRemoving;
};
