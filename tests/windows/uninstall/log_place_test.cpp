// Where a log is accepted from: directly in the Windows folder, whatever the spelling of its
// path, under the name the setup program gives logs, as a plain file that an administrator made;
// in-process and through uninst.exe.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "installed_product.h"
#include "support/win32/linux_link.h"
#include "res/resource.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "install_log/uninstall_command.h"
#include "uninstall/exit_codes.h"
#include "install_log/log_owner.h"
#include "install_log/log_place.h"
#include "framework/process_token.h"
#include "uninstaller_run.h"
#include "windows_folder_items.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Gives "" when GetShortPathNameA fails (returns 0) or when the short name would not fit, since it
// then returns the size it needs, which is at least MAX_PATH.
std::string ShortPath(const std::string& path)
{
    char buffer[MAX_PATH] = "";
    DWORD nLength = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return nLength && nLength < MAX_PATH ? buffer : "";
}

std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Turns every backslash into a forward slash, giving the same path in the other separator.
std::string WithForwardSlashes(std::string text)
{
    for (char& ch : text)
        ch = ch == '\\' ? '/' : ch;
    return text;
}

// The Windows folder without its drive: "\windows\".
std::string WindowsFolderBelowDrive()
{
    return GetWindowsFolder().str().substr(2);
}

// The Windows folder without its final backslash: "C:\windows".
std::string WindowsFolderItself()
{
    const std::string windows = GetWindowsFolder().str();
    return windows.substr(0, windows.size() - 1);
}

// Logs in and around the Windows folder, each listing a file the user keeps.
struct Logs {
    ScratchFolder scratch;
    WindowsFolderItems items;
    // victim is the one file every log lists; the other members are log paths in and around the
    // Windows folder.
    std::string victim, inWindows, longNamed, misnamed, elsewhere, deepElsewhere, inSubFolder, likeWindows;

    Logs()
    {
        victim = scratch / "victim.txt";
        WriteFileBytes(victim, "keep me");
        inWindows = items.LogPath();
        // A separate LogPath call; the first test asserts that this name has a short form that
        // differs from it.
        longNamed = items.LogPath();
        // A log in the Windows folder that the tests expect to be refused for its name
        // (logNotSetupLogName).
        misnamed = items.Path("setup0.log");
        elsewhere = scratch / "setup0.log";
        deepElsewhere = scratch / "A Long Folder Name\\setup0.log";
        std::string subFolder = items.Path("sub\\");
        inSubFolder = subFolder + "setup0.log";
        likeWindows = scratch / "windows\\setup0.log";
        // CreateDirectoryA makes only the last level, so each of these must sit directly in a
        // folder that already exists.
        for (const std::string& folder : {subFolder, scratch / "A Long Folder Name\\", scratch / "windows\\"})
            CreateDirectoryA(folder.c_str(), nullptr);
        // Every log lists only victim, so a log taken by mistake would delete it. Several tests
        // check afterwards that it still reads "keep me".
        for (const std::string& log : {inWindows, longNamed, misnamed, elsewhere, deepElsewhere, inSubFolder, likeWindows})
            WriteInstallLog(log, {{}, {victim}, {}});
    }
};

}  // namespace

