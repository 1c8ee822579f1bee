// CProgressCtrl: a progress bar control, attached to a dialog's control with DDX_Control.
#pragma once

#include <commctrl.h>
#include "wnd.h"

class CProgressCtrl : public CWnd {
public:
    // PBM_SETRANGE: the bar keeps only the low 16 bits of each bound.
    void SetRange(int nLower, int nUpper)
    {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(LOWORD(nLower), LOWORD(nUpper)));
    }
    // PBM_SETRANGE32: the full 32-bit bounds, for counts beyond 65535.
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
    int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
    int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    // Advances by the step, starting again from the lower bound past the upper one;
    // returns the position before the step.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};
