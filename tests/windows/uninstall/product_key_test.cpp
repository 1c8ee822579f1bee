// The product's key in the list of installed programs: the uninstaller removes the one the log
// names, and nothing else in the registry whatever the log says.
#include <gtest/gtest.h>

#include "engine/engine_literals.h"
#include "install_log/product_key.h"
#include "installed_product.h"
#include "res/resource.h"
#include "support/win32/installed_programs.h"
#include "uninstall/exit_codes.h"
#include "uninstaller_run.h"

namespace {

// A key of the test's own outside the list of installed programs, removed when the test ends.
struct OtherKey {
    HKEY hRoot;
    std::string subKey;
    // Deletes the key and everything below it when the test leaves scope, also after a failed
    // ASSERT, so the run leaves nothing in HKEY_CURRENT_USER.
    ~OtherKey() { RegDeleteTreeA(hRoot, subKey.c_str()); }
};

}  // namespace

TEST(UninstallProductKey, TheUninstallerRemovesTheListedProductKeyAndNothingElse)
{
    // The process id goes into every name, so test processes running at the same time work on
    // different keys.
    const std::string pid = std::to_string(GetCurrentProcessId());
    const std::string id = "OneSetupTest.Acme-" + pid;
    ProductKeyCleanup userKey(id), machineKey(id + "-machine"), nestedKey(id + "-nested");
    OtherKey outside{HKEY_CURRENT_USER, "Software\\OneSetupTestOutside-" + pid};
    ASSERT_TRUE(CreateKeyWithValue(HKEY_CURRENT_USER, UninstallSubKey(id), "DisplayName", "Acme Editor"));
    ASSERT_TRUE(CreateKeyWithValue(HKEY_LOCAL_MACHINE, UninstallSubKey(id + "-machine"), "DisplayName", "Acme"));
    // This product key is reached only through the record of its Inner sub-key, and Inner must
    // survive.
    ASSERT_TRUE(CreateKeyWithValue(HKEY_CURRENT_USER, UninstallSubKey(id + "-nested") + "\\Inner", "x", "y"));
    ASSERT_TRUE(CreateKeyWithValue(HKEY_CURRENT_USER, outside.subKey, "x", "y"));

    InstalledProduct product;
    // These two are product keys directly below the list, one under each root, and both must be
    // deleted.
    product.Record(kLogKindRegistry, "HKCU\\" + UninstallSubKey(id));
    product.Record(kLogKindRegistry, "HKLM\\" + UninstallSubKey(id + "-machine"));
    // Records the uninstaller must pass over: a key outside the list, one below a product's key,
    // and the list itself.
    product.Record(kLogKindRegistry, "HKCU\\" + outside.subKey);
    product.Record(kLogKindRegistry, "HKCU\\" + UninstallSubKey(id + "-nested") + "\\Inner");
    product.Record(kLogKindRegistry, "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    UninstallerRun run = product.RunUninstallShortcut();

    // The summary is the one of a product without keys.
    ASSERT_EQ(run.messages.size(), 2u);
    // The two deleted keys are not counted in this text; only files, shortcuts, folders and the
    // log are.
    EXPECT_EQ(run.messages[1].text, UninstallerText(IDS_DONE) + "\n\n" + UninstallerText(IDS_REMOVED) + " 4 " +
                                        UninstallerText(IDS_MANY_FILES) + ", 3 " + UninstallerText(IDS_MANY_SHORTCUTS) +
                                        ", 4 " + UninstallerText(IDS_MANY_FOLDERS) + ", " +
                                        UninstallerText(IDS_AND_LOG) + ".");
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UninstallSubKey(id)));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallSubKey(id + "-machine")));
    // Each passed-over record keeps its key, and the log goes as it does on any finished run.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, outside.subKey));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UninstallSubKey(id + "-nested") + "\\Inner"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_FALSE(FileExists(product.log));
}

// ParseProductKeyRecord accepts only HKLM or HKCU, then the list path, then one id, in any letter
// case; every other shape returns false.
TEST(UninstallProductKey, OnlyAProductKeyDirectlyBelowTheUninstallKeyIsEverTouched)
{
    // It starts with a backslash, so a root name followed by list makes a whole record.
    const std::string list = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    struct Case {
        std::string record;
        HKEY hRoot;  // nullptr: passed over
        const char* id;
    };
    // The rejected shapes are the list itself, an empty id, a nested key, "." and "..", an empty
    // path part, the roots HKU and HKEY_LOCAL_MACHINE, a key outside the list or beside it, a file
    // path, a 256-character id and an empty record.
    const Case cases[] = {
        {"HKLM" + list + "\\Acme", HKEY_LOCAL_MACHINE, "Acme"},
        {"hkcu\\software\\microsoft\\windows\\currentversion\\uninstall\\Acme.Editor-2", HKEY_CURRENT_USER,
         "Acme.Editor-2"},
        {"HKCU" + list + "\\{12345678-ABCD} x", HKEY_CURRENT_USER, "{12345678-ABCD} x"},
        {"HKLM" + list, nullptr, ""},
        {"HKLM" + list + "\\", nullptr, ""},
        {"HKLM" + list + "\\Acme\\Sub", nullptr, ""},
        {"HKLM" + list + "\\..", nullptr, ""},
        {"HKLM" + list + "\\.", nullptr, ""},
        {"HKLM" + list + "\\\\Acme", nullptr, ""},
        {"HKU" + list + "\\Acme", nullptr, ""},
        {"HKEY_LOCAL_MACHINE" + list + "\\Acme", nullptr, ""},
        {"HKLM\\Software\\Acme", nullptr, ""},
        {"HKLM" + list + "X\\Acme", nullptr, ""},
        {"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Acme", nullptr, ""},
        {"C:\\Program Files\\Acme\\", nullptr, ""},
        {"HKLM" + list + "\\" + std::string(256, 'x'), nullptr, ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        HKEY hRoot = nullptr;
        CString strSubKey;
        bool bParsed = ParseProductKeyRecord(c.record.c_str(), &hRoot, &strSubKey);
        EXPECT_EQ(bParsed, c.hRoot != nullptr);
        // The sub-key is compared with UninstallSubKey(id), so a lowercase record still yields
        // that spelling of the list, with the id keeping its own case.
        if (bParsed && c.hRoot) {
            EXPECT_EQ(hRoot, c.hRoot);
            EXPECT_EQ(std::string(strSubKey.c_str()), UninstallSubKey(c.id));
        }
    }
}

// Usable ids may hold dots, spaces and braces. Unusable ones are the empty id, "." and "..", a
// backslash that would name a deeper key, '=' and line breaks that would split the log's
// "record=1" lines, and a tab.
TEST(UninstallProductKey, OnlyAnIdThatNamesOneKeyAndThatTheLogCanRecordIsUsable)
{
    struct Case {
        const char* id;
        bool bUsable;
    };
    const Case cases[] = {
        {"Acme.Editor", true},
        {"Acme Editor 2.1", true},
        {"{5F3A9C10-0000-4000-8000-000000000001}", true},
        {"", false},
        {".", false},
        {"..", false},
        {"Acme\\Editor", false},
        {"Acme=Editor", false},
        {"=", false},
        {"Acme\r\nEditor", false},
        {"Acme\tEditor", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IsUsableProductId(c.id), c.bUsable);
    }
    // 255 characters is the longest usable id, which matches the 256-character record rejected
    // above.
    EXPECT_TRUE(IsUsableProductId(std::string(255, 'a')));
    EXPECT_FALSE(IsUsableProductId(std::string(256, 'a')));
}
