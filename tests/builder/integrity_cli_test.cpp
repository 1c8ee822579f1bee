// The real mksetup on real files: the checksums every build records and verify checks, a
// volume of another build told apart, and output replaced all together or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include "archive/content_crc.h"
#include "image/build_sums.h"
#include "installed_tree.h"
#include "publisher.h"
#include "support/setup_program.h"

namespace fs = std::filesystem;

namespace {

// Damages one byte, counted from the end when nAt is negative.
void FlipByte(const std::string& path, long nAt)
{
    std::string bytes = ReadFileBytes(path);
    bytes[nAt < 0 ? bytes.size() + nAt : size_t(nAt)] ^= 0x55;
    WriteFileBytes(path, bytes);
}

std::string FileCrc(const std::string& path)
{
    std::string bytes = ReadFileBytes(path);
    return CrcText(UpdateCrc32(0, bytes.data(), bytes.size()));
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(MksetupSums, EveryFileAndPartIsRecordedWithTheBuildsIdentity)
{
    Publisher pub;
    pub.Project("VolumeSize=64k\nCompression=0\n");
    ASSERT_EQ(pub.Build().exitCode, 0);
    ToolRun list = RunMksetup({"list", "out/setup.exe"}, pub.dir.Path());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    for (const char* file : {"Acme.exe", "readme.txt", "empty.txt", "data/levels/one.dat", "data/two.dat"})
        EXPECT_TRUE(Has(list.out, "\r\nCRC=" + FileCrc(pub.dir / (std::string("app/") + file)) + "\r\n")) << file;
    EXPECT_TRUE(Has(list.out, "\r\nCRC=00000000\r\n"));  // the empty file
    std::smatch id;
    EXPECT_TRUE(std::regex_search(list.out, id, std::regex("\r\nBuildId=[0-9A-F]{16}\r\n"))) << list.out;
    // Each volume's sum is over its bytes before the 8-byte trailer.
    std::vector<std::string> volumes = pub.dir.List("out");
    ASSERT_GE(volumes.size(), 3u);
    for (size_t n = 2; n <= volumes.size(); ++n) {
        std::string bytes = ReadFileBytes(pub.dir / ("out/setup" + std::to_string(n) + ".vol"));
        std::string expected = CrcText(UpdateCrc32(0, bytes.data(), bytes.size() - 8));
        EXPECT_TRUE(Has(list.out, "\r\nVolume" + std::to_string(n) + "CRC=" + expected + "\r\n")) << n;
    }
    EXPECT_TRUE(Has(list.out, "\r\nVolume1CRC="));
    EXPECT_FALSE(Has(list.out, "Volume" + std::to_string(volumes.size() + 1) + "CRC="));
    // Every file still fits VolumeSize.
    for (const std::string& name : volumes)
        EXPECT_LE(fs::file_size(pub.dir / ("out/" + name)), 64u * 1024) << name;
}

struct StoredDamage {
    const char* name;
    const char* setupKeys;
    const char* file;        // in out/
    const char* inside;      // the app file whose stored bytes are damaged, or null: nAt from the end
    long nAt;
    std::vector<const char*> problems;
};

// Where file holds the stored bytes of source: the middle of a sample from the source's middle.
long StoredBytesAt(const std::string& file, const std::string& source)
{
    std::string content = ReadFileBytes(source);
    size_t at = ReadFileBytes(file).find(content.substr(content.size() / 2, 64));
    EXPECT_NE(at, std::string::npos) << source << " is not stored in " << file;
    return at == std::string::npos ? 0 : long(at + 32);
}

class MksetupSumsFind : public ::testing::TestWithParam<StoredDamage> {};

// Stored data has no zlib check of its own: only the sums tell.
TEST_P(MksetupSumsFind, OneFlippedByteInStoredData)
{
    Publisher pub;
    pub.Project(GetParam().setupKeys);
    ASSERT_EQ(pub.Build().exitCode, 0);
    ASSERT_EQ(RunMksetup({"verify", "out/setup.exe"}, pub.dir.Path()).exitCode, 0);
    std::string target = pub.dir / (std::string("out/") + GetParam().file);
    const char* inside = GetParam().inside;
    FlipByte(target, inside ? StoredBytesAt(target, pub.dir / (std::string("app/") + inside)) : GetParam().nAt);
    ToolRun run = RunMksetup({"verify", "out/setup.exe"}, pub.dir.Path());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    for (const char* problem : GetParam().problems)
        EXPECT_TRUE(Has(run.out, problem)) << problem << " missing in\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, MksetupSumsFind, ::testing::Values(
    StoredDamage{"OneFileStoredEverything", "Compression=0\n", "setup.exe", "Acme.exe", 0,
                 {"Entry0 [3]\\Acme\\Acme.exe: its content's CRC-32 is ", "the setup script records ",
                  "data archive, part 1: its CRC-32 is "}},
    StoredDamage{"IncompressibleFile", "", "setup.exe", "Acme.exe", 0,
                 {"Entry0 [3]\\Acme\\Acme.exe: its content's CRC-32 is ", "data archive, part 1: its CRC-32 is "}},
    StoredDamage{"InAVolume", "VolumeSize=100k\nCompression=0\n", "setup3.vol", nullptr, -5000,
                 {"content's CRC-32 is ", "setup3.vol: its CRC-32 is ", "(damaged, or a volume of another build)"}}),
    [](const ::testing::TestParamInfo<StoredDamage>& info) { return std::string(info.param.name); });

TEST(MksetupSums, SetupProgramWithoutSumsVerifiesAsBefore)
{
    ScratchFolder dir;
    std::string data = StoredEntry("hello") + StoredEntry(std::string(3000, 'z'));
    std::string script = "[Setup]\r\nTitle=Old\r\nTargetFolder=3\r\nEntries=2\r\n"
                         "[Entry0]\r\nKind=1\r\nFolder=3\r\nFile=a.txt\r\nOffset=0\r\n"
                         "[Entry1]\r\nKind=1\r\nFolder=3\r\nFile=b.txt\r\nOffset=21\r\n";
    std::string setup = WriteSetupProgram(dir, script, "old", {data.substr(0, 1000), data.substr(1000)});
    ToolRun run = RunMksetup({"verify", setup}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "OK (2 files, 2 parts)")) << run.out;
}

