// The DPI a window is laid out for, and the system calls that take a DPI, on every supported
// Windows: each call is looked up when first used, since Windows 7 and 8 lack them all
// (GetDpiForWindow and GetSystemMetricsForDpi came with Windows 10 1607, GetDpiForMonitor with
// 8.1); without them the system's DPI stands for every monitor's.
#pragma once

#include <windows.h>

// The DPI of 100% scale, which a program's pixel sizes are given in.
constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// The DPI of the monitor the window is on (per-monitor aware), else the system's.
UINT AfxGetWindowDpi(HWND hWnd);
// The system's DPI: the one the dialog manager lays out templates for where it knows no other.
UINT AfxGetSystemDpi();
// n pixels at 100% scale, at nDpi.
inline int AfxScaleToDpi(int n, UINT nDpi) { return MulDiv(n, static_cast<int>(nDpi), kDefaultDpi); }
// GetSystemMetrics for a window at nDpi (an icon's size, a border).
int AfxGetSystemMetricForDpi(int nIndex, UINT nDpi);
// Leaves a dialog's DPI changes to the program (Windows 10 1703 on would otherwise rescale the
// dialog's font and controls itself before the program does).
void AfxTakeOverDialogDpiChanges(HWND hDlg);
