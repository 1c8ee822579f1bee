// uninst.exe refusing to work, being declined, and reading its command line.
#include <gtest/gtest.h>

#include "installed_product.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "uninstall/exit_codes.h"
#include "res/resource.h"
#include "script/folders.h"
#include "uninstaller_run.h"
#include "windows_folder_items.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Each case runs uninst.exe on an unusable log and expects one message that is not a question,
// naming the reason and saying nothing was deleted, with exit code kExitRefused.
TEST(UninstallRefusalTest, ALogThatCannotBeUsedDeletesNothing)
{
    ScratchFolder scratch;
    // The bad logs name this file, and it must keep its contents through all cases.
    std::string victim = scratch / "victim.txt";
    WriteFileBytes(victim, "keep me");
    // Where a log is accepted: the Windows folder, under a log's name.
    WindowsFolderItems items;
    std::string foreignIni = items.LogPath();
    // An INI file whose sections are not the log's, though one line names the victim in the log's
    // "path=1" form.
    WriteFileBytes(foreignIni, "[Setup]\r\nTitle=Acme\r\n[Other]\r\n" + victim + "=1\r\n");
    std::string plainList = items.LogPath();
    WriteFileBytes(plainList, victim + "\r\n" + scratch.Path() + "\r\n");
    std::string emptyFile = items.LogPath();
    WriteFileBytes(emptyFile, "");
    // This one is never written, so the path does not exist; the next one is made a folder.
    std::string missing = items.LogPath();
    std::string folder = items.LogPath();
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;

    struct Case {
        const char* what;
        std::string arguments;
        std::string expected;  // in the message, in this order
    };
    // The no-log text is matched alone; the others are followed by the path and a blank line.
    const std::string given = UninstallerText(IDS_NO_LOG_GIVEN);
    const std::string notFound = UninstallerText(IDS_LOG_MISSING) + "\n\n";
    const std::string foreign = UninstallerText(IDS_LOG_FOREIGN) + "\n\n";
    // Empty arguments and arguments of only quotes and spaces both count as no log given.
    const Case cases[] = {
        {"no arguments", "", given},
        {"only quotes and spaces", "  \"\"  ", given},
        {"a missing log", missing, notFound + missing + "\n\n"},
        {"a folder", folder, notFound + folder + "\n\n"},
        {"an INI file without log sections", foreignIni, foreign + foreignIni + "\n\n"},
        {"a plain list of paths", plainList, foreign + plainList + "\n\n"},
        {"an empty file", emptyFile, foreign + emptyFile + "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallerRun run = RunUninstaller(UninstallerPath(), c.arguments);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_FALSE(run.messages[0].bQuestion);
        EXPECT_TRUE(Contains(run.messages[0].text, c.expected)) << run.messages[0].text;
        EXPECT_TRUE(Contains(run.messages[0].text, UninstallerText(IDS_NOTHING_DELETED))) << run.messages[0].text;
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRefused));
    }
    // Neither the victim nor the rejected logs are deleted.
    EXPECT_EQ(ReadFileBytes(victim), "keep me");
    for (const std::string& kept : {foreignIni, plainList, emptyFile})
        EXPECT_TRUE(FileExists(kept)) << kept;
}

// With the confirmation answered no, only the question is shown, the exit code is kExitDeclined
// and every recorded item stays.
TEST(UninstallRefusalTest, DecliningTheConfirmationDeletesNothing)
{
    InstalledProduct product;
    UninstallerRun run = product.RunUninstallShortcut(false);

    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_TRUE(run.messages[0].bQuestion);
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitDeclined));
    EXPECT_TRUE(product.AllRecordedItemsExist());
}

TEST(UninstallRefusalTest, TheLogPathMayBeQuotedAndHoldSpaces)
{
    ScratchFolder scratch;
    std::string folder = scratch / "my files\\";
    WindowsFolderItems items;
    std::string log = items.LogPath();
    // Log names hold no spaces: the path has them on a way out of the Windows folder and back.
    const std::string windows = GetWindowsFolder().str();
    const std::string spacedLog = windows + "my logs\\..\\" + log.substr(windows.size());
    struct Case {
        const char* what;
        const char* before;
        const char* after;
    };
    // The last case opens a quote after a tab and never closes it.
    const Case cases[] = {
        {"as the uninstall shortcut passes it", "", ""},
        {"quoted, with spaces around", "  \"", "\"  "},
        {"with a tab and a lone quote", "\t\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT_TRUE fails if the folder exists, so each case also checks that the run before it
        // removed the folder.
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        std::string file = folder + "a file.txt";
        WriteFileBytes(file, "x");
        WriteInstallLog(log, {{folder}, {file}, {}});

        UninstallerRun run = RunUninstaller(UninstallerPath(), c.before + spacedLog + c.after);

        ASSERT_EQ(run.messages.size(), 2u);
        // The first message, the question, names the folder about to be removed; the second is
        // printed if the exit code is wrong.
        EXPECT_TRUE(Contains(run.messages[0].text, folder)) << run.messages[0].text;
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved)) << run.messages[1].text;
        EXPECT_FALSE(FolderExists(folder));
        EXPECT_FALSE(FileExists(log));
    }
}
