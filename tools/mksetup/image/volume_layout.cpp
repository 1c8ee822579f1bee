// Cutting the data archive into pieces.
#include "volume_layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include "archive/archive_format.h"
#include "archive/volume_literals.h"
#include "builder_limits.h"
#include "errors.h"
#include "project/builder_keys.h"

std::string VolumeFileName(int nNumber)
{
    char name[kVolumeFileNameSize];
    FormatVolumeFileName(nNumber, name);
    return name;
}

std::vector<int> VolumesInFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string prefix = kVolumeFilePrefix, suffix = kVolumeFileSuffix;
    std::vector<int> numbers;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.size() > prefix.size() + suffix.size() + 9 ||
            name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        int n = std::stoi(digits);
        std::error_code statError;
        // The exact name only (no leading zeros), and only files: a folder of that name is not a volume.
        if (n >= 2 && VolumeFileName(n) == name && fs::is_regular_file(fs::symlink_status(it->path(), statError)))
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<uint64_t> CutDataArchive(uint64_t nDataSize, uint64_t nFixedSize, uint64_t nVolumeSize)
{
    if (nVolumeSize == 0) {
        if (nFixedSize + nDataSize > uint64_t(kMaxArchiveBytes))
            throw InputError("the setup program would be " + std::to_string(nFixedSize + nDataSize) +
                             " bytes, more than its 32-bit offsets allow (" + std::to_string(kMaxArchiveBytes) + "); set VolumeSize");
        return {nDataSize};
    }
    if (nFixedSize > nVolumeSize)
        throw InputError("VolumeSize " + std::to_string(nVolumeSize) + " is smaller than the setup program " +
                         "without data (" + std::to_string(nFixedSize) + " bytes)");
    std::vector<uint64_t> pieces;
    pieces.push_back(std::min(nDataSize, nVolumeSize - nFixedSize));
    uint64_t nLeft = nDataSize - pieces[0];
    const uint64_t nPerVolume = nVolumeSize - kVolumeTrailerSize;
    while (nLeft > 0) {
        pieces.push_back(std::min(nLeft, nPerVolume));
        nLeft -= pieces.back();
    }
    return pieces;
}
