// A run that fails or is cancelled after it has changed something puts the machine back: the
// destination tree, the Windows folder (the shared uninstaller, the logs) and the product's entry
// afterwards are those from before, byte for byte, for a fresh install and for an update, whether
// the first, a middle or the last file fails.
#include <gtest/gtest.h>
#include <windows.h>
#include <map>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/setup_run.h"
#include "engine/engine_literals.h"
#include "framework/process_token.h"
#include "run_leftovers.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/setup_program.h"
#include "support/win32/folder_listing.h"
#include "support/win32/installed_programs.h"
#include "support/win32/modal_driver.h"

namespace {

// Every file and folder below folder, by path, with its bytes ("<dir>" for a folder) and whether
// it is read-only.
using Tree = std::map<std::string, std::string>;

void AddTree(const std::string& folder, Tree* pTree)
{
    for (const std::string& name : NamesMatching(folder + "\\*")) {
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        const DWORD dwAttributes = GetFileAttributesA(path.c_str());
        if (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*pTree)[path] = "<dir>";
            AddTree(path, pTree);
        } else {
            (*pTree)[path] = ReadFileBytes(path) + ((dwAttributes & FILE_ATTRIBUTE_READONLY) ? " <read-only>" : "");
        }
    }
}

// What a run may change: the scratch folder's tree, the Windows folder's logs and uninstaller,
// and the product's entry.
Tree Machine(const ScratchFolder& scratch, const std::string& id)
{
    Tree tree;
    AddTree(scratch.Path().substr(0, scratch.Path().size() - 1), &tree);
    const std::string windows = GetWindowsFolder().c_str();
    for (const std::string& name : NamesMatching(windows + "setup*.log"))
        tree[windows + name] = ReadFileBytes(windows + name);
    for (const std::string& name : NamesMatching(windows + kUninstallFileName))
        tree[windows + name] = ReadFileBytes(windows + name);
    const HKEY hRoot = IsProcessElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    for (const char* value : {"DisplayName", "DisplayVersion", "UninstallString", "InstallLocation"})
        tree[std::string("registry:") + value] = ReadStringValue(hRoot, UninstallSubKey(id), value);
    return tree;
}

int RunSilently(const std::string& setup)
{
    ModalDriver driver({});
    int nExitCode = RunSetupProgram(setup.c_str(), ParseCommandLine("/S"));
    EXPECT_EQ(driver.Unexpected(), 0);
    return nExitCode;
}

constexpr int kFiles = 5;

// Version v of the product: kFiles files in dest (the last two in dest\bin), a shortcut in menu
// after the third; entry nBroken (0-based among the files, -1 for none) carries a CRC its
// content does not have.
std::string WriteVersion(const ScratchFolder& programFolder, const ScratchFolder& scratch, const std::string& id,
                         const std::string& v, int nBroken)
{
    std::string entries, data;
    int n = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string content = "file " + std::to_string(i) + " of version " + v;
        entries += "[Entry" + std::to_string(n++) + "]\r\nKind=1\r\nFolder=0\r\nPath=" + scratch / "dest" +
                   (i >= 3 ? "\\bin" : "") + "\r\nFile=f" + std::to_string(i) + ".txt\r\nOffset=" +
                   std::to_string(data.size()) + "\r\nCRC=" + CrcText(i == nBroken ? "not this" : content) + "\r\n";
        data += StoredEntry(content);
        if (i == 2)
            entries += "[Entry" + std::to_string(n++) + "]\r\nKind=2\r\nFolder=0\r\nPath=" + scratch / "menu" +
                       "\r\nShortcut=Acme " + v + "\r\nTarget=f0.txt\r\n";
    }
    const std::string script = "[Setup]\r\nTitle=Acme\r\nTargetFolder=0\r\nTargetPath=" + scratch / "dest" +
                               "\r\nUninstallFolder=0\r\nUninstallPath=" + scratch / "menu" + "\r\nEntries=" +
                               std::to_string(n) + "\r\nProductId=" + id + "\r\nVersion=" + v + "\r\n" + entries;
    return WriteSetupProgram(programFolder, script, "Acme.", {data}, "uninstaller " + v);
}

}  // namespace

TEST(RollBack, AFailedRunLeavesTheMachineAsItWasBeforeIt)
{
    const std::string id = "OneSetupTest.RollBack-" + std::to_string(GetCurrentProcessId());
    struct Case {
        const char* what;
        bool bUpdate;
        int nBroken;  // the file that fails, 0-based
    };
    const Case cases[] = {
        {"fresh install, the first file", false, 0},
        {"fresh install, a middle file", false, 2},
        {"fresh install, the last file", false, kFiles - 1},
        {"update, the first file", true, 0},
        {"update, a middle file", true, 3},
        {"update, the last file", true, kFiles - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch, one, two;
        WindowsFolderGuard windows;
        ProductKeyCleanup cleanup(id);
        // A file of the user's in the destination, read-only, which a file of the product replaces.
        scratch.Write("dest\\f1.txt", "the user's own");
        ASSERT_TRUE(SetFileAttributesA((scratch / "dest\\f1.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        if (c.bUpdate) {
            ASSERT_TRUE(SetFileAttributesA((scratch / "dest\\f1.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
            ASSERT_EQ(RunSilently(WriteVersion(one, scratch, id, "1.0", -1)), kExitInstalled);
        }
        const Tree before = Machine(scratch, id);

        EXPECT_EQ(RunSilently(WriteVersion(two, scratch, id, "2.0", c.nBroken)), kExitFileNotWritten);
        EXPECT_EQ(Machine(scratch, id), before);
    }
}
