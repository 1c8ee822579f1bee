// Folder codes and sub-paths resolved against the real folders and registry of the prefix.
#include <gtest/gtest.h>

#include "engine/installer.h"
#include "script/folders.h"
#include "support/file_bytes.h"

namespace {

// Sets (or with a null value deletes) one value under the user folders key for the test's duration.
class UserFolderValue {
public:
    // The constructor saves the value's earlier data, type and size before changing it, so that
    // the destructor can put it back. The size is set to the buffer's capacity first because
    // RegQueryValueExA reads it as the room it has and writes back the bytes it stored.
    UserFolderValue(const char* name, const char* value, DWORD type = REG_SZ) : m_name(name)
    {
        HKEY key;
        RegCreateKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        DWORD size = sizeof m_old;
        // m_hadOld is true only when the query succeeded, and it alone decides whether the
        // destructor restores the value or deletes it.
        m_hadOld = RegQueryValueExA(key, name, nullptr, &m_oldType, reinterpret_cast<BYTE*>(m_old), &size) ==
                   ERROR_SUCCESS;
        m_oldSize = size;
        // The value is written with its terminating zero as strlen + 1 bytes. For example,
        // "C:\\Users\\Test\\Desktop" has 21 characters and is stored as 22 bytes. The type is
        // REG_SZ unless a caller passes another, such as REG_EXPAND_SZ.
        if (value)
            RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
        else
            RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
    // The destructor restores the earlier data with its own type and byte count, or deletes a
    // value that did not exist before. This happens even when a test's expectations fail.
    ~UserFolderValue()
    {
        HKEY key;
        RegCreateKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (m_hadOld)
            RegSetValueExA(key, m_name.c_str(), 0, m_oldType, reinterpret_cast<const BYTE*>(m_old), m_oldSize);
        else
            RegDeleteValueA(key, m_name.c_str());
        RegCloseKey(key);
    }

private:
    std::string m_name;
    char m_old[MAX_PATH] = "";
    DWORD m_oldType = REG_SZ, m_oldSize = 0;
    bool m_hadOld = false;
};

// Returns the Windows directory without a trailing backslash; the cases add one themselves.
std::string Windows()
{
    char buffer[MAX_PATH];
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

}  // namespace

TEST(ResolvePathTest, CodesAndSubPaths)
{
    UserFolderValue desktop("Desktop", "C:\\Users\\Test\\Desktop");
    UserFolderValue startMenu("Start Menu", "C:\\Users\\Test\\Start Menu");
    UserFolderValue programs("Programs", "C:\\Users\\Test\\Programs");
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);

