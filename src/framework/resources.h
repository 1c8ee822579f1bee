// Where the program's resources (dialogs, strings, icons) are loaded from.
#pragma once

#include <windows.h>
#include <string>

// The module that holds dialog templates and texts: the program itself unless
// AfxSetResourceHandle chose another one.
HINSTANCE AfxGetResourceHandle();
// Makes hResources the module for every later resource lookup; NULL returns to the program.
void AfxSetResourceHandle(HINSTANCE hResources);
// The bytes of resource nId of type pszType in the resource module; empty when there is none.
std::string AfxResourceBytes(UINT nId, LPCWSTR pszType);
