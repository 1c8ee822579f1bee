// Parallel packing: which files are compressed, that streams inflate back, order and errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <zlib.h>
#include "errors.h"
#include "file_packer.h"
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
    return SourceFile{path, bytes.size(), bCompress, "test"};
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
