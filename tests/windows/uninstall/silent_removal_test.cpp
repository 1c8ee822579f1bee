// uninst.exe /S: the removal without any window, and its refusals, told by the exit code alone.
#include <gtest/gtest.h>

#include "installed_product.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "uninstall/exit_codes.h"
#include "uninstaller_run.h"

TEST(SilentRemoval, RemovesEverythingWithoutAWord)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // Two spellings of the same request: the switch before an unquoted log, and a lower-case
    // switch after a quoted log.
    for (const Case& c : {Case{"switch first", "/S ", ""}, Case{"switch last, lower case, quoted log", "\"", "\" /s"}}) {
        SCOPED_TRACE(c.name);
        InstalledProduct product;
        UninstallerRun run = RunUninstaller(UninstallerPath(), c.before + product.log + c.after);
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRemoved));
        // The streamed text is read only when the check fails, that is when a message exists.
        EXPECT_TRUE(run.messages.empty()) << run.messages.front().text;
        for (const std::string& file : product.recorded.files)
            EXPECT_FALSE(FileExists(file)) << file;
        for (const std::string& shortcut : product.recorded.shortcuts)
            EXPECT_FALSE(FileExists(shortcut)) << shortcut;
        EXPECT_FALSE(FolderExists(product.destination));
        EXPECT_FALSE(FolderExists(product.shortcutFolder));
        EXPECT_FALSE(FileExists(product.log));
    }
}

TEST(SilentRemoval, ARefusedLogIsTheExitCodeAlone)
{
    ScratchFolder scratch;
    std::string outside = scratch / "setup0.log";
    // A file in log form naming keep.txt, placed in the scratch folder rather than the Windows
    // folder.
    WriteFileBytes(outside, "[Files]\r\n" + (scratch / "keep.txt") + "=1\r\n");
    WriteFileBytes(scratch / "keep.txt", "kept");
    // Three refusals: a log outside the Windows folder, no log at all, and a missing log. Each
    // must exit with kExitRefused and show nothing.
    for (const std::string& arguments : {"/S " + outside, std::string("/S"), "/S " + (scratch / "missing.log")}) {
        SCOPED_TRACE(arguments);
        UninstallerRun run = RunUninstaller(UninstallerPath(), arguments);
        EXPECT_EQ(run.exitCode, static_cast<unsigned long>(kExitRefused));
        EXPECT_TRUE(run.messages.empty()) << run.messages.front().text;
    }
    // Being refused, the log's listed file is left untouched.
    EXPECT_EQ(ReadFileBytes(scratch / "keep.txt"), "kept");
    EXPECT_TRUE(FileExists(outside));
}
