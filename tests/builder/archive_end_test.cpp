// Finding the archive trailer of plain and signed setup programs, and PE headers that lie:
// every read must stay inside the file whatever the header says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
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

// A certificate table: one WIN_CERTIFICATE holding a DER sequence of nContent bytes, then
// nAfter zero bytes, counted in its dwLength when bLengthCoversAfter.
std::string CertificateTable(size_t nContent, size_t nAfter = 0, bool bLengthCoversAfter = true)
{
    std::string t(8, '\0');
    t += std::string("\x30\x82", 2);
    t += static_cast<char>(nContent >> 8);
    t += static_cast<char>(nContent & 0xFF);
    t += std::string(nContent, 'C');
    Put32(t, 0, static_cast<uint32_t>(t.size() + (bLengthCoversAfter ? nAfter : 0)));
    Put16(t, 4, 0x0200);  // revision 2
    Put16(t, 6, 0x0002);  // PKCS#7 signed data
    return t + std::string(nAfter, '\0');
}

// Points the security directory of s (a PE32 or PE32+ file) at a table of nSize bytes at nAt.
void PointSecurityEntry(std::string& s, bool bPlus, size_t nAt, size_t nSize)
{
    Put32(s, SecurityEntryAt(bPlus), static_cast<uint32_t>(nAt));
    Put32(s, SecurityEntryAt(bPlus) + 4, static_cast<uint32_t>(nSize));
}

// A setup program as signing leaves it: headers, payload, trailer, nPad zero bytes, a table of
// 1500 bytes.
std::string Signed(bool bPlus, size_t nPad, const std::string& table = CertificateTable(1488))
{
    std::string s = PeHeaders(bPlus) + Trailer(777);
    size_t nTableAt = s.size() + nPad;
    s += std::string(nPad, '\0') + table;
    PointSecurityEntry(s, bPlus, nTableAt, table.size());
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

struct TableShape {
    const char* name;
    std::string table;
    bool bAccepted;
};

class CertificateTableShapes : public ::testing::TestWithParam<TableShape> {};

// Only what the signature's digest leaves out may follow the trailer: one signature and its
// alignment, nothing else.
TEST_P(CertificateTableShapes, OneSignatureAndZeroAlignmentOnly)
{
    std::string s = Signed(false, 3, GetParam().table);
    const char* pszProblem = nullptr;
    MemoryBytes file(s);
    ArchiveTrailer t;
    int64_t nEnd = FindArchiveTrailer(file, &t, &pszProblem);
    if (GetParam().bAccepted) {
        EXPECT_EQ(nEnd, int64_t(s.size() - GetParam().table.size() - 3));
        EXPECT_EQ(pszProblem, nullptr);
    } else {
        EXPECT_EQ(nEnd, -1);
        ASSERT_NE(pszProblem, nullptr);
        EXPECT_NE(std::string(pszProblem).find("certificate table"), std::string::npos) << pszProblem;
    }
}

std::string WithByte(std::string s, size_t nFromEnd, char c)
{
    s[s.size() - nFromEnd] = c;
    return s;
}

std::string WithLength(std::string s, uint32_t nLength)
{
    Put32(s, 0, nLength);
    return s;
}

std::vector<TableShape> Shapes()
{
    std::vector<TableShape> shapes;
    static const char* const kPadding[] = {"Padding0", "Padding1", "Padding2", "Padding3",
                                           "Padding4", "Padding5", "Padding6", "Padding7"};
    for (size_t n = 0; n <= 7; ++n) {
        shapes.push_back({kPadding[n], CertificateTable(1000, n), true});
        if (n > 0)
            shapes.push_back({kPadding[n], CertificateTable(1000, n, false), true});
    }
    shapes.push_back({"EightBytesAfterTheSignature", CertificateTable(1000, 8), false});
    shapes.push_back({"NonZeroPadding", WithByte(CertificateTable(1000, 4), 2, 1), false});
    shapes.push_back({"SecondStructureAppended", CertificateTable(1000) + CertificateTable(200), false});
    shapes.push_back({"ArchiveAppendedInsideTheSignature",
                      CertificateTable(1000) + std::string(40, 'A') + Trailer(5), false});
    shapes.push_back({"DerLengthPastTheTable", WithByte(CertificateTable(1000), 1000 + 2, 0x10), false});
    shapes.push_back({"LengthPastTheTable", WithLength(CertificateTable(1000), 1013), false});
    shapes.push_back({"LengthShorterThanTheSignature", WithLength(CertificateTable(1000), 1000), false});
    shapes.push_back({"NoDerSequence", WithByte(CertificateTable(1000), 1000 + 4, 0x31), false});
    shapes.push_back({"HeaderOnly", std::string(8, '\0'), false});
    return shapes;
}

// The same padding length twice (with and without dwLength covering it) needs distinct names.
std::string ShapeName(const ::testing::TestParamInfo<TableShape>& info)
{
    return std::string(info.param.name) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, CertificateTableShapes, ::testing::ValuesIn(Shapes()), ShapeName);

TEST(ArchiveEnd, SignedFileIsReadOnlyFromBeforeItsTable)
{
    // An archive and a trailer appended inside the table, the table's sizes grown to cover
    // them: the last 24 bytes carry the magic, yet the file is refused.
    std::string table = CertificateTable(1000);
    std::string appended = std::string(64, 'A') + Trailer(5);
    std::string s = Signed(false, 0, table + appended);
    Put32(s, s.size() - appended.size() - table.size(), static_cast<uint32_t>(table.size() + appended.size()));
    EXPECT_EQ(Find(s), -1);

    // A security directory that is set but names no valid table: no fall-back to the file's end.
    std::string plain = PeHeaders(false) + Trailer(42);
    PointSecurityEntry(plain, false, plain.size() - 10, 100);
    EXPECT_EQ(Find(plain), -1);
}

TEST(ArchiveEnd, SignedFileRefusesEntriesReachingPastTheTrailer)
{
    // Trailer(777) names entry 777 for the script; give it a header whose data runs into the
    // trailer, then one that ends just before it.
    for (bool bReaches : {true, false}) {
        std::string s = Signed(false, 0);
        size_t nTrailerAt = s.size() - 1500 - kArchiveTrailerSize;
        ArchiveEntryHeader h;
        h.dwMagic = kArchiveEntryMagic;
        h.nStoredSize = static_cast<int32_t>(nTrailerAt - 777 - kArchiveEntryHeaderSize + (bReaches ? 1 : 0));
        unsigned char b[kArchiveEntryHeaderSize];
        EncodeEntryHeader(h, b);
        s.replace(777, sizeof b, reinterpret_cast<char*>(b), sizeof b);
        const char* pszProblem = nullptr;
        MemoryBytes file(s);
        ArchiveTrailer t;
        EXPECT_EQ(FindArchiveTrailer(file, &t, &pszProblem) < 0, bReaches);
        EXPECT_EQ(pszProblem != nullptr, bReaches);
    }
}
