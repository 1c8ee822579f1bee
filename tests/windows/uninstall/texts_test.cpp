// The uninstaller's messages composed in-process from its string table: the summary with its
// counts, the confirmation and the refusals, word for word as the user reads them.
#include <gtest/gtest.h>

#include <string>

#include "installed_product.h"
#include "res/resource.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "install_log/install_log.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_texts.h"

namespace {

// Fills a report's fields directly, so each case states only its counts and left items.
RemovalReport Report(int nFiles, int nShortcuts, int nFolders, bool bLog, int nGone, std::vector<LeftItem> left = {})
{
    RemovalReport report;
    report.nFilesRemoved = nFiles;
    report.nShortcutsRemoved = nShortcuts;
    report.nFoldersRemoved = nFolders;
    report.bLogRemoved = bLog;
    report.nAlreadyGone = nGone;
    report.left = std::move(left);
    return report;
}

// Left items C:\App\f0.dll, f1.dll and so on, each with the in-use reason and error code 0.
std::vector<LeftItem> ManyLeft(int nCount)
{
    std::vector<LeftItem> left;
    for (int i = 0; i < nCount; ++i)
        left.push_back({CString("C:\\App\\f") + std::to_string(i).c_str() + ".dll", IDS_REASON_IN_USE, 0});
    return left;
}

// The summary lines that ManyLeft's items should produce, in the same order.
std::string ManyLeftLines(int nCount)
{
    std::string lines;
    for (int i = 0; i < nCount; ++i)
        lines += "\nC:\\App\\f" + std::to_string(i) + ".dll  (in use by another program)";
    return lines;
}

}  // namespace

