// CLogRecorder: records in memory, written as one file.
#include "log_recorder.h"

#include <algorithm>
#include "engine_literals.h"
#include "framework/file.h"
#include "framework/wide_text.h"
#include "script/ini_text.h"
#include "replace_file.h"

namespace {

// Records compare as the profile functions compare key names.
std::string Key(const CString& strItem)
{
    return IniNameKey(strItem.str());
}

const char* SectionName(int nKind)
{
    switch (nKind) {
    case kLogKindFolder: return kLogSectionFolders;
    case kLogKindFile: return kLogSectionFiles;
    case kLogKindShortcut: return kLogSectionShortcuts;
    case kLogKindRegistry: return kLogSectionRegistry;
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
    default: return nullptr;
    }
}

void CLogRecorder::Clear()
{
    m_folders = m_files = m_shortcuts = m_registry = Section();
    m_order.clear();
    m_bChanged = false;
}

bool CLogRecorder::Add(int nKind, const CString& strItem)
{
    Section* pSection = SectionOf(nKind);
    if (!pSection || !pSection->keys.insert(Key(strItem)).second)
        return false;
    if (std::find(m_order.begin(), m_order.end(), nKind) == m_order.end())
        m_order.push_back(nKind);
    pSection->items.push_back(strItem.str());
    m_bChanged = true;
    return true;
}

bool CLogRecorder::Remove(int nKind, const CString& strItem)
{
    Section* pSection = SectionOf(nKind);
    std::string key = Key(strItem);
    if (!pSection || !pSection->keys.erase(key))
        return false;
    auto& items = pSection->items;
    items.erase(std::find_if(items.begin(), items.end(), [&](const std::string& item) { return Key(item) == key; }));
    m_bChanged = true;
    return true;
}

std::vector<std::string> CLogRecorder::Items(int nKind) const
{
    const Section* pSection = SectionOf(nKind);
    return pSection ? pSection->items : std::vector<std::string>();
}

std::string CLogRecorder::Text() const
{
    std::string text;
    for (int nKind : m_order) {
        const Section& section = *SectionOf(nKind);
        // A section whose records were all taken back is gone, as the profile functions leave it
        // only when it has keys; it comes back in its first place should it get one again.
        if (section.items.empty())
            continue;
        text += "[";
        text += SectionName(nKind);
        text += "]\r\n";
        for (const std::string& item : section.items) {
            text += item;
            text += "=";
            text += kLogValue;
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
    if (!ReplaceFile(strPath, [&](CFile& file) {
            file.Write(text.data(), static_cast<UINT>(text.size()));
            return true;
        }, &failure))
        return false;
    m_bChanged = false;
    return true;
}
