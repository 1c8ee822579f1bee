// The main dialog in the test's own process: the texts it shows, and the install run behind OK
// with each of its ways out, answered by the scripted user.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include "res/resource.h"
#include "script/folders.h"
#include "support/archive_entries.h"
#include "archive/content_crc.h"
#include "main_dialog_run.h"
#include "run_leftovers.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/control_access.h"
#include "support/win32/folder_listing.h"
#include "support/win32/linux_link.h"
#include "support/win32/modal_driver.h"

namespace {

// A script that installs its files into the scratch folder, with the uninstall shortcut there too.
std::string Script(const ScratchFolder& scratch, const std::string& title, const std::string& entries, int nEntries)
{
    // The destination is the scratch folder's dest and the uninstall shortcut goes into its menu
    // folder, so each test can check both places and leave nothing behind. nEntries must match the
    // [EntryN] sections passed in entries.
    return "[Setup]\r\nTitle=" + title + "\r\nTargetFolder=0\r\nTargetPath=" + scratch.Path() +
           "dest\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\nEntries=" +
           std::to_string(nEntries) + "\r\n" + entries;
}

}  // namespace

// Cancel on the main dialog must leave no destination folder and no new log in the Windows folder.
TEST(MainDialog, ShowsTitleAndIntroTitlesTheBackdropAndCancelInstallsNothing)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    // The intro's literal backslash-n becomes a line break, so "Welcome.\\nPress OK to install."
    // shows as two lines. The text after the first \r\n, "not shown", is never displayed.
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "Acme Editor 2", "", 0),
                                          "Welcome.\\nPress OK to install.\r\nnot shown", {""});
    // A single step answers the main dialog. One seen window proves that Cancel opened nothing
    // after it.
    DialogRun run = RunMainDialog(setup, {Press(IDCANCEL)});
    EXPECT_EQ(run.nResult, IDCANCEL);
    ASSERT_EQ(run.seen.size(), 1u);
    EXPECT_EQ(run.seen[0].caption, "Acme Editor 2");
    EXPECT_TRUE(ShowsText(run.seen[0], "Welcome.\r\nPress OK to install.")) << run.seen[0].texts.size();
    EXPECT_EQ(run.backdropTitle, "Acme Editor 2");
    EXPECT_FALSE(FolderExists(scratch / "dest\\"));
    EXPECT_EQ(windows.NewLogs(), std::vector<std::string>{});
}

// The script has no TargetFolder, so it cannot be used.
TEST(MainDialog, AnUnusableScriptIsReportedAndTheDialogNeverOpens)
{
    ScratchFolder scratch;
    std::string setup = WriteSetupProgram(scratch, "[Setup]\r\nTitle=No folder code\r\n", "Hi", {""});
    // The Press(IDOK) step is used up by the report, since the main dialog never appears. That is
    // why seen holds one window and no step is left over.
    DialogRun run = RunMainDialog(setup, {Press(IDOK)});
    ASSERT_EQ(run.seen.size(), 1u);
    EXPECT_TRUE(ShowsText(run.seen[0], ResourceString(IDS_SCRIPT_UNUSABLE)));
    EXPECT_EQ(run.nStepsLeft, 0u);
}

