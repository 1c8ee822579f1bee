// What a control's text needs to show whole: the layout checks of both scripted users, the one
// inside a test program (with the control's own font) and the one that drives the setup program
// from another process (with the font its dialog template names, made at the window's DPI).
#pragma once

#include <windows.h>

// The size the control's text takes in hFont: wrapped to the control's width for a static text
// that wraps, on one line for a button or an edit box; & prefixes hidden unless SS_NOPREFIX.
// A text that fits needs no more than the control's client size (a button: also its margins).
SIZE TextNeeds(HWND hControl, HFONT hFont);
// The dialog base units of a font (the average width of the Latin letters, the character height),
// as the dialog manager takes them when it lays a template out.
SIZE DialogBaseUnits(HFONT hFont);
