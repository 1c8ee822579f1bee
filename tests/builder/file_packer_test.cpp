// Parallel packing: which files are compressed, in memory or through spill files, that streams
// inflate back, order and errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <zlib.h>
#include "archive/archive_writer.h"
#include "archive/content_crc.h"
#include "support/extract_file.h"
#include "errors.h"
#include "image/file_packer.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

std::string Inflate(const std::string& stream, size_t nSize)
{
    std::string out(nSize, '\0');
    uLongf n = nSize;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(stream.data()),
                         stream.size()), Z_OK);
    out.resize(n);
    return out;
}

SourceFile Source(const std::string& path, const std::string& bytes, bool bCompress = true)
{
    return SourceFile{path, bytes.size(), bCompress, 1};
}

}  // namespace

TEST(FilePacker, CompressesOnlyWhatShrinksAndKeepsOrder)
{
    ScratchFolder dir;
    std::vector<std::string> contents;
    std::vector<SourceFile> files;
    std::vector<bool> expectCompressed;
    for (int i = 0; i < 24; ++i) {
        // Every third file is noise, every fifth has compression switched off, one is empty.
        std::string bytes = i == 7 ? std::string() : i % 3 == 0 ? RandomBytes(5000 + i, i) : TextBytes(20000 + 97 * i, i);
        bool bCompress = i % 5 != 0;
        contents.push_back(bytes);
        files.push_back(Source(dir.Write("f" + std::to_string(i), bytes), bytes, bCompress));
        expectCompressed.push_back(bCompress && i % 3 != 0 && i != 7);
    }
    // A tiny budget forces one compressed file at a time; many threads must still deliver in order.
    for (uint64_t budget : {uint64_t(1), uint64_t(512) << 20}) {
        PackOptions options;
        options.nThreads = 8;
        options.nMemoryBudget = budget;
        size_t next = 0;
        PackFiles(files, options, [&](size_t i, PackedFile& packed) {
            ASSERT_EQ(i, next++);
            EXPECT_EQ(packed.header.dwMagic, kArchiveEntryMagic);
            EXPECT_EQ(packed.header.nUncompressedSize, int32_t(contents[i].size()));
            EXPECT_EQ(!packed.IsStored(), expectCompressed[i]) << "file " << i;
            if (packed.IsStored()) {
                EXPECT_TRUE(packed.data.empty());
                EXPECT_EQ(packed.header.nStoredSize, int32_t(contents[i].size()));
            } else {
                EXPECT_LT(packed.data.size(), contents[i].size());
                EXPECT_EQ(packed.header.nStoredSize, int32_t(packed.data.size()));
                EXPECT_EQ(Inflate(packed.data, contents[i].size()), contents[i]);
            }
        });
        EXPECT_EQ(next, files.size());
    }
}

// Files above the in-memory limit (lowered here) are compressed through spill files, which leave
// nothing behind in their folder, and the setup program's reader gets every file back exactly.
TEST(FilePacker, LargeFilesCompressThroughSpillFiles)
{
    const uint64_t nLimit = 256 << 10;
    struct Case {
        const char* name;
        std::string bytes;
        bool bCompressed;
        bool bSpilled;
        int nMaxStoredPercent;  // of the content, for a spilled stream
    };
    const int nMiB = 1 << 20;
    // Pieces of noise go into the stream stored, the rest compressed: each switch either way
    // must leave a stream the reader takes, also when the last piece read is empty.
    const Case cases[] = {
        {"text above the limit", TextBytes(3 << 20, 5), true, true, 50},
        {"noise above the limit", RandomBytes(1 << 20, 6), false, false, 0},
        {"text just above the limit", TextBytes(nLimit + 1, 7), true, true, 50},
        {"text at the limit", TextBytes(nLimit, 8), true, false, 0},
        {"noise at the limit", RandomBytes(nLimit, 9), false, false, 0},
        {"text above the limit, twice", TextBytes(3 << 20, 5), true, true, 50},
        {"noise, text, noise, text", RandomBytes(nMiB, 10) + TextBytes(nMiB, 11) + RandomBytes(nMiB, 12) + TextBytes(nMiB / 2, 13),
         true, true, 75},
        {"text, noise, whole pieces", TextBytes(nMiB, 14) + RandomBytes(nMiB, 15), true, true, 75},
        {"noise, text, whole pieces", RandomBytes(nMiB, 16) + TextBytes(nMiB, 17), true, true, 75},
    };
    ScratchFolder dir;
    std::filesystem::create_directories(dir / "spill");
    std::vector<SourceFile> files;
    for (size_t i = 0; i < std::size(cases); ++i)
        files.push_back(Source(dir.Write("f" + std::to_string(i), cases[i].bytes), cases[i].bytes));
    PackOptions options;
    options.nThreads = 3;
    options.nInMemoryLimit = nLimit;
    options.spillFolder = dir / "spill";

    ArchiveWriter writer;
    writer.Open(dir / "archive.bin");
    writer.AppendRaw("stub", 4);
    std::vector<int32_t> offsets;
    PackFiles(files, options, [&](size_t i, PackedFile& packed) {
        const Case& c = cases[i];
        EXPECT_EQ(!packed.IsStored(), c.bCompressed) << c.name;
        EXPECT_EQ(packed.spill != nullptr, c.bSpilled) << c.name;
        EXPECT_EQ(packed.header.nUncompressedSize, int32_t(c.bytes.size())) << c.name;
        if (packed.spill) {
            EXPECT_TRUE(packed.data.empty());
            EXPECT_LT(int64_t(packed.header.nStoredSize) * 100, int64_t(c.bytes.size()) * c.nMaxStoredPercent) << c.name;
            // Asked of the open file, not of the folder: other workers may be between creating
            // their spill file and unlinking it.
            struct stat st;
            ASSERT_EQ(fstat(fileno(packed.spill.get()), &st), 0);
            EXPECT_EQ(st.st_nlink, 0u) << "spill files keep no name";
            offsets.push_back(writer.AppendEntry(packed.header, nullptr, 0));
            writer.AppendRawFrom(packed.spill.get(), uint64_t(packed.header.nStoredSize), "spill of " + files[i].path);
        } else if (!packed.IsStored()) {
            offsets.push_back(writer.AppendEntry(packed.header, packed.data.data(), packed.data.size()));
        } else {
            FILE* source = std::fopen(files[i].path.c_str(), "rb");
            ASSERT_NE(source, nullptr);
            offsets.push_back(writer.AppendStoredFrom(source, c.bytes.size(), files[i].path));
            std::fclose(source);
        }
    });
    writer.Close();
    ASSERT_EQ(offsets.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string dest = dir / ("out" + std::to_string(i));
        ASSERT_TRUE(ExtractArchiveEntry((dir / "archive.bin").c_str(), dest.c_str(), offsets[i], false)) << cases[i].name;
        EXPECT_TRUE(ReadFileBytes(dest) == cases[i].bytes) << cases[i].name;
    }
    EXPECT_EQ(dir.List("spill"), std::vector<std::string>());
}

