// Reading the process token: its elevation and its user.
#include "process_token.h"

#include <windows.h>
#include <sddl.h>

namespace {

// The process token, closed on every way out; null when it cannot be opened.
struct ProcessToken {
    HANDLE h = nullptr;
    ProcessToken()
    {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &h))
            h = nullptr;
    }
    ~ProcessToken()
    {
        if (h)
            CloseHandle(h);
    }
    ProcessToken(const ProcessToken&) = delete;
    ProcessToken& operator=(const ProcessToken&) = delete;
};

}  // namespace

bool IsProcessElevated()
{
    ProcessToken token;
    TOKEN_ELEVATION elevation = {};
    DWORD dwSize = 0;
    return token.h && GetTokenInformation(token.h, TokenElevation, &elevation, sizeof elevation, &dwSize) &&
           elevation.TokenIsElevated != 0;
}

CString ProcessUserSid()
{
    ProcessToken token;
    union {
        TOKEN_USER user;
        BYTE bytes[256];
    } info;
    DWORD dwSize = 0;
    char* pszSid = nullptr;
    if (!token.h || !GetTokenInformation(token.h, TokenUser, &info, sizeof info, &dwSize) ||
        !ConvertSidToStringSidA(info.user.User.Sid, &pszSid))
        return CString();
    CString strSid = pszSid;
    LocalFree(pszSid);
    return strSid;
}
