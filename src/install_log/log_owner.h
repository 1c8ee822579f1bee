// Whose installation log an elevated removal trusts. The Windows folder lets only administrators
// make files in it, and an elevated setup program's log belongs to the Administrators group (an
// elevated token's default owner); a file that belongs to anyone else was put there by other
// means, and an administrator's removal must not act on what it lists.
#pragma once

#include <windows.h>

#include "framework/cstring.h"

// The well-known owners of what administrators and the system make.
constexpr const char kAdministratorsSid[] = "S-1-5-32-544";
constexpr const char kLocalSystemSid[] = "S-1-5-18";

// Whether a removal may act on a log whose owner is strOwnerSid (SDDL form; empty when it could not
// be read). Without elevation any owner will do: the removal can delete only what its user may. An
// elevated one trusts the Administrators group, SYSTEM, and the account it runs as (strRunnerSid),
// whose files only it can make: that is whom the system names as the owner where administrators'
// files belong to their creator (a policy on Windows; always so under Wine).
bool IsTrustedLogOwner(const CString& strOwnerSid, bool bElevated, const CString& strRunnerSid);

// The SDDL string of the owner of the file or folder hFile (opened with READ_CONTROL); empty when
// it cannot be read.
CString FileOwnerSid(HANDLE hFile);
