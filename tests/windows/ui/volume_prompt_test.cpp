// The volume prompt, run modally and answered by the scripted user.
#include <gtest/gtest.h>

#include "support/win32/modal_driver.h"
#include "res/resource.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "ui/volume_prompt_dlg.h"
#include "ui_test_support.h"

namespace {

TEST(VolumePrompt, ShowsTheNumberAfterTheIndexAndTheFolderJoinedToTheFileName)
{
    // The third argument 1 appears as "2." in the prompt, and the path field joins the folder and
    // the file name.
    CVolumePromptDlg dlg("C:\\volumes\\", "setup2.vol", 1);
    ModalDriver user({Press(IDCANCEL)});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].volumePrompt, ResourceString(IDS_VOLUME_PROMPT) + " 2.");
    EXPECT_EQ(user.Seen()[0].volumePath, "C:\\volumes\\setup2.vol");
    // Cancel confirms nothing, so no path is returned.
    EXPECT_EQ(dlg.GetVolumePath(), "");
}

TEST(VolumePrompt, OkReturnsTheEditedTextExactly)
{
    // Spaces at both ends and inside are kept exactly, without trimming.
    const std::string typed = "  D:\\odd place\\disk 7.vol ";
    CVolumePromptDlg dlg(".\\", "setup8.vol", 7);
    ModalDriver user({TypeAndPress(IDC_VOLUME_PATH, typed, IDOK)});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].volumePrompt, ResourceString(IDS_VOLUME_PROMPT) + " 8.");
    EXPECT_EQ(dlg.GetVolumePath(), typed);
}

TEST(VolumePrompt, ShowingAgainOffersTheSuggestionAndCancelKeepsTheLastConfirmedPath)
{
    CVolumePromptDlg dlg(".\\", "setup3.vol", 2);
    // The second showing offers folder plus name again rather than the last typed text; cancelling
    // it keeps the path confirmed first.
    ModalDriver user({TypeAndPress(IDC_VOLUME_PATH, "E:\\wrong.vol", IDOK), Press(IDCANCEL)});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(user.Seen().size(), 2u);
    EXPECT_EQ(user.Seen()[1].volumePath, ".\\setup3.vol");
    EXPECT_EQ(dlg.GetVolumePath(), "E:\\wrong.vol");
}

// Types a full path into the system's file-open dialog and confirms it.
ModalStep ChooseFileInOpenDialog(const std::string& path)
{
    // The step is applied to the file dialog window that Browse opened.
    return ModalStep{[path](HWND hFileDlg) {
        // The file name box: a combo box (cmb13) in the explorer-style dialog, else an edit (edt1).
        HWND hName = GetDlgItem(hFileDlg, 0x47c);
        if (!hName)
            hName = GetDlgItem(hFileDlg, 0x480);
        SetWindowTextA(hName, path.c_str());
        PressButton(hFileDlg, IDOK);
    }};
}

// Presses Browse; the prompt is answered again once the file dialog has closed.
ModalStep Browse()
{
    ModalStep browse = Press(IDC_VOLUME_BROWSE);
    // Marks the step so the prompt is handled again after the file dialog.
    browse.bRevisit = true;
    return browse;
}

// Notes the path field, then presses OK.
ModalStep ConfirmNotingThePath(std::string* pField)
{
    return ModalStep{[pField](HWND hDlg) {
        *pField = WindowText(GetDlgItem(hDlg, IDC_VOLUME_PATH));
        PressButton(hDlg, IDOK);
    }};
}

TEST(VolumePrompt, BrowsingToAFilePutsItsFullPathInTheField)
{
    ScratchFolder folder;
    const std::string volume = folder / "setup2.vol";
    WriteFileBytes(volume, "piece");
    CVolumePromptDlg dlg(".\\", "setup2.vol", 1);
    std::string fieldAfterBrowsing;
    ModalDriver user({Browse(), ChooseFileInOpenDialog(volume), ConfirmNotingThePath(&fieldAfterBrowsing)});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(user.Remaining(), 0u);
    // Compared without regard to case, so a path returned in different letter case still matches.
    EXPECT_EQ(lstrcmpiA(fieldAfterBrowsing.c_str(), volume.c_str()), 0) << fieldAfterBrowsing;
    EXPECT_EQ(dlg.GetVolumePath(), fieldAfterBrowsing);
}

TEST(VolumePrompt, CancellingTheFileDialogLeavesTheFieldAlone)
{
    CVolumePromptDlg dlg("F:\\", "setup4.vol", 3);
    std::string fieldAfterBrowsing;
    ModalDriver user({Browse(), Press(IDCANCEL), ConfirmNotingThePath(&fieldAfterBrowsing)});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Cancelling the file dialog leaves the suggested path, folder plus name, in the field.
    EXPECT_EQ(fieldAfterBrowsing, "F:\\setup4.vol");
    EXPECT_EQ(dlg.GetVolumePath(), "F:\\setup4.vol");
}

}  // namespace
