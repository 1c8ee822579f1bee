// uninst.exe on installed products: what goes, what stays, and what the final message says.
#include <gtest/gtest.h>

#include "engine/engine_literals.h"
#include "installed_product.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "uninstall/exit_codes.h"
#include "res/resource.h"
#include "uninstaller_run.h"

namespace {

// Substring test, so each check holds wherever in the message the expected piece sits.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string LeftLine(const std::string& path, unsigned nReasonId)
{
    return "\n" + path + "  (" + UninstallerText(nReasonId) + ")";
}

// The final message of a run that asked and was confirmed.
std::string Summary(const UninstallerRun& run)
{
    // Expects exactly the confirmation and the summary. With no messages it returns an empty
    // string, so the callers' Contains checks fail instead of reading an empty vector. With one
    // message, that message is returned.
    EXPECT_EQ(run.messages.size(), 2u);
    return run.messages.empty() ? std::string() : run.messages.back().text;
}

}  // namespace

TEST(UninstallTest, RemovesWhatTheLogListsThroughTheUninstallShortcut)
{
    InstalledProduct product;
    UninstallerRun run = product.RunUninstallShortcut();

    // Exactly two boxes: the confirmation question, then the summary, which is not a question.
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_TRUE(run.messages[0].bQuestion);
    // The confirmation puts the destination folder on a line of its own, as in "installed
    // in\n\n<folder>\n\nwith its files...".
    EXPECT_TRUE(Contains(run.messages[0].text, "\n" + product.destination + "\n")) << run.messages[0].text;
    EXPECT_EQ(run.messages[0].caption, UninstallerText(IDS_UNINSTALL_CAPTION));
    EXPECT_FALSE(run.messages[1].bQuestion);
    // The four folders counted are the four checked as gone below: bin\plugins\, bin\, the
    // destination and the shortcut folder. The log comes last, as an item of its own.
    EXPECT_EQ(run.messages[1].text, UninstallerText(IDS_DONE) + "\n\n" + UninstallerText(IDS_REMOVED) + " 4 " +
                                        UninstallerText(IDS_MANY_FILES) + ", 3 " + UninstallerText(IDS_MANY_SHORTCUTS) +
                                        ", 4 " + UninstallerText(IDS_MANY_FOLDERS) + ", " +
                                        UninstallerText(IDS_AND_LOG) + ".");
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved));

    // Every recorded file and shortcut must be gone, not only the ones the summary counts.
    for (const std::string& file : product.recorded.files)
        EXPECT_FALSE(FileExists(file)) << file;
    for (const std::string& shortcut : product.recorded.shortcuts)
        EXPECT_FALSE(FileExists(shortcut)) << shortcut;
    // Listed shallowest first, removed deepest first.
    for (const std::string& folder : {product.destination + "bin\\plugins\\", product.destination + "bin\\",
                                      product.destination, product.shortcutFolder})
        EXPECT_FALSE(FolderExists(folder)) << folder;
    // The log is deleted too, which the summary's last item reports.
    EXPECT_FALSE(FileExists(product.log));
    // The shared user folders, the unlisted parent and the shared uninstaller stay.
    for (const std::string& folder : {product.programs, product.desktop, product.startMenu})
        EXPECT_TRUE(FolderExists(folder)) << folder;
    EXPECT_TRUE(FolderExists(product.destination + "..\\"));
    EXPECT_TRUE(FileExists(UninstallerPath()));

    // A second run finds the log gone and says so.
    UninstallerRun second = RunUninstaller(UninstallerPath(), product.log);
    // One box only: a refusal asks nothing, so nothing is confirmed or deleted.
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_FALSE(second.messages[0].bQuestion);
    // The refusal gives its reason, a blank line, the log path and another blank line, then the
    // hint and the closing sentence. Only the leading part is matched.
    EXPECT_TRUE(Contains(second.messages[0].text, UninstallerText(IDS_LOG_MISSING) + "\n\n" + product.log + "\n\n"))
        << second.messages[0].text;
    // A refusal has an exit code of its own, distinct from any removal result.
    EXPECT_EQ(second.exitCode, static_cast<unsigned long>(kExitRefused));
}