TEST(LogPlaceTest, OnlyDirectlyInTheWindowsFolderHoweverSpelt)
{
    Logs logs;
    const std::string windows = GetWindowsFolder().str();
    // Keeps only the last component: "C:\windows\" becomes "C:\windows" and then "windows", which
    // is used for the share case.
    std::string windowsName = windows.substr(0, windows.size() - 1);
    windowsName = windowsName.substr(windowsName.rfind('\\') + 1);
    // Both sides are uppercased, so only a truly different short name passes. Otherwise the
    // short-name case would repeat the first case.
    ASSERT_NE(Upper(ShortPath(logs.longNamed)), Upper(logs.longNamed));
    // A failed ShortPath returns "", which would turn these cases into tests of an empty path.
    ASSERT_NE(ShortPath(logs.deepElsewhere), "");
    ASSERT_NE(ShortPath(logs.misnamed), "");
    struct Case {
        const char* what;
        std::string path;
        LogPlace place;
    };
    // One file in the Windows folder passes however it is spelt, even when missing, but not as a
    // stream, in the device form, or under another name. "out of the Windows folder by .." builds
    // "C:\windows\..\<scratch>\setup0.log", which resolves to the scratch log. The prefix case
    // builds "C:\windowssetup0.log".
    const Case cases[] = {
        {"as the setup program writes it", logs.inWindows, logInWindowsFolder},
        {"in capitals", Upper(logs.inWindows), logInWindowsFolder},
        {"with forward slashes", WithForwardSlashes(logs.inWindows), logInWindowsFolder},
        {"with doubled backslashes", windows + "\\" + logs.inWindows.substr(windows.size()), logInWindowsFolder},
        {"through a sub-folder and back", windows + "system32\\..\\" + logs.inWindows.substr(windows.size()),
         logInWindowsFolder},
        {"by its short name", ShortPath(logs.longNamed), logInWindowsFolder},
        {"missing, but in the Windows folder", windows + "setup12345.log", logInWindowsFolder},
        {"the first log's name in capitals", Upper(windows) + "SETUP0.LOG", logInWindowsFolder},
        {"in the long-path form", "\\\\?\\" + logs.inWindows, logInWindowsFolder},
        {"in the long-path form, missing", "\\\\?\\" + windows + "setup0.log", logInWindowsFolder},
        {"a stream of a folder in the Windows folder", windows + "Temp:x.log", logOutsideWindowsFolder},
        {"a stream of another folder, named as a log", windows + "Tasks:setup0.log", logOutsideWindowsFolder},
        {"a stream of the Windows folder", WindowsFolderItself() + ":x.log", logOutsideWindowsFolder},
        {"the log's own data stream", logs.inWindows + "::$DATA", logOutsideWindowsFolder},
        {"a stream of the log", logs.inWindows + ":setup0.log", logOutsideWindowsFolder},
        {"in the device form", "\\\\.\\" + logs.inWindows, logOutsideWindowsFolder},
        {"another file of the Windows folder", windows + "win.ini", logNotSetupLogName},
        {"a log under a name the setup program does not give", logs.misnamed, logNotSetupLogName},
        {"by the short name of such a log", ShortPath(logs.misnamed), logNotSetupLogName},
        {"missing, under another name", windows + "setup.log", logNotSetupLogName},
        {"in a scratch folder", logs.elsewhere, logOutsideWindowsFolder},
        {"by the short name of a folder elsewhere", ShortPath(logs.deepElsewhere), logOutsideWindowsFolder},
        {"in a sub-folder of the Windows folder", logs.inSubFolder, logOutsideWindowsFolder},
        {"in another folder of the Windows folder's name", logs.likeWindows, logOutsideWindowsFolder},
        {"out of the Windows folder by ..", windows + ".." + logs.elsewhere.substr(2), logOutsideWindowsFolder},
        {"beside the Windows folder, its name a prefix", windows.substr(0, windows.size() - 1) + "setup0.log",
         logOutsideWindowsFolder},
        {"the Windows folder itself", windows, logOutsideWindowsFolder},
        {"in the drive's root", windows.substr(0, 3) + "setup0.log", logOutsideWindowsFolder},
        {"missing elsewhere", logs.scratch / "setup99.log", logOutsideWindowsFolder},
        {"on another drive, the Windows folder's path", "Z:" + WindowsFolderBelowDrive() + "setup0.log",
         logOutsideWindowsFolder},
        {"a share's folder of that name", "\\\\server\\share\\" + windowsName + "\\setup0.log",
         logOutsideWindowsFolder},
    };
    // The test's own files are trusted elevated (see TheOwnerOfARealLog). Without administrator
    // rights the Windows folder is no place for logs at all: only the user's setup folder is.
    for (bool bElevated : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ": " + c.path + (bElevated ? ", elevated" : ""));
            // Paths are made full first, as the uninstaller does. Without elevation every case is
            // expected to be outside, whatever its elevated result.
            EXPECT_EQ(CheckLogPlace(FullPath(c.path.c_str()), bElevated), bElevated ? c.place : logOutsideWindowsFolder);
        }
    }
}

