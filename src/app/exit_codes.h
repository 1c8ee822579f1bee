// Exit codes of the setup program, interactive and silent alike, for the scripts that start it.
#pragma once

// The installation finished (or /? showed the usage).
constexpr int kExitInstalled = 0;
// The user cancelled: Cancel on the main dialog or at the volume prompt.
constexpr int kExitCancelled = 1;
// The command line holds an unknown switch, or /D= or /LOG= without a value.
constexpr int kExitBadCommandLine = 2;
// The setup program is damaged: its file, its script or its data cannot be read or used.
constexpr int kExitDamagedSetup = 3;
// A continuation volume is missing, wrong or incomplete.
constexpr int kExitVolume = 4;
// A destination drive has too little free space.
constexpr int kExitDiskSpace = 5;
// A file could not be written (or its copy in the setup program is damaged).
constexpr int kExitFileNotWritten = 6;
// The destination folder could not be made, or (an elevated run) it or a folder an entry writes
// into is, or lies behind, a link.
constexpr int kExitFolderNotMade = 7;
// Any other failure: a failed entry, no work folder, the run log not made, an exception.
constexpr int kExitFailure = 8;
// Not installable for the users chosen: the product is installed for all users and this run is
// for one (or the reverse), or a per-user run would write into a folder of the whole machine.
constexpr int kExitWrongScope = 9;
// /VERIFY: an installed file or shortcut is missing or changed, or the product is not installed.
constexpr int kExitNotWhole = 10;
// Files in use: the applications holding them were not closed (a silent run without
// /CLOSEAPPLICATIONS, or Cancel in the dialog that names them); nothing was changed.
constexpr int kExitFilesInUse = 11;
// Installed, but files that were in use are replaced at the next restart (as Windows Installer's
// ERROR_SUCCESS_REBOOT_REQUIRED): the installation log and the product's entry describe them already.
constexpr int kExitRestartNeeded = 3010;