TEST(MainDialog, OkRunsTheInstallationReportsItAndCloses)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    // The two stored entries are packed back to back in one archive part.
    std::string data = StoredEntry("first file") + StoredEntry("second file");
    // Entry1's offset is where the second StoredEntry starts: 16 + 10 bytes after the first, where
    // 10 is the length of "first file". Entry1 also writes into a sub folder that the run must
    // create.
    std::string entries = "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "dest\r\nFile=a.txt\r\nOffset=0\r\n" +
                          "[Entry1]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "dest\\sub\r\nFile=b.txt\r\nOffset=" +
                          std::to_string(16 + 10) + "\r\n";
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "Acme", entries, 2), "Hi", {data});
    // The work folders that exist before the run. The same list afterwards means the run removed
    // its own work folder.
    std::vector<std::string> workBefore = WorkFolders();

    // The first OK starts the install from the main dialog. The second closes the finished
    // message.
    DialogRun run = RunMainDialog(setup, {Press(IDOK), Press(IDOK)});
    EXPECT_EQ(run.nResult, IDOK);
    ASSERT_EQ(run.seen.size(), 2u);
    EXPECT_TRUE(ShowsText(run.seen[1], ResourceString(IDS_INSTALL_FINISHED)));
    EXPECT_EQ(ReadFileBytes(scratch / "dest\\a.txt"), "first file");
    EXPECT_EQ(ReadFileBytes(scratch / "dest\\sub\\b.txt"), "second file");
    EXPECT_TRUE(FileExists(scratch / "menu\\Uninstall.lnk"));
    // A completed run leaves exactly one new log in the Windows folder.
    EXPECT_EQ(windows.NewLogs().size(), 1u);
    EXPECT_EQ(WorkFolders(), workBefore);
}

