// Writes the seed corpus of fuzz_archive_end: small real PE files (PE32 and PE32+, one code
// section) carrying an archive and its trailer, unsigned and as signing leaves them (zero
// padding to 8 bytes, a certificate table of one WIN_CERTIFICATE named by the security
// directory), so that the fuzzer starts past the headers.
#include <cstdio>
#include <fstream>
#include <string>
#include "archive/archive_format.h"
#include "support/file_bytes.h"
#include "support/setup_program.h"

namespace {

constexpr size_t kPeOffset = 0x40;
constexpr size_t kOptionalOffset = kPeOffset + 24;
constexpr size_t kFileAlignment = 0x200;
constexpr size_t kSecurityDirectory = 4;

void Put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

size_t DirectoriesOffset(bool bPlus)
{
    return kOptionalOffset + (bPlus ? 112 : 96);
}

// A PE file a loader takes: DOS header, PE signature, COFF header, optional header with 16
// data directories, one section ".text" whose code returns 0.
std::string MinimalPe(bool bPlus)
{
    const size_t nOptionalSize = bPlus ? 240 : 224;
    std::string s(2 * kFileAlignment, '\0');
    s[0] = 'M';
    s[1] = 'Z';
    Put32(s, 0x3C, kPeOffset);
    s.replace(kPeOffset, 4, std::string("PE\0\0", 4));
    Put16(s, kPeOffset + 4, bPlus ? 0x8664 : 0x14C);    // machine
    Put16(s, kPeOffset + 6, 1);                          // sections
    Put16(s, kPeOffset + 20, static_cast<uint16_t>(nOptionalSize));
    Put16(s, kPeOffset + 22, bPlus ? 0x0022 : 0x0102);  // executable; large addresses / 32-bit
    const size_t o = kOptionalOffset;
    Put16(s, o, bPlus ? 0x20B : 0x10B);
    Put32(s, o + 4, kFileAlignment);  // size of code
    Put32(s, o + 16, 0x1000);         // entry point
    Put32(s, o + 20, 0x1000);         // base of code
    if (bPlus) {
        Put32(s, o + 24, 0x40000000);  // image base 0x140000000
        Put32(s, o + 28, 0x1);
    } else {
        Put32(s, o + 28, 0x400000);  // image base
    }
    Put32(s, o + 32, 0x1000);          // section alignment
    Put32(s, o + 36, kFileAlignment);  // file alignment
    Put16(s, o + 40, 6);               // operating system 6.1
    Put16(s, o + 42, 1);
    Put16(s, o + 48, 6);  // subsystem 6.1
    Put16(s, o + 50, 1);
    Put32(s, o + 56, 0x2000);          // size of image
    Put32(s, o + 60, kFileAlignment);  // size of headers
    Put16(s, o + 68, 2);               // Windows GUI
    Put16(s, o + 70, 0x8140);          // terminal server aware, NX compatible, dynamic base
    const size_t nStep = bPlus ? 8 : 4;  // the stack and heap sizes are 64-bit in PE32+
    Put32(s, o + 72, 0x100000);              // stack reserve
    Put32(s, o + 72 + nStep, 0x1000);        // stack commit
    Put32(s, o + 72 + 2 * nStep, 0x100000);  // heap reserve
    Put32(s, o + 72 + 3 * nStep, 0x1000);    // heap commit
    Put32(s, DirectoriesOffset(bPlus) - 4, 16);  // data directories
    const size_t nSection = o + nOptionalSize;
    s.replace(nSection, 5, ".text");
    Put32(s, nSection + 8, 3);                  // virtual size
    Put32(s, nSection + 12, 0x1000);            // virtual address
    Put32(s, nSection + 16, kFileAlignment);    // size of raw data
    Put32(s, nSection + 20, kFileAlignment);    // pointer to raw data
    Put32(s, nSection + 36, 0x60000020);        // code, executable, readable
    s.replace(kFileAlignment, 3, "\x31\xC0\xC3");  // xor eax, eax; ret
    return s;
}

std::string TrailerBytes(const ArchiveTrailer& trailer)
{
    unsigned char bytes[kArchiveTrailerSize];
    EncodeArchiveTrailer(trailer, bytes);
    return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// The PE file, then the script, intro, uninstaller and data entries and the trailer.
std::string SetupProgram(bool bPlus, size_t nIntro)
{
    std::string s = MinimalPe(bPlus);
    ArchiveTrailer trailer;
    trailer.dwMagic = kArchiveTrailerMagic;
    trailer.nScriptOffset = static_cast<int32_t>(s.size());
    s += StoredEntry("[Setup]\r\nTitle=Acme\r\nTargetFolder=3\r\nEntries=0\r\n");
    trailer.nIntroOffset = static_cast<int32_t>(s.size());
    s += StoredEntry(std::string(nIntro, 'i'));
    trailer.nUninstallOffset = static_cast<int32_t>(s.size());
    s += StoredEntry("MZ uninstaller");
    trailer.nSpannedOffset = static_cast<int32_t>(s.size());
    s += StoredEntry("data");
    trailer.nSpannedParts = 1;
    return s + TrailerBytes(trailer);
}

// The same file as signing leaves it: zero bytes up to a multiple of 8, then a table of one
// WIN_CERTIFICATE (revision 2, PKCS#7 signed data) padded with zero bytes to a multiple of 8,
// which the security directory names.
std::string Signed(bool bPlus, std::string s, size_t nSignature)
{
    s += std::string((8 - s.size() % 8) % 8, '\0');
    const size_t nTable = s.size();
    std::string certificate(8, '\0');
    certificate += std::string("\x30\x82", 2);
    certificate += static_cast<char>(nSignature >> 8);
    certificate += static_cast<char>(nSignature & 0xFF);
    certificate += RandomBytes(nSignature, static_cast<unsigned>(nSignature));
    Put32(certificate, 0, static_cast<uint32_t>(certificate.size()));
    Put16(certificate, 4, 0x0200);
    Put16(certificate, 6, 0x0002);
    certificate += std::string((8 - certificate.size() % 8) % 8, '\0');
    s += certificate;
    const size_t nEntry = DirectoriesOffset(bPlus) + kSecurityDirectory * 8;
    Put32(s, nEntry, static_cast<uint32_t>(nTable));
    Put32(s, nEntry + 4, static_cast<uint32_t>(certificate.size()));
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_archive_end_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    int n = 0;
    auto write = [&](const std::string& bytes) {
        std::ofstream(dir + "/seed" + std::to_string(n++), std::ios::binary) << bytes;
    };
    for (bool bPlus : {false, true}) {
        write(SetupProgram(bPlus, 5));
        // Intros of 8 lengths: each zero padding from 0 to 7 bytes before the table.
        for (size_t nIntro = 5; nIntro < 13; ++nIntro)
            write(Signed(bPlus, SetupProgram(bPlus, nIntro), 300 + nIntro));
    }
    return 0;
}
