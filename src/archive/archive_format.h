// The setup program's binary records, shared by the setup program and the builder.
//
// All fields are 32-bit little-endian and are read and written one field at a time,
// so neither struct layout nor host byte order matters.
//
// Archive entry (anywhere in a file, found by the offset of its header):
//
//   +0  dwMagic            0x00053B19  (19 3B 05 00)
//   +4  dwCompressed       0 = stored, anything else = one zlib stream (RFC 1950)
//   +8  nUncompressedSize  content length (used for compressed entries)
//   +12 nStoredSize        number of data bytes that follow
//   +16 data ...
//
// Solid block (in the data archive of a setup program built with LZMA): the same four fields with
// another magic, so that a reader that knows only the entries above refuses it as damaged:
//
//   +0  dwMagic            0x00053B1B  (1B 3B 05 00)
//   +4  dwCompressed       kSolidMethodLzma: the data is 5 bytes of LZMA properties, then one
//                          raw LZMA stream (an end mark after the content is allowed)
//   +8  nUncompressedSize  length of the block's content
//   +12 nStoredSize        number of data bytes that follow
//   +16 data ...
//
// A block's content is the contents of files one after another; a file larger than a block goes
// on into the blocks that follow it directly. The script's file entry names the block where its
// content starts (Offset=), how far into that block's content (SolidPos=) and its length (Size=).
//
// Archive trailer (the last 24 bytes of the setup program):
//
//   +0  nUninstallOffset   entry of the uninstall program
//   +4  nIntroOffset       entry of the one-line introductory text
//   +8  nScriptOffset      entry of the setup script
//   +12 nSpannedOffset     entry holding the first part of the data archive
//   +16 nSpannedParts      parts of the data archive, the first one included
//   +20 dwMagic            0x00023A42  (42 3A 02 00)
//
// Volume trailer (the last 8 bytes of each continuation volume setupN.vol; the bytes
// before it are the next raw piece of the data archive):
//
//   +0  nVolumeIndex       1 for the first continuation volume, 2 for the next, ...
//   +4  dwMagic            0x0005E149  (49 E1 05 00)
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kArchiveEntryMagic = 0x00053B19;
constexpr uint32_t kArchiveTrailerMagic = 0x00023A42;
constexpr uint32_t kSolidBlockMagic = 0x00053B1B;
constexpr uint32_t kSolidMethodLzma = 1;
constexpr size_t kLzmaPropsSize = 5;
constexpr uint32_t kVolumeTrailerMagic = 0x0005E149;

constexpr size_t kArchiveEntryHeaderSize = 16;
constexpr size_t kArchiveTrailerSize = 24;
constexpr size_t kVolumeTrailerSize = 8;

static_assert(kArchiveEntryHeaderSize == 4 * sizeof(uint32_t), "entry header is four fields");
static_assert(kArchiveTrailerSize == 6 * sizeof(uint32_t), "archive trailer is six fields");
static_assert(kVolumeTrailerSize == 2 * sizeof(uint32_t), "volume trailer is two fields");

struct ArchiveEntryHeader {
    uint32_t dwMagic = 0;
    uint32_t dwCompressed = 0;
    int32_t nUncompressedSize = 0;
    int32_t nStoredSize = 0;
};

struct ArchiveTrailer {
    int32_t nUninstallOffset = 0;
    int32_t nIntroOffset = 0;
    int32_t nScriptOffset = 0;
    int32_t nSpannedOffset = 0;
    int32_t nSpannedParts = 0;
    uint32_t dwMagic = 0;
};

struct VolumeTrailer {
    int32_t nVolumeIndex = 0;
    uint32_t dwMagic = 0;
};

inline uint32_t ReadLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline ArchiveEntryHeader DecodeEntryHeader(const unsigned char (&b)[kArchiveEntryHeaderSize])
{
    ArchiveEntryHeader h;
    h.dwMagic = ReadLE32(b);
    h.dwCompressed = ReadLE32(b + 4);
    h.nUncompressedSize = static_cast<int32_t>(ReadLE32(b + 8));
    h.nStoredSize = static_cast<int32_t>(ReadLE32(b + 12));
    return h;
}

inline void EncodeEntryHeader(const ArchiveEntryHeader& h, unsigned char (&b)[kArchiveEntryHeaderSize])
{
    WriteLE32(b, h.dwMagic);
    WriteLE32(b + 4, h.dwCompressed);
    WriteLE32(b + 8, static_cast<uint32_t>(h.nUncompressedSize));
    WriteLE32(b + 12, static_cast<uint32_t>(h.nStoredSize));
}

inline ArchiveTrailer DecodeArchiveTrailer(const unsigned char (&b)[kArchiveTrailerSize])
{
    ArchiveTrailer t;
    t.nUninstallOffset = static_cast<int32_t>(ReadLE32(b));
    t.nIntroOffset = static_cast<int32_t>(ReadLE32(b + 4));
    t.nScriptOffset = static_cast<int32_t>(ReadLE32(b + 8));
    t.nSpannedOffset = static_cast<int32_t>(ReadLE32(b + 12));
    t.nSpannedParts = static_cast<int32_t>(ReadLE32(b + 16));
    t.dwMagic = ReadLE32(b + 20);
    return t;
}

inline void EncodeArchiveTrailer(const ArchiveTrailer& t, unsigned char (&b)[kArchiveTrailerSize])
{
    WriteLE32(b, static_cast<uint32_t>(t.nUninstallOffset));
    WriteLE32(b + 4, static_cast<uint32_t>(t.nIntroOffset));
    WriteLE32(b + 8, static_cast<uint32_t>(t.nScriptOffset));
    WriteLE32(b + 12, static_cast<uint32_t>(t.nSpannedOffset));
    WriteLE32(b + 16, static_cast<uint32_t>(t.nSpannedParts));
    WriteLE32(b + 20, t.dwMagic);
}

inline VolumeTrailer DecodeVolumeTrailer(const unsigned char (&b)[kVolumeTrailerSize])
{
    VolumeTrailer t;
    t.nVolumeIndex = static_cast<int32_t>(ReadLE32(b));
    t.dwMagic = ReadLE32(b + 4);
    return t;
}

inline void EncodeVolumeTrailer(const VolumeTrailer& t, unsigned char (&b)[kVolumeTrailerSize])
{
    WriteLE32(b, static_cast<uint32_t>(t.nVolumeIndex));
    WriteLE32(b + 4, t.dwMagic);
}
