// The data archive assembled from its first part and continuation volumes, with the real
// volume prompt answered by the scripted user.
#include <gtest/gtest.h>

#include "support/archive_entries.h"
#include "archive/volume.h"
#include "engine/setup_archive.h"
#include "framework/resources.h"
#include "framework/win_app.h"
#include "support/win32/modal_driver.h"
#include "res/resource.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "ui_test_support.h"

namespace {

// A setup program file holding the first piece, and one volume file per further piece.
struct SpannedFixture {
    // Declared before archive and dest because their initializers use it, and members are
    // initialized in declaration order.
    ScratchFolder folder;
    std::vector<std::string> pieces;
    std::string archive = folder / "setup.exe";
    std::string dest = folder / "data.arc";
    ArchiveTrailer trailer;

    explicit SpannedFixture(std::vector<std::string> allPieces, bool bCompressFirst = false)
        : pieces(std::move(allPieces))
    {
        // The part count includes the first piece held in the setup program.
        trailer.nSpannedParts = static_cast<int32_t>(pieces.size());
        ArchiveWriter writer;
        writer.Open(archive);
        // 35 is the length of this text. The bytes come before the entry, so the entry's offset is
        // not zero.
        writer.AppendRaw("MZ program bytes before the entries", 35);
        const std::string& first = pieces[0];
        // The offset where the first piece's entry starts, which extraction reads back from the
        // trailer.
        trailer.nSpannedOffset = bCompressFirst ? AppendCompressed(writer, first.data(), first.size())
                                                : AppendStored(writer, first.data(), first.size());
        writer.WriteTrailer(trailer);
        writer.Close();
        // Piece k goes to Volume(k), so the second piece (k = 1) becomes setup2.vol.
        for (size_t k = 1; k < pieces.size(); ++k)
            WriteVolumeFile(Volume(static_cast<int>(k)), pieces[k].data(), pieces[k].size(), static_cast<int32_t>(k));
    }
    // The file of continuation volume k (volume number k + 1).
    std::string Volume(int k) const { return folder / ("setup" + std::to_string(k + 1) + ".vol"); }
    // The bytes the destination should hold after the first nPieces pieces have been extracted.
    std::string Joined(size_t nPieces) const
    {
        std::string all;
        for (size_t i = 0; i < nPieces; ++i)
            all += pieces[i];
        return all;
    }
    bool Run()
    {
        // The first part is read through the handle held on the setup program, and the run gives
        // a new, empty destination; the script records no sums.
        CRunReport report;
        CSetupArchive setup(report);
        ArchiveTrailer held;
        setup.Open(archive.c_str(), &held);
        CFile out;
        // The destination is opened fresh; the test over an old file expects only the joined
        // pieces to remain.
        if (!out.Open(dest.c_str(), CFile::modeCreate | CFile::modeReadWrite))
            return false;
        // Returns false when the user cancels a prompt or extraction fails; pieces already written
        // stay in the file.
        return setup.ExtractSpanned(trailer, IniText(), out);
    }
};

class CurrentFolder {
public:
    // The previous directory is restored on destruction, so relative suggestions such as
    // .\setup2.vol resolve in the scratch folder only during the test.
    explicit CurrentFolder(const std::string& path)
    {
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(path.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryA(m_previous); }

private:
    char m_previous[MAX_PATH] = "";
};

struct SinglePartCase {
    const char* name;
    int32_t nParts;
    bool bBadOffset;
    bool bExpected;
};

TEST(SpannedExtraction, WithoutContinuationVolumesNoPromptIsShown)
{
    // Part counts of one, zero or below mean no continuation volumes, and the first part alone is
    // extracted. A bad offset fails before any prompt appears.
    const SinglePartCase cases[] = {
        {"one part", 1, false, true},
        {"zero parts", 0, false, true},
        {"negative parts", -3, false, true},
        {"first part unreadable, more parts", 3, true, false},
    };
    for (const SinglePartCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpannedFixture fixture({"the only piece"});
        fixture.trailer.nSpannedParts = c.nParts;
        if (c.bBadOffset)
            fixture.trailer.nSpannedOffset = 7;  // no entry header there
        // An empty script, so every dialog would be unexpected, and Seen() must stay empty.
        ModalDriver user({});
        EXPECT_EQ(fixture.Run(), c.bExpected);
        EXPECT_TRUE(user.Seen().empty());
        if (c.bExpected) {
            EXPECT_EQ(ReadFileBytes(fixture.dest), "the only piece");
        }
    }
}

TEST(SpannedExtraction, PiecesAreJoinedByteForByteOverAnOldFile)
{
    // The middle piece spans several copy chunks; the first part is compressed.
    SpannedFixture fixture({TextBytes(3000, 5), RandomBytes(2 * kVolumeCopyChunkSize + 777, 9), "tail"}, true);
    WriteFileBytes(fixture.dest, "stale content that must not survive");
    CurrentFolder here(fixture.folder.Path());  // the suggestion .\setup2.vol is found by just OK
    ModalDriver user({Press(IDOK), TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(2), IDOK)});
    EXPECT_TRUE(fixture.Run());
    EXPECT_TRUE(ReadFileBytes(fixture.dest) == fixture.Joined(3));
    ASSERT_EQ(user.Seen().size(), 2u);
    EXPECT_EQ(user.Seen()[0].volumePath, ".\\setup2.vol");
    // The prompt is the resource string, then a space, the volume number and a period.
    EXPECT_EQ(user.Seen()[0].volumePrompt, ResourceString(IDS_VOLUME_PROMPT) + " 2.");
    EXPECT_EQ(user.Seen()[1].volumePath, ".\\setup3.vol");
    EXPECT_EQ(user.Seen()[1].volumePrompt, ResourceString(IDS_VOLUME_PROMPT) + " 3.");
}

TEST(SpannedExtraction, AVolumeOfOnlyItsTrailerAddsNothing)
{
    // The empty middle piece makes setup2.vol a file holding only its trailer.
    SpannedFixture fixture({"first", "", "third"});
    ModalDriver user({TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(1), IDOK),
                      TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(2), IDOK)});
    EXPECT_TRUE(fixture.Run());
    EXPECT_EQ(ReadFileBytes(fixture.dest), "firstthird");
}