TEST(MainDialog, EveryWayOutOfTheRunRemovesItsWorkFolder)
{
    // A spanned archive: the run assembles it in its work folder, which exists while the
    // volume prompt waits and is gone after the run, whichever way the run ends.
    struct Case {
        const char* name;
        std::string entries;
        int nEntries;
        bool bCancelAtPrompt;
        // Nonzero values are the resource string expected in the last message.
        UINT nFinalMessage;  // 0: a described exception
    };
    // Folder=-1 makes the entry fail and roll back. Offset=-8 ends the run with a message that
    // names a seek. The cancel case has no entries and stops at the prompt for the second part.
    const Case cases[] = {
        {"success", "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=%D\r\nFile=a.txt\r\nOffset=0\r\n", 1, false,
         IDS_INSTALL_FINISHED},
        {"failed entry", "[Entry0]\r\nKind=1\r\nFolder=-1\r\nFile=a.txt\r\nOffset=0\r\n", 1, false,
         IDS_ROLLED_BACK},
        {"cancel at the volume prompt", "", 0, true, IDS_INSTALL_INCOMPLETE},
        {"exception", "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=%D\r\nFile=a.txt\r\nOffset=-8\r\n", 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        WindowsFolderGuard windows;
        std::string entries = c.entries;
        // Only the first %D is replaced, and each case has at most one. The cancel case has none,
        // so find returns npos.
        size_t at = entries.find("%D");
        if (at != std::string::npos)
            entries.replace(at, 2, scratch.Path() + "dest");
        std::string content = StoredEntry("spread over two parts");
        // The stored entry is cut at byte 20 into two parts. The run must ask for the second one,
        // which is found at scratch's setup2.vol.
        std::string setup = WriteSetupProgram(scratch, Script(scratch, "Acme", entries, c.nEntries), "Hi",
                                              {content.substr(0, 20), content.substr(20)});
        std::vector<std::string> before = WorkFolders();
        std::vector<std::string> duringPrompt;
        // Records the work folders while the volume prompt is still open. It then either cancels
        // or types the second part's path and goes on.
        ModalStep atPrompt{[&](HWND hDlg) {
            duringPrompt = WorkFolders();
            if (c.bCancelAtPrompt)
                PressButton(hDlg, IDCANCEL);
            else {
                SetDlgItemTextA(hDlg, IDC_VOLUME_PATH, (scratch / "setup2.vol").c_str());
                PressButton(hDlg, IDOK);
            }
        }};
        // The three steps answer, in order, the main dialog, the volume prompt and the last
        // message of the run.
        DialogRun run = RunMainDialog(setup, {Press(IDOK), atPrompt, Press(IDOK)});
        ASSERT_EQ(run.seen.size(), 3u);
        EXPECT_TRUE(run.seen[1].isVolumePrompt);
        // Exactly one extra folder exists during the prompt: the run's own.
        EXPECT_EQ(duringPrompt.size(), before.size() + 1) << "the run's own folder, while it lasts";
        if (c.nFinalMessage) {
            EXPECT_TRUE(ShowsText(run.seen[2], ResourceString(c.nFinalMessage)));
        } else {
            // The check guards against an empty text list before calling back(), so a message with
            // no text fails instead of crashing.
            EXPECT_NE(run.seen[2].texts.empty() ? std::string::npos : run.seen[2].texts.back().find("seek"),
                      std::string::npos);
        }
        EXPECT_EQ(WorkFolders(), before);
        if (std::string(c.name) == "success") {
            EXPECT_EQ(ReadFileBytes(scratch / "dest\\a.txt"), "spread over two parts");
        }
    }
}

TEST(MainDialog, AnUnreadableScriptEntryIsReportedWithTheFileAndTheDialogNeverOpens)
{
    ScratchFolder scratch;
    std::string setup = WriteSetupProgram(scratch, "[Setup]\r\nTitle=Whatever\r\nTargetFolder=3\r\n", "Hi", {""});
    // The trailer's script offset (16 bytes before the end) becomes negative.
    std::string bytes = ReadFileBytes(setup);
    bytes.replace(bytes.size() - 16, 4, std::string("\x9c\xff\xff\xff", 4));
    WriteFileBytes(setup, bytes);
    DialogRun run = RunMainDialog(setup, {Press(IDOK)});
    ASSERT_EQ(run.seen.size(), 1u);
    ASSERT_FALSE(run.seen[0].texts.empty());
    // The report must name the setup program's file, not only the error.
    EXPECT_NE(run.seen[0].texts.back().find("setup.exe"), std::string::npos) << run.seen[0].texts.back();
    EXPECT_EQ(run.nStepsLeft, 0u);
}

TEST(MainDialog, AFailedRunRollsBackWhatEarlierEntriesInstalledAndSaysSo)
{
    struct Case {
        const char* name;
        std::string script;
        // Each ID is one message box, in order, that must be answered with OK.
        std::vector<UINT> messages;  // after OK on the main dialog
    };
    ScratchFolder scratch;
    std::string dest = scratch.Path() + "dest";
    std::string entries = "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + dest + "\r\nFile=first.txt\r\nOffset=0\r\n" +
                          "[Entry1]\r\nKind=2\r\nFolder=0\r\nPath=" + dest + "\r\nTarget=no such file\r\n" +
                          "[Entry2]\r\nKind=1\r\nFolder=0\r\nPath=" + dest + "\r\nFile=never.txt\r\nOffset=0\r\n";
    // Entry1 is a shortcut to a missing target, so it fails after Entry0 has written first.txt and
    // before Entry2 runs. The Q: destination fails before any entry runs.
    const Case cases[] = {
        {"a shortcut to no installed file", Script(scratch, "Half", entries, 3), {IDS_ROLLED_BACK}},
        {"a destination that cannot be made",
         "[Setup]\r\nTitle=Nowhere\r\nTargetFolder=0\r\nTargetPath=Q:\\no drive\\here\r\nEntries=0\r\n",
         {IDS_CANNOT_CREATE_FOLDER, IDS_INSTALL_INCOMPLETE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsFolderGuard windows;
        std::string setup = WriteSetupProgram(scratch, c.script, "Hi", {StoredEntry("first file")});
        // One OK for the main dialog, then one more per expected message.
        std::vector<ModalStep> steps = {Press(IDOK)};
        for (size_t i = 0; i < c.messages.size(); ++i)
            steps.push_back(Press(IDOK));
        DialogRun run = RunMainDialog(setup, steps);
        EXPECT_EQ(run.nResult, IDOK);
        ASSERT_EQ(run.seen.size(), 1 + c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_TRUE(ShowsText(run.seen[1 + i], ResourceString(c.messages[i]))) << i;
    }
    // These checks come after both cases. They hold for the first case's dest, where Entry0 wrote
    // first.txt before the rollback.
    EXPECT_FALSE(FileExists(dest + "\\first.txt"));
    EXPECT_FALSE(FileExists(dest + "\\never.txt"));
    EXPECT_FALSE(FolderExists(dest)) << "made by the run, so taken away again";
    EXPECT_FALSE(FileExists(scratch / "menu\\Uninstall.lnk"));
}

// An elevated run's destination that is a link: told with the folder and why, with Retry and
// Cancel. Cancel installs nothing where it points; Retry, once the link is gone, installs.
TEST(MainDialog, ALinkedDestinationIsToldWithRetryAndCancel)
{
    for (bool bRetry : {false, true}) {
        SCOPED_TRACE(bRetry ? "Retry" : "Cancel");
        ScratchFolder scratch;
        WindowsFolderGuard windows;
        const std::string dest = scratch.Path() + "dest", elsewhere = scratch / "elsewhere";
        ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
        // The link is held in a unique_ptr so that the answer can remove it before pressing Retry.
        // It is also torn down at the end of each pass.
        auto link = std::make_unique<LinuxLink>(dest, elsewhere);
        std::string entries = "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + dest + "\r\nFile=first.txt\r\nOffset=0\r\n";
        std::string setup = WriteSetupProgram(scratch, Script(scratch, "Linked", entries, 1), "Hi", {StoredEntry("first")});
        auto answer = [&](HWND hDlg) {
            if (bRetry)
                link.reset();
            PressButton(hDlg, bRetry ? IDRETRY : IDCANCEL);
        };
        // The steps answer the main dialog, then the link refusal, then the message that ends the
        // run.
        DialogRun run = RunMainDialog(setup, {Press(IDOK), ModalStep{answer}, Press(IDOK)});
        ASSERT_EQ(run.seen.size(), 3u);
        EXPECT_TRUE(ShowsPart(run.seen[1], ResourceString(IDS_FOLDER_REFUSED)));
        EXPECT_TRUE(ShowsPart(run.seen[1], dest));
        EXPECT_TRUE(ShowsPart(run.seen[1], ResourceString(IDS_FOLDER_IS_LINK)));
        EXPECT_TRUE(ShowsText(run.seen[2], ResourceString(bRetry ? IDS_INSTALL_FINISHED : IDS_INSTALL_INCOMPLETE)));
        // Whichever button is pressed, the folder the link pointed to gains no file.
        EXPECT_EQ(NamesMatching(elsewhere + "\\*").size(), 2u) << "nothing where the link points";
        EXPECT_EQ(FileExists(dest + "\\first.txt"), bRetry);
    }
}

TEST(MainDialog, TheSetupProgramIsHeldFromTheDialogsOpeningToItsEnd)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "Held", "", 0), "Hi", {""});
    std::string moved = scratch / "swapped.exe";
    std::vector<bool> movable;
    // Tries to rename the setup program while the current window is open, then presses OK.
    auto tryMove = [&](HWND hDlg) {
        movable.push_back(MoveFileA(setup.c_str(), moved.c_str()) != FALSE);
        PressButton(hDlg, IDOK);
    };
    // The first step runs at the main dialog and the second at the finished message. Both moves
    // must fail, because the file stays held until the dialog is destroyed.
    DialogRun run = RunMainDialog(setup, {ModalStep{tryMove}, ModalStep{tryMove}});
    ASSERT_EQ(run.seen.size(), 2u);
    EXPECT_TRUE(ShowsText(run.seen[1], ResourceString(IDS_INSTALL_FINISHED)));
    EXPECT_EQ(movable, (std::vector<bool>{false, false})) << "neither while the dialog shows nor during the run";
    EXPECT_TRUE(MoveFileA(setup.c_str(), moved.c_str())) << "released when the dialog is gone";
}

TEST(MainDialog, ARunEndedByAFileErrorSaysSoAndRollsBackWhatItWrote)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string dest = scratch.Path() + "dest";
    auto file = [&](int n, const std::string& name, const std::string& offset) {
        return "[Entry" + std::to_string(n) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + dest + "\r\nFile=" + name +
               "\r\nOffset=" + offset + "\r\n";
    };
    // The broken entry sits between two good ones. a.txt is written and then rolled back, and
    // never.txt is never reached.
    std::string entries = file(0, "a.txt", "0") + file(1, "broken.txt", "-8") + file(2, "never.txt", "0");
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "Broken", entries, 3), "Hi", {StoredEntry("a")});
    DialogRun run = RunMainDialog(setup, {Press(IDOK), Press(IDOK)});
    ASSERT_EQ(run.seen.size(), 2u);
    // The error of the setup program's file, not the message of an incomplete run.
    ASSERT_FALSE(run.seen[1].texts.empty());
    const std::string& shown = run.seen[1].texts.back();
    EXPECT_NE(shown.find("A seek failed in " + setup), std::string::npos) << shown;
    EXPECT_NE(shown.find(ResourceString(IDS_ROLLED_BACK)), std::string::npos) << shown;
    // A run that fails this way leaves no log in the Windows folder.
    EXPECT_EQ(windows.NewLogs().size(), 0u);
    EXPECT_FALSE(FileExists(dest + "\\a.txt"));
    EXPECT_FALSE(FileExists(dest + "\\never.txt"));
}

