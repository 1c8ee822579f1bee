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

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "framework/cstring.h"

class CFile;

class CLogRecorder {
public:
    CLogRecorder() = default;
    // The digests point into the files' records of the same object.
    CLogRecorder(const CLogRecorder&) = delete;
    CLogRecorder& operator=(const CLogRecorder&) = delete;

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
    size_t Count() const { return m_folders.Live() + m_files.Live() + m_shortcuts.Live() + m_registry.Live(); }
    // The records of one kind, in their order; none for an unknown kind.
    std::vector<std::string> Items(int nKind) const;
    // The file's bytes (ASCII, or UTF-16LE with its mark).
    std::string Text() const;

private:
    // One section's records, compactly: a run of many files records as many paths, each held
    // once in one buffer, found through an open-addressing table of record numbers. A path's
    // folder is held once for all records (a place among the shared folders' records), a digest
    // "SHA256:<64 hex digits>" in its 32 bytes.
    class Records {
    public:
        // Adds the record unless one of that item (compared as the profile functions compare
        // names) is there; true when added.
        // nLink: the place of the record in the linked records whose item this one shares.
        bool Add(std::string_view item, std::string_view value, size_t nLink = 0);
        // Sets the value of the item's record, adding the record when there is none; true when
        // anything changed.
        bool Set(std::string_view item, std::string_view value, size_t nLink);
        // Records whose items this one's may share (the files', for their digests): a record added
        // with the same item as its link's, byte for byte, holds none of its own.
        void LinkItems(const Records* pLinked) { m_pLinked = pLinked; }
        // Records of the folders that items are in, shared by the sections; without them every
        // item is held whole (as the folders' own are).
        void ShareFolders(Records* pFolders) { m_pFolders = pFolders; }
        // The place of the item's live record, or kNone.
        size_t PlaceOf(std::string_view item);
        static constexpr size_t kNone = ~size_t(0);
        // Takes the item's record back; false when there was none. Its place stays empty.
        bool Take(std::string_view item);
        size_t Live() const { return m_nLive; }
        size_t Places() const { return m_at.size(); }
        bool IsTaken(size_t nPlace) const { return (m_at[nPlace] & kTaken) != 0; }
        // Append the record's item and value as the log writes them.
        void AppendItem(size_t nPlace, std::string* pText) const;
        void AppendValue(size_t nPlace, std::string* pText) const;
        // Whether the record's item and value are ASCII.
        bool IsAscii(size_t nPlace) const;

    private:
        static constexpr uint32_t kTaken = 0x80000000u;
        // Records are kept in chunks of 256 KiB (a record larger than that in one of its own): the
        // bytes never move, and no buffer twice their size is ever needed. A record's place is
        // its chunk's number, then its start in the chunk: 2 GiB of records at most.
        static constexpr unsigned kChunkBits = 18;
        static constexpr size_t kChunkSize = size_t(1) << kChunkBits;
        // A record as held: its item's folder (a place in m_pFolders, kWhole when the item is
        // held whole), the rest of its item and a NUL, then a byte telling its value's form:
        // text and a NUL, or a digest's 32 bytes.
        static constexpr uint32_t kWhole = 0xFFFFFFFFu;
        struct Held {
            uint32_t nFolder;
            std::string_view rest;  // empty for an item that is the linked record's
            const char* pValue;     // at the form's byte
        };
        Held At(size_t nPlace) const;
        // Whether the record's item is item, compared as the profile functions compare names or
        // byte for byte.
        bool ItemIs(size_t nPlace, std::string_view item, bool bExact) const;
        // The place of the folder's record (added when new), or kWhole when it is held in other letters.
        uint32_t FolderPlace(std::string_view folder);
        uint32_t Append(uint32_t nFolder, std::string_view rest, std::string_view value);
        // The slot that holds the item's record, live or taken, or else the empty slot where it goes.
        uint32_t& SlotOf(std::string_view item);
        void Grow();

        // Records after one another; a value set again is appended anew.
        std::vector<std::unique_ptr<char[]>> m_chunks;
        size_t m_nChunkUsed = kChunkSize;  // in the last chunk
        // Where each record starts, in the order recorded; kTaken marks one taken back.
        std::vector<uint32_t> m_at;
        // Record number + 1 (0: empty) at the item's hash, probing linearly, at most three
        // quarters full; one slot per item ever recorded, which a record of the same item added
        // again takes over.
        std::vector<uint32_t> m_slots;
        size_t m_nLive = 0;
        const Records* m_pLinked = nullptr;
        // With linked records: the place of each record's link there.
        std::vector<uint32_t> m_links;
        Records* m_pFolders = nullptr;
        // The folder of the record added last: the next is most often in the same.
        uint32_t m_nLastFolder = kWhole;
    };
    // Appends the log's text, ASCII as recorded, through put in pieces of a few KiB; false when
    // put fails.
    bool Emit(bool (*put)(void* pContext, const std::string& piece), void* pContext) const;
    bool IsAscii() const;
    // Notes a change to the records of nKind, whose section takes its place at its first record.
    void NoteChange(int nKind);
    Records* SectionOf(int nKind);
    const Records* SectionOf(int nKind) const;

    Records m_folders, m_files, m_shortcuts, m_registry, m_digests;
    // The folders the records' items are in (the records' own, not the log's Folders section).
    Records m_itemFolders;
    // The kinds in the order of their first record.
    std::vector<int> m_order;
    bool m_bChanged = false;
};
