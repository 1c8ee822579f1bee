// Fixed names of the installation engine: its temporary files, the uninstall program and the
// installation log. The log format is public: the uninstaller reads it.
//
// Installation log (an INI file in the Windows folder, one per install run):
//
//   [Folders]     C:\Program Files\Acme\=1        folders end in a backslash
//   [Files]       C:\Program Files\Acme\acme.exe=1
//   [Shortcuts]   C:\...\Programs\Acme.lnk=1
//   [Registry]    HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Acme.Editor=1
//                 (the product's entry in the list of installed programs, HKLM or HKCU; only
//                 with ProductId=; uninstallers that do not know the section ignore it)
#pragma once

#include <cstdint>

// The install run's private work folder: this prefix, then random characters (see work_folder.h).
constexpr const char kWorkFolderPrefix[] = "onesetup-";
// The system's temporary folder inside the Windows folder, taken when the run is elevated.
constexpr const char kSystemTempFolderName[] = "SystemTemp";
// The uninstall program, placed in the Windows folder.
constexpr const char kUninstallFileName[] = "uninst.exe";
// The data archive assembled from its volumes, inside the work folder.
constexpr const char kDataArchiveFileName[] = "data.arc";
// Longest setup script and intro text the setup program reads into memory.
constexpr int32_t kMaxScriptSize = 64 * 1024 * 1024;
constexpr int32_t kMaxIntroSize = 64 * 1024;
// Between the program to start after the installation and its arguments.
constexpr const char kRunSeparator[] = " ";

// Log name: the Windows folder (with its final backslash), then the run's number.
constexpr const char kLogFileFormat[] = "%ssetup%d.log";
constexpr const char kLogSectionFolders[] = "Folders";
constexpr const char kLogSectionFiles[] = "Files";
constexpr const char kLogSectionShortcuts[] = "Shortcuts";
constexpr const char kLogSectionRegistry[] = "Registry";
constexpr const char kLogValue[] = "1";

// The system's list of installed programs: one key per product below this one, in HKLM when the
// setup program runs elevated, else in HKCU; the log names the root by these prefixes.
constexpr const char kUninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char kRegistryRootMachine[] = "HKLM";
constexpr const char kRegistryRootUser[] = "HKCU";
// The product key's values.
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
// Between the uninstaller and the log in QuietUninstallString.
constexpr const char kQuietSwitch[] = "/S";

// What the log key of the setup script reads as while no log has been assigned. Empty: no
// real log path is empty, and nothing is ever recorded while the key reads as this text, so a
// missing key can never send records to a file the profile functions pick by themselves.
constexpr const char kDefaultLogPath[] = "";

// Record kinds of RecordInstalledItem.
constexpr int kLogKindFile = 1;
constexpr int kLogKindShortcut = 2;
constexpr int kLogKindFolder = 3;
constexpr int kLogKindRegistry = 4;
