// The program started at the end of a run: where it is looked for, how it is started.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include "engine/run_program.h"
#include "framework/file_system_path.h"
#include "script/folders.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path)
    {
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(path.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryA(m_previous); }

private:
    char m_previous[MAX_PATH] = "";
};

std::string OwnFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text = path;
    return text.substr(0, text.rfind('\\') + 1);
}

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

TEST(RunProgram, AValueNoEntryInstalledIsNeverTakenFromTheCurrentOrTheProgramsOwnFolder)
{
    ScratchFolder scratch;
    // Planted where a search in the default order would look first.
    const char* kPlanted = "planted-by-someone.exe";
    WriteFileBytes(scratch / kPlanted, "MZ not a program");
    std::string besideProgram = OwnFolder() + kPlanted;
    WriteFileBytes(besideProgram, "MZ not a program");
    CurrentFolder current(scratch.Path());

    EXPECT_EQ(FindProgramOutsideTheRun(kPlanted), "");
    EXPECT_EQ(FindProgramOutsideTheRun("planted-by-someone"), "");
    EXPECT_FALSE(StartProgram(kPlanted, false, ""));
    DeleteFileA(besideProgram.c_str());

    // The system's own programs are found, with or without the extension; absolute paths are
    // taken as they stand when they name a file.
    std::string cmd = Lower(GetSystemFolder().str() + "cmd.exe");
    EXPECT_EQ(Lower(FindProgramOutsideTheRun("cmd.exe").str()), cmd);
    EXPECT_EQ(Lower(FindProgramOutsideTheRun("CMD").str()), cmd);
    EXPECT_EQ(FindProgramOutsideTheRun((scratch / kPlanted).c_str()), (scratch / kPlanted).c_str());
    EXPECT_EQ(FindProgramOutsideTheRun((scratch / "missing.exe").c_str()), "");
    EXPECT_EQ(FindProgramOutsideTheRun(scratch.Path().c_str()), "") << "a folder is no program";
}

TEST(RunProgram, TheProgramStartsInItsOwnFolderWithItsPathQuoted)
{
    EXPECT_EQ(RunCommandLine("C:\\Program Files\\Acme\\acme.exe", "--first \"two words\""),
              "\"C:\\Program Files\\Acme\\acme.exe\" --first \"two words\"");
    EXPECT_EQ(RunCommandLine("C:\\acme.exe", ""), "\"C:\\acme.exe\" ");

    ScratchFolder scratch;
    std::string out = scratch / "folder.txt";
    CurrentFolder current(scratch.Path());
    ASSERT_TRUE(StartProgram(GetSystemFolder() + "cmd.exe", true, ("/c cd > \"" + out + "\"").c_str()));
    for (int i = 0; i < 200 && !(FileExists(out) && !ReadFileBytes(out).empty()); ++i)
        Sleep(50);
    ASSERT_TRUE(FileExists(out));
    std::string folder = ReadFileBytes(out);
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r' || folder.back() == '\\'))
        folder.pop_back();
    std::string system = GetSystemFolder().str();
    system.pop_back();
    EXPECT_EQ(Lower(folder), Lower(system));
}

// A program installed beyond MAX_PATH starts all the same, by its full path.
TEST(RunProgram, AProgramBeyondMaxPathStarts)
{
    ScratchFolder scratch;
    std::string folder = scratch.Path();
    while (folder.size() < 300) {
        folder += std::string(50, 'p') + "\\";
        ASSERT_TRUE(CreateDirectoryW(FileSystemPath(folder.c_str()).c_str(), nullptr)) << folder;
    }
    const std::string program = folder + "acme.exe";
    ASSERT_TRUE(CopyFileW(FileSystemPath((GetSystemFolder() + "cmd.exe").c_str()).c_str(),
                          FileSystemPath(program.c_str()).c_str(), FALSE));
    std::string out = scratch / "started.txt";
    ASSERT_TRUE(StartProgram(program.c_str(), true, ("/c echo started> \"" + out + "\"").c_str()));
    for (int i = 0; i < 200 && !(FileExists(out) && !ReadFileBytes(out).empty()); ++i)
        Sleep(50);
    EXPECT_EQ(ReadFileBytes(out), "started\r\n");
}
