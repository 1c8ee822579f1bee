// The removal sequence in-process, on real files in a scratch folder: what goes, what stays,
// what the account says, and the progress steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

#include "engine/folder_creator.h"
#include "installed_product.h"
#include "res/resource.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/installed_programs.h"
#include "install_log/install_log.h"
#include "uninstall/removal.h"

namespace {

// Chooses the log list a row goes into and whether FolderExists or FileExists checks it.
enum Kind { kFile, kShortcut, kFolder };
enum Fate {
    kGoes,         // on disk before, gone after
    kStays,        // on disk before and after
    kAlreadyGone,  // listed but never on disk: counted, not reported
};

// One item of the scenario: bListed puts it in the log, and fate says what the removal must do
// with it.
struct Row {
    const char* what;
    std::string path;
    Kind kind;
    bool bListed;
    Fate fate;
    UINT nReasonId;  // the reason it is reported as left with; 0: not reported
};

bool Exists(const Row& row)
{
    return row.kind == kFolder ? FolderExists(row.path) : FileExists(row.path);
}

// Puts the rows under root on disk (the others, such as the Windows folder, exist already) and
// returns the log lists in the order of the rows.
LogLists Prepare(const std::vector<Row>& rows, const std::string& root)
{
    CFolderCreator folders;
    LogLists lists;
    for (const Row& row : rows) {
        if (row.fate != kAlreadyGone && row.path.compare(0, root.size(), root) == 0) {
            if (row.kind == kFolder) {
                folders.CreateFolder(row.path.c_str());
            } else {
                // A file's parent folder is made first: for root\Data\sub\gen.dat the text up to
                // the last backslash is root\Data\sub\.
                folders.CreateFolder(row.path.substr(0, row.path.rfind('\\') + 1).c_str());
                WriteFileBytes(row.path, row.what);
            }
        }
        // Each list keeps the order of the rows.
        if (row.bListed)
            (row.kind == kFolder ? lists.folders : row.kind == kFile ? lists.files : lists.shortcuts).push_back(row.path);
    }
    return lists;
}

int CountRows(const std::vector<Row>& rows, Kind kind, Fate fate)
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [&](const Row& row) { return row.kind == kind && row.fate == fate; }));
}

// This uses EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
// return void; the progress callback is ignored.
RemovalReport RemoveListed(const std::string& logPath)
{
    CInstallLog log;
    EXPECT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);
    return RemoveLoggedItems(log, [](const CString&, int, int) {});
}

}  // namespace

