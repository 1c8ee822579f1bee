// For whom a product is installed: the switches, the decisions, and silent runs for one user
// from this process (its elevation does not matter to a per-user run), with what they leave in the
// user's own folders and HKCU, and what they refuse before writing anything.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/backdrop_wnd.h"
#include "app/command_line.h"
#include "app/elevated_run.h"
#include "app/exit_codes.h"
#include "app/setup_dlg.h"
#include "app/setup_run.h"
#include "engine/install_scope.h"
#include "install_log/log_place.h"
#include "res/resource.h"
#include "run_leftovers.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/win32/installed_programs.h"
#include "support/win32/modal_driver.h"

namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// One file, a.txt, into the script's destination (Program Files\<sub>) or elsewhere.
std::string Script(const std::string& setupKeys, const std::string& sub, const std::string& entryFolder = "3",
                   const std::string& entryPath = "")
{
    return "[Setup]\r\nTitle=Acme Scoped\r\nTargetFolder=3\r\nTargetPath=" + sub + "\r\nUninstallFolder=0\r\n" +
           "UninstallPath=\r\nUninstallName=\r\nEntries=1\r\n" + setupKeys + "[Entry0]\r\nKind=1\r\nFolder=" +
           entryFolder + "\r\nPath=" + (entryPath.empty() ? sub : entryPath) + "\r\nFile=a.txt\r\nOffset=0\r\n";
}

int RunSilent(const std::string& setup, const std::string& switches)
{
    ModalDriver driver({});
    SetupOptions options = ParseCommandLine(("/S " + switches).c_str());
    int nExitCode = RunSetupProgram(setup.c_str(), options);
    EXPECT_EQ(driver.Unexpected(), 0);
    return nExitCode;
}

// Deletes a file and the folders above it up to (not including) stop, where they are empty.
void RemoveUpTo(const std::string& path, const std::string& stop)
{
    DeleteFileA(path.c_str());
    std::string folder = path.substr(0, path.rfind('\\'));
    while (folder.size() > stop.size() && RemoveDirectoryA(folder.c_str()))
        folder = folder.substr(0, folder.rfind('\\'));
}

}  // namespace