// A spill folder that cannot take files is named in the error.
TEST(FilePacker, SpillFolderThatCannotTakeFilesIsNamed)
{
    ScratchFolder dir;
    std::string text = TextBytes(100000);
    std::vector<SourceFile> files = {Source(dir.Write("t", text), text)};
    PackOptions options;
    options.nInMemoryLimit = 1000;
    options.spillFolder = dir / "missing";
    try {
        PackFiles(files, options, [](size_t, PackedFile&) {});
        FAIL() << "no error for a missing spill folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir / "missing"), std::string::npos) << e.what();
    }
}

TEST(FilePacker, LevelZeroStoresEverything)
{
    ScratchFolder dir;
    std::string text = TextBytes(50000);
    std::vector<SourceFile> files = {Source(dir.Write("t", text), text)};
    PackOptions options;
    options.nLevel = 0;
    int nDelivered = 0;
    PackFiles(files, options, [&](size_t, PackedFile& packed) {
        ++nDelivered;
        EXPECT_TRUE(packed.IsStored());
        EXPECT_EQ(packed.header.nStoredSize, int32_t(text.size()));
    });
    EXPECT_EQ(nDelivered, 1);
}

TEST(FilePacker, SourceThatVanishedOrChangedIsNamed)
{
    ScratchFolder dir;
    std::string text = TextBytes(50000);
    std::vector<SourceFile> files = {Source(dir.Write("a", text), text), Source(dir.Write("gone", text), text),
                                     Source(dir.Write("shrunk", text), text)};
    std::remove(files[1].path.c_str());
    dir.Write("shrunk", text.substr(0, 100));
    for (size_t broken : {1, 2}) {
        std::vector<SourceFile> two = {files[0], files[broken]};
        try {
            PackFiles(two, PackOptions(), [](size_t, PackedFile&) {});
            FAIL() << "no error for " << files[broken].path;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(files[broken].path), std::string::npos) << e.what();
        }
    }
}

TEST(FilePacker, PackBufferStoresWhatDoesNotShrink)
{
    std::string text = TextBytes(4000), noise = RandomBytes(4000);
    PackedFile a = PackBuffer(text, 9), b = PackBuffer(noise, 9), c = PackBuffer(text, 0), d = PackBuffer("", 9);
    EXPECT_FALSE(a.IsStored());
    EXPECT_EQ(Inflate(a.data, text.size()), text);
    EXPECT_TRUE(b.IsStored());
    EXPECT_EQ(b.data, noise);
    EXPECT_TRUE(c.IsStored());
    EXPECT_EQ(c.data, text);
    EXPECT_TRUE(d.IsStored());
    EXPECT_EQ(d.header.nStoredSize, 0);
}

// Content made piece by piece (the setup script of a large tree) packs as the same bytes given
// whole would: whatever sizes the pieces come in, and stored when it does not shrink, for which
// it is made a second time.
TEST(FilePacker, PackProducedTakesContentInAnyPieces)
{
    const std::string text = TextBytes((5 << 20) / 2, 14), noise = RandomBytes((3 << 20) / 2, 15);
    const std::vector<size_t> cuts = {1, 7, 1 << 20, (1 << 20) + 3, 5000};  // sizes, repeated
    for (const std::string* content : {&text, &noise}) {
        int nProduced = 0;
        PackedFile packed = PackProduced(content->size(), 9, [&](const std::function<void(const char*, size_t)>& sink) {
            ++nProduced;
            size_t nAt = 0;
            for (size_t k = 0; nAt < content->size(); ++k) {
                size_t n = std::min(cuts[k % cuts.size()], content->size() - nAt);
                sink(content->data() + nAt, n);
                nAt += n;
            }
        });
        EXPECT_EQ(packed.nContentCrc, UpdateCrc32(0, content->data(), content->size()));
        if (content == &text) {
            EXPECT_FALSE(packed.IsStored());
            EXPECT_EQ(nProduced, 1);
            EXPECT_EQ(Inflate(packed.data, text.size()), text);
        } else {
            EXPECT_TRUE(packed.IsStored());
            EXPECT_EQ(nProduced, 2);
            EXPECT_EQ(packed.data, noise);
        }
    }
}