// One log covers every case at once, so the rules act together: unlisted folders between a listed
// file and a listed folder are removed or reported, while unlisted folders elsewhere are left
// without a report.
TEST(RemovalLogicTest, WhatGoesAndWhatStays)
{
    ScratchFolder scratch;
    const std::string root = scratch.Path();
    const std::string programs = root + "Programs\\", desktop = root + "Desktop\\", startMenu = root + "Start Menu\\";
    // The three scratch paths stand as desktop, start menu and programs. Rows that list them as
    // folders expect them to stay unreported, while shortcuts inside them go.
    UserFolders userFolders(desktop, startMenu, programs);
    const std::string app = root + "App\\";

    const std::vector<Row> rows = {
        {"the product's folder", app, kFolder, true, kGoes, 0},
        {"a file", app + "app.exe", kFile, true, kGoes, 0},
        {"a folder between a file and a listed folder", app + "bin\\", kFolder, false, kGoes, 0},
        {"a deeper folder between", app + "bin\\deep\\", kFolder, false, kGoes, 0},
        {"a file two folders down", app + "bin\\deep\\tool.dll", kFile, true, kGoes, 0},
        {"a listed folder below a listed folder", app + "data\\", kFolder, true, kGoes, 0},
        {"a listed empty folder", root + "Empty\\", kFolder, true, kGoes, 0},
        {"a shortcut folder", programs + "App\\", kFolder, true, kGoes, 0},
        {"a shortcut", programs + "App\\App.lnk", kShortcut, true, kGoes, 0},
        {"the uninstall shortcut in a user folder", programs + "Uninstall App.lnk", kShortcut, true, kGoes, 0},
        {"a desktop shortcut", desktop + "App.lnk", kShortcut, true, kGoes, 0},
        {"a folder the user keeps files in", root + "Data\\", kFolder, true, kStays, IDS_REASON_NOT_EMPTY},
        {"the user's own file", root + "Data\\mine.txt", kFile, false, kStays, 0},
        {"a folder between holding the user's file", root + "Data\\sub\\", kFolder, false, kStays,
         IDS_REASON_NOT_EMPTY},
        {"the user's file below", root + "Data\\sub\\notes.txt", kFile, false, kStays, 0},
        {"a listed file beside it", root + "Data\\sub\\gen.dat", kFile, true, kGoes, 0},
        {"a file already gone", app + "missing.dll", kFile, true, kAlreadyGone, 0},
        {"a shortcut already gone", programs + "App\\Missing.lnk", kShortcut, true, kAlreadyGone, 0},
        {"a folder already gone", root + "Gone\\", kFolder, true, kAlreadyGone, 0},
        {"a file outside every listed folder", root + "Shared\\Acme\\item.lnk", kShortcut, true, kGoes, 0},
        {"its folder, never listed", root + "Shared\\Acme\\", kFolder, false, kStays, 0},
        {"a listed user folder", programs, kFolder, true, kStays, 0},
        {"a folder below a listed user folder", programs + "Extras\\", kFolder, false, kStays, 0},
        {"a shortcut there", programs + "Extras\\item.lnk", kShortcut, true, kGoes, 0},
        {"an empty listed user folder", startMenu, kFolder, true, kStays, 0},
        {"a user folder without its backslash", desktop.substr(0, desktop.size() - 1), kFolder, true, kStays, 0},
        {"the Windows folder", GetWindowsFolder().str(), kFolder, true, kStays, 0},
        {"the system folder", GetSystemFolder().str(), kFolder, true, kStays, 0},
        {"a drive root", "C:\\", kFolder, true, kStays, 0},
        {"the fixed program folder, spelt otherwise", "c:\\PROGRAM FILES", kFolder, true, kStays, 0},
        {"the running program's own file", GetModulePath().str(), kFile, true, kStays, IDS_REASON_SELF},
    };
    const std::string logPath = root + "setup.log";
    WriteInstallLog(logPath, Prepare(rows, root));
    // Checks the setup itself, including that the outside folders and the module's file exist.
    for (const Row& row : rows)
        ASSERT_EQ(Exists(row), row.fate != kAlreadyGone) << row.what;

    RemovalReport report = RemoveListed(logPath);

    // Counts the rows that must appear in report.left, so the size check below also rules out
    // extra entries.
    size_t nReported = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Exists(row), row.fate == kStays) << row.path;
        auto left = std::find_if(report.left.begin(), report.left.end(),
                                 [&](const LeftItem& item) { return item.strPath == row.path.c_str(); });
        if (row.nReasonId) {
            ++nReported;
            ASSERT_NE(left, report.left.end()) << row.path;
            EXPECT_EQ(left->nReasonId, row.nReasonId);
        } else {
            EXPECT_EQ(left, report.left.end()) << row.path;
        }
    }
    EXPECT_EQ(report.left.size(), nReported);
    EXPECT_EQ(report.nFilesRemoved, CountRows(rows, kFile, kGoes));
    EXPECT_EQ(report.nShortcutsRemoved, CountRows(rows, kShortcut, kGoes));
    EXPECT_EQ(report.nFoldersRemoved, CountRows(rows, kFolder, kGoes));
    EXPECT_EQ(report.nAlreadyGone, CountRows(rows, kFile, kAlreadyGone) + CountRows(rows, kShortcut, kAlreadyGone) +
                                       CountRows(rows, kFolder, kAlreadyGone));
    // The log is removed even though three items are reported left.
    EXPECT_TRUE(report.bLogRemoved);
    EXPECT_FALSE(FileExists(logPath));
}

