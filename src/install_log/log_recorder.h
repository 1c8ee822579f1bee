// CLogRecorder: the installation log as the run keeps it in memory and writes it whole.
//
// The file has the layout the profile functions give an INI file: each section's header line,
// then its "path=1" lines, CR LF after every line, the sections in the order of their first
// record and no blank lines. A log whose records are all ASCII is written byte for byte so; any
// other is written as the profile functions keep a Unicode INI file: UTF-16LE after the mark FF FE.
// A path recorded again (names compared as the profile functions
// compare them) stays once, in its first place. A file's digest, where given, goes into the
// Digests section, in the order of the files; a file taken back takes its digest with it. Writing whole files keeps the cost of a run's
// log linear when the run writes in batches that grow with the log.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "framework/cstring.h"
#include "script/ini_text.h"

class CLogRecorder {
public:
    // Forgets every record: the start of a new log.
    void Clear();
    // Adds a record of kind kLogKindFolder, kLogKindFile, kLogKindShortcut or kLogKindRegistry;
    // false when the kind is unknown or the path is recorded already. A file's strDigest
    // ("SHA256:..." or "CRC32:...", empty for none) replaces the one it had: a later entry of the
    // same name replaces the file.
    bool Add(int nKind, const CString& strItem, const CString& strDigest = CString());
    // Takes a record back (a file's digest with it); false when there was none.
    bool Remove(int nKind, const CString& strItem);
    // Writes the whole log to strPath when records changed since the last write; false when the
    // file could not be written (the next write tries again).
    bool Write(const CString& strPath);
    // How many records there are.
    size_t Count() const
    {
        return m_folders.index.size() + m_files.index.size() + m_shortcuts.index.size() + m_registry.index.size();
    }
    // The records of one kind, in their order; none for an unknown kind.
    std::vector<std::string> Items(int nKind) const;
    // The file's bytes (ASCII, or UTF-16LE with its mark).
    std::string Text() const;

private:
    struct Section {
        // In the order recorded; a record taken back stays as an empty place (a deque never moves
        // its strings, so the index can point into them instead of holding copies).
        std::deque<std::string> items;
        std::deque<bool> taken;
        // Each item's value, for the digests only; the other sections' values are kLogValue.
        std::deque<std::string> values;
        // Each live item's place in items, by the item (compared as the profile functions compare names).
        std::unordered_map<std::string_view, size_t, IniNameHash, IniNameEqual> index;

        Section() = default;
        // A copy's index would point into the original's items; a move keeps them where they are.
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;
        Section(Section&&) = default;
        Section& operator=(Section&&) = default;
    };
    void Append(int nKind, const CString& strItem);
    void SetDigest(const CString& strFile, const CString& strDigest);
    bool RemoveFrom(Section& section, const CString& strItem);
    Section* SectionOf(int nKind);
    const Section* SectionOf(int nKind) const;

    Section m_folders, m_files, m_shortcuts, m_registry, m_digests;
    // The kinds in the order of their first record.
    std::vector<int> m_order;
    bool m_bChanged = false;
};
