// Folder codes of the setup script and the machine's base folders.
#pragma once

#include "framework/cstring.h"

// Folder codes; any other value selects no base folder.
constexpr int kFolderWindows = 1;
constexpr int kFolderSystem = 2;
constexpr int kFolderFixed = 3;
constexpr int kFolderDesktop = 4;
constexpr int kFolderStartMenu = 5;
constexpr int kFolderPrograms = 6;
constexpr int kFolderProgramsToo = 7;

constexpr const char kFixedFolder[] = "C:\\Program Files\\";
constexpr const char kUserFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char kUserFolderValue4[] = "Desktop";
constexpr const char kUserFolderValue5[] = "Start Menu";
constexpr const char kUserFolderValue6[] = "Programs";
constexpr const char kUserFolderSuffix[] = "\\";

// Each of these ends in a backslash; a folder the system does not deliver gives "\".
CString GetWindowsFolder();
CString GetSystemFolder();
CString GetTempFolder();
CString GetFixedFolder();
// The value strValueName under kUserFoldersKey of HKEY_CURRENT_USER, unexpanded,
// followed by kUserFolderSuffix (the suffix alone when the key or value is missing).
CString GetUserFolder(const CString& strValueName);
// The user's own local application data folder (%LOCALAPPDATA%), from the shell; "\" when the
// system does not deliver it.
CString GetLocalAppDataFolder();
// Where a per-user installation goes by default: the user's Programs folder below
// %LOCALAPPDATA%, as Program Files is for everyone.
constexpr const char kUserProgramsFolderName[] = "Programs";
CString GetUserProgramsFolder();
// Where a per-user installation keeps its installation log and its copy of the uninstaller:
// a folder of the user's own below %LOCALAPPDATA%, shared by every product installed so.
constexpr const char kUserSetupFolderName[] = "onesetup";
CString GetUserSetupFolder();
// A folder the shell names by its CSIDL (CSIDL_LOCAL_APPDATA; the all-users CSIDL_COMMON_...
// folders, where a per-machine installation puts its shortcuts); "\" when it delivers none.
CString GetShellFolder(int nCsidl);
// Full path of the running program's file.
CString GetModulePath();
// Appends a backslash unless the text already ends in one.
CString WithTrailingBackslash(const CString& strPath);
