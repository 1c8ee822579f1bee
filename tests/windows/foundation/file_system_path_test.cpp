// FileSystemPath and its way back over the real system: the \\?\ form for long full paths, and
// files and folders beyond MAX_PATH made, read and removed through it.
#include <gtest/gtest.h>

#include <windows.h>
#include "framework/file.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"
#include "support/scratch_folder.h"

namespace {

// A path of exactly nLength characters: prefix, then 'a's, then suffix.
std::string PathOfLength(const std::string& prefix, size_t nLength, const std::string& suffix = "")
{
    return prefix + std::string(nLength - prefix.size() - suffix.size(), 'a') + suffix;
}

std::string Narrow(const std::wstring& wide)
{
    return Utf8FromWide(wide.c_str(), static_cast<int>(wide.size())).str();
}

}  // namespace

TEST(FileSystemPath, FormByLengthAndKind)
{
    const size_t nLong = kLongPathLength;
    const std::string below = PathOfLength("C:\\dir\\", nLong - 1);
    const std::string at = PathOfLength("C:\\dir\\", nLong);
    const std::string share = PathOfLength("\\\\server\\share\\", 300);
    const std::string relative = PathOfLength("dir\\", 300);
    const std::string prefixed = PathOfLength("\\\\?\\C:\\dir\\", 300);
    const std::string device = PathOfLength("\\\\.\\C:\\dir\\", 300);
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"", ""},
        {"C:\\Program Files\\Acme\\acme.exe", "C:\\Program Files\\Acme\\acme.exe"},
        // Short paths stay as they are, "." and "/" included: the system reads them itself.
        {"C:/Acme/./bin/../acme.exe", "C:/Acme/./bin/../acme.exe"},
        {below, below},
        {at, "\\\\?\\" + at},
        {PathOfLength("c:\\dir\\", 300, "\\"), "\\\\?\\" + PathOfLength("c:\\dir\\", 300, "\\")},
        {share, "\\\\?\\UNC\\" + share.substr(2)},
        {relative, relative},
        {prefixed, prefixed},
        {device, device},
        // The \\?\ form takes every character literally: the path is made full first.
        {"C:/dir/./x/../" + at.substr(7), "\\\\?\\" + at},
        {"C:\\dir\\\\" + at.substr(7), "\\\\?\\" + at},
        // UTF-8 in, UTF-16 out: the length counts UTF-16 units (each of these is one).
        {PathOfLength("C:\\\xCE\xB1\xCE\xB2\\", nLong + 2), "\\\\?\\" + PathOfLength("C:\\\xCE\xB1\xCE\xB2\\", nLong + 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(FileSystemPath(c.path.c_str())), c.expected) << c.path;
}

TEST(FileSystemPath, PathFromSystemDropsThePrefix)
{
    struct Case {
        const wchar_t* pszPath;
        const char* pszExpected;
    } cases[] = {
        {L"\\\\?\\C:\\Acme\\acme.exe", "C:\\Acme\\acme.exe"},
        {L"\\\\?\\UNC\\server\\share\\acme.exe", "\\\\server\\share\\acme.exe"},
        {L"C:\\Acme\\", "C:\\Acme\\"},
        {L"\\\\server\\share\\", "\\\\server\\share\\"},
        // A volume name is no drive path: it stays whole.
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\",
         "\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathFromSystem(c.pszPath), c.pszExpected);
}

TEST(FileSystemPath, FullPathNameOfAnyLength)
{
    const std::string deep = PathOfLength("C:\\dir\\", 400, "\\");
    EXPECT_EQ(FullPathName((deep + "x\\..\\.\\y").c_str()), deep + "y");
    EXPECT_EQ(FullPathName("C:/Acme/bin/../acme.exe"), "C:\\Acme\\acme.exe");

    wchar_t current[MAX_PATH] = L"";
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    CString strCurrent = Utf8FromWide(current);
    if (strCurrent.GetAt(strCurrent.GetLength() - 1) != '\\')
        strCurrent += "\\";
    const std::string name(300, 'r');
    EXPECT_EQ(FullPathName(name.c_str()), strCurrent + name.c_str());
}

// Folders one level at a time down past MAX_PATH, a file written, found, read back and renamed
// there, then all removed again: every step through FileSystemPath.
TEST(FileSystemPath, FilesAndFoldersBeyondMaxPath)
{
    ScratchFolder scratch;
    std::vector<std::string> folders;
    std::string folder = scratch.Path();
    while (folder.size() < 400) {
        folder += std::string(60, 'd') + "\\";
        folders.push_back(folder);
        ASSERT_TRUE(CreateDirectoryW(FileSystemPath(folder.c_str()).c_str(), nullptr)) << GetLastError();
    }
    const std::string file = folder + "acme.txt", renamed = folder + "acme.dat";
    {
        CFile out;
        ASSERT_TRUE(out.Open(file.c_str(), CFile::modeCreate | CFile::modeWrite));
        out.Write("long path", 9);
    }
    ASSERT_TRUE(MoveFileExW(FileSystemPath(file.c_str()).c_str(), FileSystemPath(renamed.c_str()).c_str(), 0));

    WIN32_FIND_DATAW found = {};
    HANDLE hFind = FindFirstFileW(FileSystemPath((folder + "*.dat").c_str()).c_str(), &found);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    FindClose(hFind);
    EXPECT_STREQ(found.cFileName, L"acme.dat");
    {
        CFile in;
        ASSERT_TRUE(in.Open(renamed.c_str(), CFile::modeRead));
        char buffer[16] = "";
        EXPECT_EQ(in.Read(buffer, sizeof buffer), 9u);
        EXPECT_EQ(std::string(buffer, 9), "long path");
    }
    EXPECT_TRUE(DeleteFileW(FileSystemPath(renamed.c_str()).c_str()));
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        EXPECT_TRUE(RemoveDirectoryW(FileSystemPath(it->c_str()).c_str())) << *it;
    EXPECT_TRUE(scratch.List().empty());
}
