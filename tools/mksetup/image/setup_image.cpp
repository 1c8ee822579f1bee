// Opening a setup program, its volumes and its data archive.
#include "setup_image.h"

#include <algorithm>
#include <filesystem>
#include "archive/archive_end.h"
#include "archive/content_crc.h"
#include "entry_check.h"
#include "errors.h"
#include "project/number_text.h"
#include "script/script_layout.h"
#include "volume_layout.h"

// Opens the file and finds the archive trailer; m_nArchiveEnd keeps the offset just after it. It
// then looks for the volumes the trailer names. A missing or damaged volume does not throw here;
// it is only noted in that volume's VolumeInfo.
SetupImage::SetupImage(const std::string& path) : m_path(path)
{
    m_file = std::make_unique<FileSource>(path);
    if (m_file->Size() < kArchiveTrailerSize)
        throw InputError(path + ": too short to be a setup program (" + std::to_string(m_file->Size()) + " bytes)");
    SourceBytes bytes(*m_file);
    const char* pszProblem = nullptr;
    // A negative result means no trailer was found, and pszProblem then holds the cause; any other
    // result is the trailer's end offset.
    int64_t nEnd = FindArchiveTrailer(bytes, &m_trailer, &pszProblem);
    if (nEnd < 0)
        throw InputError(path + ": not a setup program: " + pszProblem);
    m_nArchiveEnd = uint64_t(nEnd);
    FindVolumes();
}

// nSpannedParts counts the first part too, so only parts 2 and up are volumes. For example, 3
// parts means k runs 1..2 and setup2.vol and setup3.vol are probed beside the setup program.
// m_parts and m_volumes get exactly one slot per volume, in the same order, so PartCrc and
// DataArchive can index both with the same i.
void SetupImage::FindVolumes()
{
    std::filesystem::path dir = std::filesystem::path(m_path).parent_path();
    for (int32_t k = 1; k < m_trailer.nSpannedParts; ++k) {
        VolumeInfo v;
        v.nNumber = k + 1;
        v.path = (dir / VolumeFileName(k + 1)).string();
        try {
            auto source = std::make_unique<FileSource>(v.path);
            unsigned char bytes[kVolumeTrailerSize];
            // The volume trailer is the file's last kVolumeTrailerSize bytes; everything before it
            // is the piece.
            if (source->Size() < kVolumeTrailerSize || !source->Read(source->Size() - kVolumeTrailerSize, bytes, sizeof bytes)) {
                v.problem = "shorter than its 8-byte trailer";
            } else {
                VolumeTrailer t = DecodeVolumeTrailer(bytes);
                if (t.dwMagic != kVolumeTrailerMagic)
                    v.problem = "no volume trailer";
                else if (t.nVolumeIndex != k)
                    v.problem = "it is volume " + std::to_string(t.nVolumeIndex + 1) + ", not " + std::to_string(k + 1);
                else
                    v.nPieceSize = source->Size() - kVolumeTrailerSize;
            }
            // The source is kept even when its trailer is wrong, so that m_parts stays aligned
            // with m_volumes.
            m_parts.push_back(std::move(source));
        } catch (const InputError&) {
            // An InputError while opening or reading gives a null slot, which keeps the alignment.
            v.problem = "missing or unreadable";
            m_parts.push_back(nullptr);
        }
        m_volumes.push_back(v);
    }
}

// Part 1 is checked through its entry header, and its size is the header's uncompressed size;
// *pDigest is not filled for it. A volume is read back in full, and the CRC-32 (plus SHA-256 when
// asked) is computed over its piece.
bool SetupImage::PartCrc(int nPart, uint32_t* pnCrc, uint64_t* pnSize, std::string* pProblem, Sha256Digest* pDigest)
{
    if (nPart == 1) {
        EntryCheck check = CheckEntryCrc(*m_file, m_trailer.nSpannedOffset, pnCrc);
        *pProblem = check.problem;
        *pnSize = uint64_t(check.header.nUncompressedSize);
        return check.problem.empty();
    }
    // A negative nPart wraps to a huge i, but the nPart < 2 test rejects it first.
    size_t i = static_cast<size_t>(nPart - 2);
    if (nPart < 2 || i >= m_volumes.size()) {
        *pProblem = "there is no part " + std::to_string(nPart);
        return false;
    }
    if (!m_volumes[i].problem.empty()) {
        *pProblem = m_volumes[i].problem;
        return false;
    }
    // The buffer holds 262144 bytes, so a 600000-byte piece is read as 262144, 262144 and 75712.
    std::vector<unsigned char> buffer(1 << 18);
    uint32_t nCrc = 0;
    Sha256 sha;
    for (uint64_t nDone = 0; nDone < m_volumes[i].nPieceSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), m_volumes[i].nPieceSize - nDone));
        if (!m_parts[i]->Read(nDone, buffer.data(), n)) {
            *pProblem = "cannot be read";
            return false;
        }
        nCrc = UpdateCrc32(nCrc, buffer.data(), n);
        if (pDigest)
            sha.Update(buffer.data(), n);
        nDone += n;
    }
    *pnCrc = nCrc;
    if (pDigest)
        *pDigest = sha.Finish();
    *pnSize = m_volumes[i].nPieceSize;
    return true;
}

