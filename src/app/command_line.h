// The setup program's command line: /S, /D=folder, /LOG=file, /LANG=tag, /?, /VERIFY, /REPAIR,
// /CLOSEAPPLICATIONS, /ALLUSERS, /CURRENTUSER and /ELEVATED.
#pragma once

#include "engine/install_scope.h"
#include "framework/cstring.h"

struct SetupOptions {
    // /S: no window and no message box.
    bool bSilent = false;
    // /?: the usage, nothing installed.
    bool bHelp = false;
    // /VERIFY: checks the installed product against its installation log; nothing installed.
    bool bVerify = false;
    // /REPAIR: as /VERIFY, then installs again what is missing or changed, and nothing else.
    bool bRepair = false;
    // /CLOSEAPPLICATIONS: a silent run closes the applications that hold files it replaces
    // (without it, it fails with kExitFilesInUse before it changes anything).
    bool bCloseApplications = false;
    // /D=: the destination folder; empty: the script's. One with "=" or a control character,
    // which the installation log cannot record, is a bad word.
    CString strDestFolder;
    // /ALLUSERS or /CURRENTUSER: for whom to install; none: as the script and the main dialog say.
    ScopeRequest scopeRequest = ScopeRequest::none;
    // /ELEVATED: this process is the one a setup program started elevated for a per-machine
    // installation. It shows no main dialog, starts no program at the end (its first process
    // does, with the user's own rights), adds to the run log and never starts another.
    bool bRelaunched = false;
    // /LOG=: the file that gets the run's account, a plain file path (IsPlainFilePath); empty: none.
    CString strRunLog;
    // /LANG=: the language of the program's texts, a tag such as de or pt-BR (letter case aside);
    // empty: the user's UI language. A language the setup program does not carry is English.
    CString strLanguage;
    // The first word that is not a switch we know (or a switch without its value); empty when
    // the command line is sound.
    CString strBadArgument;
    // Not a switch: the setup program is the running program's own file, and a file put in its
    // place after the start is refused (set by the application, not by the command line).
    bool bArchiveIsRunningImage = false;
};

// Reads the switches, in any order and letter case. Words are separated by spaces or tabs;
// double quotes group a word with spaces ("/LOG=C:\My Logs\setup.txt" or /LOG="...") and are
// dropped. /D= comes last and takes the rest of the line as it stands, spaces included and no
// quotes needed or taken: /D=C:\Program Files\Acme Editor. The first bad word is kept in
// strBadArgument; the reading goes on, so that /S anywhere keeps a bad command line quiet.
SetupOptions ParseCommandLine(const char* pszCommandLine);
