// Fixed names of the installation engine: its temporary files, the uninstall program and the
// product's values in the list of installed programs. The installation log's format, which the
// uninstaller reads too, is install_log/log_format.h.
#pragma once

#include <cstdint>

#include "framework/random_name.h"
#include "install_log/log_format.h"

// The system's temporary folder inside the Windows folder, taken when the run is elevated.
constexpr const char kSystemTempFolderName[] = "SystemTemp";
// The uninstall program, placed in the Windows folder.
constexpr const char kUninstallFileName[] = "uninst.exe";
// The data archive assembled from its volumes, inside the work folder.
constexpr const char kDataArchiveFileName[] = "data.arc";
// Longest setup script and intro text the setup program reads into memory.
constexpr int32_t kMaxScriptSize = 64 * 1024 * 1024;
constexpr int32_t kMaxIntroSize = 64 * 1024;
// Longest language pack the setup program reads (all languages together).
constexpr int32_t kMaxLanguagePackSize = 4 * 1024 * 1024;
// Between the program to start after the installation and its arguments.
constexpr const char kRunSeparator[] = " ";

// The product key's values (below kUninstallKeyPath).
constexpr const char kValueDisplayName[] = "DisplayName";
constexpr const char kValueDisplayVersion[] = "DisplayVersion";
constexpr const char kValuePublisher[] = "Publisher";
constexpr const char kValueDisplayIcon[] = "DisplayIcon";
constexpr const char kValueInstallLocation[] = "InstallLocation";
constexpr const char kValueInstallDate[] = "InstallDate";
constexpr const char kValueEstimatedSize[] = "EstimatedSize";
constexpr const char kValueUninstallString[] = "UninstallString";
constexpr const char kValueQuietUninstallString[] = "QuietUninstallString";
constexpr const char kValueNoModify[] = "NoModify";
constexpr const char kValueNoRepair[] = "NoRepair";
constexpr const char kValueModifyPath[] = "ModifyPath";
// After the setup program in ModifyPath: the Repair button of the list of installed programs.
constexpr const char kRepairSwitch[] = "/REPAIR";
// Between the uninstaller and the log in QuietUninstallString.
constexpr const char kQuietSwitch[] = "/S";

// The run's log path while no log has been assigned: empty, which no real log path is, and
// nothing is recorded while the path reads so.
constexpr const char kDefaultLogPath[] = "";