// Each case holds one item while the removal runs, then checks the order of report.left and what
// happens to the log.
TEST(RemovalLogicTest, ItemsThatCannotBeRemovedAreNamedWithTheirReason)
{
    ScratchFolder scratch;
    const std::string folder = scratch / "Busy\\", file = folder + "busy.dat", logPath = scratch / "setup.log";
    enum Hold { kOpenWithoutSharing, kReadOnly };
    struct Case {
        const char* what;
        std::string held;
        Hold hold;
        std::vector<std::pair<std::string, UINT>> left;  // in the order of the removal
        bool bLogRemoved;
        bool bLogKept;  // rewritten to list exactly what was left
    };
    // A held file keeps its folder, which is reported after it as not empty. When the log itself
    // is held, the file and folder go, and the log is neither removed nor rewritten.
    const Case cases[] = {
        {"a file in use keeps its folder", file, kOpenWithoutSharing,
         {{file, IDS_REASON_IN_USE}, {folder, IDS_REASON_NOT_EMPTY}}, false, true},
        {"a read-only file", file, kReadOnly, {{file, IDS_REASON_ACCESS_DENIED}, {folder, IDS_REASON_NOT_EMPTY}},
         false, true},
        {"the log in use", logPath, kOpenWithoutSharing, {{logPath, IDS_REASON_IN_USE}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These are recreated for each case because the case before removes them.
        CFolderCreator().CreateFolder(folder.c_str());
        WriteFileBytes(file, "busy");
        WriteInstallLog(logPath, {{folder}, {file}, {}});
        CInstallLog log;
        ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);
        HANDLE hOpen = INVALID_HANDLE_VALUE;
        if (c.hold == kOpenWithoutSharing)
            ASSERT_NE(hOpen = CreateFileA(c.held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                      INVALID_HANDLE_VALUE);
        else
            ASSERT_TRUE(SetFileAttributesA(c.held.c_str(), FILE_ATTRIBUTE_READONLY));

        RemovalReport report = RemoveLoggedItems(log, [](const CString&, int, int) {});
        // Released before the checks, so the second run and the cleanup can delete it.
        if (hOpen != INVALID_HANDLE_VALUE)
            CloseHandle(hOpen);
        SetFileAttributesA(c.held.c_str(), FILE_ATTRIBUTE_NORMAL);

        ASSERT_EQ(report.left.size(), c.left.size());
        for (size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(report.left[i].strPath, c.left[i].first.c_str());
            EXPECT_EQ(report.left[i].nReasonId, c.left[i].second);
        }
        // The file survives only when it was the held item.
        EXPECT_EQ(FileExists(file), c.held == file);
        EXPECT_EQ(report.bLogRemoved, c.bLogRemoved);
        EXPECT_EQ(report.bLogKept, c.bLogKept);
        EXPECT_EQ(FileExists(logPath), !c.bLogRemoved);
        if (c.bLogKept) {
            // Exactly what was left, so that a second run finishes the removal.
            CInstallLog kept;
            ASSERT_EQ(kept.Read(logPath.c_str()), CInstallLog::logRead);
            EXPECT_EQ(kept.GetFiles(), std::vector<CString>{file.c_str()});
            EXPECT_EQ(kept.GetFolders(), std::vector<CString>{folder.c_str()});
            EXPECT_TRUE(kept.GetShortcuts().empty());
            // Run on the rewritten log after release, the removal must finish with nothing left.
            RemovalReport second = RemoveLoggedItems(kept, [](const CString&, int, int) {});
            EXPECT_TRUE(second.left.empty());
            EXPECT_EQ(second.nFilesRemoved, 1);
            EXPECT_EQ(second.nFoldersRemoved, 1);
            EXPECT_TRUE(second.bLogRemoved);
            EXPECT_FALSE(FileExists(logPath));
            EXPECT_FALSE(FolderExists(folder));
        }
        // Clears leftovers of a failed case, and the log kept by the last case.
        DeleteFileA(file.c_str());
        DeleteFileA(logPath.c_str());
    }
}

TEST(RemovalLogicTest, StepsGoFilesShortcutsFoldersDeepestFirstThenTheProductKeyThenTheLog)
{
    ScratchFolder scratch;
    const std::string id = "OneSetupTest.Steps-" + std::to_string(GetCurrentProcessId());
    ProductKeyCleanup cleanup(id);
    ASSERT_TRUE(CreateKeyWithValue(HKEY_CURRENT_USER, UninstallSubKey(id), "DisplayName", "Steps"));
    const std::string key = "HKCU\\" + UninstallSubKey(id);
    const std::string a = scratch / "A\\", s = scratch / "S\\", logPath = scratch / "setup.log";
    for (const std::string& file : {a + "x.txt", a + "sub\\y.txt", s + "l.lnk"}) {
        CFolderCreator().CreateFolder(file.substr(0, file.rfind('\\') + 1).c_str());
        WriteFileBytes(file, "x");
    }
    // Listed shallowest first, as an install run records them.
    WriteInstallLog(logPath, {{a, s}, {a + "x.txt", a + "sub\\y.txt"}, {s + "l.lnk"}, {key}});
    CInstallLog log;
    ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);

    struct Step {
        std::string path;
        int nDone;
        int nTotal;
    };
    std::vector<Step> steps;
    // Records each step: the path, the count of steps done before it, and the total.
    RemovalReport report = RemoveLoggedItems(log, [&steps](const CString& strPath, int nDone, int nTotal) {
        steps.push_back({strPath.str(), nDone, nTotal});
    });

    // sub\ lies between y.txt and A\: deepest, so first; among equals, reverse name order.
    const std::vector<std::string> expected = {a + "x.txt", a + "sub\\y.txt", s + "l.lnk", a + "sub\\", s, a, key,
                                               logPath};
    // There are eight steps: the three listed files and shortcuts, the unlisted sub\, the two
    // listed folders, the key and the log itself. nTotal counts all of them from the first step
    // on.
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(steps[i].path, expected[i]);
        EXPECT_EQ(steps[i].nDone, static_cast<int>(i));
        EXPECT_EQ(steps[i].nTotal, static_cast<int>(expected.size()));
    }
    EXPECT_EQ(report.nFilesRemoved, 2);
    EXPECT_EQ(report.nShortcutsRemoved, 1);
    EXPECT_EQ(report.nFoldersRemoved, 3);
    EXPECT_EQ(report.nKeysRemoved, 1);
    EXPECT_TRUE(report.left.empty());
    EXPECT_FALSE(FolderExists(a));
    EXPECT_FALSE(FolderExists(s));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UninstallSubKey(id)));
}

