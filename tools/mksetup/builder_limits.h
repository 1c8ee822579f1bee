// The builder's size limits: what the setup program's format allows, and what the builder holds
// in memory at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Limits of the setup program: texts are read into 512-byte buffers, sizes and offsets are
// signed 32-bit.
constexpr size_t kMaxScriptText = 511;
constexpr int64_t kMaxArchiveBytes = 0x7FFFFFFF;
// A volume must hold its 8-byte trailer and a useful piece.
constexpr uint64_t kMinVolumeSize = 1024;

// A setup script is read whole to be parsed; a larger one is taken as damaged.
constexpr uint64_t kMaxScriptReadBytes = 64ull << 20;
// Largest script or intro that mksetup list prints.
constexpr uint64_t kMaxShownBytes = 16ull << 20;

// Files larger than this are compressed into a spill file rather than in memory.
constexpr uint64_t kInMemoryLimit = 16ull << 20;
// Compressed bytes waiting in memory to be written, at most.
constexpr uint64_t kMemoryBudget = 64ull << 20;
// Spill files waiting to be written, at most: each holds a file descriptor and disk space.
constexpr size_t kMaxWaitingSpills = 16;
// The content of a solid LZMA block, at most, unless the project sets SolidBlockSize: the files of a
// block compress against each other, so families of similar files want large blocks. Each block
// is decoded with a dictionary of SolidDictionarySize (or its content, when smaller), the setup
// program's memory for it, and with a window a little larger than that. Chosen by measurement
// (README, "Solid LZMA blocks").
constexpr uint64_t kDefaultSolidBlockSize = 256ull << 20;
constexpr uint64_t kMinSolidBlockSize = 64ull << 10;
constexpr uint64_t kMaxSolidBlockSize = 256ull << 20;
constexpr uint64_t kDefaultSolidDictionarySize = 16ull << 20;
constexpr uint64_t kMinSolidDictionarySize = 64ull << 10;
constexpr uint64_t kMaxSolidDictionarySize = 256ull << 20;

// Sources are read, and the data archive is summed, in pieces of this size.
constexpr size_t kReadChunk = 1 << 20;
