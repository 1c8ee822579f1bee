// Before a build replaces its output: which setupN.vol beside it did not belong to the setup
// program it replaces (another setup program's volumes, or ones whose program is gone).
#pragma once

#include <string>
#include <vector>

// One warning for each of existingVolumes (numbers of the setupN.vol beside setupPath) that
// the setup program now at setupPath does not own: it is replaced when its number is at most
// nLastVolume, else removed. A volume is owned when that program has it as a part and, where
// its script records the part's CRC (Volume2CRC=, ...), the volume matches it; without the
// sum, a volume whose trailer carries the right number counts as owned.
std::vector<std::string> ForeignVolumeWarnings(const std::string& setupPath, const std::vector<int>& existingVolumes,
                                               int nLastVolume);
