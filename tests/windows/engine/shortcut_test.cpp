// Shortcut files written through the shell's link object, and the path functions behind their names.
#include <gtest/gtest.h>
#include <cstdlib>
#include <thread>
#include "engine/shortcut.h"
#include "engine_fixtures.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

TEST(PathFunctions, FileNameAndTitle)
{
    struct Case {
        const char* path;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"C:\\Acme\\acme.exe", "acme.exe", "acme"},
        {"acme.exe", "acme.exe", "acme"},                        // no backslash: the whole text
        {"C:\\Acme\\", "", ""},                                  // ends in a backslash
        {"C:\\Acme\\acme.tar.gz", "acme.tar.gz", "acme.tar"},    // only the last dot cuts
        {"C:\\Acme\\.profile", ".profile", ""},                  // the only dot comes first
        {"C:\\Acme\\README", "README", "README"},                // no dot
        {"C:\\Acme.v2\\bin.d\\README", "README", "README"},      // dots in folders play no part
        {"Tools\\Remove Acme.v2.exe", "Remove Acme.v2.exe", "Remove Acme.v2"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetPathFileName(c.path), c.name);
        EXPECT_EQ(GetPathFileTitle(c.path), c.title);
    }
}

TEST(CreateShortcut, WritesTargetArgumentsAndOwnNameAsDescription)
{
    ScratchFolder scratch;
    struct Case {
        std::string link;
        std::string target;
        std::string arguments;
    };
    const Case cases[] = {
        {"Acme Editor.lnk", "C:\\Program Files\\Acme Editor\\acme.exe", "--log \"C:\\windows\\setup0.log\""},
        {"no args.v1.lnk", "C:\\Program Files\\Acme Editor\\acme.exe", ""},  // empty arguments still written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::string path = scratch / c.link;
        ASSERT_TRUE(CreateShortcut(path.c_str(), c.target.c_str(), c.arguments.c_str()));
        ShortcutContent content = ReadShortcut(path);
        EXPECT_EQ(content.target, c.target);
        EXPECT_EQ(content.arguments, c.arguments);
        // The shortcut's own file name, extension included; not the target's name.
        EXPECT_EQ(content.description, c.link);
    }
}

TEST(CreateShortcut, SaveFailureWritesNothing)
{
    ScratchFolder scratch;
    std::string path = scratch / "missing folder\\Acme.lnk";
    EXPECT_FALSE(CreateShortcut(path.c_str(), "C:\\acme.exe", ""));
    EXPECT_FALSE(FileExists(path));
}

TEST(CreateShortcut, PathMustFitMaxPathWithTerminator)
{
    ScratchFolder scratch;
    // Names that make the whole path 259 characters (fits with its terminator) and 260 (does not).
    std::string base = scratch.Path();
    std::string fits = base + std::string(259 - base.size() - 4, 'a') + ".lnk";
    std::string tooLong = base + std::string(260 - base.size() - 4, 'b') + ".lnk";
    ASSERT_EQ(fits.size(), 259u);
    ASSERT_EQ(tooLong.size(), 260u);

    EXPECT_TRUE(CreateShortcut(fits.c_str(), "C:\\acme.exe", "x"));
    EXPECT_TRUE(FileExists(fits));
    EXPECT_FALSE(CreateShortcut(tooLong.c_str(), "C:\\acme.exe", "x"));
    EXPECT_FALSE(FileExists(tooLong));
}

TEST(CreateShortcut, TargetMustFitMaxPathWithTerminator)
{
    ScratchFolder scratch;
    std::string path = scratch / "Acme.lnk";
    // Targets of 259 characters (fit with their terminator) and 260 (do not): the longer one is
    // refused whole rather than cut.
    std::string fits = "C:\\" + std::string(259 - 3 - 4, 'a') + ".exe";
    std::string tooLong = "C:\\" + std::string(260 - 3 - 4, 'b') + ".exe";
    ASSERT_EQ(fits.size(), 259u);
    ASSERT_EQ(tooLong.size(), 260u);

    EXPECT_FALSE(CreateShortcut(path.c_str(), tooLong.c_str(), "x"));
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(CreateShortcut(path.c_str(), fits.c_str(), "x"));
    EXPECT_TRUE(FileExists(path));
}

TEST(CreateShortcut, WithoutComOnTheThreadWritesNothing)
{
    ScratchFolder scratch;
    std::string path = scratch / "Acme.lnk";
    bool bResult = true;
    // A fresh thread has no COM apartment, and the process has no multithreaded one.
    std::thread worker([&] { bResult = CreateShortcut(path.c_str(), "C:\\acme.exe", ""); });
    worker.join();
    EXPECT_FALSE(bResult);
    EXPECT_FALSE(FileExists(path));
}

// Leaves a shortcut where ONESETUP_LNK_EXPORT_DIR says (a Windows path), so that a reader
// that runs on the host can check it too; without the variable it stays in a scratch folder.
TEST(CreateShortcut, FileForHostReader)
{
    ScratchFolder scratch;
    const char* pszExport = std::getenv("ONESETUP_LNK_EXPORT_DIR");
    std::string folder = pszExport ? std::string(pszExport) + "\\" : scratch.Path();
    std::string path = folder + "Acme Editor.lnk";
    const char* pszTarget = "C:\\Program Files\\Acme Editor\\acme.exe";
    const char* pszArguments = "--log \"C:\\windows\\setup0.log\"";
    ASSERT_TRUE(CreateShortcut(path.c_str(), pszTarget, pszArguments));
    ShortcutContent content = ReadShortcut(path);
    EXPECT_EQ(content.target, pszTarget);
    EXPECT_EQ(content.arguments, pszArguments);
    EXPECT_EQ(content.description, "Acme Editor.lnk");
}
