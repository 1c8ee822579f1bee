// Telling the earlier setup program's volumes from another program's.
#include "foreign_volumes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <memory>
#include "archive/content_crc.h"
#include "builder_limits.h"
#include "entry_check.h"
#include "errors.h"
#include "project/ini_document.h"
#include "script/script_layout.h"
#include "setup_image.h"
#include "volume_layout.h"

namespace {

// [Setup] of image's script, parsed into *pScript; null when it has no readable script.
const IniSection* MainSection(SetupImage& image, IniDocument* pScript)
{
    // The script entry is read from the trailer's nScriptOffset, capped at kMaxScriptReadBytes.
    // Any std::runtime_error from reading or parsing returns null, so Owns then judges volumes by
    // their number alone.
    try {
        *pScript = ParseIniText(ReadEntryContent(image.File(), image.Trailer().nScriptOffset, kMaxScriptReadBytes),
                                "setup script");
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    return pScript->Find(kSectionMain);
}

// A volume is owned only when an image was opened, its number is at most the image's
// nSpannedParts, its VolumeInfo reports no problem, and either the script records no CRC for it or
// that CRC matches.
bool Owns(SetupImage* image, const IniSection* main, int nVolume)
{
    if (!image || nVolume > image->Trailer().nSpannedParts)
        return false;
    // Volumes() begins at volume 2, so volume 2 is element 0 and volume 5 is element 3.
    const VolumeInfo& v = image->Volumes().at(static_cast<size_t>(nVolume - 2));
    if (!v.problem.empty())
        return false;
    char key[32];
    // The key is built with the same format the script writer uses for VolumeNCRC, so nVolume 3
    // looks up the third part's recorded sum.
    std::snprintf(key, sizeof key, kKeyVolumeCrcFormat, nVolume);
    const IniValue* recorded = main ? main->Find(key) : nullptr;
    if (!recorded)
        return true;  // a setup program without sums: the volume's number is all there is to tell
    uint32_t nExpected = 0, nFound = 0;
    uint64_t nSize = 0;
    std::string problem;
    // A recorded value that does not parse, a part whose CRC cannot be computed, or a mismatch all
    // make the volume foreign. The size and problem text are asked for but not used here.
    return ParseCrc32(recorded->value.c_str(), &nExpected) && image->PartCrc(nVolume, &nFound, &nSize, &problem) &&
           nFound == nExpected;
}

}  // namespace

std::vector<std::string> ForeignVolumeWarnings(const std::string& setupPath, const std::vector<int>& existingVolumes,
                                               int nLastVolume)
{
    std::vector<std::string> warnings;
    // With no volumes beside the output there is nothing to warn about, and the setup program is
    // not even opened.
    if (existingVolumes.empty())
        return warnings;
    std::unique_ptr<SetupImage> image;
    IniDocument script;
    const IniSection* main = nullptr;
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception, so image stays null and every volume is counted as foreign.
    if (std::filesystem::is_regular_file(setupPath, error)) {
        try {
            image = std::make_unique<SetupImage>(setupPath);
            main = MainSection(*image, &script);
        } catch (const InputError&) {
            // An InputError while opening the file as a setup image leaves image null, so Owns
            // rejects every volume.
            image.reset();  // not a setup program: it owns no volumes
        }
    }
    std::filesystem::path folder = std::filesystem::path(setupPath).parent_path();
    for (int n : existingVolumes) {
        if (Owns(image.get(), main, n))
            continue;
        std::string path = (folder / VolumeFileName(n)).string();
        // A number within the new build's range is overwritten, and any other is deleted. With
        // nLastVolume 3 and foreign volumes {2, 5}, volume 2 is "replacing" and volume 5 is
        // "removing".
        warnings.push_back((n <= nLastVolume ? "replacing " : "removing ") + path +
                           ", which belonged to another setup program (it is not a part of " +
                           (image ? "the earlier " + setupPath : setupPath + ", which did not exist") + ")");
    }
    return warnings;
}
