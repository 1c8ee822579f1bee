// CLogRecorder: records in memory, written as one file.
#include "log_recorder.h"

#include <algorithm>
#include <cstring>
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

namespace {

// The forms of a record's value (the byte before it).
constexpr char kTextValue = 0;
constexpr char kSha256Value = 1;
constexpr size_t kSha256Bytes = 32;
const char kHexDigits[] = "0123456789abcdef";

// Packs "SHA256:<64 lowercase hex digits>" into its 32 bytes; false for any other value, which
// is held as text (the digits' spelling comes back as written).
bool PackSha256(std::string_view value, unsigned char* pBytes)
{
    const std::string_view prefix = kLogDigestSha256;
    if (value.size() != prefix.size() + 2 * kSha256Bytes || value.substr(0, prefix.size()) != prefix)
        return false;
    for (size_t i = 0; i < 2 * kSha256Bytes; ++i) {
        const char* pDigit = std::strchr(kHexDigits, value[prefix.size() + i]);
        if (!pDigit || !*pDigit)
            return false;
        const unsigned nDigit = static_cast<unsigned>(pDigit - kHexDigits);
        pBytes[i / 2] = static_cast<unsigned char>(i % 2 ? (pBytes[i / 2] << 4) | nDigit : nDigit);
    }
    return true;
}

}  // namespace

CLogRecorder::Records::Held CLogRecorder::Records::At(size_t nPlace) const
{
    const uint32_t nAt = m_at[nPlace] & ~kTaken;
    const char* p = m_chunks[nAt >> kChunkBits].get() + (nAt & (kChunkSize - 1));
    Held held;
    std::memcpy(&held.nFolder, p, sizeof held.nFolder);
    held.rest = std::string_view(p + sizeof held.nFolder);
    held.pValue = held.rest.data() + held.rest.size() + 1;
    return held;
}

bool CLogRecorder::Records::ItemIs(size_t nPlace, std::string_view item, bool bExact) const
{
    const Held held = At(nPlace);
    if (held.rest.empty() && m_pLinked)
        return m_pLinked->ItemIs(m_links[nPlace], item, bExact);
    if (held.nFolder != kWhole) {
        const Held folder = m_pFolders->At(held.nFolder);
        if (item.size() < folder.rest.size())
            return false;
        const std::string_view start = item.substr(0, folder.rest.size());
        if (bExact ? start != folder.rest : !IniNamesEqual(start, folder.rest))
            return false;
        item.remove_prefix(folder.rest.size());
    }
    return bExact ? item == held.rest : IniNamesEqual(item, held.rest);
}

void CLogRecorder::Records::AppendItem(size_t nPlace, std::string* pText) const
{
    const Held held = At(nPlace);
    if (held.rest.empty() && m_pLinked)
        return m_pLinked->AppendItem(m_links[nPlace], pText);
    if (held.nFolder != kWhole)
        *pText += m_pFolders->At(held.nFolder).rest;
    *pText += held.rest;
}

void CLogRecorder::Records::AppendValue(size_t nPlace, std::string* pText) const
{
    const char* pValue = At(nPlace).pValue;
    if (*pValue != kSha256Value) {
        *pText += pValue + 1;
        return;
    }
    char digits[2 * kSha256Bytes];
    for (size_t i = 0; i < kSha256Bytes; ++i) {
        const unsigned char byte = static_cast<unsigned char>(pValue[1 + i]);
        digits[2 * i] = kHexDigits[byte >> 4];
        digits[2 * i + 1] = kHexDigits[byte & 15];
    }
    *pText += kLogDigestSha256;
    pText->append(digits, sizeof digits);
}

bool CLogRecorder::Records::IsAscii(size_t nPlace) const
{
    const Held held = At(nPlace);
    if (held.rest.empty() && m_pLinked && !m_pLinked->IsAscii(m_links[nPlace]))
        return false;
    const std::string_view folder = held.nFolder == kWhole ? std::string_view() : m_pFolders->At(held.nFolder).rest;
    // A digest held in its bytes is written in hex digits.
    const std::string_view value = *held.pValue == kSha256Value ? std::string_view() : std::string_view(held.pValue + 1);
    for (std::string_view text : {folder, held.rest, value})
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
    return true;
}

size_t CLogRecorder::Records::PlaceOf(std::string_view item)
{
    if (m_slots.empty())
        return kNone;
    const uint32_t slot = SlotOf(item);
    return slot == 0 || IsTaken(slot - 1) ? kNone : slot - 1;
}

uint32_t CLogRecorder::Records::FolderPlace(std::string_view folder)
{
    if (m_nLastFolder != kWhole && m_pFolders->ItemIs(m_nLastFolder, folder, true))
        return m_nLastFolder;
    size_t nPlace = m_pFolders->PlaceOf(folder);
    if (nPlace == kNone) {
        m_pFolders->Add(folder, "");
        nPlace = m_pFolders->Places() - 1;
    }
    // Folders in other letters share a record: an item in one spelled otherwise is held whole.
    if (!m_pFolders->ItemIs(nPlace, folder, true))
        return kWhole;
    m_nLastFolder = static_cast<uint32_t>(nPlace);
    return m_nLastFolder;
}

