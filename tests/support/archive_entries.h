// Archive entries and volumes written whole from memory: how the tests make their archives. The
// builder writes its entries from packed files through the same writer (archive/archive_writer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include "archive/archive_writer.h"

// Appends a stored entry; returns its header's offset.
int32_t AppendStored(ArchiveWriter& writer, const void* pData, size_t nSize);
// Appends a zlib-compressed entry at nLevel (1-9); returns its header's offset.
int32_t AppendCompressed(ArchiveWriter& writer, const void* pData, size_t nSize, int nLevel = 9);

// Writes a continuation volume: the piece followed by its volume trailer.
void WriteVolumeFile(const std::string& path, const void* pPiece, size_t nSize, int32_t nVolumeIndex);

// Compresses with zlib's compress2 at nLevel; the result is one RFC 1950 stream.
std::string CompressBuffer(const void* pData, size_t nSize, int nLevel);