TEST(InstallScope, SwitchesChooseForWhom)
{
    struct Case {
        const char* line;
        ScopeRequest request;
        bool bRelaunched;
        const char* bad;
    };
    const Case cases[] = {
        {"", ScopeRequest::none, false, ""},
        {"/ALLUSERS", ScopeRequest::allUsers, false, ""},
        {"/s /currentuser", ScopeRequest::currentUser, false, ""},
        {"/CurrentUser /ELEVATED", ScopeRequest::currentUser, true, ""},
        {"/ALLUSERS /CURRENTUSER", ScopeRequest::allUsers, false, "/CURRENTUSER"},
        {"/ALLUSERS /ALLUSERS", ScopeRequest::allUsers, false, "/ALLUSERS"},
        {"/ALLUSER", ScopeRequest::none, false, "/ALLUSER"},
        {"/ALLUSERSX", ScopeRequest::none, false, "/ALLUSERSX"},
        {"/D=C:\\x /ALLUSERS", ScopeRequest::none, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetupOptions options = ParseCommandLine(c.line);
        EXPECT_EQ(options.scopeRequest, c.request);
        EXPECT_EQ(options.bRelaunched, c.bRelaunched);
        EXPECT_EQ(options.strBadArgument.str(), c.bad);
    }
}

TEST(InstallScope, TheScriptTheSwitchAndAnInstallationDecide)
{
    using A = AllowedScopes;
    using R = ScopeRequest;
    using I = InstalledScope;
    const auto M = InstallScope::machine;
    const auto U = InstallScope::user;
    struct Case {
        A allowed;
        R request;
        I installed;
        bool bElevated;
        bool bAllowed;
        InstallScope scope;
    };
    const Case cases[] = {
        // The script's only choice, whoever runs it; a switch for the other is refused.
        {A::machineOnly, R::none, I::none, false, true, M},
        {A::machineOnly, R::allUsers, I::user, false, true, M},
        {A::machineOnly, R::currentUser, I::none, true, false, U},
        {A::userOnly, R::none, I::machine, true, true, U},
        {A::userOnly, R::allUsers, I::none, true, false, M},
        // Either: the switch, else the installation there, else no consent unless elevated already.
        {A::either, R::allUsers, I::user, false, true, M},
        {A::either, R::currentUser, I::machine, true, true, U},
        {A::either, R::none, I::machine, false, true, M},
        {A::either, R::none, I::user, true, true, U},
        {A::either, R::none, I::none, true, true, M},
        {A::either, R::none, I::none, false, true, U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.allowed) << "/" << int(c.request) << "/" << int(c.installed) << "/"
                                        << c.bElevated);
        ScopeDecision decision = DecideScope(c.allowed, c.request, c.installed, c.bElevated);
        EXPECT_EQ(decision.bAllowed, c.bAllowed);
        EXPECT_EQ(decision.scope, c.scope);
    }

    EXPECT_EQ(ParseAllowedScopes(""), A::machineOnly);
    EXPECT_EQ(ParseAllowedScopes("User"), A::userOnly);
    EXPECT_EQ(ParseAllowedScopes("EITHER"), A::either);
    EXPECT_EQ(ParseAllowedScopes("both"), A::machineOnly);

    // Only a per-machine run without the rights starts another process, and that one never does.
    EXPECT_TRUE(NeedsElevatedRun(M, false, false));
    EXPECT_FALSE(NeedsElevatedRun(M, false, true));
    EXPECT_FALSE(NeedsElevatedRun(M, true, false));
    EXPECT_FALSE(NeedsElevatedRun(U, false, false));

    EXPECT_TRUE(IsOtherScopeInstalled(U, true, false));
    EXPECT_TRUE(IsOtherScopeInstalled(M, false, true));
    EXPECT_FALSE(IsOtherScopeInstalled(U, false, true));
    EXPECT_FALSE(IsOtherScopeInstalled(M, true, false));

    // Folder codes a per-user run may write into.
    const struct {
        int nCode;
        bool bInDestination;
        bool bWritable;
    } folders[] = {{0, false, true}, {1, true, false}, {2, false, false}, {3, false, false},
                   {3, true, true},  {4, false, true}, {7, false, true}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.nCode);
        EXPECT_EQ(IsUserWritableFolderCode(f.nCode, f.bInDestination), f.bWritable);
    }
}

TEST(InstallScope, TheElevatedCopyGetsFullPathsAndTheDestinationLast)
{
    SetupOptions options = ParseCommandLine("/S /LOG=run.txt");
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string folder = current;
    if (folder.back() != '\\')
        folder += '\\';
    EXPECT_EQ(ElevatedRunArguments(options, "C:\\Program Files\\Acme").str(),
              "/ALLUSERS /ELEVATED /S \"/LOG=" + folder + "run.txt\" /D=C:\\Program Files\\Acme");
    EXPECT_EQ(ElevatedRunArguments(ParseCommandLine(""), "").str(), "/ALLUSERS /ELEVATED");
}

