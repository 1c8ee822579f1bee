// Reading and pressing the controls of a window: what both scripted users do to a window,
// the one inside a test program (modal_driver.h) and the one that drives another process
// (tests/e2e/programs/driver.cpp).
#pragma once

#include <windows.h>

#include <string>

// The text of a window or control, also of another process's window; empty for no window.
// A window whose thread does not answer within five seconds reads as empty.
std::string WindowText(HWND hWnd);
// The same text in UTF-16: whole in any script, whatever the ANSI code page.
std::wstring WideWindowText(HWND hWnd);
// Posts a click on button nID of the window: posted, so that a modal loop it starts does not
// block the caller.
void PressButton(HWND hWnd, int nID);
