// The main dialog's destination folder (ChooseFolder=1) with its Browse button, and the exit
// codes of interactive runs, answered by the scripted user in the test's own process.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "app/backdrop_wnd.h"
#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_dlg.h"
#include "app/setup_run.h"
#include "res/resource.h"
#include "run_leftovers.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/modal_driver.h"

namespace {

// The single entry writes dest\bin\a.txt from offset 0. extra comes before Entries= so that a test
// can add ChooseFolder.
std::string Script(const ScratchFolder& scratch, const std::string& extra)
{
    return "[Setup]\r\nTitle=Choice\r\nTargetFolder=0\r\nTargetPath=" + scratch.Path() +
           "dest\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\n" + extra +
           "Entries=1\r\n[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch.Path() +
           "dest\\bin\r\nFile=a.txt\r\nOffset=0\r\n";
}

// Reads the control's own WS_VISIBLE bit, so the result does not depend on whether the dialog
// itself is shown yet.
bool Visible(HWND hDlg, int nID)
{
    return (GetWindowLongPtrA(GetDlgItem(hDlg, nID), GWL_STYLE) & WS_VISIBLE) != 0;
}

}  // namespace

TEST(FolderChoice, WithoutTheKeyTheDialogShowsNoFolder)
{
    struct Case {
        const char* extra;
        bool bShown;
    };
    // No key and ChooseFolder=0 both hide the three folder controls; only ChooseFolder=1 shows
    // them.
    for (const Case& c : {Case{"", false}, Case{"ChooseFolder=0\r\n", false}, Case{"ChooseFolder=1\r\n", true}}) {
        SCOPED_TRACE(c.extra);
        ScratchFolder scratch;
        std::string setup = WriteSetupProgram(scratch, Script(scratch, c.extra), "Hi", {StoredEntry("a")});
        std::vector<bool> shown;
        std::string folder;
        RECT intro = {}, label = {};
        CBackdropWnd backdrop("Setup");
        // The single step reads everything it needs while the main dialog is up, then cancels, so
        // DoModal returns IDCANCEL.
        ModalDriver driver({ModalStep{[&](HWND hDlg) {
            for (int nID : {IDC_DEST_LABEL, IDC_DEST_FOLDER, IDC_DEST_BROWSE})
                shown.push_back(Visible(hDlg, nID));
            folder = WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER));
            GetWindowRect(GetDlgItem(hDlg, IDC_INTRO_TEXT), &intro);
            GetWindowRect(GetDlgItem(hDlg, IDC_DEST_LABEL), &label);
            PressButton(hDlg, IDCANCEL);
        }}});
        CSetupDlg dlg(setup.c_str(), &backdrop);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.GetExitCode(), kExitCancelled);
        EXPECT_EQ(shown, std::vector<bool>(3, c.bShown));
        // The field shows the script's TargetPath with a trailing backslash, or nothing when the
        // controls are hidden.
        EXPECT_EQ(folder, c.bShown ? scratch.Path() + "dest\\" : "");
        // Shown, the folder's controls take the lower part of the introduction's place.
        EXPECT_EQ(intro.bottom < label.top, c.bShown) << intro.bottom << " " << label.top;
        // Cancelling on the main dialog comes before any file is written, so dest is never made.
        EXPECT_FALSE(FolderExists(scratch / "dest\\"));
    }
}

