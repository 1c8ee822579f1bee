// CLogRecorder: records in memory, written as one file.
#include "log_recorder.h"

#include <algorithm>
#include "framework/file.h"
#include "framework/replace_file.h"
#include "framework/wide_text.h"
#include "log_format.h"
#include "script/ini_text.h"

namespace {

// The digests' own kind: they are added with their files, never on their own.
constexpr int kDigestKind = -1;

const char* SectionName(int nKind)
{
    switch (nKind) {
    case kLogKindFolder: return kLogSectionFolders;
    case kLogKindFile: return kLogSectionFiles;
    case kLogKindShortcut: return kLogSectionShortcuts;
    case kLogKindRegistry: return kLogSectionRegistry;
    case kDigestKind: return kLogSectionDigests;
    default: return nullptr;
    }
}

}  // namespace

std::string_view CLogRecorder::Records::Stored(size_t nPlace) const
{
    const uint32_t nAt = m_at[nPlace] & ~kTaken;
    return std::string_view(m_chunks[nAt >> kChunkBits].get() + (nAt & (kChunkSize - 1)));
}

std::string_view CLogRecorder::Records::Item(size_t nPlace) const
{
    const std::string_view item = Stored(nPlace);
    return item.empty() && m_pLinked ? m_pLinked->Item(m_links[nPlace]) : item;
}

size_t CLogRecorder::Records::PlaceOf(std::string_view item)
{
    if (m_slots.empty())
        return kNone;
    const uint32_t slot = SlotOf(item);
    return slot == 0 || IsTaken(slot - 1) ? kNone : slot - 1;
}

uint32_t CLogRecorder::Records::Append(std::string_view item, std::string_view value)
{
    const size_t nSize = item.size() + value.size() + 2;
    if (nSize > kChunkSize - m_nChunkUsed) {
        m_chunks.emplace_back(new char[nSize > kChunkSize ? nSize : kChunkSize]);
        m_nChunkUsed = 0;
    }
    char* p = m_chunks.back().get() + m_nChunkUsed;
    const uint32_t nAt = static_cast<uint32_t>(((m_chunks.size() - 1) << kChunkBits) | m_nChunkUsed);
    item.copy(p, item.size());
    p[item.size()] = '\0';
    value.copy(p + item.size() + 1, value.size());
    p[nSize - 1] = '\0';
    // A record of a chunk of its own fills it.
    m_nChunkUsed = nSize > kChunkSize ? kChunkSize : m_nChunkUsed + nSize;
    return nAt;
}

std::string_view CLogRecorder::Records::Value(size_t nPlace) const
{
    const std::string_view item = Stored(nPlace);
    return std::string_view(item.data() + item.size() + 1);
}

uint32_t& CLogRecorder::Records::SlotOf(std::string_view item)
{
    const size_t nMask = m_slots.size() - 1;
    for (size_t i = IniNameHash(item) & nMask;; i = (i + 1) & nMask) {
        uint32_t& slot = m_slots[i];
        if (slot == 0 || IniNamesEqual(Item(slot - 1), item))
            return slot;
    }
}

void CLogRecorder::Records::Grow()
{
    // At most half full: probes stay short. The table doubles, so its cost per record is constant.
    std::vector<uint32_t> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 16 : old.size() * 2, 0);
    for (uint32_t slot : old)
        if (slot != 0)
            SlotOf(Item(slot - 1)) = slot;
}

bool CLogRecorder::Records::Add(std::string_view item, std::string_view value, size_t nLink)
{
    if ((m_at.size() + 1) * 2 > m_slots.size())
        Grow();
    uint32_t& slot = SlotOf(item);
    if (slot != 0 && !IsTaken(slot - 1))
        return false;
    // An item that is its linked record's, byte for byte, is not held again.
    const bool bLinked = m_pLinked && m_pLinked->Item(nLink) == item;
    m_at.push_back(Append(bLinked ? std::string_view() : item, value));
    if (m_pLinked)
        m_links.push_back(static_cast<uint32_t>(nLink));
    slot = static_cast<uint32_t>(m_at.size());
    ++m_nLive;
    return true;
}

bool CLogRecorder::Records::Set(std::string_view item, std::string_view value, size_t nLink)
{
    if (!m_slots.empty()) {
        const uint32_t slot = SlotOf(item);
        if (slot != 0 && !IsTaken(slot - 1)) {
            if (Value(slot - 1) == value)
                return false;
            // The record keeps its item as first written (or its link).
            m_at[slot - 1] = Append(Stored(slot - 1), value);
            return true;
        }
    }
    return Add(item, value, nLink);
}

bool CLogRecorder::Records::Take(std::string_view item)
{
    if (m_slots.empty())
        return false;
    const uint32_t slot = SlotOf(item);
    if (slot == 0 || IsTaken(slot - 1))
        return false;
    m_at[slot - 1] |= kTaken;
    --m_nLive;
    return true;
}

CLogRecorder::Records* CLogRecorder::SectionOf(int nKind)
{
    return const_cast<Records*>(static_cast<const CLogRecorder*>(this)->SectionOf(nKind));
}

const CLogRecorder::Records* CLogRecorder::SectionOf(int nKind) const
{
    switch (nKind) {
    case kLogKindFolder: return &m_folders;
    case kLogKindFile: return &m_files;
    case kLogKindShortcut: return &m_shortcuts;
    case kLogKindRegistry: return &m_registry;
    case kDigestKind: return &m_digests;
    default: return nullptr;
    }
}

