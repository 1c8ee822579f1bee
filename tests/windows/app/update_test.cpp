// Installing a product that is installed already: the main dialog's note, and the update that
// replaces the earlier installation (what it dropped removed, the user's files kept, the entry
// and the log naming the new one), through the dialog and silently.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_run.h"
#include "engine/work_folder.h"
#include "main_dialog_run.h"
#include "res/resource.h"
#include "run_leftovers.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/installed_programs.h"
#include "support/win32/modal_driver.h"

namespace {

struct File {
    std::string folder;  // below the installation's scratch folder, "" for its destination
    std::string name;
    std::string content;
};

// One version of the product: its files in the destination scratch\dest (or below it), one
// shortcut to the first file in scratch\menu, and the uninstall shortcut there too.
struct Version {
    std::string version;  // empty: no Version= key
    std::vector<File> files;
    std::string shortcut;
};

std::string Script(const ScratchFolder& scratch, const std::string& id, const Version& v, std::string* pData)
{
    std::string dest = scratch / "dest";
    std::string entries;
    int n = 0;
    pData->clear();
    for (const File& file : v.files) {
        entries += "[Entry" + std::to_string(n++) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + dest +
                   (file.folder.empty() ? "" : "\\" + file.folder) + "\r\nFile=" + file.name +
                   "\r\nOffset=" + std::to_string(pData->size()) + "\r\n";
        *pData += StoredEntry(file.content);
    }
    entries += "[Entry" + std::to_string(n++) + "]\r\nKind=2\r\nFolder=0\r\nPath=" + scratch.Path() +
               "menu\r\nShortcut=" + v.shortcut + "\r\nTarget=" + v.files[0].name + "\r\n";
    return "[Setup]\r\nTitle=Acme Updated\r\nTargetFolder=0\r\nTargetPath=" + dest + "\r\nUninstallFolder=0\r\n" +
           "UninstallPath=" + scratch.Path() + "menu\r\nEntries=" + std::to_string(n) + "\r\nProductId=" + id +
           "\r\n" + (v.version.empty() ? "" : "Version=" + v.version + "\r\n") + entries;
}

// The setup program of one version, written into its own folder.
std::string WriteVersion(const ScratchFolder& programFolder, const ScratchFolder& scratch, const std::string& id,
                         const Version& v)
{
    std::string data;
    std::string script = Script(scratch, id, v, &data);
    return WriteSetupProgram(programFolder, script, "Acme Editor for everyone.", {data});
}

int RunSilently(const std::string& setup, const std::string& switches)
{
    ModalDriver driver({});
    int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(("/S " + switches).c_str()));
    EXPECT_EQ(driver.Unexpected(), 0);
    return nExitCode;
}

