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
// Full path of the running program's file.
CString GetModulePath();
// Appends a backslash unless the text already ends in one.
CString WithTrailingBackslash(const CString& strPath);
