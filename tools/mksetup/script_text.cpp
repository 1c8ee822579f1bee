// Writing the setup script.
#include "script_text.h"

#include "framework/cstring.h"
#include "script/script_layout.h"

// Each key line ends in CR LF, the same line end the section headers below use.
static void AppendKey(std::string& text, const std::string& key, const std::string& value)
{
    text += key + "=" + value + "\r\n";
}

std::string RenderScript(const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums)
{
    // The text starts with the UTF-8 byte order mark, then the main section's header.
    std::string text = std::string("\xEF\xBB\xBF[") + kSectionMain + "]\r\n";
    for (const ScriptKey& k : project.mainKeys)
        AppendKey(text, k.key, k.value);
    // The entry count follows the project's own main keys; the entry sections below are numbered 0
    // to count-1 by their index.
    AppendKey(text, kKeyEntryCount, std::to_string(project.entries.size()));
    // A null pSums leaves out the build id and all CRC keys; volume CRC keys are numbered from 1,
    // so partCrcs[k] is written as number k+1.
    if (pSums) {
        AppendKey(text, kKeyBuildId, pSums->buildId);
        for (size_t k = 0; k < pSums->partCrcs.size(); ++k) {
            CString key;
            key.Format(kKeyVolumeCrcFormat, static_cast<int>(k) + 1);
            AppendKey(text, key.c_str(), CrcText(pSums->partCrcs[k]));
        }
    }

    for (size_t i = 0; i < project.entries.size(); ++i) {
        const ScriptEntry& entry = project.entries[i];
        CString section;
        section.Format(kEntrySectionFormat, kEntrySectionPrefix, static_cast<int>(i));
        text += "\r\n[" + std::string(section.c_str()) + "]\r\n";
        for (const ScriptKey& k : entry.keys) {
            AppendKey(text, k.key, k.value);
            // Only entries tied to a file (nFile >= 0) get an Offset, and the content CRC when
            // sums are given, placed right after their file-name key; at() throws
            // std::out_of_range if nFile lies beyond the lists.
            if (entry.nFile >= 0 && k.key == kKeyFileName) {
                AppendKey(text, kKeyOffset, std::to_string(fileOffsets.at(entry.nFile)));
                if (pSums)
                    AppendKey(text, kKeyContentCrc, CrcText(pSums->fileCrcs.at(entry.nFile)));
            }
        }
    }
    // Extra sections come last, after every numbered entry section, with their keys in stored
    // order.
    for (const ScriptSection& s : project.extraSections) {
        text += "\r\n[" + s.name + "]\r\n";
        for (const ScriptKey& k : s.keys)
            AppendKey(text, k.key, k.value);
    }
    return text;
}