// A per-user product's log lies in the user's own setup folder: taken there by a removal without
// administrator rights, however spelt, and nowhere below or beside it; never by an elevated one.
TEST(LogPlaceTest, WithoutAdministratorRightsOnlyTheUsersSetupFolder)
{
    const std::string folder = GetUserSetupFolder().str();
    // The setup folder is made inside the local application data folder, so that folder must exist
    // first.
    CreateDirectoryA(GetLocalAppDataFolder().c_str(), nullptr);
    // bMade and bHadLog record what this test created, so the cleanup at the end removes only
    // that.
    const bool bMade = CreateDirectoryA(folder.c_str(), nullptr) != FALSE;
    const std::string log = folder + "setup0.log";
    const bool bHadLog = FileExists(log);
    if (!bHadLog)
        WriteInstallLog(log, {{}, {"C:\\nothing.txt"}, {}});
    struct Case {
        const char* what;
        std::string path;
        LogPlace placeUser;
        LogPlace placeElevated;
    };
    // A non-elevated removal reports the user's setup folder with the same values as the Windows
    // folder checks. An elevated one accepts nothing here, not even the real log.
    const Case cases[] = {
        {"as the setup program writes it", log, logInWindowsFolder, logOutsideWindowsFolder},
        {"in capitals", Upper(log), logInWindowsFolder, logOutsideWindowsFolder},
        {"by its short name", ShortPath(log), logInWindowsFolder, logOutsideWindowsFolder},
        {"missing", folder + "setup77.log", logInWindowsFolder, logOutsideWindowsFolder},
        {"under another name", folder + "uninst.log", logNotSetupLogName, logOutsideWindowsFolder},
        {"in a sub-folder", folder + "sub\\setup0.log", logOutsideWindowsFolder, logOutsideWindowsFolder},
        {"beside it", GetLocalAppDataFolder().str() + "setup0.log", logOutsideWindowsFolder, logOutsideWindowsFolder},
        {"a stream of it", log + ":x", logOutsideWindowsFolder, logOutsideWindowsFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.path);
        EXPECT_EQ(CheckLogPlace(FullPath(c.path.c_str()), false), c.placeUser);
        EXPECT_EQ(CheckLogPlace(FullPath(c.path.c_str()), true), c.placeElevated);
    }
    // The accepted folder depends only on elevation: the user's setup folder without it, the
    // Windows folder with it.
    EXPECT_EQ(AcceptedLogFolder(false).str(), folder);
    EXPECT_EQ(AcceptedLogFolder(true).str(), GetWindowsFolder().str());
    if (!bHadLog)
        DeleteFileA(log.c_str());
    // RemoveDirectoryA removes only an empty folder, and the log was deleted just before if this
    // test wrote it.
    if (bMade)
        RemoveDirectoryA(folder.c_str());
}

TEST(LogPlaceTest, OnlyTheNamesTheSetupProgramGivesItsLogs)
{
    struct Case {
        const char* name;
        bool bLogName;
    };
    // "setup", then a decimal number with no sign, space or leading zero, then ".log", in any
    // case. The largest 32-bit signed value, 2147483647, is still accepted.
    const Case cases[] = {
        {"setup0.log", true},
        {"setup1.log", true},
        {"setup2147483647.log", true},
        {"SETUP12.LOG", true},
        {"Setup3.Log", true},
        {"setup.log", false},
        {"setup01.log", false},
        {"setup-1.log", false},
        {"setup+1.log", false},
        {"setup 1.log", false},
        {"setup1 .log", false},
        {"setupx.log", false},
        {"setup1.log.txt", false},
        {"setup1.ini", false},
        {"xsetup1.log", false},
        {"setup1.lo", false},
        {"win.ini", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSetupLogName(c.name), c.bLogName);
    }
}

