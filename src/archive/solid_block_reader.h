// Reading the content of the data archive's solid blocks (archive_format.h) as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include "archive_format.h"
#include "extract_entry.h"

// Decodes whole blocks somewhere else while the reader works through the block before them: the
// setup program's decoding thread. Without one, or when it cannot take a block, the reader decodes
// every block itself as it reads it.
class BlockDecoder {
public:
    // Takes the data of a block (its properties, then its stream) to be decoded into nContentSize
    // bytes and kept under nKey; false when it cannot take it.
    virtual bool Post(int64_t nKey, std::unique_ptr<unsigned char[]> data, size_t nDataSize, size_t nContentSize) = 0;
    // The content of the block posted under nKey, whole, once decoded; false when no such block was
    // posted, or it could not be decoded. Waits for it. *pContent receives nContentSize bytes.
    virtual bool Take(int64_t nKey, std::unique_ptr<unsigned char[]>* pContent) = 0;

protected:
    ~BlockDecoder() = default;
};

// Decodes a whole block's data (its properties, then its stream) into the nContentSize bytes at
// pContent; false when the data is damaged or the decoder's tables cannot be had.
bool DecodeSolidBlock(const unsigned char* pData, size_t nDataSize, unsigned char* pContent, size_t nContentSize);

// Decodes one solid block at a time, forwards only. Files are read in the order the builder put
// them into the blocks, so a block is decoded once from its start while its files are read one
// after another; going back within a block, or to another block, starts that block anew.
// Memory: the LZMA dictionary, as large as the block's content or the dictionary the block was
// made with, whichever is smaller (kept for the next block), and one input buffer; with a
// BlockDecoder, instead, the current block's content whole, and the next block's data and content
// in the decoder's hands: three blocks at most (96 MiB with blocks of 32 MiB).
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
    // Where the block after each one opened is decoded meanwhile (nullptr: nowhere). Not owned; a
    // block handed to the one before is taken back first.
    void SetBlockDecoder(BlockDecoder* pDecoder);

private:
    bool Open(const ArchiveView& archive, int32_t nOffset);
    // Reads the next block's data and hands it to m_pAhead.
    void PostNext();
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

    BlockDecoder* m_pAhead = nullptr;
    int64_t m_nPosted = -1;                    // the block m_pAhead has, in the view of m_posted
    CFile* m_pPostedFile = nullptr;
    int64_t m_nPostedStart = 0;
    std::unique_ptr<unsigned char[]> m_whole;  // the current block's content, when decoded ahead
};
