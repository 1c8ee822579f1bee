// Cutting the data archive into pieces.
#include "volume_layout.h"

#include <algorithm>
#include <cstdio>
#include "archive/archive_format.h"
#include "archive/volume_literals.h"
#include "builder_keys.h"
#include "errors.h"

std::string VolumeFileName(int nNumber)
{
    char name[32];
    // snprintf cuts the name to fit the 32-byte buffer.
    std::snprintf(name, sizeof name, kVolumeFileNameFormat, nNumber);
    return name;
}

std::vector<uint64_t> CutDataArchive(uint64_t nDataSize, uint64_t nFixedSize, uint64_t nVolumeSize)
{
    // A VolumeSize of 0 means one part: the whole archive stays in the setup program, which must
    // fit in 32-bit offsets.
    if (nVolumeSize == 0) {
        if (nFixedSize + nDataSize > uint64_t(kMaxArchiveBytes))
            throw InputError("the setup program would be " + std::to_string(nFixedSize + nDataSize) +
                             " bytes, more than its 32-bit offsets allow (2147483647); set VolumeSize");
        return {nDataSize};
    }
    // A setup program exactly as large as VolumeSize passes and gets an empty first piece.
    if (nFixedSize > nVolumeSize)
        throw InputError("VolumeSize " + std::to_string(nVolumeSize) + " is smaller than the setup program " +
                         "without data (" + std::to_string(nFixedSize) + " bytes)");
    std::vector<uint64_t> pieces;
    // The first piece fills what the setup program leaves of a volume: VolumeSize 1000 with 300
    // fixed bytes gives 700, and from 2000 data bytes 1300 are left over for later volumes.
    pieces.push_back(std::min(nDataSize, nVolumeSize - nFixedSize));
    uint64_t nLeft = nDataSize - pieces[0];
    // Later volumes hold no fixed part, only their trailer, so each takes up to VolumeSize minus
    // kVolumeTrailerSize bytes and the last takes what is left.
    const uint64_t nPerVolume = nVolumeSize - kVolumeTrailerSize;
    while (nLeft > 0) {
        pieces.push_back(std::min(nLeft, nPerVolume));
        nLeft -= pieces.back();
    }
    return pieces;
}