TEST(InstallScope, APerUserRunKeepsToTheUsersOwnFolders)
{
    ScratchFolder scratch;
    const std::string id = "OneSetupTest.PerUser-" + std::to_string(GetCurrentProcessId());
    ProductKeyCleanup cleanup(id);
    const std::string sub = "Acme Per User " + std::to_string(GetCurrentProcessId());
    std::string setup = WriteSetupProgram(scratch, Script("ProductId=" + id + "\r\nInstallFor=either\r\n", sub), "Hi",
                                          {StoredEntry("per user")});
    const std::string windowsUninstaller = GetWindowsFolder().str() + "uninst.exe";
    const bool bHadWindowsUninstaller = FileExists(windowsUninstaller);
    const std::string setupFolder = GetUserSetupFolder().str();
    const std::string dest = GetUserProgramsFolder().str() + sub + "\\";
    const bool bHadUserUninstaller = FileExists(setupFolder + "uninst.exe");

    ASSERT_EQ(RunSilent(setup, "/CURRENTUSER"), kExitInstalled);
    EXPECT_EQ(ReadFileBytes(dest + "a.txt"), "per user");
    const std::string uninstall = ReadStringValue(HKEY_CURRENT_USER, kUninstallKey + id, "UninstallString");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + id));
    // The uninstaller and the log are the user's own: nothing went into the Windows folder.
    const std::string uninstaller = setupFolder + "uninst.exe";
    ASSERT_EQ(uninstall.rfind("\"" + uninstaller + "\" " + setupFolder + "setup", 0), 0u) << uninstall;
    const std::string log = uninstall.substr(uninstaller.size() + 3);
    EXPECT_TRUE(FileExists(log));
    EXPECT_EQ(CheckLogPlace(log.c_str(), false), logInWindowsFolder);
    EXPECT_EQ(CheckLogPlace(log.c_str(), true), logOutsideWindowsFolder);
    EXPECT_EQ(FileExists(windowsUninstaller), bHadWindowsUninstaller);

    // Now installed for this user: a run for all users is refused before it writes anything,
    // and a run that chooses nothing updates the user's installation.
    EXPECT_EQ(RunSilent(setup, "/ALLUSERS"), kExitWrongScope);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + id));
    ASSERT_EQ(RunSilent(setup, ""), kExitInstalled);
    const std::string updated = ReadStringValue(HKEY_CURRENT_USER, kUninstallKey + id, "UninstallString");
    EXPECT_NE(updated, uninstall);
    EXPECT_FALSE(FileExists(log));

    RemoveUpTo(dest + "a.txt", GetUserProgramsFolder().str());
    DeleteFileA(updated.substr(uninstaller.size() + 3).c_str());
    if (!bHadUserUninstaller)
        DeleteFileA(uninstaller.c_str());
}

TEST(InstallScope, APerUserRunRefusesTheMachinesFoldersNamingTheEntry)
{
    ScratchFolder scratch;
    WindowsFolderGuard windows;
    const struct {
        const char* folder;
        std::string path;
        const char* named;
    } cases[] = {
        {"1", "", "Entry0/Folder"},
        {"2", "acme", "Entry0/Folder"},
        {"3", "Common Files\\Acme", "Entry0/Folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ScratchFolder logs;
        std::string setup = WriteSetupProgram(scratch, Script("InstallFor=user\r\n", "Acme Refused", c.folder, c.path),
                                              "Hi", {StoredEntry("x")});
        ModalDriver driver({});
        int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine(("/S /LOG=" + logs.Path() + "run.txt").c_str()));
        EXPECT_EQ(nExitCode, kExitWrongScope);
        EXPECT_NE(ReadFileBytes(logs.Path() + "run.txt").find(c.named), std::string::npos);
        EXPECT_FALSE(FileExists(GetUserProgramsFolder().str() + "Acme Refused"));
    }
    EXPECT_TRUE(windows.NewLogs().empty());
    // A script for all users only takes no /CURRENTUSER, and one for one user no /ALLUSERS.
    std::string machine = WriteSetupProgram(scratch, Script("", "Acme Machine"), "Hi", {StoredEntry("x")});
    EXPECT_EQ(RunSilent(machine, "/CURRENTUSER"), kExitBadCommandLine);
    std::string user = WriteSetupProgram(scratch, Script("InstallFor=user\r\n", "Acme User"), "Hi", {StoredEntry("x")});
    EXPECT_EQ(RunSilent(user, "/ALLUSERS"), kExitBadCommandLine);
}

