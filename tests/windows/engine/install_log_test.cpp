// The installation log: choosing its name and recording what a run creates.
#include <gtest/gtest.h>
#include "engine/engine_literals.h"
#include "script/folders.h"
#include "script/ini_file.h"
#include "script/script_layout.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"

namespace {

std::string LogName(int i)
{
    CString name;
    name.Format(kLogFileFormat, GetWindowsFolder().c_str(), i);
    return name.c_str();
}

// The first number whose log name is free in the Windows folder right now.
int FirstFreeLogNumber()
{
    int i = 0;
    while (GetFileAttributesA(LogName(i).c_str()) != INVALID_FILE_ATTRIBUTES)
        ++i;
    return i;
}

}  // namespace

TEST(AssignLogFile, TakesTheFirstNameThatNoFileOrFolderHoldsAndCreatesNothing)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;

    int k = FirstFreeLogNumber();
    WriteFileBytes(LogName(k), "[Files]\r\n");
    ASSERT_TRUE(CreateDirectoryA(LogName(k + 1).c_str(), nullptr));

    CString chosen = installer.AssignLogFile();
    EXPECT_EQ(chosen, LogName(k + 2).c_str());
    EXPECT_FALSE(FileExists(LogName(k + 2)));
    EXPECT_EQ(installer.m_strLogPath, chosen);

    // A name freed later is taken again by the next run.
    DeleteFileA(LogName(k).c_str());
    EXPECT_EQ(installer.AssignLogFile(), LogName(k).c_str());
    EXPECT_EQ(installer.m_strLogPath, LogName(k).c_str());
    EXPECT_FALSE(FileExists(LogName(k)));

    RemoveDirectoryA(LogName(k + 1).c_str());
}

TEST(RecordInstalledItem, OneSectionPerKindOneLinePerPathEachRecordOnDisk)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;
    const std::string& log = fixture.log;

    const std::string folder = "C:\\Program Files\\Acme\\";
    installer.RecordInstalledItem(kLogKindFolder, folder.c_str());
    // On disk as soon as the call returns, without any flush by the caller.
    EXPECT_EQ(ReadIniLines(log), std::vector<std::string>{"Folders|" + folder + "=1"});

    installer.RecordInstalledItem(kLogKindFile, (folder + "acme.exe").c_str());
    installer.RecordInstalledItem(kLogKindShortcut, "C:\\Menu\\Acme.lnk");
    installer.RecordInstalledItem(kLogKindFolder, folder.c_str());  // the same folder again
    installer.RecordInstalledItem(0, "C:\\kind0");
    installer.RecordInstalledItem(4, "C:\\kind4");
    installer.RecordInstalledItem(kLogKindFile, kDefaultLogPath);

    std::vector<std::string> expected = {
        "Files|" + folder + "acme.exe=1",
        "Folders|" + folder + "=1",
        "Shortcuts|C:\\Menu\\Acme.lnk=1",
    };
    EXPECT_EQ(SortedIniLines(log), expected);
}

TEST(RecordInstalledItem, WritesNothingForUnknownKindsOrTheDefaultLogPathItem)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;
    const std::string& log = fixture.log;

    installer.RecordInstalledItem(0, "C:\\a");
    installer.RecordInstalledItem(-3, "C:\\b");
    installer.RecordInstalledItem(5, "C:\\c");
    for (int nKind : {kLogKindFile, kLogKindShortcut, kLogKindFolder})
        installer.RecordInstalledItem(nKind, kDefaultLogPath);
    EXPECT_FALSE(FileExists(log));
}

TEST(RecordInstalledItem, WithoutAssignedLogNothingIsWrittenAnywhere)
{
    ScriptedInstaller fixture;
    TestInstaller& installer = fixture.installer;
    installer.SetScript("[Setup]\r\nTitle=Acme\r\n");

    std::string winIni = std::string(GetWindowsFolder().c_str()) + "win.ini";
    std::string before = FileExists(winIni) ? ReadFileBytes(winIni) : "";
    installer.RecordInstalledItem(kLogKindFolder, "C:\\Program Files\\Acme\\");
    installer.RecordInstalledItem(kLogKindFile, "acme.exe");

    std::string after = FileExists(winIni) ? ReadFileBytes(winIni) : "";
    EXPECT_EQ(after, before);
    // Nor in a file that the profile functions place in the Windows folder by its bare name.
    EXPECT_FALSE(FileExists(std::string(GetWindowsFolder().c_str()) + kDefaultLogPath));
    // The profile functions' view of win.ini holds no such section either.
    char buffer[64] = "";
    GetProfileStringA(kLogSectionFolders, "C:\\Program Files\\Acme\\", "absent", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "absent");
}