TEST(UninstallTest, AFileTheUserAddedKeepsItsFolders)
{
    InstalledProduct product;
    std::string notes = product.destination + "bin\\notes.txt";
    WriteFileBytes(notes, "mine");

    std::string summary = Summary(product.RunUninstallShortcut());

    EXPECT_EQ(ReadFileBytes(notes), "mine");
    EXPECT_FALSE(FileExists(product.destination + "bin\\tool.dll"));
    EXPECT_FALSE(FolderExists(product.destination + "bin\\plugins\\"));
    EXPECT_TRUE(Contains(summary, UninstallerText(IDS_DONE_EXCEPT))) << summary;
    EXPECT_TRUE(Contains(summary, LeftLine(product.destination + "bin\\", IDS_REASON_NOT_EMPTY))) << summary;
    EXPECT_TRUE(Contains(summary, LeftLine(product.destination, IDS_REASON_NOT_EMPTY))) << summary;
    // Items left in place do not keep the log: it is deleted anyway.
    EXPECT_FALSE(FileExists(product.log));
}

TEST(UninstallTest, ListedItemsAlreadyMissingAreNoError)
{
    InstalledProduct product;
    // Three listed files, and then the emptied plugins folder, are removed before the run, so four
    // listed items are missing when it starts.
    for (const std::string& file : {product.destination + "readme.txt", product.desktop + "Acme Editor.lnk",
                                    product.destination + "bin\\plugins\\spell.dll"})
        ASSERT_TRUE(DeleteFileA(file.c_str())) << file;
    ASSERT_TRUE(RemoveDirectoryA((product.destination + "bin\\plugins\\").c_str()));

    UninstallerRun run = product.RunUninstallShortcut();
    std::string summary = Summary(run);

    // Missing items are counted, not reported as left, so the exit code stays kExitRemoved.
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved)) << summary;
    EXPECT_TRUE(Contains(summary, UninstallerText(IDS_ALREADY_GONE) + " 4.")) << summary;
    EXPECT_FALSE(Contains(summary, UninstallerText(IDS_LEFT))) << summary;
    EXPECT_FALSE(FolderExists(product.destination));
    EXPECT_FALSE(FileExists(product.log));
}

TEST(UninstallTest, AFileInUseGoesAtTheRestart)
{
    // The uninstaller runs elevated here (Wine's processes are): a held file, and the folder it
    // keeps, are deleted when the system restarts, which the exit code and the summary tell.
    InstalledProduct product;
    std::string program = product.destination + "acme.exe";
    // Share mode 0 opens the program exclusively: while this handle is open, the uninstaller
    // cannot delete it.
    HANDLE hOpen = CreateFileA(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hOpen, INVALID_HANDLE_VALUE);

    UninstallerRun run = product.RunUninstallShortcut();
    // Closed only after the run, so the file is held for the whole removal.
    CloseHandle(hOpen);
    // Before anything is removed, the held file is named (Wine's Restart Manager names no
    // application), and Continue goes on.
    ASSERT_EQ(run.messages.size(), 3u);
    EXPECT_TRUE(Contains(run.messages[1].text, program)) << run.messages[1].text;
    std::string summary = run.messages[2].text;

    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemovalNeedsRestart));
    // The file survives the run: its deletion is only scheduled, as the summary's restart text
    // states.
    EXPECT_TRUE(FileExists(program));
    EXPECT_TRUE(Contains(summary, UninstallerText(IDS_REMOVED_AT_RESTART))) << summary;
    // An item scheduled for the restart is not listed as left.
    EXPECT_FALSE(Contains(summary, UninstallerText(IDS_LEFT))) << summary;
    EXPECT_FALSE(FileExists(product.destination + "readme.txt"));
    // Deleted now: a later restart of the prefix finds nothing left to delete.
    DeleteFileA(program.c_str());
    // The destination, kept by the held file, goes after that file.
    RemoveDirectoryA(product.destination.c_str());
}

