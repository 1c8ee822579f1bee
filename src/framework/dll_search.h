// Where the program's DLLs come from: the system folder, never the program's own folder.
//
// The setup program runs with administrator rights from folders any program of the user can
// write (Downloads); a DLL placed there under the name of one that Windows loads by name (the
// theme library of the common controls, what COM and the file dialog load) would run with those
// rights. WinMain (win_app.cpp) calls AfxRestrictDllSearch before anything else.
//
// What no code of the program can reach: the DLLs the executable imports (kernel32, user32,
// gdi32, advapi32, msvcrt, ole32, shell32), with the DLLs they import and load while
// initialising, are resolved by the loader before WinMain runs. On Windows these imports are
// KnownDLLs, mapped from the system folder whatever lies beside the program. The common controls
// and the file dialog's library are loaded when first needed (common_controls.h, file_dialog.cpp):
// the common controls by name, from the side-by-side store that the manifest names, after the
// search is narrowed. Wine 8 keeps no KnownDLLs: it uses
// the system folder only because it prefers its builtin DLLs, and a WINEDLLOVERRIDES entry that
// prefers native ones makes it load a copy beside the program before any code of ours runs.
#pragma once

#include <windows.h>

// Narrows the DLL search of this process to the system folder and loads, from there by full
// path, the DLLs that system DLLs load later by name on their own. Call first, before any
// window, COM or common controls call. Never fails: what the system lacks is left as it is.
void AfxRestrictDllSearch();

// Loads a DLL of the system folder by its full path, its own imports from there too; NULL when
// the system lacks it. For DLLs the program needs only on some paths, loaded when first needed.
HMODULE AfxLoadSystemLibrary(const wchar_t* pszName);
