// The product's entry in the list of installed programs after an install run through the main
// dialog: every value read back from the registry, and Wine's own uninstaller listing it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include "engine/engine_literals.h"
#include "engine/installer.h"
#include "engine/work_folder.h"
#include "framework/process_token.h"
#include "main_dialog_run.h"
#include "res/resource.h"
#include "run_leftovers.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/installed_programs.h"

namespace {

// Two files of 1500 and 700 bytes (3 KiB together, rounded up) into dest\ and dest\sub\.
std::string TwoFileScript(const ScratchFolder& scratch, const std::string& setupKeys)
{
    return "[Setup]\r\nTitle=Acme Registered\r\nTargetFolder=0\r\nTargetPath=" + scratch.Path() +
           "dest\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\nEntries=2\r\n" + setupKeys +
           "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "dest\r\nFile=a.bin\r\nOffset=0\r\n" +
           "[Entry1]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "dest\\sub\r\nFile=b.bin\r\nOffset=" +
           std::to_string(16 + 1500) + "\r\n";
}

std::string TwoFileData()
{
    return StoredEntry(std::string(1500, 'a')) + StoredEntry(std::string(700, 'b'));
}

std::string Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    snprintf(text, sizeof text, "%04u%02u%02u", static_cast<unsigned>(now.wYear), static_cast<unsigned>(now.wMonth),
             static_cast<unsigned>(now.wDay));
    return text;
}

// The number of product keys below the Uninstall key of root.
DWORD ProductKeyCount(HKEY hRoot)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ, &hKey) !=
        ERROR_SUCCESS)
        return 0;
    DWORD nKeys = 0;
    RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &nKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(hKey);
    return nKeys;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ProductRegistration, AProductIdPutsTheProductIntoTheListOfInstalledPrograms)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    const std::string id = "OneSetupTest.Acme-" + std::to_string(GetCurrentProcessId());
    ProductKeyCleanup cleanup(id);
    std::string setup = WriteSetupProgram(
        scratch, TwoFileScript(scratch, "ProductId=" + id + "\r\nPublisher=Acme Corp.\r\nVersion=2.5.1\r\n"), "Hi",
        {TwoFileData()});

    std::string dayBefore = Today();
    DialogRun run = RunMainDialog(setup, {Press(IDOK), Press(IDOK)});
    std::string dayAfter = Today();
    EXPECT_EQ(run.nResult, IDOK);
    ASSERT_EQ(run.seen.size(), 2u);
    ASSERT_EQ(windows.NewLogs().size(), 1u);
    const std::string log = std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0];
    const std::string uninstaller = std::string(GetWindowsFolder().c_str()) + kUninstallFileName;

    // Elevated, the machine's list; else the user's. Never both.
    HKEY hRoot = IsProcessElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY hOtherRoot = IsProcessElevated() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const std::string key = UninstallSubKey(id);
    ASSERT_TRUE(KeyExists(hRoot, key));
    EXPECT_FALSE(KeyExists(hOtherRoot, key));
    struct Value {
        const char* name;
        std::string expected;
    };
    const Value strings[] = {
        {"DisplayName", "Acme Registered"},
        {"DisplayVersion", "2.5.1"},
        {"Publisher", "Acme Corp."},
        {"DisplayIcon", uninstaller},
        {"InstallLocation", scratch / "dest\\"},
        {"UninstallString", "\"" + uninstaller + "\" " + log},
        {"QuietUninstallString", "\"" + uninstaller + "\" /S " + log},
    };
    for (const Value& value : strings)
        EXPECT_EQ(ReadStringValue(hRoot, key, value.name), value.expected) << value.name;
    std::string date = ReadStringValue(hRoot, key, "InstallDate");
    EXPECT_TRUE(date == dayBefore || date == dayAfter) << date;
    const struct {
        const char* name;
        DWORD expected;
    } numbers[] = {{"EstimatedSize", 3}, {"NoModify", 1}, {"NoRepair", 1}};
    for (const auto& number : numbers) {
        DWORD dwValue = 0;
        EXPECT_TRUE(ReadDwordValue(hRoot, key, number.name, &dwValue)) << number.name;
        EXPECT_EQ(dwValue, number.expected) << number.name;
    }

    // The log names the key in its own section, for the uninstaller.
    std::string record = std::string(IsProcessElevated() ? "HKLM\\" : "HKCU\\") + key;
    EXPECT_TRUE(Contains(ReadFileBytes(log), "\r\n[Registry]\r\n" + record + "=1\r\n")) << ReadFileBytes(log);

    // Wine's own uninstaller reads the list as the system's Apps page does.
    std::string listed = WineUninstallerList();
    EXPECT_TRUE(Contains(listed, id + "|||Acme Registered")) << listed;
}

