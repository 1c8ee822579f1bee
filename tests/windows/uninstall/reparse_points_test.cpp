// Nothing is deleted through a link: the decision on real links in-process, the removal that
// leaves what lies behind one, and uninst.exe on an installed product with a linked folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <windows.h>

#include "installed_product.h"
#include "support/win32/linux_link.h"
#include "res/resource.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "uninstall/exit_codes.h"
#include "install_log/install_log.h"
#include "uninstall/removal.h"
#include "install_log/reparse_points.h"
#include "uninstaller_run.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The reason an item was left for, 0 when it was not reported.
unsigned ReasonLeft(const RemovalReport& report, const std::string& path)
{
    auto left = std::find_if(report.left.begin(), report.left.end(),
                             [&](const LeftItem& item) { return item.strPath == path.c_str(); });
    return left == report.left.end() ? 0 : left->nReasonId;
}

}  // namespace

TEST(ReparsePointsTest, TheFirstLinkOnAPath)
{
    ScratchFolder scratch;
    const std::string real = scratch / "real\\", other = scratch / "other\\";
    for (const std::string& folder : {real, real + "sub\\", other})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    WriteFileBytes(real + "f.txt", "f");
    WriteFileBytes(real + "sub\\g.txt", "g");
    // outer is a link to real, and inner, inside real, is a link to other, so a path through outer
    // and then inner passes two links.
    const std::string outer = scratch / "outer", inner = real + "inner";
    LinuxLink outerLink(outer, real);
    LinuxLink innerLink(inner, other);

    struct Case {
        const char* what;
        std::string path;
        std::string link;  // "" for none
    };
    const Case cases[] = {
        {"a plain file", real + "f.txt", ""},
        {"a plain folder", real + "sub\\", ""},
        {"a missing item in a plain folder", real + "none\\x.txt", ""},
        {"the scratch folder, from the drive down", scratch.Path(), ""},
        {"the link itself", outer, outer},
        {"the link with a final backslash", outer + "\\", outer},
        {"a file behind the link", outer + "\\f.txt", outer},
        {"a file two folders behind", outer + "\\sub\\g.txt", outer},
        {"a missing item behind the link", outer + "\\none\\x.txt", outer},
        {"the first of two links", outer + "\\inner\\x.txt", outer},
        {"a link deeper down", inner + "\\x.txt", inner},
        {"past the link and back by ..", outer + "\\..\\real\\f.txt", ""},
        {"doubled backslashes", scratch.Path() + "\\outer\\\\f.txt", outer},
        {"forward slashes", scratch.Path() + "outer/f.txt", outer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.path);
        // An empty expectation means no link was found on the path.
        EXPECT_EQ(ReparsePointOnPath(c.path.c_str()), c.link.c_str());
    }
}

TEST(ReparsePointsTest, TheRemovalLeavesWhatLiesBehindALink)
{
    ScratchFolder scratch;
    const std::string app = scratch / "App\\", mine = scratch / "Mine\\";
    for (const std::string& folder : {app, mine, mine + "empty\\", mine + "deep\\"})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    // The user's folder, reached from the product's through a link, holds names the log lists.
    for (const std::string& file : {app + "app.exe", mine + "one.map", mine + "deep\\two.map", mine + "x.lnk"})
        WriteFileBytes(file, "x");
    const std::string data = app + "data";
    LinuxLink link(data, mine);
    const std::string logPath = scratch / "setup.log";
    WriteInstallLog(logPath, {{app, data + "\\empty\\", data + "\\"},
                              {app + "app.exe", data + "\\one.map", data + "\\deep\\two.map"},
                              {data + "\\x.lnk"}});
    CInstallLog log;
    ASSERT_EQ(log.Read(logPath.c_str()), CInstallLog::logRead);

    // The progress callback is ignored; only the report is checked.
    RemovalReport report = RemoveLoggedItems(log, [](const CString&, int, int) {});

    // Each listed item behind the link is left with the link reason, and so is deep\, which is not
    // listed but holds a listed file.
    for (const std::string& path : {data + "\\one.map", data + "\\deep\\two.map", data + "\\x.lnk", data + "\\empty\\",
                                    data + "\\deep\\", data + "\\"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReasonLeft(report, path), static_cast<unsigned>(IDS_REASON_LINK));
    }
    // The link keeps the product's folder.
    EXPECT_EQ(ReasonLeft(report, app), static_cast<unsigned>(IDS_REASON_NOT_EMPTY));
    EXPECT_EQ(report.left.size(), 7u);
    // Only app.exe, the one listed file outside the link, is removed.
    EXPECT_EQ(report.nFilesRemoved, 1);
    EXPECT_FALSE(FileExists(app + "app.exe"));
    for (const std::string& file : {mine + "one.map", mine + "deep\\two.map", mine + "x.lnk"})
        EXPECT_TRUE(FileExists(file)) << file;
    for (const std::string& folder : {mine + "empty\\", mine + "deep\\"})
        EXPECT_TRUE(FolderExists(folder)) << folder;
    // The log is removed even though items were left.
    EXPECT_TRUE(report.bLogRemoved);
}

TEST(ReparsePointsTest, TheUninstallerDoesNotDeleteThroughALinkedFolder)
{
    ScratchFolder scratch;
    const std::string mine = scratch / "Mine\\";
    ASSERT_TRUE(CreateDirectoryA(mine.c_str(), nullptr));
    WriteFileBytes(mine + "spell.dll", "mine");
    InstalledProduct product;
    // bin\plugins\ becomes a link to the user's folder, which holds a file of the listed name.
    const std::string plugins = product.destination + "bin\\plugins";
    // The real plugins folder is emptied and removed so that the link can take its name.
    ASSERT_TRUE(DeleteFileA((plugins + "\\spell.dll").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(plugins.c_str()));
    LinuxLink link(plugins, mine);

    UninstallerRun run = product.RunUninstallShortcut();

    ASSERT_EQ(run.messages.size(), 2u);
    const std::string& summary = run.messages[1].text;
    // Items left behind the link make the run only partly removed.
    EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitPartlyRemoved)) << summary;
    const std::string reason = "  (" + UninstallerText(IDS_REASON_LINK) + ")";
    // Both the listed file behind the link and the linked folder itself, with a trailing
    // backslash, are reported.
    EXPECT_TRUE(Contains(summary, "\n" + plugins + "\\spell.dll" + reason)) << summary;
    EXPECT_TRUE(Contains(summary, "\n" + plugins + "\\" + reason)) << summary;
    // The user's file of the listed name keeps its content.
    EXPECT_EQ(ReadFileBytes(mine + "spell.dll"), "mine");
    EXPECT_FALSE(FileExists(product.destination + "bin\\tool.dll"));
    EXPECT_FALSE(FileExists(product.log));
}