uint32_t CLogRecorder::Records::Append(uint32_t nFolder, std::string_view rest, std::string_view value)
{
    unsigned char digest[kSha256Bytes];
    const bool bPacked = PackSha256(value, digest);
    const size_t nSize = sizeof nFolder + rest.size() + 2 + (bPacked ? kSha256Bytes : value.size() + 1);
    if (nSize > kChunkSize - m_nChunkUsed) {
        m_chunks.emplace_back(new char[nSize > kChunkSize ? nSize : kChunkSize]);
        m_nChunkUsed = 0;
    }
    char* p = m_chunks.back().get() + m_nChunkUsed;
    const uint32_t nAt = static_cast<uint32_t>(((m_chunks.size() - 1) << kChunkBits) | m_nChunkUsed);
    std::memcpy(p, &nFolder, sizeof nFolder);
    p += sizeof nFolder;
    p += rest.copy(p, rest.size());
    *p++ = '\0';
    *p++ = bPacked ? kSha256Value : kTextValue;
    if (bPacked) {
        std::memcpy(p, digest, kSha256Bytes);
    } else {
        p[value.copy(p, value.size())] = '\0';
    }
    // A record of a chunk of its own fills it.
    m_nChunkUsed = nSize > kChunkSize ? kChunkSize : m_nChunkUsed + nSize;
    return nAt;
}

uint32_t& CLogRecorder::Records::SlotOf(std::string_view item)
{
    const size_t nMask = m_slots.size() - 1;
    for (size_t i = IniNameHash(item) & nMask;; i = (i + 1) & nMask) {
        uint32_t& slot = m_slots[i];
        if (slot == 0 || ItemIs(slot - 1, item, false))
            return slot;
    }
}

void CLogRecorder::Records::Grow()
{
    // At most three quarters full: probes stay short. The table doubles, so its cost per record
    // is constant.
    std::vector<uint32_t> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 16 : old.size() * 2, 0);
    std::string item;
    for (uint32_t slot : old) {
        if (slot != 0) {
            item.clear();
            AppendItem(slot - 1, &item);
            SlotOf(item) = slot;
        }
    }
}

bool CLogRecorder::Records::Add(std::string_view item, std::string_view value, size_t nLink)
{
    if ((m_at.size() + 1) * 4 > m_slots.size() * 3)
        Grow();
    uint32_t& slot = SlotOf(item);
    if (slot != 0 && !IsTaken(slot - 1))
        return false;
    // An item that is its linked record's, byte for byte, is not held again; one in a folder
    // holds its folder once.
    uint32_t nFolder = kWhole;
    std::string_view rest = item;
    if (m_pLinked && m_pLinked->ItemIs(nLink, item, true)) {
        rest = std::string_view();
    } else if (m_pFolders && item.size() > 1) {
        const size_t nCut = item.rfind('\\', item.size() - 2);
        if (nCut != std::string_view::npos && nCut > 0) {
            nFolder = FolderPlace(item.substr(0, nCut + 1));
            if (nFolder != kWhole)
                rest.remove_prefix(nCut + 1);
        }
    }
    m_at.push_back(Append(nFolder, rest, value));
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
            std::string held;
            AppendValue(slot - 1, &held);
            if (held == value)
                return false;
            // The record keeps its item as first written (or its link).
            const Held record = At(slot - 1);
            m_at[slot - 1] = Append(record.nFolder, record.rest, value);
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
    for (Records* pSection : {&m_folders, &m_files, &m_shortcuts, &m_registry, &m_digests, &m_itemFolders})
        *pSection = Records();
    m_order.clear();
    m_bChanged = false;
}

bool CLogRecorder::Add(int nKind, const CString& strItem, const CString& strDigest)
{
    Records* pSection = nKind == kDigestKind ? nullptr : SectionOf(nKind);
    if (!pSection)
        return false;
    pSection->ShareFolders(&m_itemFolders);
    const bool bNew = pSection->Add(strItem.str(), kLogValue);
    if (bNew)
        NoteChange(nKind);
    // After its file: the digests' section comes after the files' in the log. A digest's path is
    // its file's record, not held twice.
    if (nKind == kLogKindFile && !strDigest.IsEmpty()) {
        m_digests.LinkItems(&m_files);
        m_digests.ShareFolders(&m_itemFolders);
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
        for (size_t i = 0; i < pSection->Places(); ++i) {
            if (!pSection->IsTaken(i)) {
                items.emplace_back();
                pSection->AppendItem(i, &items.back());
            }
        }
    }
    return items;
}

bool CLogRecorder::IsAscii() const
{
    for (const Records* pSection : {&m_folders, &m_files, &m_shortcuts, &m_registry, &m_digests})
        for (size_t i = 0; i < pSection->Places(); ++i)
            if (!pSection->IsTaken(i) && !pSection->IsAscii(i))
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
            section.AppendItem(i, &piece);
            piece += "=";
            section.AppendValue(i, &piece);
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
