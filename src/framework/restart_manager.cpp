// IsFileInUse and CRestartManager: the Restart Manager's functions looked up when first needed.
#include "restart_manager.h"

#include <restartmanager.h>
#include "dll_search.h"
#include "wide_text.h"

namespace {

using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using EndSession = DWORD(WINAPI*)(DWORD);
using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
using Shutdown = DWORD(WINAPI*)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);
using Restart = DWORD(WINAPI*)(DWORD, DWORD, RM_WRITE_STATUS_CALLBACK);

// The most applications listed: more would not fit the dialog either.
constexpr UINT kMaxApplications = 16;

}  // namespace

bool IsFileInUse(const std::wstring& path)
{
    // Asking for delete access, sharing everything: only a holder that shares no deletion refuses.
    HANDLE hFile = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION;
}

CRestartManager::~CRestartManager()
{
    if (m_bSession)
        reinterpret_cast<EndSession>(Function("RmEndSession"))(m_dwSession);
    if (m_hLibrary)
        FreeLibrary(m_hLibrary);
}

void* CRestartManager::Function(const char* pszName) const
{
    return reinterpret_cast<void*>(GetProcAddress(m_hLibrary, pszName));
}

bool CRestartManager::Register(const std::wstring& path)
{
    if (!m_bSession) {
        if (!m_hLibrary)
            m_hLibrary = AfxLoadSystemLibrary(L"rstrtmgr.dll");
        if (!m_hLibrary || !Function("RmStartSession") || !Function("RmEndSession") ||
            !Function("RmRegisterResources") || !Function("RmGetList") || !Function("RmShutdown") ||
            !Function("RmRestart"))
            return false;
        WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
        m_bSession = reinterpret_cast<StartSession>(Function("RmStartSession"))(&m_dwSession, 0, key) == ERROR_SUCCESS;
        if (!m_bSession)
            return false;
    }
    LPCWSTR pszPath = path.c_str();
    return reinterpret_cast<RegisterResources>(Function("RmRegisterResources"))(m_dwSession, 1, &pszPath, 0, nullptr,
                                                                                0, nullptr) == ERROR_SUCCESS;
}

std::vector<CString> CRestartManager::Applications()
{
    std::vector<CString> names;
    if (!m_bSession)
        return names;
    RM_PROCESS_INFO info[kMaxApplications];
    UINT nNeeded = 0;
    UINT nCount = kMaxApplications;
    DWORD dwReasons = 0;
    DWORD dwError = reinterpret_cast<GetList>(Function("RmGetList"))(m_dwSession, &nNeeded, &nCount, info, &dwReasons);
    // ERROR_MORE_DATA: the first ones are listed all the same.
    if (dwError != ERROR_SUCCESS && dwError != ERROR_MORE_DATA)
        return names;
    for (UINT i = 0; i < nCount && i < kMaxApplications; ++i)
        names.push_back(Utf8FromWide(info[i].strAppName));
    return names;
}

bool CRestartManager::CloseApplications()
{
    if (!m_bSession)
        return false;
    const auto shutdown = reinterpret_cast<Shutdown>(Function("RmShutdown"));
    m_bClosed = shutdown(m_dwSession, RmForceShutdown, nullptr) == ERROR_SUCCESS;
    return m_bClosed;
}

void CRestartManager::RestartApplications()
{
    if (m_bSession && m_bClosed)
        reinterpret_cast<Restart>(Function("RmRestart"))(m_dwSession, 0, nullptr);
    m_bClosed = false;
}
