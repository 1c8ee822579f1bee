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

CLogRecorder::Section* CLogRecorder::SectionOf(int nKind)
{
    return const_cast<Section*>(static_cast<const CLogRecorder*>(this)->SectionOf(nKind));
}

const CLogRecorder::Section* CLogRecorder::SectionOf(int nKind) const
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
    for (Section* pSection : {&m_folders, &m_files, &m_shortcuts, &m_registry, &m_digests})
        *pSection = Section();
    m_order.clear();
    m_bChanged = false;
}

bool CLogRecorder::Add(int nKind, const CString& strItem, const CString& strDigest)
{
    if (nKind == kDigestKind)
        return false;
    Section* pSection = SectionOf(nKind);
    if (!pSection)
        return false;
    const bool bNew = !pSection->index.count(strItem.str());
    if (bNew)
        Append(nKind, strItem);
    // After its file: the digests' section comes after the files' in the log.
    if (nKind == kLogKindFile && !strDigest.IsEmpty())
        SetDigest(strItem, strDigest);
    return bNew;
}

void CLogRecorder::Append(int nKind, const CString& strItem)
{
    Section* pSection = SectionOf(nKind);
    if (std::find(m_order.begin(), m_order.end(), nKind) == m_order.end())
        m_order.push_back(nKind);
    pSection->items.push_back(strItem.str());
    pSection->taken.push_back(false);
    pSection->index.emplace(pSection->items.back(), pSection->items.size() - 1);
    m_bChanged = true;
}

void CLogRecorder::SetDigest(const CString& strFile, const CString& strDigest)
{
    auto found = m_digests.index.find(strFile.str());
    if (found != m_digests.index.end()) {
        std::string& value = m_digests.values[found->second];
        if (value != strDigest.str()) {
            value = strDigest.str();
            m_bChanged = true;
        }
        return;
    }
    Append(kDigestKind, strFile);
    m_digests.values.push_back(strDigest.str());
}

bool CLogRecorder::Remove(int nKind, const CString& strItem)
{
    if (nKind == kDigestKind)
        return false;
    if (nKind == kLogKindFile)
        RemoveFrom(m_digests, strItem);
    Section* pSection = SectionOf(nKind);
    if (!pSection)
        return false;
    return RemoveFrom(*pSection, strItem);
}

bool CLogRecorder::RemoveFrom(Section& section, const CString& strItem)
{
    auto found = section.index.find(strItem.str());
    if (found == section.index.end())
        return false;
    size_t nPlace = found->second;
    section.index.erase(found);
    section.taken[nPlace] = true;
    section.items[nPlace] = std::string();
    if (!section.values.empty())
        section.values[nPlace] = std::string();
    m_bChanged = true;
    return true;
}

std::vector<std::string> CLogRecorder::Items(int nKind) const
{
    std::vector<std::string> items;
    if (const Section* pSection = SectionOf(nKind)) {
        for (size_t i = 0; i < pSection->items.size(); ++i)
            if (!pSection->taken[i])
                items.push_back(pSection->items[i]);
    }
    return items;
}

std::string CLogRecorder::Text() const
{
    std::string text;
    for (int nKind : m_order) {
        const Section& section = *SectionOf(nKind);
        // A section whose records were all taken back is gone, as the profile functions leave it
        // only when it has keys; it comes back in its first place should it get one again.
        if (section.index.empty())
            continue;
        text += "[";
        text += SectionName(nKind);
        text += "]\r\n";
        for (size_t i = 0; i < section.items.size(); ++i) {
            if (section.taken[i])
                continue;
            const std::string& item = section.items[i];
            text += item;
            text += "=";
            text += section.values.empty() ? std::string(kLogValue) : section.values[i];
            text += "\r\n";
        }
    }
    if (IsAsciiText(text))
        return text;
    const std::wstring wide = WideFromUtf8(text);
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : wide) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

bool CLogRecorder::Write(const CString& strPath)
{
    if (!m_bChanged)
        return true;
    std::string text = Text();
    // Written beside the log and renamed over it: a reader never sees half a log.
    WriteFailure failure;
    auto fill = [](CFile& file, void* pText) {
        const std::string& text = *static_cast<const std::string*>(pText);
        return file.Write(text.data(), static_cast<UINT>(text.size()));
    };
    if (!ReplaceFile(strPath, fill, &text, &failure))
        return false;
    m_bChanged = false;
    return true;
}