TEST(LogPlaceTest, AnElevatedRemovalTrustsOnlyLogsAnAdministratorMade)
{
    // The account the removal runs as. The second-to-last case shares its final 1000, so a match
    // must cover the whole SID and not just its last part.
    const std::string runner = "S-1-5-21-1004336348-1177238915-682003330-1000";
    struct Case {
        const char* what;
        std::string owner;
        bool bTrustedElevated;
    };
    // Only Administrators, SYSTEM and the runner's own account are trusted elevated. Other users,
    // broad groups, TrustedInstaller and an empty owner are not.
    const Case cases[] = {
        {"the Administrators group", kAdministratorsSid, true},
        {"SYSTEM", kLocalSystemSid, true},
        {"the account the removal runs as", runner, true},
        {"another user", "S-1-5-21-1004336348-1177238915-682003330-1001", false},
        {"a user of another machine with the same number", "S-1-5-21-1-2-3-1000", false},
        {"the Users group", "S-1-5-32-545", false},
        {"Authenticated Users", "S-1-5-11", false},
        {"Everyone", "S-1-1-0", false},
        {"TrustedInstaller", "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", false},
        {"an owner that could not be read", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsTrustedLogOwner(c.owner.c_str(), true, runner.c_str()), c.bTrustedElevated);
        // Without elevation every owner passes, the empty one included.
        EXPECT_TRUE(IsTrustedLogOwner(c.owner.c_str(), false, runner.c_str()));
    }
    // Without the runner's account, no unreadable owner passes for it.
    EXPECT_FALSE(IsTrustedLogOwner("", true, ""));
    // The Administrators group needs no runner's account to pass.
    EXPECT_TRUE(IsTrustedLogOwner(kAdministratorsSid, true, ""));
}

// Wine names the account that runs a program as the owner of every file, its own system files
// included, and keeps no other owner that a program sets (measured with Wine 8): the owners an
// elevated removal refuses cannot be made here, and the table above covers them.
TEST(LogPlaceTest, TheOwnerOfARealLog)
{
    WindowsFolderItems items;
    const std::string log = items.LogPath();
    WriteInstallLog(log, {{}, {"C:\\nothing.txt"}, {}});
    // READ_CONTROL is enough to read the owner from the file's security descriptor; no data access
    // is asked for.
    HANDLE hLog = CreateFileA(log.c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hLog, INVALID_HANDLE_VALUE);
    const std::string owner = FileOwnerSid(hLog).str();
    CloseHandle(hLog);

    // Guards against both sides being empty, which would let the equality below pass without
    // meaning anything.
    ASSERT_NE(ProcessUserSid().str(), "");
    EXPECT_EQ(owner, ProcessUserSid().str());
    EXPECT_EQ(CheckLogPlace(log.c_str(), true), logInWindowsFolder);
    // Without administrator rights only the user's own setup folder holds logs.
    EXPECT_EQ(CheckLogPlace(log.c_str(), false), logOutsideWindowsFolder);
    // The owner is trusted here only as the runner's account. Naming another runner turns the same
    // owner down.
    EXPECT_TRUE(IsTrustedLogOwner(owner.c_str(), true, ProcessUserSid()));
    EXPECT_FALSE(IsTrustedLogOwner(owner.c_str(), true, "S-1-5-21-1-2-3-1000"));
}

TEST(LogPlaceTest, ALinkInTheWindowsFolderIsNoLog)
{
    ScratchFolder scratch;
    WindowsFolderItems items;
    std::string target = scratch / "logs\\";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    std::string linkPath = items.LogPath();
    // A link takes the name a log would have and points at a folder in the scratch folder.
    LinuxLink link(linkPath, target);

    // Without administrator rights nothing in the Windows folder is a log to take.
    EXPECT_EQ(CheckLogPlace(linkPath.c_str(), false), logOutsideWindowsFolder);
    // Elevated, the link itself is reported as a reparse point, with or without a trailing
    // backslash.
    EXPECT_EQ(CheckLogPlace(linkPath.c_str(), true), logThroughReparsePoint);
    EXPECT_EQ(CheckLogPlace((linkPath + "\\").c_str(), true), logThroughReparsePoint);
    // Below the link is a sub-folder of the Windows folder, whatever lies there.
    EXPECT_EQ(CheckLogPlace((linkPath + "\\setup0.log").c_str(), true), logOutsideWindowsFolder);
}

