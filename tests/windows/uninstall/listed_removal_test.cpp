// The one removal sequence as both its callers run it, the uninstaller (RemoveLoggedItems) and an
// update that removes what the earlier installation left (CInstaller::RemoveEarlierItems): each
// row a fault the sequence guards against, on real files, run once for each caller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

#include "engine/installer.h"
#include "install_log/install_log.h"
#include "installed_product.h"
#include "support/win32/linux_link.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "uninstall/removal.h"

namespace {

enum Caller { kUninstaller, kUpdate };
const char* const kCallerNames[] = {"the uninstaller", "an update"};

// What a row keeps alive while the removal runs: a link, an open file, the user folders.
struct Held {
    std::unique_ptr<LinuxLink> link;
    std::unique_ptr<UserFolders> userFolders;
    HANDLE hOpen = INVALID_HANDLE_VALUE;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (hOpen != INVALID_HANDLE_VALUE)
            CloseHandle(hOpen);
    }
};

// The log that lists what stays after a removal (the uninstaller's own log rewritten, an update's
// new log), as lists of full paths; empty when there is none.
struct LogOfWhatStays {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

std::vector<std::string> Strings(const std::vector<CString>& items)
{
    std::vector<std::string> strings;
    for (const CString& strItem : items)
        strings.push_back(strItem.str());
    return strings;
}

// Removes what the log at logPath lists as caller does, and reads the log of what stays.
LogOfWhatStays Remove(Caller caller, const std::string& logPath)
{
    CInstallLog earlier;
    EXPECT_EQ(earlier.Read(logPath.c_str()), CInstallLog::logRead) << logPath;
    CInstallLog after;
    if (caller == kUninstaller) {
        RemoveLoggedItems(earlier, [](const CString&, int, int) {});
        if (after.Read(logPath.c_str()) != CInstallLog::logRead)
            return {};
    } else {
        CInstaller installer;
        const CString strNewLog = installer.AssignLogFile();
        installer.RemoveEarlierItems(earlier);
        CInstallLog::ReadResult result = after.Read(strNewLog);
        DeleteFileA(strNewLog.c_str());
        if (result != CInstallLog::logRead)
            return {};
    }
    return {Strings(after.GetFiles()), Strings(after.GetFolders())};
}

bool Exists(const std::string& path)
{
    return path.back() == '\\' ? FolderExists(path) : FileExists(path);
}

struct Row {
    const char* what;
    // Puts the row on disk in the scratch folder and returns what the log lists (paths below the
    // scratch folder, as the other fields).
    std::function<LogLists(const ScratchFolder&, Held&)> prepare;
    std::vector<std::string> staying;
    std::vector<std::string> going;
    // What the log of what stays lists, for each caller.
    LogOfWhatStays taken[2];
};

std::vector<std::string> Below(const ScratchFolder& scratch, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(scratch / name);
    return paths;
}

}  // namespace

TEST(ListedRemovalTest, BothCallersKeepToTheRules)
{
    const std::vector<Row> rows = {
        {"a link on the way: nothing is deleted through it",
         [](const ScratchFolder& s, Held& held) {
             s.Write("elsewhere\\keep.txt", "not the product's");
             CreateDirectoryA((s / "app").c_str(), nullptr);
             held.link = std::make_unique<LinuxLink>(s / "app\\linked", s / "elsewhere");
             return LogLists{{s / "app\\"}, {s / "app\\linked\\keep.txt"}, {}};
         },
         {"elsewhere\\keep.txt", "elsewhere\\"},
         {},
         {{{}, {}}, {{}, {"app\\"}}}},
        {"a protected folder listed: it stays, empty as it is",
         [](const ScratchFolder& s, Held& held) {
             CreateDirectoryA((s / "Desktop").c_str(), nullptr);
             held.userFolders = std::make_unique<UserFolders>(s / "Desktop\\", s / "Start Menu\\", s / "Programs\\");
             held.userFolders->Apply();
             return LogLists{{s / "Desktop\\"}, {}, {}};
         },
         {"Desktop\\"},
         {},
         {{{}, {}}, {{}, {}}}},
        {"a file in use: it stays, and the log of what stays lists it",
         [](const ScratchFolder& s, Held& held) {
             std::string busy = s.Write("app\\busy.dll", "in use");
             held.hOpen = CreateFileA(busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             EXPECT_NE(held.hOpen, INVALID_HANDLE_VALUE) << busy;
             return LogLists{{s / "app\\"}, {busy}, {}};
         },
         {"app\\busy.dll", "app\\"},
         {},
         {{{"app\\busy.dll"}, {"app\\"}}, {{"app\\busy.dll"}, {"app\\"}}}},
        {"a user's file in a listed folder: it stays, and so does the folder",
         [](const ScratchFolder& s, Held&) {
             s.Write("app\\my notes.txt", "the user's");
             return LogLists{{s / "app\\"}, {s.Write("app\\acme.exe", "the product's")}, {}};
         },
         {"app\\my notes.txt", "app\\"},
         {"app\\acme.exe"},
         {{{}, {}}, {{}, {"app\\"}}}},
        {"an emptied folder: it goes, and the folders between it and the listed one",
         [](const ScratchFolder& s, Held&) {
             return LogLists{{s / "app\\"}, {s.Write("app\\bin\\deep\\tool.dll", "the product's")}, {}};
         },
         {},
         {"app\\bin\\deep\\tool.dll", "app\\bin\\deep\\", "app\\bin\\", "app\\"},
         {{{}, {}}, {{}, {}}}},
    };
    for (const Row& row : rows) {
        for (Caller caller : {kUninstaller, kUpdate}) {
            SCOPED_TRACE(std::string(row.what) + ", removed by " + kCallerNames[caller]);
            ScratchFolder scratch;
            LogOfWhatStays taken;
            {
                Held held;
                const std::string logPath = scratch / "setup.log";
                WriteInstallLog(logPath, row.prepare(scratch, held));
                taken = Remove(caller, logPath);
                DeleteFileA(logPath.c_str());
            }
            for (const std::string& path : Below(scratch, row.staying))
                EXPECT_TRUE(Exists(path)) << path;
            for (const std::string& path : Below(scratch, row.going))
                EXPECT_FALSE(Exists(path)) << path;
            EXPECT_EQ(taken.files, Below(scratch, row.taken[caller].files));
            EXPECT_EQ(taken.folders, Below(scratch, row.taken[caller].folders));
        }
    }
}
