// Exit codes of uninst.exe, for scripts and tests that start it.
#pragma once

// Everything the log listed is gone, and so is the log.
constexpr int kExitRemoved = 0;
// No log was given, it lies outside the Windows folder, is a link, has another name than the setup
// program gives logs or an owner an elevated removal does not trust, it does not exist, or it is
// not an installation log: nothing was deleted.
constexpr int kExitRefused = 1;
// The user declined the confirmation: nothing was deleted.
constexpr int kExitDeclined = 2;
// The removal ran, but some items were left (in use, a folder not empty, ...).
constexpr int kExitPartlyRemoved = 3;
// A run of the setup program is installing the product right now (its journal is held): nothing
// was deleted (the setup program's code for another run still going on).
constexpr int kExitRunInProgress = 8;
// Files in use: the applications holding them were not closed (a silent removal without
// /CLOSEAPPLICATIONS, or Cancel in the dialog that names them); nothing was deleted (the setup
// program's code).
constexpr int kExitRemovalFilesInUse = 11;
// Everything is gone but files in use (and the folders that hold them), which are deleted at the
// next restart (as the setup program's 3010).
constexpr int kExitRemovalNeedsRestart = 3010;
