// The files to carry as solid LZMA blocks (archive/archive_format.h), made on all cores.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "archive/archive_format.h"
#include "archive/sha256.h"
#include "build_sums.h"
#include "project/project.h"

struct SolidOptions {
    uint64_t nBlockSize = kDefaultSolidBlockSize;            // content of a block, at most
    uint64_t nDictionarySize = kDefaultSolidDictionarySize;  // the reach of a block's matches
    unsigned nThreads = 1;                         // blocks compressed at once, at most
};

// Appends an entry (header and data) to the data archive; returns its offset.
using EntryAppender = std::function<int32_t(const ArchiveEntryHeader&, const std::string&)>;

// The files' contents one after another, cut into blocks: a file that does not fit in the rest of
// the current block starts the next one, so a file no larger than a block lies in one block, and
// a larger one goes on into the blocks after it. Blocks are compressed a batch at a time (one per
// thread) and appended in order; an empty file is a stored entry of its own, after the blocks.
// Fills, by file index, the offsets (of the block where each file starts), spans and sums;
// advance(n) after each file.
// InputError when a source cannot be read or changes while it is read.
void PackSolid(const std::vector<SourceFile>& files, const SolidOptions& options, const EntryAppender& append,
               std::vector<int32_t>* pOffsets, BuildSums* pSums, const std::function<void(uint64_t)>& advance);

// One block's entry data: the LZMA properties, then the raw stream of content (with an end mark).
// Its dictionary is nDictionarySize, or the content's size when that is smaller (at least 4 KiB).
std::string CompressSolidBlock(const std::string& content, uint64_t nDictionarySize);
