// libFuzzer target: arbitrary continuation volumes through their recognition and the copy of
// their piece (archive/volume.h), on real files through the portable CFile.
//
// Input: 4 bytes the volume index asked for, 4 bytes the piece size to copy (both little-endian,
// signed), 1 byte of flags, then the volume's bytes. The flags:
//   bit 0     copy as the setup program does: the volume's length minus its trailer, in chunks of
//             kVolumeCopyChunkSize; else the piece size given, in chunks of bits 3-7 plus one
//   bit 1     the volume ends in a volume trailer with the magic and the index asked for ...
//   bit 2     ... plus one: another volume's
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>
#include <zlib.h>
#include "archive/volume.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

constexpr size_t kPrefixSize = 9;

// Little-endian, read here on its own rather than by the format's decoder.
int32_t ReadInt32(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "volume: %s\n", pszWhat);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPrefixSize)
        return 0;
    const int32_t nAskedIndex = ReadInt32(data);
    const bool bWholePiece = data[8] & 1;
    const int32_t nChunk = bWholePiece ? kVolumeCopyChunkSize : (data[8] >> 3) + 1;
    std::string volumeBytes(reinterpret_cast<const char*>(data) + kPrefixSize, size - kPrefixSize);
    if (data[8] & 2) {
        unsigned char trailer[kVolumeTrailerSize];
        const uint32_t nIndex = static_cast<uint32_t>(nAskedIndex) + (data[8] & 4 ? 1 : 0);
        EncodeVolumeTrailer(VolumeTrailer{static_cast<int32_t>(nIndex), kVolumeTrailerMagic}, trailer);
        volumeBytes.append(reinterpret_cast<char*>(trailer), sizeof trailer);
    }
    const int64_t nLength = static_cast<int64_t>(volumeBytes.size());
    const int64_t nPiece = bWholePiece ? nLength - static_cast<int64_t>(kVolumeTrailerSize) : ReadInt32(data + 4);
    // One folder for the whole run, removed when the fuzzer exits.
    static const ScratchFolder s_folder;
    static const std::string volumePath = s_folder / "setup2.vol";
    static const std::string destPath = s_folder / "data.arc";
    // New files rather than truncated ones: the file system flushes a truncated file on close.
    unlink(volumePath.c_str());
    unlink(destPath.c_str());
    WriteFileBytes(volumePath, volumeBytes);

    // What the last 8 bytes say, read here on their own.
    const bool bHasTrailer = nLength >= static_cast<int64_t>(kVolumeTrailerSize);
    VolumeTrailer expected;
    if (bHasTrailer) {
        const char* pLast = volumeBytes.data() + volumeBytes.size() - kVolumeTrailerSize;
        expected.nVolumeIndex = ReadInt32(pLast);
        expected.dwMagic = static_cast<uint32_t>(ReadInt32(pLast + 4));
    }
    const bool bIsAsked = bHasTrailer && expected.dwMagic == kVolumeTrailerMagic &&
                          expected.nVolumeIndex == nAskedIndex &&
                          nLength - static_cast<int64_t>(kVolumeTrailerSize) <= std::numeric_limits<int32_t>::max();
    int32_t nPayload = -77;
    Require(CheckVolumeFile(volumePath.c_str(), nAskedIndex, &nPayload) == bIsAsked,
            "CheckVolumeFile takes exactly the asked volume");
    Require(nPayload == (bIsAsked ? nLength - static_cast<int64_t>(kVolumeTrailerSize) : -77),
            "the piece's size is the volume's length minus its trailer, and untouched on failure");

    CFile volume;
    CFile dest;
    Require(volume.Open(volumePath.c_str(), CFile::modeRead | CFile::shareDenyWrite), "the volume opens");
    Require(dest.Open(destPath.c_str(), CFile::modeCreate | CFile::modeReadWrite), "the destination opens");
    VolumeTrailer trailer;
    const bool bRead = ReadVolumeTrailer(volume, &trailer);
    Require(bRead == bHasTrailer, "a trailer is read from every file of 8 bytes or more");
    Require(bRead ? trailer.nVolumeIndex == expected.nVolumeIndex && trailer.dwMagic == expected.dwMagic
                  : volume.GetPosition() == 0,
            "the trailer read is the last 8 bytes; without one the position is unchanged");

    uint32_t nCrc = 1;
    const bool bCopied = CopyVolumePiece(volume, dest, nPiece, nChunk, &nCrc);
    Require(!volume.HasError() && !dest.HasError(), "no read or write error on a regular file");
    volume.Close();
    dest.Close();
    const std::string copied = ReadFileBytes(destPath);
    Require(bCopied == (nPiece <= nLength), "the copy succeeds exactly when the volume holds the piece");
    if (bCopied) {
        const size_t nWanted = nPiece > 0 ? static_cast<size_t>(nPiece) : 0;
        Require(copied == volumeBytes.substr(0, nWanted), "the piece arrives whole, from the volume's start");
        const uInt nZlibCrc = crc32(0, reinterpret_cast<const Bytef*>(copied.data()), static_cast<uInt>(copied.size()));
        Require(nCrc == nZlibCrc, "the piece's CRC-32 is zlib's");
    } else {
        // Only bytes actually read reach the destination.
        Require(static_cast<int64_t>(copied.size()) < nPiece && copied == volumeBytes.substr(0, copied.size()),
                "a volume that ends early leaves a part of its start");
    }
    return 0;
}
