// File and spanned byte sources.
#include "byte_source.h"

#include <algorithm>

FileSource::FileSource(const std::string& path) : FileSource(OpenForReading(path), path)
{
}

FileSource::FileSource(FilePtr file, std::string name) : m_file(std::move(file)), m_name(std::move(name))
{
    // The size is taken once, by seeking to the end. If seeking or ftello fails, it stays 0 and
    // every read of one or more bytes is refused.
    if (fseeko(m_file.get(), 0, SEEK_END) == 0) {
        off_t end = ftello(m_file.get());
        m_nSize = end < 0 ? 0 : uint64_t(end);
    }
}

bool FileSource::Read(uint64_t nOffset, void* p, size_t n)
{
    // Written as n > size - offset so that offset + n can never overflow.
    if (nOffset > m_nSize || n > m_nSize - nOffset)
        return false;
    if (fseeko(m_file.get(), off_t(nOffset), SEEK_SET) != 0)
        return false;
    return std::fread(p, 1, n, m_file.get()) == n;
}

void SpannedSource::AddPiece(ByteSource* pSource, uint64_t nBegin, uint64_t nSize)
{
    // Each piece starts where the previous ones end, so pieces lie back to back in the order they
    // were added.
    m_pieces.push_back(Piece{pSource, nBegin, m_nSize, nSize});
    m_nSize += nSize;
}

bool SpannedSource::Read(uint64_t nOffset, void* p, size_t n)
{
    if (nOffset > m_nSize || n > m_nSize - nOffset)
        return false;
    char* out = static_cast<char*>(p);
    for (const Piece& piece : m_pieces) {
        if (n == 0)
            break;
        // Pieces entirely before the offset are skipped. Because pieces are contiguous, the first
        // one kept contains nOffset, and the following pieces are read from their own start.
        if (nOffset >= piece.nStart + piece.nSize)
            continue;
        uint64_t nInPiece = nOffset - piece.nStart;
        size_t nTake = static_cast<size_t>(std::min<uint64_t>(n, piece.nSize - nInPiece));
        if (!piece.pSource->Read(piece.nBegin + nInPiece, out, nTake))
            return false;
        out += nTake;
        nOffset += nTake;
        n -= nTake;
    }
    // True only when all n bytes were read.
    return n == 0;
}
