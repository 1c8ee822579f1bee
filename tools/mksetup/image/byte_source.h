// Random read access to an archive: one file, or the data archive spread over several files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "archive/archive_end.h"
#include "file_bytes.h"

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly n bytes at nOffset; false when they are not all there.
    virtual bool Read(uint64_t nOffset, void* p, size_t n) = 0;
};

class FileSource : public ByteSource {
public:
    // InputError naming the file when it cannot be opened.
    explicit FileSource(const std::string& path);
    // Takes an open file (for example a temporary one).
    FileSource(FilePtr file, std::string name);
    uint64_t Size() const override { return m_nSize; }
    bool Read(uint64_t nOffset, void* p, size_t n) override;
    const std::string& Name() const { return m_name; }

private:
    FilePtr m_file;
    std::string m_name;
    uint64_t m_nSize = 0;
};

// Pieces of other sources, one after the other.
class SpannedSource : public ByteSource {
public:
    void AddPiece(ByteSource* pSource, uint64_t nBegin, uint64_t nSize);
    uint64_t Size() const override { return m_nSize; }
    bool Read(uint64_t nOffset, void* p, size_t n) override;

private:
    struct Piece {
        ByteSource* pSource;
        uint64_t nBegin;   // in pSource
        uint64_t nStart;   // in this source
        uint64_t nSize;
    };
    std::vector<Piece> m_pieces;
    uint64_t m_nSize = 0;
};

// A source as archive_end.h reads it.
class SourceBytes : public RandomAccessBytes {
public:
    explicit SourceBytes(ByteSource& source) : m_source(source) {}
    uint64_t Size() const override { return m_source.Size(); }
    bool ReadAt(uint64_t nOffset, void* p, size_t n) override { return m_source.Read(nOffset, p, n); }

private:
    ByteSource& m_source;
};
