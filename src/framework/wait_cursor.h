// CWaitCursor: shows the hourglass for as long as the object lives.
#pragma once

#include <windows.h>

class CWaitCursor {
public:
    CWaitCursor() : m_hPrevious(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { SetCursor(m_hPrevious); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the hourglass again, after something (a dialog) has changed the cursor.
    void Restore() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

private:
    HCURSOR m_hPrevious;
};