void CLogRecorder::Clear()
{
    for (Records* pSection : {&m_folders, &m_files, &m_shortcuts, &m_registry, &m_digests})
        *pSection = Records();
    m_order.clear();
    m_bChanged = false;
}

bool CLogRecorder::Add(int nKind, const CString& strItem, const CString& strDigest)
{
    Records* pSection = nKind == kDigestKind ? nullptr : SectionOf(nKind);
    if (!pSection)
        return false;
    const bool bNew = pSection->Add(strItem.str(), kLogValue);
    if (bNew)
        NoteChange(nKind);
    // After its file: the digests' section comes after the files' in the log. A digest's path is
    // its file's record, not held twice.
    if (nKind == kLogKindFile && !strDigest.IsEmpty()) {
        m_digests.LinkItems(&m_files);
        if (m_digests.Set(strItem.str(), strDigest.str(), m_files.PlaceOf(strItem.str())))
            NoteChange(kDigestKind);
    }
    return bNew;
}

void CLogRecorder::NoteChange(int nKind)
{
    if (std::find(m_order.begin(), m_order.end(), nKind) == m_order.end())
        m_order.push_back(nKind);
    m_bChanged = true;
}

bool CLogRecorder::Remove(int nKind, const CString& strItem)
{
    if (nKind == kDigestKind)
        return false;
    if (nKind == kLogKindFile && m_digests.Take(strItem.str()))
        m_bChanged = true;
    Records* pSection = SectionOf(nKind);
    if (!pSection || !pSection->Take(strItem.str()))
        return false;
    m_bChanged = true;
    return true;
}

std::vector<std::string> CLogRecorder::Items(int nKind) const
{
    std::vector<std::string> items;
    if (const Records* pSection = SectionOf(nKind)) {
        for (size_t i = 0; i < pSection->Places(); ++i)
            if (!pSection->IsTaken(i))
                items.emplace_back(pSection->Item(i));
    }
    return items;
}

bool CLogRecorder::IsAscii() const
{
    for (const Records* pSection : {&m_folders, &m_files, &m_shortcuts, &m_registry, &m_digests})
        for (size_t i = 0; i < pSection->Places(); ++i)
            if (!pSection->IsTaken(i))
                for (std::string_view text : {pSection->Item(i), pSection->Value(i)})
                    for (char c : text)
                        if (static_cast<unsigned char>(c) >= 0x80)
                            return false;
    return true;
}

bool CLogRecorder::Emit(bool (*put)(void* pContext, const std::string& piece), void* pContext) const
{
    constexpr size_t kPiece = 64 * 1024;
    std::string piece;
    for (int nKind : m_order) {
        const Records& section = *SectionOf(nKind);
        // A section whose records were all taken back is gone, as the profile functions leave it
        // only when it has keys; it comes back in its first place should it get one again.
        if (section.Live() == 0)
            continue;
        piece += "[";
        piece += SectionName(nKind);
        piece += "]\r\n";
        for (size_t i = 0; i < section.Places(); ++i) {
            if (section.IsTaken(i))
                continue;
            piece += section.Item(i);
            piece += "=";
            piece += section.Value(i);
            piece += "\r\n";
            if (piece.size() >= kPiece) {
                if (!put(pContext, piece))
                    return false;
                piece.clear();
            }
        }
    }
    return piece.empty() || put(pContext, piece);
}

namespace {

// The pieces of the log's text as the file holds them: ASCII as it is, else UTF-16LE after the
// mark (each piece ends at a line's end, so no character is split).
struct LogSink {
    bool bWide;
    bool (*write)(LogSink& sink, const std::string& bytes);
    std::string* pText;
    CFile* pFile;
};

bool PutPiece(void* pContext, const std::string& piece)
{
    LogSink& sink = *static_cast<LogSink*>(pContext);
    if (!sink.bWide)
        return sink.write(sink, piece);
    std::string bytes;
    for (wchar_t unit : WideFromUtf8(piece)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return sink.write(sink, bytes);
}

bool AppendBytes(LogSink& sink, const std::string& bytes)
{
    *sink.pText += bytes;
    return true;
}

bool WriteBytes(LogSink& sink, const std::string& bytes)
{
    return sink.pFile->Write(bytes.data(), static_cast<UINT>(bytes.size())) != FALSE;
}

const char kUtf16Mark[] = "\xFF\xFE";

}  // namespace

std::string CLogRecorder::Text() const
{
    std::string text;
    LogSink sink{!IsAscii(), AppendBytes, &text, nullptr};
    if (sink.bWide)
        text = kUtf16Mark;
    Emit(PutPiece, &sink);
    return text;
}

bool CLogRecorder::Write(const CString& strPath)
{
    if (!m_bChanged)
        return true;
    // Written beside the log and renamed over it: a reader never sees half a log. The text goes
    // out in pieces: a log of many files is never held whole a second time.
    struct Context {
        const CLogRecorder* pLog;
        bool bWide;
    } context{this, !IsAscii()};
    auto fill = [](CFile& file, void* pContext) {
        const Context& c = *static_cast<const Context*>(pContext);
        LogSink sink{c.bWide, WriteBytes, nullptr, &file};
        if (c.bWide && !WriteBytes(sink, kUtf16Mark))
            return false;
        return c.pLog->Emit(PutPiece, &sink);
    };
    WriteFailure failure;
    if (!ReplaceFile(strPath, fill, &context, &failure))
        return false;
    m_bChanged = false;
    return true;
}
