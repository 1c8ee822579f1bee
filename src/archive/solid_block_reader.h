// Reading the content of the data archive's solid blocks (archive_format.h) as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include "archive_format.h"
#include "extract_entry.h"

// A solid block's LZMA stream decoded into a circular window: the block's dictionary (or its
// content, when smaller) and nSlack bytes more, so that what is decoded may wait there a while
// before it is read. Content byte k lies at k modulo Size() in the window.
class LzmaWindow {
public:
    LzmaWindow();
    ~LzmaWindow();
    LzmaWindow(const LzmaWindow&) = delete;
    LzmaWindow& operator=(const LzmaWindow&) = delete;

    // Prepares for a block whose stream starts with the properties at pProps and makes nContentSize
    // bytes; false when the properties are unsound or the memory cannot be had. The window is kept
    // for the next block when it is large enough.
    bool Start(const unsigned char* pProps, int64_t nContentSize, size_t nSlack);
    // Decodes from pIn (*pnIn bytes; receives the count used) at most nMax bytes, never past the
    // window's end; the count made, -1 when the stream is damaged. *pbWantsInput: the input ran out.
    int64_t Step(const unsigned char* pIn, size_t* pnIn, size_t nMax, bool* pbWantsInput);
    size_t Size() const { return m_nSize; }
    const unsigned char* Bytes() const { return m_bytes.get(); }
    // Where the next byte decoded goes.
    size_t Position() const;

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_pDecoder;
    std::unique_ptr<unsigned char[]> m_bytes;
    size_t m_nSize = 0;       // the window of the current block
    size_t m_nCapacity = 0;   // bytes held at m_bytes
};

// Decodes the block the reader is in ahead of it, somewhere else: the setup program's decoding
// thread. The reader hands over the block's stored bytes in pieces, read on its own thread, and
// takes the content as it is made. Without one, or when it cannot take a block, the reader
// decodes by itself.
class BlockStream {
public:
    // Starts on a block whose stream starts with the properties at pProps, makes nContentSize
    // bytes and has nStoredSize bytes after the properties; the block before is dropped. False
    // when it cannot take the block.
    virtual bool Begin(const unsigned char* pProps, int64_t nContentSize, int64_t nStoredSize) = 0;
    // Room for the next stored bytes: *pnRoom bytes at the pointer, nullptr when the decoder holds
    // all it can, or has all of them.
    virtual unsigned char* InputRoom(size_t* pnRoom) = 0;
    // The first n bytes of the room are filled.
    virtual void InputMade(size_t n) = 0;
    // Copies up to n next bytes of content to p (p null: skips them), waiting until some are
    // decoded; the count, 0 when the decoder waits for stored bytes, -1 when the stream is damaged.
    virtual int64_t Take(unsigned char* p, int64_t n) = 0;
    // Drops the block.
    virtual void End() = 0;

protected:
    ~BlockStream() = default;
};

// Decodes one solid block at a time, forwards only. Files are read in the order the builder put
// them into the blocks, so a block is decoded once from its start while its files are read one
// after another; going back within a block, or to another block, starts that block anew.
// Memory: the LZMA window, the block's dictionary (or its content, when smaller), kept for the
// next block, and one input buffer; with a BlockStream, none of these here, the stream's instead.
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
    // Where blocks are decoded from now on (nullptr: here). Not owned; the block it has is dropped.
    void SetBlockStream(BlockStream* pStream);

private:
    bool Open(const ArchiveView& archive, int32_t nOffset);
    // Decodes n bytes, copying them to p unless it is null.
    int64_t Decode(unsigned char* p, int64_t n);
    int64_t DecodeHere(unsigned char* p, int64_t n);
    int64_t TakeFromStream(unsigned char* p, int64_t n);
    // Reads the next stored bytes, at most nRoom, to p; the count, -1 on a read error.
    int64_t ReadStored(unsigned char* p, size_t nRoom);

    std::unique_ptr<LzmaWindow> m_pWindow;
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

    BlockStream* m_pStream = nullptr;
    bool m_bStreamed = false;    // the current block is m_pStream's
};
