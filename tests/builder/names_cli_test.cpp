// The real mksetup on names: refused names stop the build with nothing written, links out of the
// source tree need --follow-links, dropped quotes are warned of, and init's names.
#include <gtest/gtest.h>

#include <filesystem>
#include "installed_tree.h"
#include "publisher.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// The standard project's lines: SourceDir= of Entry0 is on line 11.
const int kSourceDirLine = 11;

// Builds the "p.ini:N: " prefix the tool puts before a message tied to a project line, so At(11)
// gives "p.ini:11: "; tests search for it joined to the cause, which pins both the line and the
// start of the message.
std::string At(int line)
{
    return "p.ini:" + std::to_string(line) + ": ";
}

}  // namespace

// Each case adds one badly named file under the tree that Entry0's SourceDir expands, so the
// refusal must name the SourceDir line, end with exit code 2 and leave nothing under out.
TEST(MksetupNames, RefusedNameStopsTheBuildWithNothingWritten)
{
    // The cause is only the start of the message after the line prefix; the README.TXT case stops
    // at "(" because the tree already holds readme.txt, and only the clash of names differing in
    // case is pinned.
    struct Case {
        const char* file;  // added to the application tree
        const char* cause;
    };
    for (const Case& c : {Case{"app/what?.txt", "file name 'what?.txt' holds '?'"},
                          Case{"app/data/aux.txt", "file name 'aux.txt' is the device name AUX"},
                          Case{"app/README.TXT", "file 'readme.txt' and file 'README.TXT' ("},
                          Case{"app/report=v2.txt", "file name 'report=v2.txt' holds '='"},
                          Case{"app/data/trailing.", "file name 'trailing.' ends in a dot"}}) {
        // A fresh Publisher per case, so a file written for one case cannot be what makes the next
        // one fail.
        Publisher pub;
        pub.dir.Write(c.file, "x");
        pub.Project("");
        ToolRun run = pub.Build();
        EXPECT_EQ(run.exitCode, 2) << c.file << run.err;
        EXPECT_NE(run.err.find(At(kSourceDirLine) + c.cause), std::string::npos) << run.err;
        // An empty out folder shows the refusal comes before any setup file is written.
        EXPECT_TRUE(pub.dir.List("out").empty()) << c.file;
    }
}

