// One file's zlib stream, made a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include <zlib.h>

// Receives the zlib stream as it is made.
using StreamSink = std::function<void(const unsigned char*, size_t)>;

// A piece in which deflate finds nothing to shrink (data compressed already: archives, images,
// media) goes into the stream as stored blocks of the largest size, without a search for
// matches: smaller than the short stored blocks a search ends in, and made many times faster.
// Every other piece is compressed at the level asked for, with the most memory zlib can use
// for it (larger blocks, so fewer code tables in the stream).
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
    bool LooksIncompressible(const unsigned char* p, size_t n);
    bool Deflate(const unsigned char* p, size_t n, int nFlush, const StreamSink& sink);
    // Hands the first nOut bytes of the output space to sink, unless the limit is reached.
    bool Pass(size_t nOut, const StreamSink& sink);

    z_stream m_stream{};
    z_stream m_probe{};  // a quick first look at samples of each piece
    std::vector<unsigned char> m_out;
    int m_nLevel;
    int m_nCurrentLevel;
    uint64_t m_nLimit;
    uint64_t m_nWritten = 0;
};
