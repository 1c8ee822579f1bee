// A run of many files whose renames overlap the writing of the next ones: a file that cannot be
// renamed is told in its turn; Retry goes on as a run that wrote and renamed each file before the
// next would, and Cancel rolls back everything the run had written.
#include <gtest/gtest.h>
#include <windows.h>

#include "framework/system_error_text.h"
#include "res/resource.h"
#include "script/folders.h"
#include "main_dialog_run.h"
#include "run_leftovers.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/control_access.h"
#include "support/win32/folder_listing.h"
#include "support/win32/modal_driver.h"

namespace {

std::string FileName(int n)
{
    char name[16];
    wsprintfA(name, "f%02d.txt", n);
    return name;
}

}  // namespace

TEST(RenameOrder, AFileThatCannotBeRenamedIsToldInItsTurnAndRetryOrCancelActsAsIfFilesWentOneByOne)
{
    // Entries 0-11 go into dest, 12 meets a read-only file there, and 13-39 go into folders that
    // only they make (dest\later, dest\later\deeper): by the time the rename of 12 fails, the run
    // has written several of them. The first files of a run go one after another.
    constexpr int kFiles = 40;
    constexpr int kBlocked = 12;
    for (bool bRetry : {false, true}) {
        SCOPED_TRACE(bRetry ? "Retry" : "Cancel");
        ScratchFolder scratch;
        WindowsFolderGuard windows;
        std::string dest = scratch.Path() + "dest";
        auto folderOf = [&](int n) {
            return n <= kBlocked ? dest : n < 24 ? dest + "\\later" : dest + "\\later\\deeper";
        };
        std::string entries;
        for (int n = 0; n < kFiles; ++n)
            entries += "[Entry" + std::to_string(n) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + folderOf(n) +
                       "\r\nFile=" + FileName(n) + "\r\nOffset=0\r\n";
        std::string script = "[Setup]\r\nTitle=Many\r\nTargetFolder=0\r\nTargetPath=" + dest +
                             "\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\nEntries=" +
                             std::to_string(kFiles) + "\r\n" + entries;
        std::string setup = WriteSetupProgram(scratch, script, "Hi", {StoredEntry("new")});
        std::string blocked = dest + "\\" + FileName(kBlocked);
        ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
        WriteFileBytes(blocked, "old");
        ASSERT_TRUE(SetFileAttributesA(blocked.c_str(), FILE_ATTRIBUTE_READONLY));

        std::vector<std::string> installedWhenTold;
        auto answer = [&](HWND hDlg) {
            for (int n = 0; n < kFiles; ++n)
                if (FileExists(folderOf(n) + "\\" + FileName(n)) && n != kBlocked)
                    installedWhenTold.push_back(FileName(n));
            if (bRetry)
                SetFileAttributesA(blocked.c_str(), FILE_ATTRIBUTE_NORMAL);
            PressButton(hDlg, bRetry ? IDRETRY : IDCANCEL);
        };
        DialogRun run = RunMainDialog(setup, {Press(IDOK), ModalStep{answer}, Press(IDOK)});
        ASSERT_EQ(run.seen.size(), 3u);
        EXPECT_TRUE(ShowsPart(run.seen[1], ResourceString(IDS_FILE_NOT_WRITTEN)));
        EXPECT_TRUE(ShowsPart(run.seen[1], blocked));
        EXPECT_TRUE(ShowsPart(run.seen[1], SystemErrorText(ERROR_ACCESS_DENIED).str()));
        std::vector<std::string> before;
        for (int n = 0; n < kBlocked; ++n)
            before.push_back(FileName(n));
        EXPECT_EQ(installedWhenTold, before)
            << "the files before it are in place when it is told, and none after it";
        EXPECT_TRUE(ShowsText(run.seen[2], ResourceString(bRetry ? IDS_INSTALL_FINISHED : IDS_ROLLED_BACK)));

        // Cancelled: no log, and of the files only the one that was there before, as it was.
        ASSERT_EQ(windows.NewLogs().size(), bRetry ? 1u : 0u);
        std::string log =
            bRetry ? ReadFileBytes(std::string(GetWindowsFolder().c_str()) + windows.NewLogs()[0]) : std::string();
        for (int n = 0; n < kFiles; ++n) {
            SCOPED_TRACE(FileName(n));
            std::string path = folderOf(n) + "\\" + FileName(n);
            EXPECT_EQ(log.find(path + "=1") != std::string::npos, bRetry) << log;
            if (n == kBlocked && !bRetry) {
                SetFileAttributesA(blocked.c_str(), FILE_ATTRIBUTE_NORMAL);
                EXPECT_EQ(ReadFileBytes(blocked), "old");
            } else {
                EXPECT_EQ(FileExists(path), bRetry);
                if (bRetry) {
                    EXPECT_EQ(ReadFileBytes(path), "new");
                }
            }
        }
        EXPECT_EQ(FolderExists(dest + "\\later"), bRetry) << "made only by the run";
        for (const std::string& folder : {dest, dest + "\\later", dest + "\\later\\deeper"})
            EXPECT_EQ(NamesMatching(folder + "\\~*"), std::vector<std::string>{}) << "no temporary file is left";
    }
}