TEST(MksetupNames, LinksOutOfTheTreeOnlyWithFollowLinks)
{
    Publisher pub;
    pub.dir.Write("private/key.txt", "secret");
    pub.dir.Write("private/docs/guide.txt", TextBytes(5000, 9));
    // The relative target is resolved from app/, so this file link points at private/key.txt,
    // outside the source tree.
    fs::create_symlink("../private/key.txt", pub.dir / "app/key.txt");
    // An absolute link to a folder outside the tree; once followed, its files install under
    // Acme\docs.
    fs::create_symlink(pub.dir / "private/docs", pub.dir / "app/docs");
    fs::create_symlink("readme.txt", pub.dir / "app/liesmich.txt");  // inside: always followed
    pub.Project("");

    // Without --follow-links either outside link is enough to stop the build.
    ToolRun refused = pub.Build();
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_NE(refused.err.find(At(kSourceDirLine) + "cannot pack "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("outside the source folder"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--follow-links"), std::string::npos) << refused.err;
    EXPECT_TRUE(pub.dir.List("out").empty());

    ToolRun followed = pub.Build({"--follow-links"});
    ASSERT_EQ(followed.exitCode, 0) << followed.err;
    // ReadTree reads through the file links only, so the file of the linked folder is added by
    // hand below.
    std::map<std::string, std::string> expected = ReadTree(pub.dir / "app", "Acme\\");  // file links read through
    expected["Acme\\docs\\guide.txt"] = TextBytes(5000, 9);
    ScratchFolder work;
    std::map<std::string, std::string> installed = ExtractInstalledFiles(pub.dir / "out/setup.exe", work);
    EXPECT_EQ(installed, expected);
    // key.txt installs with the bytes of the file the link points to.
    EXPECT_EQ(installed["Acme\\key.txt"], "secret");
    EXPECT_EQ(installed["Acme\\liesmich.txt"], ReadFileBytes(pub.dir / "app/readme.txt"));

    // The option the error message suggests must also be listed in the build help.
    ToolRun help = RunMksetup({"build", "--help"}, pub.dir.Path());
    EXPECT_NE(help.out.find("--follow-links"), std::string::npos) << help.out;
}

// Values in quotes lose them when the setup program reads them: the build says so, with the line,
// and goes on, carrying the value as written.
TEST(MksetupNames, WarnsOfQuotesTheSetupProgramDrops)
{
    Publisher pub;
    pub.Project("Run=Acme.exe\nRunArgs=\"a b\"\nPublisher='Acme Inc'\nVersion=\"\"2.0\"\"\n"
                "UninstallName=Uninstall Acme 2.5\n");
    ToolRun build = pub.Build();
    ASSERT_EQ(build.exitCode, 0) << build.err;
    // Each expected warning carries the project line of its key and the "mksetup: warning: "
    // prefix; the build still exits 0.
    for (const std::string& warning :
         {At(8) + "RunArgs=\"a b\" is read by the setup program as 'a b': it drops a pair of quotes around a value; "
                  "write RunArgs=\"\"a b\"\" to keep them",
          At(9) + "Publisher='Acme Inc' is read by the setup program as 'Acme Inc'",
          At(11) + "UninstallName=Uninstall Acme 2.5 makes the shortcut 'Uninstall Acme 2.lnk'"})
        EXPECT_NE(build.err.find("mksetup: warning: " + warning), std::string::npos) << warning << "\n" << build.err;
    // Doubled quotes keep one pair: nothing to warn of.
    EXPECT_EQ(build.err.find("Version="), std::string::npos) << build.err;
    // list shows RunArgs exactly as written, quotes included, since the build carries the value
    // unchanged.
    ToolRun list = RunMksetup({"list", "out/setup.exe"}, pub.dir.Path());
    EXPECT_NE(list.out.find("RunArgs=\"a b\""), std::string::npos) << list.out;
}

TEST(MksetupNames, InitKeepsTheTitlesDotsAndRefusesTitlesWindowsCannotHold)
{
    struct Case {
        const char* title;
        int exitCode;
        const char* text;  // in the project, or in the error
    };
    // "Acme 2.5" gets an explicit .lnk so ".5" is not taken as the extension (compare the 2.lnk
    // warning above), "Acme" needs none, and the padded title is trimmed in every key.
    for (const Case& c : {Case{"Acme 2.5", 0, "UninstallName=Uninstall Acme 2.5.lnk\n"},
                          Case{"Acme", 0, "UninstallName=Uninstall Acme\n"},
                          Case{"  Acme v.3  ", 0, "TargetPath=Acme v.3\nUninstallFolder=7\nUninstallPath=Acme v.3\n"
                                                  "UninstallName=Uninstall Acme v.3.lnk\n"},
                          Case{"Acme 2.", 2, "the title 'Acme 2.' cannot be a Windows folder name: it ends in a dot"},
                          Case{"aux", 2, "it is the device name AUX"},
                          Case{"A=B", 2, "it holds '='"},
                          Case{"Acme: Pro", 2, "it holds ':'"}}) {
        Publisher pub;
        // init writes acme.ini in the Publisher's folder; on refusal the test checks that this
        // file does not exist.
        ToolRun init = RunMksetup({"init", "app", "-o", "acme.ini", "--title", c.title}, pub.dir.Path());
        ASSERT_EQ(init.exitCode, c.exitCode) << c.title << init.err;
        // Refused titles: the error holds the cause, and no project file is left behind.
        if (c.exitCode != 0) {
            EXPECT_NE(init.err.find(c.text), std::string::npos) << init.err;
            EXPECT_FALSE(fs::exists(pub.dir / "acme.ini"));
            continue;
        }
        EXPECT_NE(ReadFileBytes(pub.dir / "acme.ini").find(c.text), std::string::npos) << ReadFileBytes(pub.dir / "acme.ini");
        // The project builds without a word about its names.
        ToolRun build = RunMksetup({"build", "acme.ini", "-o", "out/setup.exe", "--stub", "stub.exe",
                                    "--uninstaller", "uninst.exe", "-q"}, pub.dir.Path());
        // -q together with an empty err shows init's names raise no warning when built.
        EXPECT_EQ(build.exitCode, 0) << build.err;
        EXPECT_EQ(build.err, "") << c.title;
    }
}

// Two programs of the main program's name: init names them all and says the build refuses the
// shortcut; the build then names both entries.
TEST(MksetupNames, InitNamesTheMainProgramsNamesakes)
{
    Publisher pub;
    // A second Acme.exe in a sub-folder gives the main program a namesake under the tree.
    pub.dir.Write("app/tools/Acme.exe", "MZ tool");
    ToolRun init = RunMksetup({"init", "app", "-o", "acme.ini", "--title", "Acme"}, pub.dir.Path());
    ASSERT_EQ(init.exitCode, 0) << init.err;
    EXPECT_NE(init.err.find("mksetup: warning: init: the main program Acme.exe has the name of tools/Acme.exe"),
              std::string::npos) << init.err;
    EXPECT_NE(init.out.find("shortcut to Acme.exe"), std::string::npos) << init.out;

    ToolRun build = RunMksetup({"build", "acme.ini", "-o", "out/setup.exe", "--stub", "stub.exe",
                                "--uninstaller", "uninst.exe", "-q"}, pub.dir.Path());
    // The shortcut names Acme.exe alone, which two file entries install, so the build refuses with
    // exit code 2 and lists both install paths with their project lines.
    EXPECT_EQ(build.exitCode, 2);
    EXPECT_NE(build.err.find("shortcut target 'Acme.exe' is installed by more than one earlier file entry: "
                             "[3]\\Acme\\Acme.exe (acme.ini:"), std::string::npos) << build.err;
    EXPECT_NE(build.err.find("[3]\\Acme\\tools\\Acme.exe (acme.ini:"), std::string::npos) << build.err;
    EXPECT_TRUE(pub.dir.List("out").empty());
}