    struct Case { int code; const char* sub; std::string expected; };
    // The expected results, traced from the table: codes 0, -1 and 8 give the sub-path alone, with
    // one backslash appended unless it already ends in one. Code 0 with an empty sub-path gives
    // "\\". Code 1 gives the Windows folder, 2 the system folder and 3 "C:\\Program Files". Code 4
    // reads the Desktop value, 5 the Start Menu value, and 6 and 7 the Programs value. A leading
    // backslash in the sub-path is joined as it stands, giving a double backslash.
    const Case cases[] = {
        {0, "Acme", "Acme\\"},
        {-1, "Acme", "Acme\\"},
        {8, "Acme\\", "Acme\\"},
        {0, "", "\\"},
        {1, "", Windows() + "\\"},
        {2, "", std::string(system) + "\\"},
        {3, "Acme Editor", "C:\\Program Files\\Acme Editor\\"},
        {3, "Acme\\bin\\", "C:\\Program Files\\Acme\\bin\\"},
        {3, "\\Acme", "C:\\Program Files\\\\Acme\\"},  // not normalised
        {4, "", "C:\\Users\\Test\\Desktop\\"},
        {5, "Programs", "C:\\Users\\Test\\Start Menu\\Programs\\"},
        {6, "Acme", "C:\\Users\\Test\\Programs\\Acme\\"},
        {7, "Acme", "C:\\Users\\Test\\Programs\\Acme\\"},
    };
    // One installer serves every case. The third test changes values after its installer exists
    // and expects the change, so the folders are read at each call.
    CInstaller installer;
    for (const Case& c : cases) {
        // A failure is labelled with the code and sub-path, for example "3 + Acme Editor".
        SCOPED_TRACE(std::to_string(c.code) + " + " + c.sub);
        EXPECT_EQ(std::string(installer.ResolvePath(c.code, c.sub)), c.expected);
    }
}

TEST(ResolvePathTest, BaseFoldersEndInOneBackslash)
{
    for (const CString& folder : {GetWindowsFolder(), GetSystemFolder(), GetTempFolder()}) {
        SCOPED_TRACE(folder.c_str());
        // The length is asserted first so that Right(2) always has two characters to compare.
        ASSERT_GE(folder.GetLength(), 2);
        EXPECT_EQ(folder.Right(1), "\\");
        EXPECT_NE(folder.Right(2), "\\\\");
    }
    EXPECT_EQ(GetFixedFolder(), "C:\\Program Files\\");
    EXPECT_EQ(GetModulePath().Right(4).CompareNoCase(".exe"), 0) << GetModulePath().c_str();
    EXPECT_TRUE(FileExists(GetModulePath().c_str()));
}

TEST(ResolvePathTest, RegistryValuesMissingOrUnexpanded)
{
    CInstaller installer;
    {
        UserFolderValue programs("Programs", nullptr);
        // With the Programs value deleted, code 6 gives the empty folder followed by the sub-path:
        // "\\Acme\\".
        EXPECT_EQ(installer.ResolvePath(6, "Acme"), "\\Acme\\");
        EXPECT_EQ(GetUserFolder("Programs"), "\\");
    }
    {
        UserFolderValue desktop("Desktop", "%USERPROFILE%\\Desktop", REG_EXPAND_SZ);
        // A REG_EXPAND_SZ value is returned as stored; %USERPROFILE% is not expanded.
        EXPECT_EQ(installer.ResolvePath(4, ""), "%USERPROFILE%\\Desktop\\");
    }
    EXPECT_EQ(GetUserFolder("NoSuchValue"), "\\");
}

TEST(ResolvePathTest, MissingKeyGivesTheSuffixAlone)
{
    // Move the whole key aside for a moment, then put it back.
    HKEY key;
    // Precondition: the key exists. If it does not, the assert stops the test before anything is
    // moved.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    std::string saved = "Software\\onesetup-test-saved";
    // Any key already at the backup name is removed, so the copy starts from an empty key.
    RegDeleteTreeA(HKEY_CURRENT_USER, saved.c_str());
    HKEY savedKey;
    RegCreateKeyExA(HKEY_CURRENT_USER, saved.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &savedKey, nullptr);
    HKEY source;
    RegOpenKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, KEY_ALL_ACCESS, &source);
    RegCopyTreeA(source, nullptr, savedKey);
    RegCloseKey(source);
    // RegDeleteTreeA removes the key's subkeys and values, and RegDeleteKeyA then removes the
    // emptied key itself.
    RegDeleteTreeA(HKEY_CURRENT_USER, kUserFoldersKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, kUserFoldersKey);

    // This is the only call made while the key is absent. Its result is kept and checked only
    // after the key is copied back, so no expectation runs while the key is missing.
    CString programs = GetUserFolder(kUserFolderValue6);

    HKEY restored;
    RegCreateKeyExA(HKEY_CURRENT_USER, kUserFoldersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &restored, nullptr);
    RegCopyTreeA(savedKey, nullptr, restored);
    RegCloseKey(restored);
    RegCloseKey(savedKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, saved.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, saved.c_str());

    // A missing key gives the same "\\" as a missing value.
    EXPECT_EQ(programs, "\\");
}
