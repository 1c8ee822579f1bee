// CLogRecorder: records in memory, written as one file.
#include "log_recorder.h"

#include <algorithm>
#include "framework/file.h"
#include "framework/replace_file.h"
#include "framework/wide_text.h"
#include "log_format.h"
#include "script/ini_text.h"

namespace {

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
    for (Section* pSection : {&m_folders, &m_files, &m_shortcuts, &m_registry})
        *pSection = Section();
    m_order.clear();
    m_bChanged = false;
}

bool CLogRecorder::Add(int nKind, const CString& strItem)
{
    Section* pSection = SectionOf(nKind);
    if (!pSection || pSection->index.count(strItem.str()))
        return false;
    if (std::find(m_order.begin(), m_order.end(), nKind) == m_order.end())
        m_order.push_back(nKind);
    pSection->items.push_back(strItem.str());
    pSection->taken.push_back(false);
    pSection->index.emplace(pSection->items.back(), pSection->items.size() - 1);
    m_bChanged = true;
    return true;
}

bool CLogRecorder::Remove(int nKind, const CString& strItem)
{
    Section* pSection = SectionOf(nKind);
    if (!pSection)
        return false;
    auto found = pSection->index.find(strItem.str());
    if (found == pSection->index.end())
        return false;
    size_t nPlace = found->second;
    pSection->index.erase(found);
    pSection->taken[nPlace] = true;
    pSection->items[nPlace] = std::string();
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
    auto fill = [](CFile& file, void* pText) {
        const std::string& text = *static_cast<const std::string*>(pText);
        return file.Write(text.data(), static_cast<UINT>(text.size()));
    };
    if (!ReplaceFile(strPath, fill, &text, &failure))
        return false;
    m_bChanged = false;
    return true;
}