TEST(UninstallTest, SharedFoldersAreNeverRemovedEvenWhenEmptyAndListed)
{
    InstalledProduct product;
    std::string windows = GetWindowsFolder().str();
    std::string system = GetSystemFolder().str();
    // Several entries name a shared folder in another spelling: the desktop without its trailing
    // backslash, different case with no backslash, a doubled backslash, and a .. step that leads
    // back to Program Files. The test expects each spelling to be recognised as shared.
    const std::string shared[] = {
        product.startMenu,
        product.desktop.substr(0, product.desktop.size() - 1),  // without its final backslash
        windows,
        system,
        "C:\\",
        "C:\\Program Files\\",
        "c:\\PROGRAM FILES",
        "C:\\Program Files\\\\",
        "C:\\Program Files\\Acme\\..\\",
    };
    // Each one is added to the log as a listed folder.
    for (const std::string& folder : shared)
        product.Record(kLogKindFolder, folder);

    UninstallerRun run = product.RunUninstallShortcut();
    std::string summary = Summary(run);

    // Folders that hold something would be reported as left, were they not recognised.
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved)) << summary;
    EXPECT_FALSE(Contains(summary, UninstallerText(IDS_LEFT))) << summary;
    // All of them stay, whether empty or not.
    for (const std::string& folder : shared)
        EXPECT_TRUE(FolderExists(folder)) << folder;
    EXPECT_TRUE(FolderExists(product.programs));
    // The product's own destination is still removed next to them.
    EXPECT_FALSE(FolderExists(product.destination));
}

TEST(UninstallTest, EmptiedUnlistedFoldersGoOnlyInsideTheProductsOwnFolders)
{
    InstalledProduct product;
    // The part of the destination in front of "Program Files\"; for a destination "X:\s\Program
    // Files\Acme\" it is "X:\s\".
    std::string scratch = product.destination.substr(0, product.destination.find("Program Files\\"));
    // Items in unlisted folders: outside every listed folder, and below the listed Programs
    // folder, which is shared.
    const std::string unlisted[] = {scratch + "Shared\\Acme\\", product.programs + "Extras\\Deeper\\"};
    // The parent folders may already exist, so their result is not checked.
    CreateDirectoryA((scratch + "Shared\\").c_str(), nullptr);
    CreateDirectoryA((product.programs + "Extras\\").c_str(), nullptr);
    for (const std::string& folder : unlisted) {
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        WriteFileBytes(folder + "item.lnk", "x");
        // Only the shortcut is listed; its folders are not.
        product.Record(kLogKindShortcut, folder + "item.lnk");
    }

    UninstallerRun run = product.RunUninstallShortcut();
    std::string summary = Summary(run);

    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved)) << summary;
    for (const std::string& folder : unlisted) {
        EXPECT_FALSE(FileExists(folder + "item.lnk"));
        // Although emptied of its listed shortcut, the folder stays, since it lies outside the
        // product's folders or below the shared Programs folder.
        EXPECT_TRUE(FolderExists(folder)) << folder;
    }
    // Unlisted too, but inside the product's folder: emptied and removed.
    EXPECT_FALSE(FolderExists(product.destination + "bin\\plugins\\"));
}

TEST(UninstallTest, DoesNotDeleteItself)
{
    InstalledProduct product;
    // The uninstaller's own path is listed as a product file.
    product.Record(kLogKindFile, UninstallerPath());

    UninstallerRun run = product.RunUninstallShortcut();
    std::string summary = Summary(run);

    EXPECT_TRUE(FileExists(UninstallerPath()));
    // It is reported with the self reason, which makes the run only partly removed, yet the rest
    // of the product still goes.
    EXPECT_TRUE(Contains(summary, LeftLine(UninstallerPath(), IDS_REASON_SELF))) << summary;
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitPartlyRemoved));
    EXPECT_FALSE(FolderExists(product.destination));
}
