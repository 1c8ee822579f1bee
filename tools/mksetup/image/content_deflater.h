// One file's zlib stream, made a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include <zlib.h>

// Receives the zlib stream as it is made.
using StreamSink = std::function<void(const unsigned char*, size_t)>;

// Each piece is compressed on its own by libdeflate (a closer parse than zlib's deflate: about
// 3% smaller at the same level, and faster) and joined to the stream as zlib's sync flush would
// end a piece, so that the whole is one zlib stream every inflate reads, whatever its size. A
// piece in which a quick look finds nothing to shrink (data compressed already: archives,
// images, media) goes in as stored blocks of the largest size, without a search for matches.
class ContentDeflater {
public:
    // Gives up once the stream would reach nLimit bytes: the sink never receives that many.
    ContentDeflater(int nLevel, uint64_t nLimit);
    ~ContentDeflater();
    ContentDeflater(const ContentDeflater&) = delete;
    ContentDeflater& operator=(const ContentDeflater&) = delete;

    // Adds the next n bytes of content, the last piece with bLast, and passes what the stream
    // grew by to sink. False when the stream reached the limit.
    bool Add(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink);

private:
    bool AddCompressed(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink);
    bool AddStored(const unsigned char* p, size_t n, bool bLast, const StreamSink& sink);
    // Turns the complete deflate stream in the first nSize bytes of m_out into a piece that
    // the next one follows: its last block loses its final mark, and an empty stored block
    // brings the stream to a byte boundary. Returns the piece's new size.
    size_t EndPieceWithoutFinal(size_t nSize);
    // Hands n bytes to sink, unless the stream would reach the limit.
    bool Pass(const unsigned char* p, size_t n, const StreamSink& sink);

    std::vector<unsigned char> m_out;
    z_stream m_walker{};  // reads a piece's blocks to find where its last one starts and ends
    bool m_bWalkerReady = false;
    int m_nLevel;
    uint64_t m_nLimit;
    uint64_t m_nWritten = 0;
    uint32_t m_nAdler = 1;
};