TEST(UninstallTextsTest, SummaryCountsAndTexts)
{
    const std::string done = "The program has been removed.\n\n";
    const std::string doneExcept = "The program has been removed, except for what is listed below.\n\n";
    // The opening is the plain done text when nothing is left, and the "except" text as soon as
    // any item is left. Kinds with a count of zero are omitted, a count of one is singular, and
    // the log comes last.
    struct Case {
        const char* what;
        RemovalReport report;
        std::string expected;
    };
    // Already-gone items get a sentence of their own. An error code is shown only for the
    // other-reason line, as "error 1234". Seventeen left items give fifteen lines plus "... 2 more
    // items".
    const Case cases[] = {
        {"everything, counted in plural", Report(4, 3, 4, true, 0),
         done + "Removed: 4 files, 3 shortcuts, 4 folders, the installation log."},
        {"one of each", Report(1, 1, 1, true, 0), done + "Removed: 1 file, 1 shortcut, 1 folder, the installation log."},
        {"only some kinds", Report(0, 2, 0, true, 0), done + "Removed: 2 shortcuts, the installation log."},
        {"only the log, the rest already gone", Report(0, 0, 0, true, 3),
         done + "Removed: the installation log.\nListed items that were already gone: 3."},
        {"nothing at all", Report(0, 0, 0, false, 0), done + "Nothing was removed."},
        {"every reason", Report(2, 0, 0, false, 1,
                                {{"C:\\App\\app.exe", IDS_REASON_IN_USE, ERROR_SHARING_VIOLATION},
                                 {"C:\\App\\", IDS_REASON_NOT_EMPTY, ERROR_DIR_NOT_EMPTY},
                                 {"C:\\Windows\\uninst.exe", IDS_REASON_SELF, 0},
                                 {"C:\\App\\ro.txt", IDS_REASON_ACCESS_DENIED, ERROR_ACCESS_DENIED},
                                 {"C:\\Windows\\setup0.log", IDS_REASON_OTHER, 1234},
                                 {"C:\\App\\data\\", IDS_REASON_LINK, 0}}),
         doneExcept + "Removed: 2 files.\nListed items that were already gone: 1.\n\nLeft in place:"
                      "\nC:\\App\\app.exe  (in use by another program)"
                      "\nC:\\App\\  (still holds other files)"
                      "\nC:\\Windows\\uninst.exe  (the uninstaller itself, shared by other programs)"
                      "\nC:\\App\\ro.txt  (access denied (read-only or in use))"
                      "\nC:\\Windows\\setup0.log  (could not be removed, error 1234)"
                      "\nC:\\App\\data\\  (a link: not followed)"},
        {"fifteen left: all listed", Report(0, 0, 0, true, 0, ManyLeft(15)),
         doneExcept + "Removed: the installation log.\n\nLeft in place:" + ManyLeftLines(15)},
        {"seventeen left: fifteen listed, the rest counted", Report(0, 0, 0, true, 0, ManyLeft(17)),
         doneExcept + "Removed: the installation log.\n\nLeft in place:" + ManyLeftLines(15) + "\n... 2 more items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SummaryText(c.report).str(), c.expected);
    }
}

TEST(UninstallTextsTest, ConfirmationNamesTheProgramsFolderOrTheLog)
{
    ScratchFolder scratch;
    const std::string question =
        "\n\nwith its files, shortcuts and folders. Files you added yourself are kept.\n\nDo you want to continue?";
    const std::string logPath = scratch / "setup0.log";
    struct Case {
        const char* what;
        LogLists lists;
        std::string expected;
    };
    // With folders listed, the first one is named even when a later one lies inside it. With none
    // listed, the log's own path is named.
    const Case cases[] = {
        {"the first listed folder", {{"C:\\Program Files\\Acme\\", "C:\\Program Files\\Acme\\bin\\"}, {"C:\\x"}, {}},
         "This removes the program installed in\n\nC:\\Program Files\\Acme\\" + question},
        {"no folders: the log", {{}, {"C:\\x"}, {"C:\\y.lnk"}},
         "This removes the program recorded in the installation log\n\n" + logPath + question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same log path is rewritten for each case before it is read.
        WriteInstallLog(logPath, c.lists);
        CInstallLog log;
        ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);
        EXPECT_EQ(ConfirmationText(log).str(), c.expected);
    }
}

TEST(UninstallTextsTest, RefusalsSayNothingWasDeleted)
{
    struct Case {
        const char* what;
        UINT nReasonId;
        const char* path;
        UINT nHintId;
        std::string expected;
    };
    // Each refusal is the reason text, then the path between blank lines, then the hint when one
    // is given, then "Nothing was deleted.". The no-log case has no path paragraph.
    const Case cases[] = {
        {"no log given", IDS_NO_LOG_GIVEN, "", 0,
         "No installation log was given. Start the uninstaller with the path of an installation log, as its "
         "shortcut does.\n\nNothing was deleted."},
        {"a missing log", IDS_LOG_MISSING, "C:\\Windows\\setup7.log", IDS_LOG_MISSING_HINT,
         "The installation log was not found:\n\nC:\\Windows\\setup7.log\n\nThe program may have been removed "
         "already.\n\nNothing was deleted."},
        {"a file that is no log", IDS_LOG_FOREIGN, "C:\\other.ini", 0,
         "This file is not an installation log of this setup program:\n\nC:\\other.ini\n\nNothing was deleted."},
        {"a log outside the Windows folder", IDS_LOG_OUTSIDE_WINDOWS, "C:\\Users\\setup0.log", 0,
         "The uninstaller only accepts an installation log in the Windows folder, where the setup program writes "
         "it. This file lies elsewhere:\n\nC:\\Users\\setup0.log\n\nNothing was deleted."},
        {"a log that is a link", IDS_LOG_REPARSE_POINT, "C:\\Windows\\setup0.log", 0,
         "This installation log is a link to another file, and the uninstaller does not follow links:\n\n"
         "C:\\Windows\\setup0.log\n\nNothing was deleted."},
        {"a file of another name", IDS_LOG_NOT_SETUP_NAME, "C:\\Windows\\win.ini", 0,
         "The uninstaller only accepts an installation log named as the setup program names it (setup0.log, "
         "setup1.log, ...). This file has another name:\n\nC:\\Windows\\win.ini\n\nNothing was deleted."},
        {"a log an administrator did not make", IDS_LOG_UNTRUSTED_OWNER, "C:\\Windows\\setup0.log", 0,
         "This installation log was not made by an administrator, and the uninstaller, running as "
         "administrator, does not act on it:\n\nC:\\Windows\\setup0.log\n\nNothing was deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hint is given as a separate string id, and the expected texts show it only for the
        // missing log.
        EXPECT_EQ(RefusalText(c.nReasonId, c.path, c.nHintId).str(), c.expected);
    }
}
