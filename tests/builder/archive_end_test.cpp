// Finding the archive trailer of plain and signed setup programs, and PE headers that lie:
// every read must stay inside the file whatever the header says.
#include <gtest/gtest.h>

#include <cstring>
#include "archive/archive_end.h"

namespace {

// A file in memory whose reader fails the test when it is asked for bytes outside the file.
class MemoryBytes : public RandomAccessBytes {
public:
    explicit MemoryBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
    uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(uint64_t nOffset, void* p, size_t n) override
    {
        EXPECT_LE(nOffset, m_bytes.size());
        EXPECT_LE(n, m_bytes.size() - std::min<uint64_t>(nOffset, m_bytes.size()));
        if (nOffset > m_bytes.size() || n > m_bytes.size() - nOffset)
            return false;
        std::memcpy(p, m_bytes.data() + nOffset, n);
        return true;
    }

private:
    std::string m_bytes;
};

void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

void Put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

constexpr size_t kPeAt = 0x80;
constexpr size_t kOptionalAt = kPeAt + 24;

// The headers of a PE32 (bPlus false) or PE32+ file with 16 data directories, then filler.
std::string PeHeaders(bool bPlus, size_t nFiller = 1000)
{
    size_t nOptionalSize = bPlus ? 240 : 224;
    std::string s(kOptionalAt + nOptionalSize + nFiller, 'x');
    std::memset(&s[0], 0, kOptionalAt + nOptionalSize);
    s[0] = 'M';
    s[1] = 'Z';
    Put32(s, 0x3C, kPeAt);
    s.replace(kPeAt, 4, std::string("PE\0\0", 4));
    Put16(s, kPeAt + 20, static_cast<uint16_t>(nOptionalSize));
    Put16(s, kOptionalAt, bPlus ? 0x20B : 0x10B);
    Put32(s, kOptionalAt + (bPlus ? 108 : 92), 16);
    return s;
}

size_t SecurityEntryAt(bool bPlus)
{
    return kOptionalAt + (bPlus ? 112 : 96) + 4 * 8;
}

std::string Trailer(int32_t nScript)
{
    ArchiveTrailer t;
    t.nScriptOffset = nScript;
    t.nSpannedParts = 1;
    t.dwMagic = kArchiveTrailerMagic;
    unsigned char b[kArchiveTrailerSize];
    EncodeArchiveTrailer(t, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// A setup program as signing leaves it: headers, payload, trailer, nPad zero bytes, a table.
std::string Signed(bool bPlus, size_t nPad, size_t nTable = 1500)
{
    std::string s = PeHeaders(bPlus) + Trailer(777);
    size_t nTableAt = s.size() + nPad;
    s += std::string(nPad, '\0') + std::string(nTable, 'C');
    Put32(s, SecurityEntryAt(bPlus), static_cast<uint32_t>(nTableAt));
    Put32(s, SecurityEntryAt(bPlus) + 4, static_cast<uint32_t>(nTable));
    return s;
}

int64_t Find(const std::string& bytes, ArchiveTrailer* pTrailer = nullptr)
{
    MemoryBytes file(bytes);
    ArchiveTrailer t;
    int64_t nEnd = FindArchiveTrailer(file, &t);
    if (pTrailer)
        *pTrailer = t;
    return nEnd;
}

}  // namespace

TEST(ArchiveEnd, PlainSetupProgramEndsInItsTrailer)
{
    std::string s = PeHeaders(false) + Trailer(42);
    ArchiveTrailer t;
    EXPECT_EQ(Find(s, &t), int64_t(s.size()));
    EXPECT_EQ(t.nScriptOffset, 42);
}

TEST(ArchiveEnd, SignedSetupProgramKeepsItsTrailerBeforeTheTableAndPadding)
{
    for (bool bPlus : {false, true}) {
        for (size_t nPad = 0; nPad <= kMaxCertificatePadding; ++nPad) {
            std::string s = Signed(bPlus, nPad);
            MemoryBytes file(s);
            uint64_t nTable = 0;
            ASSERT_TRUE(FindCertificateTable(file, &nTable)) << bPlus << " " << nPad;
            EXPECT_EQ(nTable, s.size() - 1500);
            ArchiveTrailer t;
            EXPECT_EQ(Find(s, &t), int64_t(s.size() - 1500 - nPad)) << bPlus << " " << nPad;
            EXPECT_EQ(t.nScriptOffset, 777);
        }
    }
}

struct Lie {
    const char* name;
    void (*apply)(std::string& s);
};

class ArchiveEndRefuses : public ::testing::TestWithParam<Lie> {};

// Each lie is told in a signed PE32 setup program with 3 bytes of padding.
TEST_P(ArchiveEndRefuses, ALyingHeader)
{
    std::string s = Signed(false, 3);
    GetParam().apply(s);
    MemoryBytes file(s);
    uint64_t nTable = 0;
    EXPECT_FALSE(FindCertificateTable(file, &nTable) && Find(s) >= 0);
    EXPECT_EQ(Find(s), -1);
}

const size_t kEntry = SecurityEntryAt(false);

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveEndRefuses, ::testing::Values(
    Lie{"NoMz", [](std::string& s) { s[0] = 'N'; }},
    Lie{"PeOffsetPastTheEnd", [](std::string& s) { Put32(s, 0x3C, static_cast<uint32_t>(s.size() - 10)); }},
    Lie{"PeOffsetNearFourGigabytes", [](std::string& s) { Put32(s, 0x3C, 0xFFFFFFF0u); }},
    Lie{"NoPeSignature", [](std::string& s) { s[kPeAt + 2] = 'X'; }},
    Lie{"UnknownOptionalMagic", [](std::string& s) { Put16(s, kOptionalAt, 0x107); }},
    Lie{"OptionalHeaderTooSmallForTheEntry", [](std::string& s) { Put16(s, kPeAt + 20, 96 + 4 * 8 + 7); }},
    Lie{"FourDirectoriesOnly", [](std::string& s) { Put32(s, kOptionalAt + 92, 4); }},
    Lie{"EmptyTable", [](std::string& s) { Put32(s, kEntry + 4, 0); }},
    Lie{"TableNotAtTheEnd", [](std::string& s) { Put32(s, kEntry + 4, 1499); }},
    Lie{"TablePastTheEnd", [](std::string& s) { Put32(s, kEntry + 4, 1501); }},
    Lie{"TableSizeWrapsAround", [](std::string& s) { Put32(s, kEntry, 0xFFFFFFFFu); Put32(s, kEntry + 4, 0xFFFFFFFFu); }},
    Lie{"TableInsideTheHeaders", [](std::string& s) {
            Put32(s, kEntry, 16);
            Put32(s, kEntry + 4, static_cast<uint32_t>(s.size() - 16));
        }},
    Lie{"PaddingNotZero", [](std::string& s) { s[s.size() - 1500 - 2] = 1; }},
    Lie{"NoTrailerBeforeThePadding", [](std::string& s) { s[s.size() - 1500 - 3 - 1] = 7; }}),
    [](const ::testing::TestParamInfo<Lie>& info) { return std::string(info.param.name); });

TEST(ArchiveEnd, EveryCutAndEveryDamagedHeaderByteStaysInsideTheFile)
{
    // MemoryBytes fails the test on any read outside the file; nothing may crash either.
    for (bool bPlus : {false, true}) {
        std::string s = Signed(bPlus, 5);
        for (size_t n = 0; n < s.size(); n += (n < 600 ? 1 : 97))
            Find(s.substr(0, n));
        for (size_t at = 0; at < kOptionalAt + 240; ++at) {
            for (unsigned char v : {0x00, 0x7F, 0xFF}) {
                std::string damaged = s;
                damaged[at] = static_cast<char>(v);
                int64_t nEnd = Find(damaged);
                EXPECT_TRUE(nEnd == -1 || nEnd == int64_t(s.size() - 1500 - 5)) << at;
            }
        }
    }
}

TEST(ArchiveEnd, NeitherTrailerNorTableIsNoSetupProgram)
{
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(Find("MZ"), -1);
    EXPECT_EQ(Find(PeHeaders(true)), -1);
    ArchiveTrailer t;
    std::string s = PeHeaders(false) + Trailer(5);
    s[s.size() - 4] ^= 1;  // magic damaged: the last 24 bytes still reach the caller
    EXPECT_EQ(Find(s, &t), -1);
    EXPECT_EQ(t.nScriptOffset, 5);
}