HKEY ProductRoot()
{
    return IsProcessElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The log an entry's UninstallString names: what follows the quoted uninstaller and a space.
std::string LogOfEntry(const std::string& id)
{
    std::string command = ReadStringValue(ProductRoot(), UninstallSubKey(id), "UninstallString");
    size_t nQuote = command.find("\" ");
    return nQuote == std::string::npos ? "" : command.substr(nQuote + 2);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The text of the main dialog's introduction as the scripted user saw it.
std::string IntroShown(const DialogRun& run)
{
    if (run.seen.empty())
        return "<no window>";
    for (const std::string& text : run.seen[0].texts) {
        if (Contains(text, "Acme Editor"))
            return text;
    }
    return "<no introduction>";
}

const Version kOne = {"1.0",
                      {{"", "keep.txt", "one"}, {"", "dropped.txt", "dropped"}, {"old", "gone.txt", "gone"}},
                      "Old Name"};
const Version kTwo = {"2.0", {{"", "keep.txt", "two"}, {"bin", "new.txt", "new"}}, "New Name"};

std::string TestId()
{
    return "OneSetupTest.Update-" + std::to_string(GetCurrentProcessId());
}

}  // namespace

TEST(Update, TheMainDialogSaysWhichVersionItReplaces)
{
    const std::string id = TestId();
    struct Case {
        const char* what;
        bool bInstalled;
        const char* newVersion;
        std::string note;  // after the introduction and a blank line; empty: nothing added
    };
    const Case cases[] = {
        {"nothing installed", false, "2.0", ""},
        {"version 1.0 installed", true, "2.0",
         "Version 1.0 is installed on this computer. Setup will update it to version 2.0."},
        {"the new script names no version", true, "",
         "An earlier installation of this program is on this computer. Setup will update it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch, one, two;
        WindowsFolderGuard windows;
        ProductKeyCleanup cleanup(id);
        if (c.bInstalled) {
            ASSERT_EQ(RunSilently(WriteVersion(one, scratch, id, kOne), ""), kExitInstalled);
        }
        Version next = kTwo;
        next.version = c.newVersion;
        DialogRun run = RunMainDialog(WriteVersion(two, scratch, id, next), {Press(IDCANCEL)});
        EXPECT_EQ(run.nResult, IDCANCEL);
        std::string expected = "Acme Editor for everyone." + (c.note.empty() ? "" : "\r\n\r\n" + c.note);
        EXPECT_EQ(IntroShown(run), expected);
        // Cancelled: the installed version stays as it was.
        EXPECT_EQ(FileExists(scratch / "dest\\dropped.txt"), c.bInstalled);
    }
}

TEST(Update, AnUpdateReplacesTheEarlierInstallationAndKeepsTheUsersFiles)
{
    const std::string id = TestId();
    struct Case {
        const char* what;
        bool bSilent;
        const char* destSwitch;  // /D= below the scratch folder, or null: the script's folder
    };
    const Case cases[] = {
        {"through the main dialog", false, nullptr},
        {"silently, with a run log", true, nullptr},
        {"silently into another folder", true, "moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch, one, two;
        WindowsFolderGuard windows;
        ProductKeyCleanup cleanup(id);
        ASSERT_EQ(RunSilently(WriteVersion(one, scratch, id, kOne), ""), kExitInstalled);
        const std::string earlierLog = LogOfEntry(id);
        ASSERT_TRUE(FileExists(earlierLog)) << earlierLog;
        ASSERT_TRUE(FileExists(scratch / "menu\\Old Name.lnk"));
        scratch.Write("dest\\user.txt", "mine");

        std::string setup = WriteVersion(two, scratch, id, kTwo);
        std::string runLog = scratch / "run.txt";
        std::string dest = c.destSwitch ? scratch / c.destSwitch : scratch / "dest";
        if (c.bSilent) {
            std::string switches = "/LOG=" + runLog + (c.destSwitch ? " /D=" + dest : "");
            EXPECT_EQ(RunSilently(setup, switches), kExitInstalled);
        } else {
            DialogRun run = RunMainDialog(setup, {Press(IDOK), Press(IDOK)});
            EXPECT_EQ(run.nResult, IDOK);
            EXPECT_EQ(run.seen.size(), 2u);
            EXPECT_EQ(run.nUnexpected, 0);
        }

        // The new version in place, what only the earlier one had gone, the user's file kept.
        EXPECT_EQ(ReadFileBytes(dest + "\\keep.txt"), "two");
        EXPECT_EQ(ReadFileBytes(dest + "\\bin\\new.txt"), "new");
        EXPECT_TRUE(FileExists(scratch / "menu\\New Name.lnk"));
        EXPECT_TRUE(FileExists(scratch / "menu\\Uninstall.lnk"));
        EXPECT_FALSE(FileExists(scratch / "menu\\Old Name.lnk"));
        EXPECT_FALSE(FileExists(scratch / "dest\\dropped.txt"));
        EXPECT_FALSE(FolderExists(scratch / "dest\\old"));
        EXPECT_EQ(ReadFileBytes(scratch / "dest\\user.txt"), "mine");
        if (c.destSwitch) {
            EXPECT_FALSE(FileExists(scratch / "dest\\keep.txt"));
        }

        // The entry and the one log left name the new installation; the earlier log is gone.
        const std::string key = UninstallSubKey(id);
        EXPECT_EQ(ReadStringValue(ProductRoot(), key, "DisplayVersion"), "2.0");
        EXPECT_EQ(ReadStringValue(ProductRoot(), key, "InstallLocation"), dest + "\\");
        const std::string log = LogOfEntry(id);
        ASSERT_EQ(windows.NewLogs().size(), 1u);
        EXPECT_EQ(log, std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0]);
        EXPECT_NE(log, earlierLog);
        EXPECT_FALSE(FileExists(earlierLog));
        std::string logText = ReadFileBytes(log);
        EXPECT_TRUE(Contains(logText, "[Files]\r\n" + dest + "\\keep.txt=1\r\n")) << logText;
        EXPECT_TRUE(Contains(logText, scratch / "menu\\New Name.lnk=1\r\n")) << logText;
        EXPECT_FALSE(Contains(logText, "dropped.txt")) << logText;
        EXPECT_FALSE(Contains(logText, "Old Name")) << logText;

        if (c.bSilent) {
            std::string account = ReadFileBytes(runLog);
            for (const std::string& removed : {scratch / "dest\\dropped.txt", scratch / "dest\\old\\gone.txt",
                                               scratch / "dest\\old\\", scratch / "menu\\Old Name.lnk", earlierLog})
                EXPECT_TRUE(Contains(account, "Removed: " + removed + "\r\n")) << removed << "\n" << account;
            EXPECT_FALSE(Contains(account, "Removed: " + scratch / "dest\\user.txt")) << account;
        }
    }
}

TEST(Update, AnEntryWhoseLogIsNotWhereSetupWritesLogsIsNoEarlierInstallation)
{
    // A key naming a log outside the Windows folder (anyone may write there) that lists a file:
    // the run installs as if nothing were there and deletes nothing the log lists.
    const std::string id = TestId();
    ScratchFolder scratch, two;
    WindowsFolderGuard windows;
    ProductKeyCleanup cleanup(id);
    std::string victim = scratch.Write("victim.txt", "keep me");
    std::string record = std::string(IsProcessElevated() ? "HKLM\\" : "HKCU\\") + UninstallSubKey(id);
    std::string foreignLog = scratch.Write("setup0.log", "[Folders]\r\n" + scratch.Path() + "=1\r\n[Files]\r\n" +
                                                             victim + "=1\r\n[Registry]\r\n" + record + "=1\r\n");
    std::string uninstaller = std::string(GetWindowsFolder().c_str()) + "uninst.exe";
    ASSERT_TRUE(CreateKeyWithValue(ProductRoot(), UninstallSubKey(id), "UninstallString",
                                   "\"" + uninstaller + "\" " + foreignLog));

    std::string setup = WriteVersion(two, scratch, id, kTwo);
    DialogRun shown = RunMainDialog(setup, {Press(IDCANCEL)});
    EXPECT_EQ(IntroShown(shown), "Acme Editor for everyone.");
    EXPECT_EQ(RunSilently(setup, ""), kExitInstalled);
    EXPECT_EQ(ReadFileBytes(victim), "keep me");
    EXPECT_TRUE(FileExists(foreignLog));
    EXPECT_EQ(ReadStringValue(ProductRoot(), UninstallSubKey(id), "DisplayVersion"), "2.0");
}