TEST(ProductRegistration, TheRepairButtonRunsTheSetupProgramWhereItStays)
{
    // A setup program in a temporary folder (downloads opened from the browser, attachments) is
    // gone by the time a repair is wanted; one on a fixed drive elsewhere is offered for it.
    ScratchFolder scratch;
    const std::string stable = "C:\\ostest_repair_" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(CreateDirectoryA(stable.c_str(), nullptr)) << stable;
    const std::string id = "OneSetupTest.Repair-" + std::to_string(GetCurrentProcessId());
    const std::string built = WriteSetupProgram(scratch, TwoFileScript(scratch, "ProductId=" + id + "\r\n"), "Hi",
                                                {TwoFileData()});
    const struct {
        const char* what;
        std::string setup;
        DWORD dwNoRepair;
        std::string modifyPath;
    } cases[] = {
        {"in the temporary folder", built, 1, ""},
        {"on a fixed drive", stable + "setup.exe", 0, "\"" + stable + "setup.exe\" /REPAIR"},
    };
    ASSERT_TRUE(CopyFileA(built.c_str(), cases[1].setup.c_str(), FALSE));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowsFolderGuard windows;
        ProductKeyCleanup cleanup(id);
        DialogRun run = RunMainDialog(c.setup, {Press(IDOK), Press(IDOK)});
        EXPECT_EQ(run.nResult, IDOK);
        HKEY hRoot = IsProcessElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        DWORD dwNoRepair = 2;
        EXPECT_TRUE(ReadDwordValue(hRoot, UninstallSubKey(id), "NoRepair", &dwNoRepair));
        EXPECT_EQ(dwNoRepair, c.dwNoRepair);
        EXPECT_EQ(ReadStringValue(hRoot, UninstallSubKey(id), "ModifyPath"), c.modifyPath);
    }
    DeleteFileA(cases[1].setup.c_str());
    RemoveDirectoryA(stable.c_str());
}

TEST(ProductRegistration, WithoutAUsableProductIdNothingIsRegistered)
{
    struct Case {
        const char* what;
        std::string setupKeys;
    };
    const Case cases[] = {
        {"no ProductId", "Publisher=Acme Corp.\r\nVersion=1.0\r\n"},
        {"an empty ProductId", "ProductId=\r\nPublisher=Acme Corp.\r\n"},
        {"a ProductId that is a path", "ProductId=OneSetupTest\\Nested\r\n"},
        {"a ProductId the installation log cannot record", "ProductId=OneSetupTest=Other\r\n"},
    };
    ProductKeyCleanup cleanup("OneSetupTest");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        WindowsFolderGuard windows;
        std::string setup = WriteSetupProgram(scratch, TwoFileScript(scratch, c.setupKeys), "Hi", {TwoFileData()});
        DWORD nMachineKeys = ProductKeyCount(HKEY_LOCAL_MACHINE), nUserKeys = ProductKeyCount(HKEY_CURRENT_USER);

        DialogRun run = RunMainDialog(setup, {Press(IDOK), Press(IDOK)});
        EXPECT_EQ(run.nResult, IDOK);
        ASSERT_EQ(run.seen.size(), 2u);
        EXPECT_EQ(ReadFileBytes(scratch / "dest\\sub\\b.bin"), std::string(700, 'b'));
        EXPECT_EQ(ProductKeyCount(HKEY_LOCAL_MACHINE), nMachineKeys);
        EXPECT_EQ(ProductKeyCount(HKEY_CURRENT_USER), nUserKeys);
        ASSERT_EQ(windows.NewLogs().size(), 1u);
        std::string logText = ReadFileBytes(std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0]);
        EXPECT_FALSE(Contains(logText, "[Registry]")) << logText;
    }
}

// The same setup program run elevated and not: the product goes to the machine's list or to the
// user's (with the log in the Windows folder or the user's setup folder), the log records that
// key, and a later run finds the installation to update only where it registers products itself.
// Elevation is the run's (CInstaller::SetElevated), so both ways are run whatever the test
// process's token is.
TEST(ProductRegistration, AnElevatedRunRegistersForTheMachineAndOneThatIsNotForTheUser)
{
    for (bool bElevated : {true, false}) {
        SCOPED_TRACE(bElevated ? "elevated" : "not elevated");
        ScratchFolder scratch;
        WindowsFolderGuard windows(bElevated ? GetWindowsFolder().str() : GetUserSetupFolder().str());
        const std::string id = "OneSetupTest.Elevation-" + std::to_string(GetCurrentProcessId());
        ProductKeyCleanup cleanup(id);
        std::string setup =
            WriteSetupProgram(scratch, TwoFileScript(scratch, "ProductId=" + id + "\r\n"), "Hi", {TwoFileData()});
        {
            CInstaller installer;
            installer.SetSilent(true);
            installer.SetElevated(bElevated);
            SetupSummary summary;
            ASSERT_TRUE(installer.LoadScript(setup.c_str(), &summary));
            EXPECT_FALSE(summary.bUpdate);
            ASSERT_TRUE(installer.Install(setup.c_str(), ""));
        }
        const HKEY hRoot = bElevated ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        const HKEY hOtherRoot = bElevated ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        const std::string key = UninstallSubKey(id);
        EXPECT_TRUE(KeyExists(hRoot, key));
        EXPECT_FALSE(KeyExists(hOtherRoot, key));
        ASSERT_EQ(windows.NewLogs().size(), 1u);
        const std::string log = ReadFileBytes(windows.Folder() + windows.NewLogs()[0]);
        EXPECT_TRUE(Contains(log, "\r\n[Registry]\r\n" + std::string(bElevated ? "HKLM\\" : "HKCU\\") + key + "=1\r\n"))
            << log;

        for (bool bAgainElevated : {bElevated, !bElevated}) {
            CInstaller again;
            again.SetSilent(true);
            again.SetElevated(bAgainElevated);
            SetupSummary summary;
            ASSERT_TRUE(again.LoadScript(setup.c_str(), &summary));
            EXPECT_EQ(summary.bUpdate, bAgainElevated == bElevated) << (bAgainElevated ? "again elevated" : "again not elevated");
        }
    }
}