TEST(LogPlaceTest, TheUninstallerTakesNoLogFromElsewhere)
{
    Logs logs;
    struct Case {
        const char* what;
        std::string arguments;  // a path that ends in "setup0.log"
        std::string log;        // the file that must stay
        // Most cases are refused as outside; the last case names another reason.
        unsigned nReasonId = IDS_LOG_OUTSIDE_WINDOWS;
    };
    const std::string windows = GetWindowsFolder().str();
    const Case cases[] = {
        {"in a scratch folder", logs.elsewhere, logs.elsewhere},
        {"quoted, with forward slashes", "\"" + WithForwardSlashes(logs.elsewhere) + "\"", logs.elsewhere},
        {"by a short name", ShortPath(logs.deepElsewhere), logs.deepElsewhere},
        {"in a sub-folder of the Windows folder", logs.inSubFolder, logs.inSubFolder},
        {"out of the Windows folder by ..", windows + ".." + logs.elsewhere.substr(2), logs.elsewhere},
        {"a stream of the Windows folder", WindowsFolderItself() + ":setup0.log", logs.victim},
        {"a stream of a folder in the Windows folder", windows + "Temp:setup0.log", logs.victim},
        {"in the Windows folder under another name", logs.misnamed, logs.misnamed, IDS_LOG_NOT_SETUP_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallerRun run = RunUninstaller(UninstallerPath(), c.arguments);
        // Exactly one message, and not a question: the uninstaller stops before asking to remove
        // anything.
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_FALSE(run.messages[0].bQuestion);
        const std::string& text = run.messages[0].text;
        // find returning 0 means the text begins with the reason and a blank line. The line after
        // checks that the quoted path, ending in setup0.log, is followed by the nothing-deleted
        // text.
        EXPECT_EQ(text.find(UninstallerText(c.nReasonId) + "\n\n"), 0u) << text;
        EXPECT_TRUE(Contains(text, "setup0.log\n\n" + UninstallerText(IDS_NOTHING_DELETED))) << text;
        // Every refusal must end with the refused exit code, and the log itself stays.
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRefused));
        EXPECT_TRUE(FileExists(c.log)) << c.log;
    }
    EXPECT_EQ(ReadFileBytes(logs.victim), "keep me");
}

TEST(LogPlaceTest, TheUninstallerTakesALogInTheWindowsFolderHoweverSpelt)
{
    Logs logs;
    const std::string windows = GetWindowsFolder().str();
    // The same log in capitals, with forward slashes, through system32\.. with a doubled
    // backslash, by its short name and in the long-path form.
    const std::string cases[] = {
        Upper(logs.inWindows),
        WithForwardSlashes(logs.inWindows),
        windows + "system32\\..\\\\" + logs.inWindows.substr(windows.size()),
        ShortPath(logs.longNamed),
        "\\\\?\\" + logs.inWindows,
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        // Declined at the question: the log was taken, and nothing goes.
        UninstallerRun run = RunUninstaller(UninstallerPath(), arguments, false);
        ASSERT_EQ(run.messages.size(), 1u);
        // The single message is the confirmation question, which shows the log was accepted.
        EXPECT_TRUE(run.messages[0].bQuestion) << run.messages[0].text;
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitDeclined));
    }
    // Declining at every run leaves victim as written.
    EXPECT_EQ(ReadFileBytes(logs.victim), "keep me");
}

TEST(LogPlaceTest, TheUninstallerTakesNoLinkAsItsLog)
{
    ScratchFolder scratch;
    WindowsFolderItems items;
    std::string target = scratch / "logs\\";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    std::string linkPath = items.LogPath();
    LinuxLink link(linkPath, target);

    UninstallerRun run = RunUninstaller(UninstallerPath(), linkPath);

    ASSERT_EQ(run.messages.size(), 1u);
    // The whole message is fixed: the reparse-point reason, the link's path and the
    // nothing-deleted text, each separated by a blank line.
    EXPECT_EQ(run.messages[0].text, UninstallerText(IDS_LOG_REPARSE_POINT) + "\n\n" + linkPath + "\n\n" +
                                        UninstallerText(IDS_NOTHING_DELETED));
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRefused));
    // The folder the link points at is untouched.
    EXPECT_TRUE(FolderExists(target));
}
