// The decisions about an installation's scope (install_scope.h).
#include "install_scope.h"

#include "script/folders.h"
#include "script/script_layout.h"

AllowedScopes ParseAllowedScopes(const CString& strValue)
{
    if (strValue.CompareNoCase(kInstallForUser) == 0)
        return AllowedScopes::userOnly;
    if (strValue.CompareNoCase(kInstallForEither) == 0)
        return AllowedScopes::either;
    return AllowedScopes::machineOnly;
}

ScopeDecision DecideScope(AllowedScopes allowed, ScopeRequest request, InstalledScope installed, bool bElevated)
{
    ScopeDecision decision;
    switch (request) {
    case ScopeRequest::allUsers:
        decision.bAllowed = allowed != AllowedScopes::userOnly;
        decision.scope = InstallScope::machine;
        return decision;
    case ScopeRequest::currentUser:
        decision.bAllowed = allowed != AllowedScopes::machineOnly;
        decision.scope = InstallScope::user;
        return decision;
    case ScopeRequest::none:
        break;
    }
    if (allowed == AllowedScopes::machineOnly)
        decision.scope = InstallScope::machine;
    else if (allowed == AllowedScopes::userOnly)
        decision.scope = InstallScope::user;
    else if (installed != InstalledScope::none)
        decision.scope = installed == InstalledScope::machine ? InstallScope::machine : InstallScope::user;
    else
        decision.scope = bElevated ? InstallScope::machine : InstallScope::user;
    return decision;
}

bool NeedsElevatedRun(InstallScope scope, bool bElevated, bool bRelaunched)
{
    return scope == InstallScope::machine && !bElevated && !bRelaunched;
}

bool IsOtherScopeInstalled(InstallScope scope, bool bInMachineRoot, bool bInUserRoot)
{
    return scope == InstallScope::machine ? bInUserRoot : bInMachineRoot;
}

bool IsUserWritableFolderCode(int nFolderCode, bool bInDestination)
{
    switch (nFolderCode) {
    case kFolderWindows:
    case kFolderSystem:
        return false;
    case kFolderFixed:
        return bInDestination;
    default:
        return true;
    }
}
