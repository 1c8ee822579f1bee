// What is done about files other programs hold, decided before a run changes anything: the setup
// program asks before it replaces files, the uninstaller before it deletes them.
#pragma once

#include <functional>
#include <vector>
#include "framework/cstring.h"

class CRestartManager;

struct FilesInUseQuestion {
    // No dialog: /CLOSEAPPLICATIONS (bCloseApplications) answers Close, else the answer is Cancel.
    bool bSilent;
    bool bCloseApplications;
    CRestartManager& restartManager;
    // The files held now.
    std::function<std::vector<CString>()> lookAgain;
    // A line of the run's log.
    std::function<void(const CString&)> note;
};

// held: the files held, not empty. Registers them with the Restart Manager, notes them and the
// applications it names, and asks (the dialog, or the silent answer). Close closes those
// applications and leaves in held what is still held after; Retry looks again and is done once
// nothing is held. False for Cancel: nothing may change then.
bool SettleFilesInUse(std::vector<CString>& held, const FilesInUseQuestion& question);
