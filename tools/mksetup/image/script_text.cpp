// Writing the setup script.
#include "script_text.h"

#include <cstring>
#include "framework/cstring.h"
#include "script/script_layout.h"

namespace {

// Passes the text on as it is made: for a tree of many files the script is many megabytes,
// which need never be in memory at once (the packer gathers it into pieces of its own size).
class ScriptWriter {
public:
    // The writer keeps a reference to the sink, so the sink must outlive it, as StreamScript's
    // parameter does.
    explicit ScriptWriter(const ScriptSink& sink) : m_sink(sink) {}
    void Add(const std::string& piece) { m_sink(piece.data(), piece.size()); }
    void Add(const char* psz) { m_sink(psz, std::strlen(psz)); }
    // Each key is written as key=value CR LF. Values are passed through as they are, with no
    // escaping.
    void AddKey(const std::string& key, const std::string& value)
    {
        Add(key);
        m_sink("=", 1);
        Add(value);
        m_sink("\r\n", 2);
    }

private:
    const ScriptSink& m_sink;
};

void Write(ScriptWriter& w, const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums)
{
    // The UTF-8 mark comes first, immediately followed by the opening bracket of [Setup].
    w.Add("\xEF\xBB\xBF[");
    w.Add(kSectionMain);
    w.Add("]\r\n");
    for (const ScriptKey& k : project.mainKeys)
        w.AddKey(k.key, k.value);
    w.AddKey(kKeyEntryCount, std::to_string(project.entries.size()));
    // The LanguagePack key is written only when the offset is non-zero.
    if (pSums && pSums->nLanguagePackOffset)
        w.AddKey(kKeyLanguagePack, std::to_string(pSums->nLanguagePackOffset));
    if (pSums) {
        w.AddKey(kKeyBuildId, pSums->buildId);
        // Part CRCs are numbered from 1, so partCrcs[0] is Volume1CRC, the setup program's own
        // piece. volumeDigests starts at volume 2, because there is no digest for piece 1.
        for (size_t k = 0; k < pSums->partCrcs.size(); ++k) {
            CString key;
            key.Format(kKeyVolumeCrcFormat, static_cast<int>(k) + 1);
            w.AddKey(key.c_str(), CrcText(pSums->partCrcs[k]));
        }
        for (size_t k = 0; k < pSums->volumeDigests.size(); ++k) {
            CString key;
            key.Format(kKeyVolumeSha256Format, static_cast<int>(k) + 2);
            w.AddKey(key.c_str(), Sha256Text(pSums->volumeDigests[k]));
        }
        w.AddKey(kKeyUninstallSha256, Sha256Text(pSums->uninstallDigest));
    }

    for (size_t i = 0; i < project.entries.size(); ++i) {
        const ScriptEntry& entry = project.entries[i];
        CString section;
        // Sections are numbered by position in entries, so entry 0 becomes the first entry
        // section.
        section.Format(kEntrySectionFormat, kEntrySectionPrefix, static_cast<int>(i));
        w.Add("\r\n[");
        w.Add(section.c_str());
        w.Add("]\r\n");
        entry.ForEachKey([&](const std::string& key, const std::string& value) {
            w.AddKey(key, value);
            // The placement keys are written right after the file name key, and only for entries
            // with a file. at() throws if fileOffsets or the sums are shorter than nFile.
            if (entry.nFile >= 0 && key == kKeyFileName) {
                w.AddKey(kKeyOffset, std::to_string(fileOffsets.at(entry.nFile)));
                // The solid position and content size appear only when spans were recorded and
                // this file has a position (nPos >= 0).
                if (pSums && !pSums->fileSpans.empty() && pSums->fileSpans.at(entry.nFile).nPos >= 0) {
                    w.AddKey(kKeySolidPos, std::to_string(pSums->fileSpans[entry.nFile].nPos));
                    w.AddKey(kKeyContentSize, std::to_string(pSums->fileSpans[entry.nFile].nSize));
                }
                if (pSums) {
                    w.AddKey(kKeyContentCrc, CrcText(pSums->fileCrcs.at(entry.nFile)));
                    w.AddKey(kKeyContentSha256, Sha256Text(pSums->fileDigests.at(entry.nFile)));
                }
            }
        });
    }
    for (const ScriptSection& s : project.extraSections) {
        w.Add("\r\n[");
        w.Add(s.name);
        w.Add("]\r\n");
        for (const ScriptKey& k : s.keys)
            w.AddKey(k.key, k.value);
    }
}

}  // namespace

// The same writer runs with a counting sink, so the length is exactly what StreamScript produces
// for the same inputs.
size_t ScriptLength(const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums)
{
    size_t nLength = 0;
    StreamScript(project, fileOffsets, pSums, [&](const char*, size_t n) { nLength += n; });
    return nLength;
}

void StreamScript(const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums,
                  const ScriptSink& sink)
{
    ScriptWriter writer(sink);
    Write(writer, project, fileOffsets, pSums);
}

std::string RenderScript(const Project& project, const std::vector<int32_t>& fileOffsets, const BuildSums* pSums)
{
    std::string text;
    // The script is generated twice: once to learn its exact length for the reservation, and once
    // to fill it.
    text.reserve(ScriptLength(project, fileOffsets, pSums));
    StreamScript(project, fileOffsets, pSums, [&](const char* p, size_t n) { text.append(p, n); });
    return text;
}
