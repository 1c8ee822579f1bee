// Writes archive files: entries, the archive trailer, and continuation volumes. The builder's
// (the tests add entries written whole from memory: tests/support/archive_entries.h); portable
// (stdio only).
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include "archive_format.h"

// Thrown for any write or open failure; the message names the file and the cause.
class ArchiveWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArchiveWriter {
public:
    ArchiveWriter() = default;
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Creates (or truncates) path; with bAppend an existing file is extended instead.
    void Open(const std::string& path, bool bAppend = false);
    // Current length of the file: the offset the next entry will get.
    int64_t Offset() const { return m_offset; }

    // Appends bytes that are not an entry (for example the setup program stub).
    void AppendRaw(const void* pData, size_t nSize);
    // Appends an entry with the header exactly as given, followed by nSize data bytes.
    int32_t AppendEntry(const ArchiveEntryHeader& header, const void* pData, size_t nSize);
    // Appends nSize bytes read from pSource at its position; throws naming strSourceName when
    // it cannot be read or holds fewer bytes. Copies through a fixed buffer.
    void AppendRawFrom(FILE* pSource, uint64_t nSize, const std::string& strSourceName);
    // Appends a stored entry whose nSize data bytes are read from pSource; returns its offset.
    int32_t AppendStoredFrom(FILE* pSource, uint64_t nSize, const std::string& strSourceName);
    // Appends the 24-byte trailer; its magic is filled in.
    void WriteTrailer(ArchiveTrailer trailer);
    // Appends the 8-byte trailer that ends continuation volume number nVolumeIndex + 1.
    void WriteVolumeTrailer(int32_t nVolumeIndex);
    // Flushes and closes; throws when the data did not reach the file.
    void Close();

private:
    int32_t CheckedOffset() const;

    FILE* m_file = nullptr;
    std::string m_path;
    int64_t m_offset = 0;
};
