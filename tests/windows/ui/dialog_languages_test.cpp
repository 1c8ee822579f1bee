// The setup program's dialogs in every language the builder packs (and English): each translated
// text whole in its control, measured in the control's own font, the main dialog also at 150% and
// 200%; the Arabic dialogs mirrored.
// A screenshot of each dialog in each language goes to <build>/screenshots/languages/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/resources.h"
#include "framework/translation.h"
#include "framework/wide_text.h"
#include "res/resource.h"
#include "screenshot.h"
#include "setup_languages_id.h"
#include "ui/files_in_use_dlg.h"
#include "ui/install_progress_dlg.h"
#include "ui/volume_prompt_dlg.h"
#include "ui_test_support.h"

namespace {

std::string SetupPack()
{
    return AfxResourceBytes(IDR_SETUP_LANGUAGES, MAKEINTRESOURCEW(10));  // RT_RCDATA
}

// The uninstaller's language pack, from the uninst.exe built for the tests (ONESETUP_TEST_PROGRAMS).
std::string UninstallerPack()
{
    char folder[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("ONESETUP_TEST_PROGRAMS", folder, MAX_PATH))
        return std::string();
    HMODULE hModule = LoadLibraryExA((std::string(folder) + "\\uninst.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!hModule)
        return std::string();
    std::string strPack;
    if (HRSRC hFound = FindResourceW(hModule, MAKEINTRESOURCEW(IDR_UNINSTALL_TEXTS), MAKEINTRESOURCEW(10))) {
        const char* pData = static_cast<const char*>(LockResource(LoadResource(hModule, hFound)));
        strPack.assign(pData, SizeofResource(hModule, hFound));
    }
    FreeLibrary(hModule);
    return strPack;
}

std::wstring ControlText(HWND hControl)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hControl)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hControl, &text[0], static_cast<int>(text.size()))));
    return text;
}

