// The one removal sequence as both its callers run it, the uninstaller (RemoveLoggedItems) and an
// update that removes what the earlier installation left (CInstaller::RemoveEarlierItems): each
// row a fault the sequence guards against, on real files, run once for each caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

#include "engine/installer.h"
#include "install_log/install_log.h"
#include "install_log/listed_removal.h"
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

namespace {

// Records which items stayed because of a link.
class LinkRecorder : public CRemovalEvents {
public:
    void OnStep(const CString&, int, int) override {}
    void OnRemoved(const ListedItem&) override {}
    void OnAlreadyGone(const ListedItem&) override {}
    void OnLeft(const ListedItem& item, LeftBecause why, DWORD, const CString&) override
    {
        if (why == LeftBecause::link)
            leftForLinks.push_back(item.strPath.str());
    }
    std::vector<std::string> leftForLinks;
};

// What the seam does when the removal comes to `item`: `folder` moves aside and a link to
// `target` takes its name, as another user could do between a look and a delete.
struct Swap {
    std::string item;
    std::string folder;
    std::string target;
    std::unique_ptr<LinuxLink> link;

    static void BeforeDelete(const CString& strPath, void* pContext)
    {
        auto* pSwap = static_cast<Swap*>(pContext);
        if (strPath.str() != pSwap->item || pSwap->link)
            return;
        EXPECT_TRUE(MoveFileA(pSwap->folder.c_str(), (pSwap->folder + " before").c_str())) << pSwap->folder;
        pSwap->link = std::make_unique<LinuxLink>(pSwap->folder, pSwap->target);
    }
};

}  // namespace

// The race the handles close: a folder on a listed item's way, or the listed folder itself, is made
// a link after the look by name; the removal deletes nothing behind it.
TEST(ListedRemovalTest, AFolderSwappedForALinkBeforeTheDeleteKeepsWhatItPointsAt)
{
    struct Row {
        const char* what;
        LogLists (*prepare)(const ScratchFolder& s);
        const char* item;    // below the scratch folder: the item the swap waits for
        const char* folder;  // the folder swapped for a link
        const char* target;  // where the link points
        std::vector<std::string> staying;
    };
    const Row rows[] = {
        {"the folder of a listed file",
         [](const ScratchFolder& s) {
             s.Write("outside\\tool.dll", "not the product's");
             return LogLists{{s / "app\\"}, {s.Write("app\\tool.dll", "the product's")}, {}};
         },
         "app\\tool.dll", "app", "outside", {"outside\\tool.dll", "app before\\tool.dll"}},
        {"the folder of a listed shortcut",
         [](const ScratchFolder& s) {
             s.Write("outside\\Acme.lnk", "not the product's");
             return LogLists{{}, {}, {s.Write("menu\\Acme.lnk", "the product's")}};
         },
         "menu\\Acme.lnk", "menu", "outside", {"outside\\Acme.lnk", "menu before\\Acme.lnk"}},
        {"a listed folder itself",
         [](const ScratchFolder& s) {
             CreateDirectoryA((s / "outside").c_str(), nullptr);
             CreateDirectoryA((s / "outside\\empty").c_str(), nullptr);
             CreateDirectoryA((s / "app").c_str(), nullptr);
             CreateDirectoryA((s / "app\\sub").c_str(), nullptr);
             return LogLists{{s / "app\\sub\\", s / "app\\"}, {}, {}};
         },
         "app\\sub\\", "app\\sub", "outside\\empty", {"outside\\empty\\", "app\\sub before\\"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        LinkRecorder events;
        {
            const std::string logPath = scratch / "setup.log";
            WriteInstallLog(logPath, row.prepare(scratch));
            CInstallLog log;
            ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);
            Swap swap{scratch / row.item, scratch / row.folder, scratch / row.target, nullptr};
            RemovalOptions options;
            options.pfnBeforeDelete = Swap::BeforeDelete;
            options.pSeamContext = &swap;
            RemoveListedItems(log, options, events);
            EXPECT_TRUE(swap.link) << "the swap never happened";
            DeleteFileA(logPath.c_str());
        }
        for (const std::string& path : Below(scratch, row.staying))
            EXPECT_TRUE(Exists(path)) << path;
        EXPECT_NE(std::find(events.leftForLinks.begin(), events.leftForLinks.end(), scratch / row.item),
                  events.leftForLinks.end());
    }
}
