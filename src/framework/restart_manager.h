// Files in use: whether a file is held, and which applications hold it, through the system's
// Restart Manager. The Restart Manager's library is loaded (from the system folder only, see
// dll_search.h) when a session starts, which a run does only once it has found a file in use:
// a run that meets none loads nothing.
#pragma once

#include <string>
#include <vector>
#include <windows.h>
#include "cstring.h"

// Whether another program holds the file at path (the system's form) so that it can be neither
// replaced nor deleted: it opened it without letting others delete it. False for a missing file.
bool IsFileInUse(const std::wstring& path);

class CRestartManager {
public:
    CRestartManager() = default;
    // Ends the session.
    ~CRestartManager();
    CRestartManager(const CRestartManager&) = delete;
    CRestartManager& operator=(const CRestartManager&) = delete;

    // Starts a session unless one runs, and adds the file at path (the system's form) to it;
    // false when the system has no Restart Manager or it refuses the file.
    bool Register(const std::wstring& path);
    // The names of the applications that hold the files, as the system knows them; none where it
    // names none (Wine's Restart Manager never does).
    std::vector<CString> Applications();
    // Closes those applications (forced once they were asked); false when the system refuses.
    bool CloseApplications();
    // Starts again the applications closed that registered for a restart.
    void RestartApplications();

private:
    void* Function(const char* pszName) const;

    HMODULE m_hLibrary = nullptr;
    DWORD m_dwSession = 0;
    bool m_bSession = false;
    bool m_bClosed = false;
};

// Starts again, when it goes, the applications the manager closed that registered for it.
class CRestartClosedApplications {
public:
    explicit CRestartClosedApplications(CRestartManager& manager) : m_manager(manager) {}
    ~CRestartClosedApplications() { m_manager.RestartApplications(); }
    CRestartClosedApplications(const CRestartClosedApplications&) = delete;
    CRestartClosedApplications& operator=(const CRestartClosedApplications&) = delete;

private:
    CRestartManager& m_manager;
};
