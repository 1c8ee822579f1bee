// The system's list of installed programs as the tests read it: the product keys, their values,
// and the list as Wine's own uninstaller prints it.
#pragma once

#include <windows.h>
#include <string>

// The product key of id below the Uninstall key of the given root.
std::string UninstallSubKey(const std::string& id);

// Removes the product key of id from HKLM and HKCU when the object goes (on every way out of a
// test), and at its start, should an earlier run have left one.
class ProductKeyCleanup {
public:
    explicit ProductKeyCleanup(const std::string& id);
    ~ProductKeyCleanup();
    ProductKeyCleanup(const ProductKeyCleanup&) = delete;
    ProductKeyCleanup& operator=(const ProductKeyCleanup&) = delete;

private:
    void Remove() const;
    std::string m_id;
};

// Whether root\subKey exists.
bool KeyExists(HKEY hRoot, const std::string& subKey);
// A REG_SZ value; "<missing>" or "<type N>" when there is none or it has another type.
std::string ReadStringValue(HKEY hRoot, const std::string& subKey, const char* name);
// A REG_DWORD value; false when there is none or it has another type.
bool ReadDwordValue(HKEY hRoot, const std::string& subKey, const char* name, DWORD* pValue);
// Creates root\subKey with one string value; false when the key cannot be made.
bool CreateKeyWithValue(HKEY hRoot, const std::string& subKey, const char* name, const std::string& value);

// What "uninstaller.exe --list" (Wine's program, from the system folder) prints: one line per
// installed program, "{key}|||display name". Empty when it cannot be run.
std::string WineUninstallerList();
