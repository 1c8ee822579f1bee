// For whom a product is installed: every user of the machine, or the user who runs the setup
// program. The script says which the product allows (InstallFor=), the command line or the main
// dialog chooses, and the choice decides where everything goes. The decisions are here, apart
// from the places they lead to, so that each can be checked on its own.
#pragma once

#include "framework/cstring.h"

enum class InstallScope {
    machine,  // for all users: Program Files, HKLM, the Windows folder; needs administrator rights
    user,     // for the running user only: %LOCALAPPDATA%, HKCU; no administrator rights at all
};

// What the script's InstallFor= allows.
enum class AllowedScopes { machineOnly, userOnly, either };

// InstallFor= (script_layout.h), in any letter case. A script without the key, or with a value
// this program does not know, installs for all users, as setup programs did before the key.
AllowedScopes ParseAllowedScopes(const CString& strValue);

// The command line's choice: /ALLUSERS, /CURRENTUSER or neither.
enum class ScopeRequest { none, allUsers, currentUser };

// Where the product is installed already (its key in HKLM, in HKCU, in neither).
enum class InstalledScope { none, machine, user };

struct ScopeDecision {
    // False when the command line asks for a scope the script does not allow.
    bool bAllowed = true;
    InstallScope scope = InstallScope::machine;
};

// The scope of a run: the one the command line asks for, when the script allows it; else the
// only one the script allows; else (either) the one the product is installed in already, else
// for all users when the process runs elevated and for its user when it does not, so that no
// one is asked for administrator rights they did not need.
ScopeDecision DecideScope(AllowedScopes allowed, ScopeRequest request, InstalledScope installed, bool bElevated);

// Whether a run of this scope must start the setup program again elevated: a per-machine run in a
// process without administrator rights. A process started so (bRelaunched) never starts another.
bool NeedsElevatedRun(InstallScope scope, bool bElevated, bool bRelaunched);

// Whether an installation of the other scope stands in the way: the product cannot be installed
// for one user while it is installed for all (or the reverse); updates keep to their scope.
bool IsOtherScopeInstalled(InstallScope scope, bool bInMachineRoot, bool bInUserRoot);

// Whether entries in the folder of nFolderCode may be written in a per-user run: the Windows and
// the system folder are the machine's; so is Program Files (folder code 3), except inside the
// destination, which a per-user run moves to the user's own Programs folder (bInDestination).
bool IsUserWritableFolderCode(int nFolderCode, bool bInDestination);