TEST(MainDialog, AVolumeOfAnotherBuildIsNamedAndAskedForAgainNeverInstalled)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string content = StoredEntry("spread over two parts");
    std::string first = content.substr(0, 20), second = content.substr(20);
    // Each buffer has one extra byte for the terminating null of the formatted CRC text.
    char firstCrc[kCrcTextLength + 1], secondCrc[kCrcTextLength + 1];
    FormatCrc32(UpdateCrc32(0, first.data(), first.size()), firstCrc);
    FormatCrc32(UpdateCrc32(0, second.data(), second.size()), secondCrc);
    // The CRC lines come before [Entry0], so they fall inside the [Setup] section that Script ends
    // with.
    std::string entries = std::string("Volume1CRC=") + firstCrc + "\r\nVolume2CRC=" + secondCrc + "\r\n" +
                          "[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() + "dest\r\nFile=a.txt\r\nOffset=0\r\n";
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "Acme", entries, 1), "Hi", {first, second});
    // Volume 2 of another setup program: the same number and size, other bytes.
    std::string foreign = scratch / "other\\setup2.vol";
    CreateDirectoryA((scratch / "other").c_str(), nullptr);
    // The foreign part matches the real second part's size but not its bytes, so only the CRC
    // tells them apart.
    std::string otherBytes(second.size(), 'x');
    WriteVolumeFile(foreign, otherBytes.data(), otherBytes.size(), 1);

    // The five steps are, in order: the main dialog, the prompt answered with the foreign part,
    // the message naming it, the prompt answered with the real part, and the finished message.
    DialogRun run = RunMainDialog(setup, {Press(IDOK), TypeAndPress(IDC_VOLUME_PATH, foreign, IDOK), Press(IDOK),
                                          TypeAndPress(IDC_VOLUME_PATH, scratch / "setup2.vol", IDOK), Press(IDOK)});
    ASSERT_EQ(run.seen.size(), 5u);
    ASSERT_FALSE(run.seen[2].texts.empty());
    EXPECT_NE(run.seen[2].texts.back().find(foreign), std::string::npos) << run.seen[2].texts.back();
    EXPECT_TRUE(run.seen[3].isVolumePrompt) << "asked for again";
    EXPECT_TRUE(ShowsText(run.seen[4], ResourceString(IDS_INSTALL_FINISHED)));
    EXPECT_EQ(ReadFileBytes(scratch / "dest\\a.txt"), "spread over two parts");
}
