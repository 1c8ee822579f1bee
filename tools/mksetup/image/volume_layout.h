// How a build is cut into files: the data archive's first piece goes into the setup program,
// every further piece into a continuation volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Name of continuation volume number n (n >= 2), from archive/volume_literals.h: the name the
// setup program proposes when it asks for that volume.
std::string VolumeFileName(int nNumber);

// Numbers (2 and up, ascending) of the regular files in folder named exactly as a volume:
// setup2.vol, setup3.vol, ... An unreadable folder has none.
std::vector<int> VolumesInFolder(const std::string& folder);

// Sizes of the data archive's pieces: [0] for the setup program, [k] for volume number k + 1.
// nFixedSize is what the setup program holds besides its piece (stub, entries, trailer).
// nVolumeSize is the largest size of each output file, 0 for one file. Throws InputError when
// the setup program's fixed part does not fit in a volume or the one file grows past 2 GiB.
std::vector<uint64_t> CutDataArchive(uint64_t nDataSize, uint64_t nFixedSize, uint64_t nVolumeSize);
