// Fixed names of the installation engine: its temporary files, the uninstall program and the
// installation log. The log format is public: the uninstaller reads it.
//
// Installation log (an INI file in the Windows folder, one per install run):
//
//   [Folders]     C:\Program Files\Acme\=1        folders end in a backslash
//   [Files]       C:\Program Files\Acme\acme.exe=1
//   [Shortcuts]   C:\...\Programs\Acme.lnk=1
#pragma once

// Work folder under the temporary folder, and the working copy of the setup script inside it.
constexpr const char kWorkFolderName[] = "onesetup";
constexpr const char kScriptFileName[] = "\\setup.ini";
// The intro text, directly in the temporary folder.
constexpr const char kIntroFileName[] = "onesetup-intro.txt";
// The uninstall program, placed in the Windows folder.
constexpr const char kUninstallFileName[] = "uninst.exe";
// The data archive, inside the work folder.
constexpr const char kDataArchiveFileName[] = "\\data.arc";
// Between the program to start after the installation and its arguments.
constexpr const char kRunSeparator[] = " ";

// Log name: the Windows folder (with its final backslash), then the run's number.
constexpr const char kLogFileFormat[] = "%ssetup%d.log";
constexpr const char kLogSectionFolders[] = "Folders";
constexpr const char kLogSectionFiles[] = "Files";
constexpr const char kLogSectionShortcuts[] = "Shortcuts";
constexpr const char kLogValue[] = "1";

// What the log key of the setup script reads as while no log has been assigned. Empty: no
// real log path is empty, and nothing is ever recorded while the key reads as this text, so a
// missing key can never send records to a file the profile functions pick by themselves.
constexpr const char kDefaultLogPath[] = "";

// Record kinds of RecordInstalledItem.
constexpr int kLogKindFile = 1;
constexpr int kLogKindShortcut = 2;
constexpr int kLogKindFolder = 3;
