// The owner of an installation log, read from its handle, and whether an elevated removal trusts it.
#include "log_owner.h"

#include <aclapi.h>
#include <sddl.h>

bool IsTrustedLogOwner(const CString& strOwnerSid, bool bElevated, const CString& strRunnerSid)
{
    if (!bElevated)
        return true;
    if (strOwnerSid.IsEmpty())
        return false;
    return strOwnerSid == kAdministratorsSid || strOwnerSid == kLocalSystemSid || strOwnerSid == strRunnerSid;
}

CString FileOwnerSid(HANDLE hFile)
{
    PSID pOwner = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (GetSecurityInfo(hFile, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pOwner, nullptr, nullptr, nullptr,
                        &pDescriptor) != ERROR_SUCCESS)
        return CString();
    CString strSid;
    char* pszSid = nullptr;
    if (pOwner && ConvertSidToStringSidA(pOwner, &pszSid)) {
        strSid = pszSid;
        LocalFree(pszSid);
    }
    LocalFree(pDescriptor);
    return strSid;
}
