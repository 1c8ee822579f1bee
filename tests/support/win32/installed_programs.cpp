// Reading and cleaning the list of installed programs for the tests.
#include "support/win32/installed_programs.h"

#include <vector>
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

std::string UninstallSubKey(const std::string& id)
{
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + id;
}

ProductKeyCleanup::ProductKeyCleanup(const std::string& id) : m_id(id)
{
    // Removing at construction clears a key that an earlier run left behind.
    Remove();
}

ProductKeyCleanup::~ProductKeyCleanup()
{
    Remove();
}

void ProductKeyCleanup::Remove() const
{
    // Both roots are cleared because the key may be under either. The result is ignored, so a
    // missing key is no error.
    for (HKEY hRoot : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteTreeA(hRoot, UninstallSubKey(m_id).c_str());
}

bool KeyExists(HKEY hRoot, const std::string& subKey)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, subKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

std::string ReadStringValue(HKEY hRoot, const std::string& subKey, const char* name)
{
    std::vector<char> buffer(2048, '\0');
    DWORD dwType = 0;
    // One byte is held back so that a string filling the rest still ends in the zeroed last byte.
    // A longer value fails and reads as "<missing>".
    DWORD dwSize = static_cast<DWORD>(buffer.size() - 1);
    if (RegGetValueA(hRoot, subKey.c_str(), name, RRF_RT_ANY, &dwType, buffer.data(), &dwSize) != ERROR_SUCCESS)
        return "<missing>";
    if (dwType != REG_SZ)
        return "<type " + std::to_string(dwType) + ">";
    return buffer.data();
}

bool ReadDwordValue(HKEY hRoot, const std::string& subKey, const char* name, DWORD* pValue)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, subKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    DWORD dwType = 0;
    DWORD dwSize = sizeof *pValue;
    LONG nError = RegQueryValueExA(hKey, name, nullptr, &dwType, reinterpret_cast<BYTE*>(pValue), &dwSize);
    RegCloseKey(hKey);
    // Success needs the value to exist, to be REG_DWORD and to be exactly four bytes long.
    return nError == ERROR_SUCCESS && dwType == REG_DWORD && dwSize == sizeof *pValue;
}

bool CreateKeyWithValue(HKEY hRoot, const std::string& subKey, const char* name, const std::string& value)
{
    HKEY hKey;
    if (RegCreateKeyExA(hRoot, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    // The size counts the terminating NUL along with the characters.
    LONG nError = RegSetValueExA(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
    RegCloseKey(hKey);
    return nError == ERROR_SUCCESS;
}

std::string WineUninstallerList()
{
    // The scratch folder and the list file in it go away when the function returns, after the file
    // has been read.
    ScratchFolder scratch;
    std::string outputPath = scratch / "list.txt";
    // The output handle is inheritable so the child process can write its standard output and
    // error into the file.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE hOutput = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hOutput == INVALID_HANDLE_VALUE)
        return "";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = hOutput;
    startup.hStdError = hOutput;
    PROCESS_INFORMATION process = {};
    // A writable array, because CreateProcessA may modify the command-line buffer it is given.
    char commandLine[] = "uninstaller.exe --list";
    BOOL bStarted = CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &process);
    // Closes this process's copy of the handle. The child keeps its inherited one, and the file is
    // read only after the child exits.
    CloseHandle(hOutput);
    if (!bStarted)
        return "";
    // Waits with no time limit for the listing to finish before reading its output.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ReadFileBytes(outputPath);
}