// The text drawn in the control's font: on one line for a button or a label that must not wrap,
// wrapped to the control's width for a static text that wraps. Tabs as the control expands them.
void ExpectWhole(HWND hDlg, int nID, const std::wstring& text, bool bWraps)
{
    HWND hControl = GetDlgItem(hDlg, nID);
    ASSERT_NE(hControl, nullptr) << "control " << nID;
    RECT room;
    GetClientRect(hControl, &room);
    wchar_t szClass[16] = L"";
    GetClassNameW(hControl, szClass, 16);
    // A button draws its text inside its frame and focus rectangle.
    const int nMargin = lstrcmpiW(szClass, L"Button") == 0 ? 2 * GetSystemMetrics(SM_CXEDGE) + 4 : 0;
    HDC hdc = GetDC(hControl);
    HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hControl, WM_GETFONT, 0, 0)));
    RECT measured = {0, 0, room.right - nMargin, 0};
    DrawTextW(hdc, text.c_str(), -1, &measured,
              DT_CALCRECT | DT_EXPANDTABS | (bWraps ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(hdc, hOld);
    ReleaseDC(hControl, hdc);
    const std::string shown = Utf8FromWide(text.c_str()).str();
    EXPECT_LE(measured.right - measured.left, room.right - nMargin) << "too wide for control " << nID << ": " << shown;
    EXPECT_LE(measured.bottom - measured.top, room.bottom) << "too high for control " << nID << ": " << shown;
}

void ExpectControlsWhole(HWND hDlg, std::initializer_list<int> ids)
{
    for (int nID : ids)
        ExpectWhole(hDlg, nID, ControlText(GetDlgItem(hDlg, nID)), false);
}

void ExpectMirroredAsTheLanguage(HWND hDlg)
{
    const bool bMirrored = (GetWindowLongPtrW(hDlg, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    EXPECT_EQ(bMirrored, IsRightToLeftLanguage());
}

void Save(HWND hDlg, const std::string& name)
{
    ShowWindow(hDlg, SW_SHOW);
    SetWindowPos(hDlg, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hDlg);
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        Sleep(60);
    }
    const std::string folder = ScreenshotFolder();
    if (folder.empty())
        return;
    CreateDirectoryA((folder + "languages").c_str(), nullptr);
    SaveWindowScreenshot(hDlg, folder + "languages\\" + name + ".png");
}

std::wstring Loaded(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return WideFromUtf8(strText.str());
}

// The pack's languages, then English (the programs' own texts) again, as the layout of reference.
std::vector<std::string> LanguagesToLayOut(const std::string& strPack)
{
    std::vector<std::string> tags = {"en"};
    for (const std::string& tag : PackLanguages(strPack))
        tags.push_back(tag);
    return tags;
}

class DialogLanguages : public testing::Test {
protected:
    void TearDown() override
    {
        UseTranslation(std::string(), std::string());
        SetProcessDefaultLayout(0);
    }
};

TEST_F(DialogLanguages, EveryPackedLanguageIsThereAndFitsTheDialogs)
{
    const std::string strPack = SetupPack();
    const std::vector<std::string> expected = {"ar", "de", "es", "fr", "it", "ja", "ko", "nl", "pl", "pt-BR", "ru", "tr", "zh-CN"};
    ASSERT_EQ(PackLanguages(strPack), expected);

    const std::wstring english = Loaded(IDS_STATUS_INSTALLING);
    for (const std::string& tag : LanguagesToLayOut(strPack)) {
        SCOPED_TRACE("language " + tag);
        EXPECT_EQ(UseTranslation(strPack, tag), tag != "en");
        SetProcessDefaultLayout(IsRightToLeftLanguage() ? LAYOUT_RTL : 0);
        if (tag != "en") {
            EXPECT_NE(Loaded(IDS_STATUS_INSTALLING), english) << "the language's own status text";
        }

        {
            CDialog dlg;
            ASSERT_TRUE(dlg.Create(IDD_SETUP));
            for (int nID : {IDC_DEST_LABEL, IDC_DEST_FOLDER, IDC_DEST_BROWSE})
                ShowWindow(GetDlgItem(dlg.m_hWnd, nID), SW_SHOW);
            dlg.SetDlgItemText(IDC_INTRO_TEXT, CString(Utf8FromWide(Loaded(IDS_UPDATE).c_str())));
            ExpectControlsWhole(dlg.m_hWnd, {IDC_DEST_LABEL, IDC_DEST_BROWSE, IDOK, IDCANCEL});
            ExpectMirroredAsTheLanguage(dlg.m_hWnd);
            Save(dlg.m_hWnd, tag + "_main");
            // At 150% and 200% (the dialog moved to a monitor of that scale) and back at 100%.
            for (UINT nDpi : {144u, 192u, 96u}) {
                SCOPED_TRACE("at " + std::to_string(nDpi) + " DPI");
                RECT suggested = {0, 0, 0, 0};
                SendMessageW(dlg.m_hWnd, WM_DPICHANGED, MAKEWPARAM(nDpi, nDpi), reinterpret_cast<LPARAM>(&suggested));
                ExpectControlsWhole(dlg.m_hWnd, {IDC_DEST_LABEL, IDC_DEST_BROWSE, IDOK, IDCANCEL});
                if (nDpi == 192)
                    Save(dlg.m_hWnd, tag + "_main_192dpi");
            }
        }
        {
            CVolumePromptDlg dlg(".\\", "setup12.vol", 11);
            ASSERT_TRUE(dlg.Create(IDD_VOLUME_PROMPT));
            ExpectWhole(dlg.m_hWnd, IDC_VOLUME_PROMPT, ControlText(GetDlgItem(dlg.m_hWnd, IDC_VOLUME_PROMPT)), true);
            ExpectControlsWhole(dlg.m_hWnd, {IDC_VOLUME_LABEL, IDC_VOLUME_BROWSE, IDOK, IDCANCEL});
            ExpectMirroredAsTheLanguage(dlg.m_hWnd);
            Save(dlg.m_hWnd, tag + "_volume");
        }
        {
            // Both forms: the applications named (close them and continue), or the files (continue).
            const std::vector<CString> items = {"C:\\Program Files\\Acme\\acme.exe"};
            for (bool bApplications : {true, false}) {
                CFilesInUseDlg dlg(items, bApplications);
                ASSERT_TRUE(dlg.Create(IDD_FILES_IN_USE));
                ExpectWhole(dlg.m_hWnd, IDC_IN_USE_TEXT, ControlText(GetDlgItem(dlg.m_hWnd, IDC_IN_USE_TEXT)), true);
                ExpectControlsWhole(dlg.m_hWnd, {IDC_IN_USE_CLOSE, IDC_IN_USE_RETRY, IDCANCEL});
                ExpectMirroredAsTheLanguage(dlg.m_hWnd);
                Save(dlg.m_hWnd, tag + (bApplications ? "_in_use_applications" : "_in_use_files"));
            }
        }
        {
            OwnerWindow owner;
            CInstallProgressDlg dlg;
            dlg.SetRange(0, 8);
            ASSERT_TRUE(dlg.Create(&owner));
            for (UINT nId : {IDS_STATUS_PREPARING, IDS_STATUS_COPYING, IDS_STATUS_INSTALLING})
                ExpectWhole(dlg.m_hWnd, IDC_PROGRESS_STATUS, Loaded(nId), false);
            ExpectMirroredAsTheLanguage(dlg.m_hWnd);
            dlg.SetStatus(IDS_STATUS_COPYING);
            dlg.StepIt();
            Save(dlg.m_hWnd, tag + "_progress");
        }
    }
}

// The uninstaller shows the setup program's Files in Use dialog, the same template, with texts of
// its own: in every language they fit as the setup program's do.
TEST_F(DialogLanguages, TheUninstallersFilesInUseTextsFitTheDialog)
{
    const std::string strPack = UninstallerPack();
    ASSERT_FALSE(strPack.empty()) << "no language pack read from uninst.exe of ONESETUP_TEST_PROGRAMS";
    const std::vector<CString> items = {"C:\\Program Files\\Acme\\acme.exe"};
    const std::wstring english = Loaded(IDS_FILES_IN_USE);
    for (const std::string& tag : PackLanguages(strPack)) {
        SCOPED_TRACE("language " + tag);
        ASSERT_TRUE(UseTranslation(strPack, tag));
        SetProcessDefaultLayout(IsRightToLeftLanguage() ? LAYOUT_RTL : 0);
        EXPECT_NE(Loaded(IDS_FILES_IN_USE), english) << "the language's own text";
        for (bool bApplications : {true, false}) {
            CFilesInUseDlg dlg(items, bApplications);
            ASSERT_TRUE(dlg.Create(IDD_FILES_IN_USE));
            ExpectWhole(dlg.m_hWnd, IDC_IN_USE_TEXT, ControlText(GetDlgItem(dlg.m_hWnd, IDC_IN_USE_TEXT)), true);
            ExpectControlsWhole(dlg.m_hWnd, {IDC_IN_USE_CLOSE, IDC_IN_USE_RETRY, IDCANCEL});
            Save(dlg.m_hWnd, tag + (bApplications ? "_uninstall_in_use_applications" : "_uninstall_in_use_files"));
        }
    }
}

// A language a pack lacks, and a text a language lacks, stay English; de-AT takes de, pt-PT the
// pack's pt-BR, and a tag of no packed language none.
TEST_F(DialogLanguages, WhatThePackLacksStaysEnglish)
{
    const std::string strPack = "[de]\r\n8109=Dateien werden installiert...\r\n102.1=&Installieren\r\n[pt-BR]\r\n8109=Instalando\r\n";
    const std::vector<std::string> tags = PackLanguages(strPack);
    struct Case {
        const char* pszWanted;
        const char* pszChosen;
    };
    for (const Case& c : {Case{"de", "de"}, Case{"DE-at", "de"}, Case{"pt-PT", "pt-BR"}, Case{"pt_BR", "pt-BR"},
                          Case{"fr-FR", ""}, Case{"", ""}})
        EXPECT_EQ(MatchLanguage(tags, c.pszWanted), c.pszChosen) << c.pszWanted;

    const std::wstring englishPreparing = Loaded(IDS_STATUS_PREPARING);
    ASSERT_TRUE(UseTranslation(strPack, "de"));
    EXPECT_EQ(Loaded(IDS_STATUS_INSTALLING), L"Dateien werden installiert...");
    EXPECT_EQ(Loaded(IDS_STATUS_PREPARING), englishPreparing);
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETUP));
    EXPECT_EQ(ControlText(GetDlgItem(dlg.m_hWnd, IDOK)), L"&Installieren");
    EXPECT_EQ(ControlText(GetDlgItem(dlg.m_hWnd, IDCANCEL)), L"Cancel");
}

}  // namespace