TEST(FolderChoice, TheFolderPickedWithBrowseIsWhereTheFilesGo)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "ChooseFolder=1\r\n"), "Hi", {StoredEntry("picked")});
    std::string picked = scratch.Path() + "picked folder";
    ASSERT_TRUE(CreateDirectoryA(picked.c_str(), nullptr));
    std::string shownAfterBrowse;
    // The first step is a revisit: the main dialog stays unmarked, so once the picker closes and
    // the dialog is enabled again, the third step acts on it. The last Press(IDOK) answers the
    // window that follows the main dialog's OK.
    std::vector<ModalStep> steps = {
        ModalStep{[](HWND hDlg) { PressButton(hDlg, IDC_DEST_BROWSE); }, true},
        ModalStep{[&](HWND hPicker) {
            // With wParam TRUE, BFFM_SETSELECTION takes lParam as a path string rather than an
            // item list.
            SendMessageA(hPicker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(picked.c_str()));
            PressButton(hPicker, IDOK);
        }},
        ModalStep{[&](HWND hDlg) {
            shownAfterBrowse = WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER));
            PressButton(hDlg, IDOK);
        }},
        Press(IDOK),
    };
    CBackdropWnd backdrop("Setup");
    ModalDriver driver(steps);
    CSetupDlg dlg(setup.c_str(), &backdrop);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Zero remaining steps shows that all four windows appeared in the expected order.
    EXPECT_EQ(driver.Remaining(), 0u);
    EXPECT_EQ(dlg.GetExitCode(), kExitInstalled);
    EXPECT_EQ(shownAfterBrowse, picked);
    // The entry's dest\bin path follows the chosen folder, so the file lands under picked\bin and
    // dest stays absent.
    EXPECT_EQ(ReadFileBytes(picked + "\\bin\\a.txt"), "picked");
    EXPECT_FALSE(FolderExists(scratch / "dest\\"));
}

// The installation log records the destination as a key of its INI form, which cannot hold "=":
// such a folder, picked or typed, is told and chosen again.
TEST(FolderChoice, AFolderTheLogCannotRecordIsToldAndChosenAgain)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "ChooseFolder=1\r\n"), "Hi", {StoredEntry("picked")});
    const std::string unloggable = scratch.Path() + "tools=2", typed = scratch.Path() + "typed=here";
    const std::string picked = scratch.Path() + "picked folder";
    for (const std::string& folder : {unloggable, picked})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    auto pick = [](const std::string& folder) {
        return ModalStep{[folder](HWND hPicker) {
            SendMessageA(hPicker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
            PressButton(hPicker, IDOK);
        }};
    };
    auto typeAndInstall = [](const std::string& folder) {
        return [folder](HWND hDlg) {
            SetDlgItemTextA(hDlg, IDC_DEST_FOLDER, folder.c_str());
            PressButton(hDlg, IDOK);
        };
    };
    std::string shownAfterBrowse;
    CBackdropWnd backdrop("Setup");
    // Seen order: main dialog, picker (unloggable), message naming it, picker (picked), main
    // dialog (typed), message naming typed, main dialog (picked), final window. That order puts
    // the two messages at indices 2 and 5.
    ModalDriver driver({
        ModalStep{[](HWND hDlg) { PressButton(hDlg, IDC_DEST_BROWSE); }, true},
        pick(unloggable),
        Press(IDOK),  // the message, then the picker again
        pick(picked),
        ModalStep{[&](HWND hDlg) {
                      shownAfterBrowse = WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER));
                      typeAndInstall(typed)(hDlg);
                  },
                  true},
        Press(IDOK),  // the message; the dialog stays
        ModalStep{typeAndInstall(picked)},
        Press(IDOK),
    });
    CSetupDlg dlg(setup.c_str(), &backdrop);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(driver.Remaining(), 0u);
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_EQ(dlg.GetExitCode(), kExitInstalled);
    // The field holds picked, not the rejected folder, so the unloggable pick never reached it.
    EXPECT_EQ(shownAfterBrowse, picked);
    const std::vector<SeenWindow>& seen = driver.Seen();
    ASSERT_GE(seen.size(), 6u);
    EXPECT_TRUE(ShowsPart(seen[2], unloggable)) << (seen[2].texts.empty() ? "" : seen[2].texts.back());
    EXPECT_TRUE(ShowsPart(seen[5], typed)) << (seen[5].texts.empty() ? "" : seen[5].texts.back());
    EXPECT_EQ(ReadFileBytes(picked + "\\bin\\a.txt"), "picked");
    // Neither rejected folder received files, and the typed one was never even created.
    EXPECT_FALSE(FolderExists(unloggable + "\\bin\\"));
    EXPECT_FALSE(FolderExists(typed + "\\"));
}