// InstallFor=either without a switch: the two buttons above the folder, the shield beside "for all
// users", the one this elevated process starts at checked, and the folder shown following the
// choice until the user types one; with a switch, or for one scope only, no choice is shown.
TEST(InstallScope, TheMainDialogOffersTheChoiceAndTheFolderFollowsIt)
{
    ScratchFolder scratch;
    const std::string sub = "Acme Chosen";
    struct Case {
        const char* keys;
        const char* switches;
        bool bChoice;
        bool bForUser;  // the folder shown is the user's
    };
    const Case cases[] = {
        {"InstallFor=either\r\nChooseFolder=1\r\n", "", true, false},
        {"InstallFor=either\r\nChooseFolder=1\r\n", "/CURRENTUSER", false, true},
        {"InstallFor=user\r\nChooseFolder=1\r\n", "", false, true},
        {"ChooseFolder=1\r\n", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + c.switches);
        std::string setup = WriteSetupProgram(scratch, Script(c.keys, sub), "Hi", {StoredEntry("x")});
        std::vector<bool> shown;
        std::vector<std::string> folders;
        bool bAllUsersChecked = false, bShieldSet = false;
        RECT intro = {}, shield = {}, label = {};
        CBackdropWnd backdrop("Setup");
        ModalDriver driver({ModalStep{[&](HWND hDlg) {
            for (int nID : {IDC_SCOPE_SHIELD, IDC_SCOPE_ALL_USERS, IDC_SCOPE_ONE_USER})
                shown.push_back((GetWindowLongPtrA(GetDlgItem(hDlg, nID), GWL_STYLE) & WS_VISIBLE) != 0);
            bAllUsersChecked = IsDlgButtonChecked(hDlg, IDC_SCOPE_ALL_USERS) == BST_CHECKED;
            bShieldSet = SendDlgItemMessageA(hDlg, IDC_SCOPE_SHIELD, STM_GETICON, 0, 0) != 0;
            GetWindowRect(GetDlgItem(hDlg, IDC_INTRO_TEXT), &intro);
            GetWindowRect(GetDlgItem(hDlg, IDC_SCOPE_SHIELD), &shield);
            GetWindowRect(GetDlgItem(hDlg, IDC_DEST_LABEL), &label);
            folders.push_back(WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER)));
            if (shown[1]) {
                // As the user clicks: the button is checked and tells the dialog at once.
                SendMessageA(GetDlgItem(hDlg, IDC_SCOPE_ONE_USER), BM_CLICK, 0, 0);
                folders.push_back(WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER)));
                SetWindowTextA(GetDlgItem(hDlg, IDC_DEST_FOLDER), "C:\\Typed");
                SendMessageA(GetDlgItem(hDlg, IDC_SCOPE_ALL_USERS), BM_CLICK, 0, 0);
                folders.push_back(WindowText(GetDlgItem(hDlg, IDC_DEST_FOLDER)));
            }
            PressButton(hDlg, IDCANCEL);
        }}});
        CSetupDlg dlg(setup.c_str(), &backdrop);
        dlg.SetOptions(ParseCommandLine(c.switches));
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(driver.Unexpected(), 0);
        EXPECT_EQ(shown, std::vector<bool>(3, c.bChoice));
        const std::string machine = "C:\\Program Files\\" + sub + "\\";
        const std::string user = GetUserProgramsFolder().str() + sub + "\\";
        if (!c.bChoice) {
            EXPECT_EQ(folders, std::vector<std::string>{c.bForUser ? user : machine});
            continue;
        }
        EXPECT_TRUE(bAllUsersChecked);
        EXPECT_TRUE(bShieldSet);
        EXPECT_LT(intro.bottom, shield.top);
        EXPECT_LT(shield.bottom, label.top);
        EXPECT_EQ(folders, (std::vector<std::string>{machine, user, "C:\\Typed"}));
    }
}
