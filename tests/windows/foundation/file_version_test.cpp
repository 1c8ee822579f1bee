// ReadFileVersion on the built uninstallers (PE32 and PE32+), on files without a version resource,
// and on the uninstaller cut short or damaged: no version then, and no read outside the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "framework/file.h"
#include "framework/file_version.h"
#include "res/uninstall_version.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/version_resource.h"

namespace {

// A folder the build names in the environment, as a path the test can open.
std::string FolderFromEnvironment(const char* pszName)
{
    char folder[MAX_PATH] = "";
    if (!GetEnvironmentVariableA(pszName, folder, MAX_PATH))
        throw std::runtime_error(std::string(pszName) + " is not set: the test does not know where uninst.exe is");
    return folder;
}

struct Reading {
    bool bFound;
    uint64_t nVersion;
};

Reading ReadVersionOf(const std::string& path)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone))
        throw std::runtime_error("cannot open " + path);
    Reading reading = {};
    reading.bFound = ReadFileVersion(file, &reading.nVersion);
    return reading;
}

// The version uninstall_version.h sets, as the fixed part holds it.
constexpr uint64_t kBuiltVersion = uint64_t(UNINSTALL_VERSION_MAJOR) << 48 |
                                   uint64_t(UNINSTALL_VERSION_MINOR) << 32 | uint64_t(UNINSTALL_VERSION_PATCH) << 16;

}  // namespace

TEST(FileVersion, TheBuiltUninstallersCarryTheVersionTheBuildSets)
{
    // The programs of this test architecture, and the 32-bit products (the same where the tests
    // run 32-bit programs).
    for (const char* pszFolder : {"ONESETUP_TEST_PROGRAMS", "ONESETUP_OUT_DIR"}) {
        SCOPED_TRACE(pszFolder);
        Reading reading = ReadVersionOf(FolderFromEnvironment(pszFolder) + "\\uninst.exe");
        EXPECT_TRUE(reading.bFound);
        EXPECT_EQ(reading.nVersion, kBuiltVersion);
    }
    EXPECT_EQ(FileVersionText(kBuiltVersion).str(), UNINSTALL_VERSION_TEXT ".0");
    EXPECT_EQ(FileVersionText(0x0001000200030004ull).str(), "1.2.3.4");
    EXPECT_EQ(FileVersionText(0xFFFF00000000FFFFull).str(), "65535.0.0.65535");
}

TEST(FileVersion, AFileWithoutAVersionResourceHasNone)
{
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string uninstaller = ReadFileBytes(FolderFromEnvironment("ONESETUP_TEST_PROGRAMS") + "\\uninst.exe");
    std::string noSignature = uninstaller;
    noSignature[FixedInfoOffset(uninstaller)] ^= 1;
    ScratchFolder scratch;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a program with resources but no version resource (this test program)", ReadFileBytes(self)},
        {"a version resource whose fixed part lacks its signature", noSignature},
        {"text", "uninstaller"},
        {"an empty file", ""},
        {"a DOS header alone", uninstaller.substr(0, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reading reading = ReadVersionOf(scratch.Write("file.exe", c.bytes));
        EXPECT_FALSE(reading.bFound);
        EXPECT_EQ(reading.nVersion, 0u);
    }
}

TEST(FileVersion, AnUninstallerCutShortHasAVersionOnlyWithItsWholeFixedPart)
{
    // Every length from the whole file down, in steps that land in each header and directory,
    // and the lengths around the fixed part's end: a version only with the whole fixed part.
    const std::string uninstaller = ReadFileBytes(FolderFromEnvironment("ONESETUP_TEST_PROGRAMS") + "\\uninst.exe");
    const size_t nFixedEnd = FixedInfoOffset(uninstaller) + 52;
    ScratchFolder scratch;
    CFile file;
    ASSERT_TRUE(file.Open(scratch.Write("cut.exe", uninstaller).c_str(), CFile::modeReadWrite));
    std::vector<size_t> lengths = {nFixedEnd, nFixedEnd - 1};
    for (size_t n = uninstaller.size(); n > 0; n -= n > 64 ? 61 : 1)
        lengths.push_back(n);
    // Longest first: the file is only ever cut shorter.
    std::sort(lengths.begin(), lengths.end(), std::greater<size_t>());
    for (size_t nLength : lengths) {
        SCOPED_TRACE(nLength);
        ASSERT_TRUE(file.SetLength(static_cast<int64_t>(nLength)));
        uint64_t nVersion = 1;
        bool bFound = ReadFileVersion(file, &nVersion);
        EXPECT_EQ(bFound, nLength >= nFixedEnd);
        EXPECT_EQ(nVersion, bFound ? kBuiltVersion : 0u);
        EXPECT_FALSE(file.HasError());
    }
}
