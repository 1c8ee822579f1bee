// Compression of the files to carry, in parallel on all cores with bounded memory, handed out in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "archive/archive_format.h"
#include "archive/sha256.h"
#include "builder_limits.h"
#include "file_bytes.h"
#include "project/project.h"

// One file ready to be written as an archive entry. A compressed file brings its zlib stream,
// in memory or, for a file above PackOptions::nInMemoryLimit, in a spill file; a stored one
// brings no data: the writer copies it from its source, so that a large file never sits in memory.
struct PackedFile {
    ArchiveEntryHeader header;
    std::string data;  // the zlib stream; for PackBuffer also the stored bytes
    // Instead of data: an unnamed temporary file holding the zlib stream (header.nStoredSize
    // bytes), positioned at its start; it vanishes when closed.
    FilePtr spill;
    // CRC-32 of the content, for a compressed file and for PackBuffer; a stored file's is taken
    // while it is copied from its source.
    uint32_t nContentCrc = 0;
    // SHA-256 of the content, taken where its CRC-32 is.
    Sha256Digest contentDigest;
    bool IsStored() const { return header.dwCompressed == 0; }
};

struct PackOptions {
    int nLevel = 9;             // zlib level; 0 stores everything
    unsigned nThreads = 1;      // compressing workers
    uint64_t nMemoryBudget = kMemoryBudget;  // compressed bytes waiting in memory to be written, at most
    uint64_t nInMemoryLimit = kInMemoryLimit;
    std::string spillFolder;    // where spill files are made (the output's staging folder)
};

// Packs every file and calls consume(i, packed) on the calling thread for i = 0, 1, ... in order,
// while later files are being compressed. A file is stored when compression is off for it or
// its zlib stream is not smaller. Errors of a worker (an unreadable or changing source, a spill
// file that cannot be written) and of consume are thrown here after the workers have stopped.
void PackFiles(const std::vector<SourceFile>& files, const PackOptions& options,
               const std::function<void(size_t, PackedFile&)>& consume);

// The entry for bytes in memory (setup script, intro, uninstaller): compressed at nLevel when
// that makes it smaller, else stored with the bytes themselves in `compressed`.
PackedFile PackBuffer(const std::string& bytes, int nLevel);
// The same for content of nSize bytes that produce passes to its sink piece by piece, never
// whole in memory (the setup script of a large tree). produce is called again, to give the same
// content, when it is stored.
using ContentProducer = std::function<void(const std::function<void(const char*, size_t)>&)>;
PackedFile PackProduced(uint64_t nSize, int nLevel, const ContentProducer& produce);
