// Reading the content of the data archive's solid blocks (archive_format.h) as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include "archive_format.h"
#include "extract_entry.h"

// Decodes one solid block at a time, forwards only. Files are read in the order the builder put
// them into the blocks, so a block is decoded once from its start while its files are read one
// after another; going back within a block, or to another block, starts that block anew.
// Memory: the LZMA dictionary, as large as the block's content or the dictionary the block was
// made with, whichever is smaller (kept for the next block), and one input buffer.
class SolidBlockReader {
public:
    SolidBlockReader();
    ~SolidBlockReader();
    SolidBlockReader(const SolidBlockReader&) = delete;
    SolidBlockReader& operator=(const SolidBlockReader&) = delete;

    // Moves to byte nPos of the content of the block whose header is nOffset bytes into the view.
    // False when there is no sound block there, the position lies beyond its content, or the
    // data up to the position cannot be read or decoded (a read error stays with the file).
    bool Seek(const ArchiveView& archive, int32_t nOffset, int64_t nPos);
    // Decodes up to n bytes from the position into p; the count made, 0 at the end of the block's
    // content, -1 when the data cannot be read or decoded (the block must be sought again).
    int32_t Read(unsigned char* p, int32_t n);
    // Whether the position is at the end of the block's content.
    bool AtEnd() const { return m_bOpen && m_nPos == m_nContentSize; }
    // The offset of the block that follows the current one in the view.
    int64_t NextOffset() const { return m_nOffset + static_cast<int64_t>(kArchiveEntryHeaderSize) + m_nStoredSize; }

private:
    bool Open(const ArchiveView& archive, int32_t nOffset);
    // Decodes n bytes, copying them to p unless it is null.
    int64_t Decode(unsigned char* p, int64_t n);
    bool Refill();

    struct Decoder;
    std::unique_ptr<Decoder> m_pDecoder;
    std::unique_ptr<unsigned char[]> m_dic;  // the dictionary, m_nDicSize bytes
    size_t m_nDicSize = 0;
    std::unique_ptr<unsigned char[]> m_input;
    size_t m_nInputPos = 0;
    size_t m_nInputSize = 0;

    bool m_bOpen = false;
    ArchiveView m_archive;
    int64_t m_nOffset = 0;       // the block's header in the view
    int64_t m_nStoredSize = 0;
    int64_t m_nContentSize = 0;
    int64_t m_nReadAt = 0;       // the next stored byte to read, in the view
    int64_t m_nStoredLeft = 0;   // stored bytes not read yet
    int64_t m_nPos = 0;          // bytes of content decoded
};