TEST(FolderChoice, ATypedFolderWinsOverDAndTheScripts)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string setup = WriteSetupProgram(scratch, Script(scratch, "ChooseFolder=1\r\n"), "Hi", {StoredEntry("typed")});
    std::string typed = scratch.Path() + "typed here";
    std::string shownFirst;
    ModalDriver driver({ModalStep{[&](HWND hDlg) {
                            shownFirst = WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER));
                            SetDlgItemTextA(hDlg, IDC_DEST_FOLDER, typed.c_str());
                            PressButton(hDlg, IDOK);
                        }},
                        Press(IDOK)});
    // The /D= value holds a space; it only fills the field, and the typed folder replaces it.
    int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(("/D=" + scratch.Path() + "from d").c_str()));
    EXPECT_EQ(nExitCode, kExitInstalled);
    EXPECT_EQ(shownFirst, scratch.Path() + "from d") << "/D= fills the field";
    EXPECT_EQ(ReadFileBytes(typed + "\\bin\\a.txt"), "typed");
    EXPECT_FALSE(FolderExists(scratch / "from d\\"));
}

TEST(InteractiveRun, CancelAtTheVolumePromptIsACancellation)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    std::string content = StoredEntry("two parts");
    // The stored entry is split at byte 20 into two parts, so reading it needs the second volume
    // and the prompt for it.
    std::string setup = WriteSetupProgram(scratch, Script(scratch, ""), "Hi", {content.substr(0, 20), content.substr(20)});
    // Steps: OK on the main dialog, Cancel on the volume prompt (Seen()[1]), then OK on the window
    // that reports the cancellation.
    ModalDriver driver({Press(IDOK), Press(IDCANCEL), Press(IDOK)});
    int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(""));
    EXPECT_EQ(nExitCode, kExitCancelled);
    ASSERT_EQ(driver.Seen().size(), 3u);
    EXPECT_TRUE(driver.Seen()[1].isVolumePrompt);
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST(InteractiveRun, ExitCodesOfCancelAndOfTheBadCommandLine)
{
    struct Case {
        const char* name;
        std::string commandLine;
        std::vector<UINT> shown;  // the string each window shows, 0 for the main dialog
        int nExitCode;
    };
    const Case cases[] = {
        {"Cancel on the main dialog", "", {0}, kExitCancelled},
        {"a bad switch", "/X", {IDS_BAD_COMMAND_LINE}, kExitBadCommandLine},
        {"the usage", "/?", {IDS_USAGE}, kExitInstalled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        std::string setup = WriteSetupProgram(scratch, Script(scratch, ""), "Hi", {StoredEntry("a")});
        std::vector<ModalStep> steps;
        for (UINT nShown : c.shown)
            steps.push_back(Press(nShown ? IDOK : IDCANCEL));
        ModalDriver driver(steps);
        int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(c.commandLine.c_str()));
        EXPECT_EQ(nExitCode, c.nExitCode);
        ASSERT_EQ(driver.Seen().size(), c.shown.size());
        EXPECT_EQ(driver.Unexpected(), 0);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            if (!c.shown[i]) {
                // "Choice" is the Title= that Script writes.
                EXPECT_EQ(driver.Seen()[i].caption, "Choice");
                continue;
            }
            char text[1024] = "";
            LoadStringA(GetModuleHandleA(nullptr), c.shown[i], text, sizeof text);
            // The resource string is cut at its first '%' or newline, so format fields and later
            // lines do not matter: "ab%sc" gives the prefix "ab".
            std::string prefix = std::string(text).substr(0, std::string(text).find_first_of("%\n"));
            ASSERT_FALSE(driver.Seen()[i].texts.empty());
            // rfind with position 0 checks that the last static text starts with the prefix.
            EXPECT_EQ(driver.Seen()[i].texts.back().rfind(prefix, 0), 0u) << driver.Seen()[i].texts.back();
        }
        // None of these runs gets as far as writing files, so dest must never exist.
        EXPECT_FALSE(FolderExists(scratch / "dest\\"));
    }
}
