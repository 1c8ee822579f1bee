// Continuation volumes: recognising one and copying its piece. Portable (CFile only), so the
// builder's tests can use the same code natively.
//
// A volume of length L holds the piece in bytes 0 .. L-9 and its VolumeTrailer in the last
// 8 bytes (see archive_format.h).
#pragma once

#include <cstdint>
#include "archive_format.h"
#include "sha256.h"
#include "framework/cstring.h"
#include "framework/file.h"

// Bytes of a volume's piece copied per read and write: memory stays bounded whatever the
// size of the volume.
constexpr int32_t kVolumeCopyChunkSize = 1024000;

// Reads the trailer at the end of an open volume; false (position unchanged) when the file
// is shorter than a trailer, false too on a read error (kept by the file).
bool ReadVolumeTrailer(CFile& volume, VolumeTrailer* pTrailer);

// True when strPath can be opened and ends in a VolumeTrailer with the magic and the volume
// index nIndex; *pnPayloadSize then receives the piece's length. A piece too long for a
// 32-bit size is refused. The file is closed on every return; *pnPayloadSize is written only
// on success.
bool CheckVolumeFile(const CString& strPath, int32_t nIndex, int32_t* pnPayloadSize);

// Copies the first nPieceSize bytes of volume, from its beginning, to dest's current
// position, nChunkSize bytes at a time. False when the volume ends early: dest then holds
// only what was read. False too on a read or write error, which the file that had it keeps.
// With pnCrc, *pnCrc receives the CRC-32 of the bytes copied; with pSha, they are added to it.
bool CopyVolumePiece(CFile& volume, CFile& dest, int64_t nPieceSize, int32_t nChunkSize = kVolumeCopyChunkSize,
                     uint32_t* pnCrc = nullptr, Sha256* pSha = nullptr);