TEST(RemovalLogicTest, AProductKeyThatCannotGoStaysListedAndAGoneOneCountsAsGone)
{
    // Something below the product's key (another program's addition) keeps it: only a key
    // without sub-keys is removed, and the log stays to list it for a later run.
    ScratchFolder scratch;
    const std::string pid = std::to_string(GetCurrentProcessId());
    const std::string held = "OneSetupTest.Held-" + pid, gone = "OneSetupTest.Gone-" + pid;
    ProductKeyCleanup heldCleanup(held), goneCleanup(gone);
    // Creating Added below the held key gives it a sub-key; the gone key is never created.
    ASSERT_TRUE(CreateKeyWithValue(HKEY_CURRENT_USER, UninstallSubKey(held) + "\\Added", "x", "y"));
    const std::string heldRecord = "HKCU\\" + UninstallSubKey(held), goneRecord = "HKCU\\" + UninstallSubKey(gone);
    const std::string a = scratch / "A\\", logPath = scratch / "setup.log";
    CFolderCreator().CreateFolder(a.c_str());
    WriteInstallLog(logPath, {{a}, {}, {}, {heldRecord, goneRecord}});
    CInstallLog log;
    ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);

    RemovalReport report = RemoveLoggedItems(log, [](const CString&, int, int) {});
    EXPECT_EQ(report.nKeysRemoved, 0);
    // The missing key counts as already gone, not as left.
    EXPECT_EQ(report.nAlreadyGone, 1);
    ASSERT_EQ(report.left.size(), 1u);
    EXPECT_EQ(report.left[0].strPath.str(), heldRecord);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UninstallSubKey(held) + "\\Added"));
    // The folder goes even though the log stays.
    EXPECT_FALSE(FolderExists(a));
    EXPECT_TRUE(report.bLogKept);
    // The rewritten log holds only the registry section with the held record; the removed folder
    // and the gone key are dropped.
    EXPECT_EQ(ReadFileBytes(logPath), "[Registry]\r\n" + heldRecord + "=1\r\n");
}