TEST(SpannedExtraction, AWrongFileBringsMessage8114AndThePromptAgain)
{
    CWinApp app("Acme Setup");
    SpannedFixture fixture({"one-", "two-", "three"});
    const std::string missing = fixture.folder / "no such volume.vol";
    // Each rejected answer (the wrong volume, then a missing file) shows a message to dismiss with
    // OK, and then the prompt offers setup2.vol again.
    ModalDriver user({
        TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(2), IDOK),  // volume number 3 for number 2
        Press(IDOK),
        TypeAndPress(IDC_VOLUME_PATH, missing, IDOK),
        Press(IDOK),
        TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(1), IDOK),
        TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(2), IDOK),
    });
    EXPECT_TRUE(fixture.Run());
    EXPECT_EQ(ReadFileBytes(fixture.dest), "one-two-three");
    const auto& seen = user.Seen();
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i : {1u, 3u}) {
        EXPECT_FALSE(seen[i].isVolumePrompt);
        // The message box caption is the application name given to CWinApp.
        EXPECT_EQ(seen[i].caption, "Acme Setup");
        EXPECT_TRUE(ShowsText(seen[i], ResourceString(IDS_WRONG_VOLUME)));
    }
    for (size_t i : {0u, 2u, 4u})
        EXPECT_EQ(seen[i].volumePath, ".\\setup2.vol");  // asked again from the suggestion
    EXPECT_EQ(seen[5].volumePath, ".\\setup3.vol");
    // No dialog appeared beyond the six scripted ones.
    EXPECT_EQ(user.Unexpected(), 0);
}

TEST(SpannedExtraction, CancellingVolumeFourKeepsTheFirstThreeParts)
{
    SpannedFixture fixture({"p1.", "p2.", "p3.", "p4."});
    ModalDriver user({TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(1), IDOK),
                      TypeAndPress(IDC_VOLUME_PATH, fixture.Volume(2), IDOK), Press(IDCANCEL)});
    EXPECT_FALSE(fixture.Run());
    EXPECT_EQ(ReadFileBytes(fixture.dest), "p1.p2.p3.");
    ASSERT_EQ(user.Seen().size(), 3u);
    EXPECT_EQ(user.Seen()[2].volumePath, ".\\setup4.vol");
}

// Resources from another module for the life of the object.
class ForeignResources {
public:
    // Points resource loading at kernel32's module, so the prompt's dialog template cannot be
    // found.
    explicit ForeignResources(const char* pszModule) { AfxSetResourceHandle(GetModuleHandleA(pszModule)); }
    ~ForeignResources() { AfxSetResourceHandle(nullptr); }
};

TEST(SpannedExtraction, APromptThatCannotBeShownEndsWithFailureInsteadOfAskingForever)
{
    SpannedFixture fixture({"first", "second"});
    ModalDriver user({});
    {
        ForeignResources noDialogs("kernel32.dll");  // holds no template 8129
        // Run gives up with false instead of showing the missing prompt again and again.
        EXPECT_FALSE(fixture.Run());
    }
    EXPECT_TRUE(user.Seen().empty());
    // The first piece was already written before the prompt failed.
    EXPECT_EQ(ReadFileBytes(fixture.dest), "first");
}

}  // namespace