// A count no script can hold is named by verify and list, which do not walk it.
TEST(MksetupSums, AnEntryCountBeyondWhatAScriptHoldsIsAProblem)
{
    ScratchFolder dir;
    std::string script = "[Setup]\r\nTitle=Old\r\nTargetFolder=3\r\nEntries=2147483647\r\n"
                         "[Entry0]\r\nKind=1\r\nFolder=3\r\nFile=a.txt\r\nOffset=0\r\n";
    std::string setup = WriteSetupProgram(dir, script, "old", {StoredEntry("hello")});
    const std::string problem = "setup script: Entries=2147483647 is more entries than a setup script can hold";
    ToolRun verify = RunMksetup({"verify", setup}, dir.Path());
    EXPECT_EQ(verify.exitCode, 1) << verify.out << verify.err;
    EXPECT_TRUE(Has(verify.out, problem)) << verify.out;
    ToolRun list = RunMksetup({"list", setup}, dir.Path());
    EXPECT_EQ(list.exitCode, 0) << list.out << list.err;
    EXPECT_TRUE(Has(list.out, problem)) << list.out;
}

// Two setup programs built into one folder: the second one's volumes replace the first one's.
class TwoProducts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a needs four volumes of 64k, b one.
        pub.dir.Write("app/extra.bin", RandomBytes(100000, 22));
        pub.dir.Write("other/Other.exe", "MZ" + RandomBytes(100000, 21));
        pub.dir.Write("a.ini", "[Setup]\nTitle=A\nTargetFolder=3\nTargetPath=A\nUninstaller=uninst.exe\nVolumeSize=64k\n"
                               "[Entry0]\nKind=1\nFolder=3\nPath=A\nSourceDir=app\n");
        pub.dir.Write("b.ini", "[Setup]\nTitle=B\nTargetFolder=3\nTargetPath=B\nUninstaller=uninst.exe\nVolumeSize=64k\n"
                               "[Entry0]\nKind=1\nFolder=3\nPath=B\nSourceDir=other\n");
    }

    ToolRun Build(const char* project, const char* output)
    {
        return RunMksetup({"build", project, "-o", output, "--stub", "stub.exe", "-q"}, pub.dir.Path());
    }

    Publisher pub;
};

