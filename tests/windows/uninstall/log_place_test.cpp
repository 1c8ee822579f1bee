// Where a log is accepted from: directly in the Windows folder, whatever the spelling of its
// path, and as a plain file; in-process and through uninst.exe.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "installed_product.h"
#include "linux_link.h"
#include "res/resource.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "install_log/uninstall_command.h"
#include "uninstall/exit_codes.h"
#include "install_log/log_place.h"
#include "uninstaller_run.h"
#include "windows_folder_items.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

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

// Logs in and around the Windows folder, each listing a file the user keeps.
struct Logs {
    ScratchFolder scratch;
    WindowsFolderItems items;
    std::string victim, inWindows, longNamed, elsewhere, deepElsewhere, inSubFolder, likeWindows;

    Logs()
    {
        victim = scratch / "victim.txt";
        WriteFileBytes(victim, "keep me");
        inWindows = items.Path("setup.log");
        longNamed = items.Path("log with a rather long name.log");
        elsewhere = scratch / "setup0.log";
        deepElsewhere = scratch / "A Long Folder Name\\setup0.log";
        std::string subFolder = items.Path("sub\\");
        inSubFolder = subFolder + "setup0.log";
        likeWindows = scratch / "windows\\setup0.log";
        for (const std::string& folder : {subFolder, scratch / "A Long Folder Name\\", scratch / "windows\\"})
            CreateDirectoryA(folder.c_str(), nullptr);
        for (const std::string& log : {inWindows, longNamed, elsewhere, deepElsewhere, inSubFolder, likeWindows})
            WriteInstallLog(log, {{}, {victim}, {}});
    }
};

}  // namespace

TEST(LogPlaceTest, OnlyDirectlyInTheWindowsFolderHoweverSpelt)
{
    Logs logs;
    const std::string windows = GetWindowsFolder().str();
    std::string windowsName = windows.substr(0, windows.size() - 1);
    windowsName = windowsName.substr(windowsName.rfind('\\') + 1);
    ASSERT_NE(ShortPath(logs.longNamed), "");
    ASSERT_NE(ShortPath(logs.deepElsewhere), "");
    struct Case {
        const char* what;
        std::string path;
        LogPlace place;
    };
    const Case cases[] = {
        {"as the setup program writes it", logs.inWindows, logInWindowsFolder},
        {"in capitals", Upper(logs.inWindows), logInWindowsFolder},
        {"with forward slashes", WithForwardSlashes(logs.inWindows), logInWindowsFolder},
        {"with doubled backslashes", windows + "\\" + logs.inWindows.substr(windows.size()), logInWindowsFolder},
        {"through a sub-folder and back", windows + "system32\\..\\" + logs.inWindows.substr(windows.size()),
         logInWindowsFolder},
        {"by its short name", ShortPath(logs.longNamed), logInWindowsFolder},
        {"missing, but in the Windows folder", windows + "setup12345.log", logInWindowsFolder},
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.path);
        EXPECT_EQ(CheckLogPlace(FullPath(c.path.c_str())), c.place);
    }
}

TEST(LogPlaceTest, ALinkInTheWindowsFolderIsNoLog)
{
    ScratchFolder scratch;
    WindowsFolderItems items;
    std::string target = scratch / "logs\\";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    std::string linkPath = items.Path("setup.log");
    LinuxLink link(linkPath, target);

    EXPECT_EQ(CheckLogPlace(linkPath.c_str()), logThroughReparsePoint);
    EXPECT_EQ(CheckLogPlace((linkPath + "\\").c_str()), logThroughReparsePoint);
    // Below the link is a sub-folder of the Windows folder, whatever lies there.
    EXPECT_EQ(CheckLogPlace((linkPath + "\\setup0.log").c_str()), logOutsideWindowsFolder);
}

TEST(LogPlaceTest, TheUninstallerTakesNoLogFromElsewhere)
{
    Logs logs;
    struct Case {
        const char* what;
        std::string arguments;
        std::string log;  // the file that must stay
    };
    const Case cases[] = {
        {"in a scratch folder", logs.elsewhere, logs.elsewhere},
        {"quoted, with forward slashes", "\"" + WithForwardSlashes(logs.elsewhere) + "\"", logs.elsewhere},
        {"by a short name", ShortPath(logs.deepElsewhere), logs.deepElsewhere},
        {"in a sub-folder of the Windows folder", logs.inSubFolder, logs.inSubFolder},
        {"out of the Windows folder by ..", GetWindowsFolder().str() + ".." + logs.elsewhere.substr(2), logs.elsewhere},
    };
    const std::string reason = UninstallerText(IDS_LOG_OUTSIDE_WINDOWS) + "\n\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallerRun run = RunUninstaller(UninstallerPath(), c.arguments);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_FALSE(run.messages[0].bQuestion);
        const std::string& text = run.messages[0].text;
        EXPECT_EQ(text.find(reason), 0u) << text;
        EXPECT_TRUE(Contains(text, "setup0.log\n\n" + UninstallerText(IDS_NOTHING_DELETED))) << text;
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRefused));
        EXPECT_TRUE(FileExists(c.log)) << c.log;
    }
    EXPECT_EQ(ReadFileBytes(logs.victim), "keep me");
}

TEST(LogPlaceTest, TheUninstallerTakesALogInTheWindowsFolderHoweverSpelt)
{
    Logs logs;
    const std::string windows = GetWindowsFolder().str();
    const std::string cases[] = {
        Upper(logs.inWindows),
        WithForwardSlashes(logs.inWindows),
        windows + "system32\\..\\\\" + logs.inWindows.substr(windows.size()),
        ShortPath(logs.longNamed),
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        // Declined at the question: the log was taken, and nothing goes.
        UninstallerRun run = RunUninstaller(UninstallerPath(), arguments, false);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_TRUE(run.messages[0].bQuestion) << run.messages[0].text;
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitDeclined));
    }
    EXPECT_EQ(ReadFileBytes(logs.victim), "keep me");
}

TEST(LogPlaceTest, TheUninstallerTakesNoLinkAsItsLog)
{
    ScratchFolder scratch;
    WindowsFolderItems items;
    std::string target = scratch / "logs\\";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    std::string linkPath = items.Path("setup.log");
    LinuxLink link(linkPath, target);

    UninstallerRun run = RunUninstaller(UninstallerPath(), linkPath);

    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, UninstallerText(IDS_LOG_REPARSE_POINT) + "\n\n" + linkPath + "\n\n" +
                                        UninstallerText(IDS_NOTHING_DELETED));
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRefused));
    EXPECT_TRUE(FolderExists(target));
}
