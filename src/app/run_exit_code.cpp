// From the reason an install run failed to its exit code.
#include "run_exit_code.h"

#include "exit_codes.h"

namespace {

int ExitCodeFor(RunFailure failure)
{
    switch (failure) {
    case RunFailure::none: return kExitInstalled;
    case RunFailure::cancelled: return kExitCancelled;
    case RunFailure::damagedSetup: return kExitDamagedSetup;
    case RunFailure::volume: return kExitVolume;
    case RunFailure::diskSpace: return kExitDiskSpace;
    case RunFailure::fileNotWritten: return kExitFileNotWritten;
    case RunFailure::folderNotMade: return kExitFolderNotMade;
    case RunFailure::wrongScope: return kExitWrongScope;
    case RunFailure::filesInUse: return kExitFilesInUse;
    case RunFailure::other: break;
    }
    return kExitFailure;
}

}  // namespace

int FailedInstallExitCode(const CInstaller& installer)
{
    if (!installer.GetFileError().IsEmpty() || installer.GetFailure() == RunFailure::none)
        return kExitFailure;
    return ExitCodeFor(installer.GetFailure());
}