TEST_F(TwoProducts, AVolumeOfAnotherBuildIsNamedByVerifyAndWarnedOfByBuild)
{
    ToolRun a = Build("a.ini", "out/a.exe");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_FALSE(Has(a.err, "warning")) << a.err;
    ToolRun b = Build("b.ini", "out/b.exe");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_TRUE(Has(b.err, "mksetup: warning: replacing out/setup2.vol, which belonged to another setup program"))
        << b.err;
    // a's setup3.vol and beyond, which b does not need, are gone with a warning too.
    EXPECT_TRUE(Has(b.err, "mksetup: warning: removing out/setup4.vol")) << b.err;

    ToolRun verify = RunMksetup({"verify", "out/a.exe"}, pub.dir.Path());
    EXPECT_EQ(verify.exitCode, 1) << verify.out;
    EXPECT_TRUE(Has(verify.out, "setup2.vol: its CRC-32 is ")) << verify.out;
    EXPECT_TRUE(Has(verify.out, "(damaged, or a volume of another build)")) << verify.out;
    EXPECT_EQ(RunMksetup({"verify", "out/b.exe"}, pub.dir.Path()).exitCode, 0);
}

TEST_F(TwoProducts, RebuildingTheSameProgramReplacesItsOwnVolumesQuietlyAndRemovesStaleOnes)
{
    ASSERT_EQ(Build("a.ini", "out/a.exe").exitCode, 0);
    size_t nBefore = pub.dir.List("out").size();
    ASSERT_GE(nBefore, 4u);
    ToolRun again = Build("a.ini", "out/a.exe");
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_FALSE(Has(again.err, "warning")) << again.err;
    EXPECT_EQ(pub.dir.List("out").size(), nBefore);

    // Without VolumeSize the same program is one file: its volumes go, without a warning.
    pub.dir.Write("a.ini", "[Setup]\nTitle=A\nTargetFolder=3\nTargetPath=A\nUninstaller=uninst.exe\n"
                           "[Entry0]\nKind=1\nFolder=3\nPath=A\nSourceDir=app\n");
    ToolRun one = Build("a.ini", "out/a.exe");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_FALSE(Has(one.err, "warning")) << one.err;
    EXPECT_EQ(pub.dir.List("out"), std::vector<std::string>{"a.exe"});
    EXPECT_EQ(RunMksetup({"verify", "out/a.exe"}, pub.dir.Path()).exitCode, 0);
}

TEST_F(TwoProducts, AFailedCommitLeavesTheEarlierFilesAsTheyWere)
{
    // The earlier output: a's volumes, a stale volume, and a folder where the setup program
    // should go, so that its rename, the last step, fails.
    ASSERT_EQ(Build("a.ini", "out/a.exe").exitCode, 0);
    fs::rename(pub.dir / "out/a.exe", pub.dir / "a.exe");
    pub.dir.Write("out/setup9.vol", "stale");
    pub.dir.Write("out/b.exe/keep.txt", "a folder, not a file");
    std::vector<std::string> before = pub.dir.List("out");
    std::vector<std::string> bytes;
    for (const std::string& name : before)
        if (name != "b.exe")
            bytes.push_back(ReadFileBytes(pub.dir / ("out/" + name)));

    ToolRun b = Build("b.ini", "out/b.exe");
    EXPECT_EQ(b.exitCode, 1) << b.err;
    EXPECT_TRUE(Has(b.err, "cannot create out/b.exe: ")) << b.err;
    EXPECT_TRUE(Has(b.err, "the earlier files are unchanged")) << b.err;
    EXPECT_EQ(pub.dir.List("out"), before);  // and no staging folder left behind
    size_t i = 0;
    for (const std::string& name : before)
        if (name != "b.exe")
            EXPECT_TRUE(ReadFileBytes(pub.dir / ("out/" + name)) == bytes[i++]) << name;

    // Once the way is clear, the same build goes through.
    fs::remove_all(pub.dir / "out/b.exe");
    ASSERT_EQ(Build("b.ini", "out/b.exe").exitCode, 0);
    EXPECT_EQ(RunMksetup({"verify", "out/b.exe"}, pub.dir.Path()).exitCode, 0);
    EXPECT_FALSE(fs::exists(pub.dir / "out/setup9.vol"));
}
