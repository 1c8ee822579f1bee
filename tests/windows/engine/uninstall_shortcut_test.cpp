// The uninstall shortcut: where it goes, its name, and the log path it hands to the uninstaller.
#include <gtest/gtest.h>
#include "script/folders.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

TEST(CreateUninstallShortcut, DefaultsToTheProgramsFolderAndUninstallName)
{
    ScriptedInstaller fixture;
    // Folder code 7: the per-user Programs folder, read from the registry.
    std::string programs = GetUserFolder("Programs").c_str();
    ASSERT_NE(programs, "\\") << "the test prefix has no Programs folder in the registry";
    std::string link = programs + "Uninstall.lnk";
    DeleteFileA(link.c_str());

    fixture.installer.CreateUninstallShortcut("C:\\windows\\uninst.exe");
    ShortcutContent content = ReadShortcut(link);
    DeleteFileA(link.c_str());
    EXPECT_EQ(content.target, "C:\\windows\\uninst.exe");
    EXPECT_EQ(content.arguments, fixture.log);
    EXPECT_EQ(content.description, "Uninstall.lnk");
    std::vector<std::string> expected = {"Folders|" + programs + "=1", "Shortcuts|" + link + "=1"};
    EXPECT_EQ(SortedIniLines(fixture.log), expected);
}

TEST(CreateUninstallShortcut, OnlyTheFileTitleOfTheNameCounts)
{
    struct Case {
        const char* name;
        const char* link;
    };
    const Case cases[] = {
        {"Tools\\Remove Acme.v2.exe", "Remove Acme.v2.lnk"},
        {"C:\\odd.folder\\NoDot", "NoDot.lnk"},
        {"Remove", "Remove.lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInstaller fixture;
        // Folder code 0 has no base: the sub-path alone is the folder, made with its parents.
        std::string folder = fixture.scratch / "menu\\Acme\\";
        fixture.WriteScript("UninstallFolder=0\r\nUninstallPath=" + folder + "\r\nUninstallName=" + c.name + "\r\n");

        fixture.installer.CreateUninstallShortcut("C:\\windows\\uninst.exe");
        std::string link = folder + c.link;
        ASSERT_TRUE(FileExists(link));
        ShortcutContent content = ReadShortcut(link);
        EXPECT_EQ(content.description, c.link);
        EXPECT_EQ(content.arguments, fixture.log);
        std::vector<std::string> expected = {"Folders|" + folder + "=1", "Shortcuts|" + link + "=1"};
        EXPECT_EQ(SortedIniLines(fixture.log), expected);
    }
}

TEST(CreateUninstallShortcut, ArgumentsAreTheLogPathExactlyAndFailuresAreSilent)
{
    ScriptedInstaller fixture;
    const ScratchFolder& scratch = fixture.scratch;
    fixture.WriteScript("UninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\n");
    // The log path passed on as it stands (no quotes added).
    const std::string& log = fixture.log;

    fixture.installer.CreateUninstallShortcut("C:\\no such folder\\uninst.exe");
    std::string link = scratch / "menu\\Uninstall.lnk";
    ShortcutContent content = ReadShortcut(link);
    EXPECT_EQ(content.arguments, log);
    EXPECT_EQ(content.target, "C:\\no such folder\\uninst.exe");

    // A name that makes the shortcut path too long: nothing saved, both still recorded.
    std::string longName(250, 'u');
    fixture.WriteScript("UninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu2\r\nUninstallName=" + longName +
                        "\r\n");
    fixture.installer.CreateUninstallShortcut("C:\\windows\\uninst.exe");
    std::string folder2 = scratch / "menu2\\";
    EXPECT_TRUE(FolderExists(folder2));
    std::vector<std::string> expected = {
        "Folders|" + folder2 + "=1",
        "Folders|" + scratch.Path() + "menu\\=1",
        "Shortcuts|" + folder2 + longName + ".lnk=1",
        "Shortcuts|" + link + "=1",
    };
    EXPECT_EQ(SortedIniLines(log), expected);
}
