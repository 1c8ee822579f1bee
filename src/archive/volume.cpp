// Recognising a continuation volume and copying its piece.
#include "volume.h"

#include "content_crc.h"

#include <limits>
#include <memory>

bool ReadVolumeTrailer(CFile& volume, VolumeTrailer* pTrailer)
{
    // Checked first so that a file shorter than a trailer is refused without seeking before its
    // start.
    if (volume.GetLength() < static_cast<int64_t>(kVolumeTrailerSize))
        return false;
    unsigned char bytes[kVolumeTrailerSize];
    if (volume.Seek(-static_cast<int64_t>(kVolumeTrailerSize), CFile::end) < 0 ||
        volume.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    *pTrailer = DecodeVolumeTrailer(bytes);
    return true;
}

bool CheckVolumeFile(const CString& strPath, int32_t nIndex, int32_t* pnPayloadSize)
{
    CFile volume;
    // shareDenyWrite keeps other writers out while the trailer and the length are read, so both
    // come from the same file contents.
    if (!volume.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    VolumeTrailer trailer;
    if (!ReadVolumeTrailer(volume, &trailer))
        return false;
    // A sound trailer with another volume's index is refused too.
    if (trailer.dwMagic != kVolumeTrailerMagic || trailer.nVolumeIndex != nIndex)
        return false;
    // The piece is everything before the trailer: with an 8-byte trailer, a 108-byte file gives
    // 100.
    int64_t nPayload = volume.GetLength() - static_cast<int64_t>(kVolumeTrailerSize);
    if (nPayload > std::numeric_limits<int32_t>::max())
        return false;  // its size would not fit the caller's 32-bit number
    *pnPayloadSize = static_cast<int32_t>(nPayload);
    return true;
}

bool CopyVolumePiece(CFile& volume, CFile& dest, int64_t nPieceSize, int32_t nChunkSize, uint32_t* pnCrc, Sha256* pSha)
{
    uint32_t nCrc = 0;
    if (pnCrc)
        *pnCrc = 0;
    if (nPieceSize <= 0)
        return true;
    // The buffer is no larger than the piece: a 300-byte piece allocates 300 bytes, not a whole
    // chunk.
    int64_t nBuffer = nPieceSize < nChunkSize ? nPieceSize : nChunkSize;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<size_t>(nBuffer)]);
    // The copy restarts at byte 0, wherever an earlier trailer read left the position.
    if (!volume.SeekToBegin())
        return false;
    for (int64_t nDone = 0; nDone < nPieceSize;) {
        // The last round takes only the remainder: 2,500,000 bytes in 1,024,000-byte chunks reads
        // 1,024,000, 1,024,000 and then 452,000.
        UINT nWanted = static_cast<UINT>(nPieceSize - nDone < nBuffer ? nPieceSize - nDone : nBuffer);
        // Only bytes actually read may reach the destination.
        if (volume.Read(buffer.get(), nWanted) != nWanted || !dest.Write(buffer.get(), nWanted))
            return false;
        if (pnCrc)
            nCrc = UpdateCrc32(nCrc, buffer.get(), nWanted);
        if (pSha)
            pSha->Update(buffer.get(), nWanted);
        nDone += nWanted;
    }
    // Set only after a full copy; on failure *pnCrc keeps the 0 written at the start.
    if (pnCrc)
        *pnCrc = nCrc;
    return true;
}
