// Making and removing Linux symbolic links from a test running under Wine.
#include "linux_link.h"

#include <stdexcept>
#include <windows.h>

namespace {

// Only a guard against a program that never ran; ln and rm take milliseconds.
constexpr DWORD kHangGuardMs = 30000;

// The Linux path Wine gives a Windows path (kernel32's wine_get_unix_file_name).
std::string UnixPath(const std::string& path)
{
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    auto pUnixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!pUnixFileName)
        throw std::runtime_error("cannot link " + path + ": not running under Wine");
    wchar_t wide[MAX_PATH * 2] = L"";
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    char* pUnix = pUnixFileName(wide);
    if (!pUnix)
        throw std::runtime_error("cannot link " + path + ": Wine gives no Linux path for it");
    std::string unix = pUnix;
    HeapFree(GetProcessHeap(), 0, pUnix);
    return unix;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a Linux program with Windows quoting of its arguments, then waits until path exists
// (bExists) or is gone.
void RunAndAwait(const std::string& commandLine, const std::string& path, bool bExists)
{
    std::string command = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + commandLine);
    // Wine starts a Linux program without a process of its own: the process handle is null and
    // the thread handle it gives back is no handle of it, and must not be closed (it may name any
    // handle of this process, such as the one behind HKEY_CURRENT_USER).
    if (process.hProcess) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (DWORD dwStart = GetTickCount(); Exists(path) != bExists; Sleep(10)) {
        if (GetTickCount() - dwStart > kHangGuardMs)
            throw std::runtime_error(commandLine + " did not " + (bExists ? "make " : "remove ") + path);
    }
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}  // namespace

LinuxLink::LinuxLink(const std::string& link, const std::string& target) : m_link(link)
{
    if (Exists(link))
        throw std::runtime_error("cannot link " + link + ": it exists already");
    RunAndAwait("Z:\\bin\\ln -s " + Quoted(UnixPath(target)) + " " + Quoted(UnixPath(link)), link, true);
}

LinuxLink::~LinuxLink()
{
    try {
        RunAndAwait("Z:\\bin\\rm -f " + Quoted(UnixPath(m_link)), m_link, false);
    } catch (const std::exception&) {
        // A destructor cannot fail the test; the scratch folder's removal reports what is left.
    }
}
