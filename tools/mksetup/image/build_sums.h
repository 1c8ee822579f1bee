// The checksums a build records in its setup script: each file's CRC-32, each part's CRC-32 and
// the build's identity, and where its language pack lies (script/script_layout.h describes the keys).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "archive/sha256.h"

// Where a file's content lies in the solid blocks of a build with Compressor=lzma: nPos bytes into
// the content of the block at its offset, nSize bytes long; nPos -1: an entry of its own.
struct SolidFileSpan {
    int64_t nPos = -1;
    uint64_t nSize = 0;
};

struct BuildSums {
    std::vector<uint32_t> fileCrcs;  // by Project::files index
    std::vector<uint32_t> partCrcs;  // [0] part 1 (in the setup program), [k] setup(k+1).vol
    std::string buildId;             // 16 hex digits
    std::vector<Sha256Digest> fileDigests;    // by Project::files index
    std::vector<Sha256Digest> volumeDigests;  // [k] setup(k+2).vol
    Sha256Digest uninstallDigest;
    int32_t nLanguagePackOffset = 0;  // the language pack's entry; 0: the build carries none
    std::vector<SolidFileSpan> fileSpans;     // by Project::files index; empty unless solid
};

// 8 hex digits of a CRC-32, as the script holds it.
std::string CrcText(uint32_t nCrc);
// 64 hex digits of a SHA-256, as the script holds it.
std::string Sha256Text(const Sha256Digest& digest);
// The SHA-256 of bytes nBegin .. nEnd - 1 of file (named name in errors); std::runtime_error
// naming the file when they cannot be read.
Sha256Digest RangeSha256(FILE* file, const std::string& name, uint64_t nBegin, uint64_t nEnd);

// BuildId: the CRC-32 of the whole data archive (from its parts' CRCs and sizes), then the
// CRC-32 of the file CRCs' texts one after the other.
std::string BuildIdText(const std::vector<uint32_t>& partCrcs, const std::vector<uint64_t>& partSizes,
                        const std::vector<uint32_t>& fileCrcs);

// CRC-32 of any range of a file written once from its start: the sums of 1 MiB blocks are
// kept as the bytes are written, so a range costs reading at most two partial blocks.
class BlockCrcs {
public:
    static constexpr uint64_t kBlockSize = 1 << 20;

    // The next n bytes written to the file.
    void Add(const void* p, size_t n);
    uint64_t Size() const { return m_nSize; }
    // CRC-32 of bytes nBegin .. nEnd - 1 of file (named name in errors); partial blocks are read
    // from it. std::runtime_error naming the file when they cannot be read.
    uint32_t RangeCrc(FILE* file, const std::string& name, uint64_t nBegin, uint64_t nEnd) const;

private:
    std::vector<uint32_t> m_blocks;  // complete blocks
    uint32_t m_nCurrent = 0;         // the block being filled
    uint64_t m_nSize = 0;
};
