// Test set-up: uninst.exe's windows are not handed to a window manager while the tests run.
// Under Xvfb none runs, and Wine then waits up to two seconds for one each time a managed
// window (a message box, the progress dialog) is hidden.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

constexpr char kAppDefaultsKey[] = "Software\\Wine\\AppDefaults\\uninst.exe";
constexpr char kDriverKey[] = "Software\\Wine\\AppDefaults\\uninst.exe\\X11 Driver";

class UnmanagedUninstallerWindows : public ::testing::Environment {
public:
    void SetUp() override
    {
        HKEY hKey;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kDriverKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr))
            return;
        RegSetValueExA(hKey, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
        RegCloseKey(hKey);
    }
    void TearDown() override
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, kDriverKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaultsKey);
    }
};

// Registered before main runs the tests; gtest owns and deletes the object.
const ::testing::Environment* const g_pUnmanaged =
    ::testing::AddGlobalTestEnvironment(new UnmanagedUninstallerWindows);

}  // namespace
