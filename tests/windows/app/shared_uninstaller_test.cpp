// The uninstaller every product shares in the Windows folder: an install run replaces it only
// with an equal or newer version, and the product it installed uninstalls through the one left.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <stdexcept>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_run.h"
#include "engine/engine_literals.h"
#include "engine/work_folder.h"
#include "run_leftovers.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/setup_program.h"
#include "support/version_resource.h"
#include "support/win32/folder_listing.h"
#include "support/win32/installed_programs.h"
#include "support/win32/modal_driver.h"
#include "uninstall/exit_codes.h"

namespace {

// The uninst.exe built with this test program.
std::string BuiltUninstaller()
{
    char folder[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("ONESETUP_TEST_PROGRAMS", folder, MAX_PATH))
        throw std::runtime_error("ONESETUP_TEST_PROGRAMS is not set: the test does not know where uninst.exe is");
    return ReadFileBytes(std::string(folder) + "\\uninst.exe");
}

// This test program's own file: a Windows program with resources but no version resource, as
// uninstallers were before they carried one.
std::string ProgramWithoutVersion()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return ReadFileBytes(path);
}

// Runs a command line to its end; its exit code.
DWORD RunToEnd(const std::string& program, std::string commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start " + program);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD dwExitCode = 0;
    GetExitCodeProcess(process.hProcess, &dwExitCode);
    CloseHandle(process.hProcess);
    return dwExitCode;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(SharedUninstaller, ANewerOneStaysAndTheProductUninstallsThroughIt)
{
    const std::string built = BuiltUninstaller();
    const uint64_t nBuilt = FileVersionOf(built);
    ASSERT_GE(nBuilt >> 32, 1u) << "the test makes an older version by lowering the first half";
    struct Case {
        const char* what;
        std::string present;  // empty: no uninst.exe in the Windows folder
        bool bKept;
    };
    const Case cases[] = {
        {"none there", "", false},
        {"an older version, though its second half is higher",
         WithFileVersion(built, (nBuilt - (1ull << 32)) | 0xFFFFFFFF), false},
        {"one without a version resource", ProgramWithoutVersion(), false},
        {"the same version, another build", built + "another build", false},
        {"a newer version in the second half", WithFileVersion(built, nBuilt + 1), true},
        {"a newer version in the first half", WithFileVersion(built, (nBuilt & ~0xFFFFFFFFull) + (1ull << 32)), true},
    };
    const std::string id = "OneSetupTest.SharedUninstaller-" + std::to_string(GetCurrentProcessId());
    const std::string windowsFolder = GetWindowsFolder().c_str();
    const std::string uninstaller = windowsFolder + kUninstallFileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        WindowsFolderGuard windows;
        ProductKeyCleanup cleanup(id);
        DeleteFileA(uninstaller.c_str());
        if (!c.present.empty())
            WriteFileBytes(uninstaller, c.present);
        const std::string dest = scratch / "dest";
        const std::string script = "[Setup]\r\nTitle=Shared\r\nTargetFolder=0\r\nTargetPath=" + dest +
                                   "\r\nUninstallFolder=0\r\nUninstallPath=" + scratch.Path() + "menu\r\nProductId=" +
                                   id + "\r\nEntries=1\r\n[Entry0]\r\nKind=1\r\nFolder=0\r\nPath=" + dest +
                                   "\r\nFile=app.txt\r\nOffset=0\r\n";
        const std::string setup = WriteSetupProgram(scratch, script, "Hi", {StoredEntry("app")}, built);
        const std::string runLog = scratch / "run.txt";
        const std::vector<std::string> temporaryBefore = NamesMatching(windowsFolder + "~*.tmp");

        ModalDriver driver({});
        EXPECT_EQ(RunSetupProgram(setup.c_str(), ParseCommandLine(("/S /LOG=" + runLog).c_str())), kExitInstalled);
        EXPECT_EQ(driver.Unexpected(), 0);
        ASSERT_EQ(ReadFileBytes(dest + "\\app.txt"), "app");

        // Byte for byte the newer one, or the carried one in place of what was there.
        EXPECT_TRUE(ReadFileBytes(uninstaller) == (c.bKept ? c.present : built));
        const std::string account = ReadFileBytes(runLog);
        const std::string kept = "Uninstaller kept: " + uninstaller + " is version ";
        if (c.bKept) {
            EXPECT_TRUE(Contains(account, kept + VersionText(FileVersionOf(c.present)) +
                                              ", newer than this setup program's " + VersionText(nBuilt) + "\r\n"))
                << account;
            EXPECT_FALSE(Contains(account, "File: " + uninstaller)) << account;
        } else {
            EXPECT_TRUE(Contains(account, "File: " + uninstaller + "\r\n")) << account;
            EXPECT_FALSE(Contains(account, kept)) << account;
        }
        // The carried one, written beside it first, is gone either way.
        EXPECT_EQ(NamesMatching(windowsFolder + "~*.tmp"), temporaryBefore);

        // The product's entry names that uninstaller, which removes the product.
        const std::string quiet = ReadStringValue(IsProcessElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                                  UninstallSubKey(id), "QuietUninstallString");
        ASSERT_EQ(quiet.rfind("\"" + uninstaller + "\" /S ", 0), 0u) << quiet;
        EXPECT_EQ(RunToEnd(uninstaller, quiet), static_cast<DWORD>(kExitRemoved));
        EXPECT_FALSE(FileExists(dest + "\\app.txt"));
        EXPECT_FALSE(FolderExists(dest));
        EXPECT_TRUE(ReadFileBytes(uninstaller) == (c.bKept ? c.present : built));
    }
}