// Only a success is cached. A failure leaves m_data null, so a later call tries again.
ByteSource* SetupImage::DataArchive(std::string* pProblem)
{
    if (m_data)
        return m_data.get();
    // The header is checked first without the content check; a stored first part gets the full
    // check below, before its bytes are used in place.
    EntryCheck first = CheckEntry(*m_file, m_trailer.nSpannedOffset, false);
    if (!first.problem.empty()) {
        *pProblem = "first part of the data archive: " + first.problem;
        return nullptr;
    }
    auto data = std::make_unique<SpannedSource>();
    if (first.header.dwCompressed == 0) {
        std::string why = CheckEntry(*m_file, m_trailer.nSpannedOffset, true).problem;
        if (!why.empty()) {
            *pProblem = "first part of the data archive: " + why;
            return nullptr;
        }
        // The stored content is read in place: it starts just past the entry header and runs
        // nStoredSize bytes.
        data->AddPiece(m_file.get(), uint64_t(m_trailer.nSpannedOffset) + kArchiveEntryHeaderSize,
                       uint64_t(first.header.nStoredSize));
    } else {
        // A compressed first part is inflated into a temporary file.
        FilePtr temp(std::tmpfile());
        if (!temp)
            throw std::runtime_error("cannot create a temporary file");
        try {
            CopyEntryContent(*m_file, m_trailer.nSpannedOffset, temp.get());
        } catch (const std::runtime_error& e) {
            *pProblem = std::string("first part of the data archive: ") + e.what();
            return nullptr;
        }
        // C requires a flush between writing and reading the same stream, so the inflated bytes
        // become visible to the FileSource's reads.
        std::fflush(temp.get());
        // The temporary source is appended after the volumes' slots, so it does not disturb the
        // index alignment, and m_parts owns it for the life of the image.
        m_parts.push_back(std::make_unique<FileSource>(std::move(temp), "first part"));
        data->AddPiece(m_parts.back().get(), 0, m_parts.back()->Size());
    }
    // Any volume with a problem makes the whole archive unusable; pieces are chained in volume
    // order.
    for (size_t i = 0; i < m_volumes.size(); ++i) {
        if (!m_volumes[i].problem.empty()) {
            *pProblem = m_volumes[i].path + ": " + m_volumes[i].problem;
            return nullptr;
        }
        data->AddPiece(m_parts[i].get(), 0, m_volumes[i].nPieceSize);
    }
    m_data = std::move(data);
    return m_data.get();
}

std::vector<ScriptFileEntry> ScriptFileEntries(const IniDocument& script)
{
    std::vector<ScriptFileEntry> entries;
    const IniSection* main = script.Find(kSectionMain);
    const IniValue* count = main ? main->Find(kKeyEntryCount) : nullptr;
    int32_t nCount = 0;
    // A missing or unparsable count yields no entries, and a negative count leaves the loop below
    // empty.
    if (!count || !ParseInt32(count->value, &nCount))
        return entries;
    // The setup program refuses such a count as damaged: a problem to name, not a count to walk.
    if (nCount > kMaxEntryCount)
        throw InputError(std::string("setup script: ") + kKeyEntryCount + "=" + count->value +
                         " is more entries than a setup script can hold (at most " +
                         std::to_string(kMaxEntryCount) + ")");
    for (int32_t i = 0; i < nCount; ++i) {
        std::string name = kEntrySectionPrefix + std::to_string(i);
        const IniSection* s = script.Find(name);
        const IniValue* kind = s ? s->Find(kKeyEntryKind) : nullptr;
        // The kind is compared as text, so "01" is not taken as a file entry.
        if (!kind || kind->value != std::to_string(kEntryKindFile))
            continue;
        ScriptFileEntry e;
        e.section = name;
        const IniValue* offset = s->Find(kKeyOffset);
        // An offset of -1 counts as absent, the same as a missing or malformed key.
        e.bOffsetValid = offset && ParseInt32(offset->value, &e.nOffset) && e.nOffset != -1;
        auto text = [&](const char* key) {
            const IniValue* v = s->Find(key);
            return v ? v->value : std::string();
        };
        std::string path = text(kKeySubPath);
        // For example, folder code X, subpath "bin" and file "a.dll" give "[X]\bin\a.dll"; an
        // empty subpath gives "[X]\a.dll".
        if (!path.empty() && path.back() != '\\')
            path += '\\';
        e.destination = "[" + text(kKeyFolderCode) + "]\\" + path + text(kKeyFileName);
        int32_t nNumber = -1;
        if (const IniValue* pos = s->Find(kKeySolidPos)) {
            // The key's presence alone marks the entry solid; a malformed value leaves nSolidPos
            // at -1.
            e.bSolid = true;
            e.nSolidPos = ParseInt32(pos->value, &nNumber) ? nNumber : -1;
        }
        const IniValue* size = s->Find(kKeyContentSize);
        e.nSolidSize = size && ParseInt32(size->value, &nNumber) ? nNumber : -1;
        // Presence and value are kept apart, so an empty value can be told from a missing key.
        e.bHasCrc = s->Find(kKeyContentCrc) != nullptr;
        e.crcText = text(kKeyContentCrc);
        e.bHasSha256 = s->Find(kKeyContentSha256) != nullptr;
        e.sha256Text = text(kKeyContentSha256);
        entries.push_back(e);
    }
    return entries;
}
