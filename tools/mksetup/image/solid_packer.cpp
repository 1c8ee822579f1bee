// Solid blocks: the files' contents gathered into blocks, each compressed by liblzma on a thread of
// its own, appended in order.
#include "solid_packer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <lzma.h>
#include "archive/content_crc.h"
#include "builder_limits.h"
#include "errors.h"
#include "file_bytes.h"

namespace {

// What a thread holds for a block: liblzma's encoder, about eleven and a half times its
// dictionary (the match finder's tables), the block's content and its compressed data; the
// threads together keep within kSolidEncoderMemory.
constexpr uint64_t kSolidEncoderMemory = 3ull << 30;
uint64_t BlockMemory(uint64_t nBlock, uint64_t nDictionary)
{
    return std::min(nDictionary, nBlock) * 23 / 2 + nBlock + nBlock / 2 + (1 << 20);
}

// The .lzma header the encoder writes: 5 bytes of properties, then 8 of the (unknown) size.
constexpr size_t kAloneHeaderSize = 13;

struct Block {
    std::string content;
    std::string data;
};

class SolidWriter {
public:
    SolidWriter(const SolidOptions& options, const EntryAppender& append) : m_options(options), m_append(append)
    {
        uint64_t nPerThread = BlockMemory(options.nBlockSize, options.nDictionarySize);
        m_nBatch = static_cast<unsigned>(
            std::max<uint64_t>(1, std::min<uint64_t>(options.nThreads, kSolidEncoderMemory / nPerThread)));
    }

    // The number of the block being filled.
    size_t CurrentBlock() const { return m_offsets.size() + m_batch.size(); }
    uint64_t CurrentFill() const { return m_current.size(); }
    uint64_t Room() const { return m_options.nBlockSize - m_current.size(); }

    void Add(const char* p, size_t n)
    {
        if (m_current.empty())
            m_current.reserve(static_cast<size_t>(m_options.nBlockSize));
        m_current.append(p, n);
        if (m_current.size() == m_options.nBlockSize)
            CloseBlock();
    }

    void CloseBlock()
    {
        if (m_current.empty())
            return;
        m_batch.push_back(Block{std::move(m_current), std::string()});
        m_current = std::string();
        if (m_batch.size() == m_nBatch)
            Flush();
    }

    // Compresses the waiting blocks, one thread each, and appends them in order.
    void Flush()
    {
        std::vector<std::thread> threads;
        std::vector<std::exception_ptr> errors(m_batch.size());
        for (size_t i = 0; i < m_batch.size(); ++i)
            threads.emplace_back([this, i, &errors] {
                try {
                    m_batch[i].data = CompressSolidBlock(m_batch[i].content, m_options.nDictionarySize);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            });
        for (std::thread& t : threads)
            t.join();
        for (const std::exception_ptr& e : errors)
            if (e)
                std::rethrow_exception(e);
        for (Block& block : m_batch) {
            ArchiveEntryHeader header;
            header.dwMagic = kSolidBlockMagic;
            header.dwCompressed = kSolidMethodLzma;
            header.nUncompressedSize = static_cast<int32_t>(block.content.size());
            header.nStoredSize = static_cast<int32_t>(block.data.size());
            m_offsets.push_back(m_append(header, block.data));
        }
        m_batch.clear();
    }

    const std::vector<int32_t>& BlockOffsets() const { return m_offsets; }

private:
    const SolidOptions& m_options;
    const EntryAppender& m_append;
    unsigned m_nBatch = 1;
    std::string m_current;
    std::vector<Block> m_batch;
    std::vector<int32_t> m_offsets;
};

}  // namespace

std::string CompressSolidBlock(const std::string& content, uint64_t nDictionarySize)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 9))
        throw std::runtime_error("liblzma has no preset 9");
    // No match reaches before the block's start: a dictionary larger than the content would only
    // cost memory, here and in the setup program.
    uint64_t nDictionary = std::min<uint64_t>(nDictionarySize, content.size());
    options.dict_size = static_cast<uint32_t>(std::max<uint64_t>(nDictionary, LZMA_DICT_SIZE_MIN));
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("liblzma cannot start an encoder (out of memory?)");
    std::string out(content.size() + content.size() / 16 + (64 << 10), '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(content.data());
    stream.avail_in = content.size();
    stream.next_out = reinterpret_cast<uint8_t*>(&out[0]);
    stream.avail_out = out.size();
    lzma_ret rc;
    while ((rc = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
        if (stream.avail_out == 0) {
            size_t nDone = out.size();
            out.resize(out.size() * 2);
            stream.next_out = reinterpret_cast<uint8_t*>(&out[nDone]);
            stream.avail_out = out.size() - nDone;
        }
    }
    size_t nTotal = out.size() - stream.avail_out;
    lzma_end(&stream);
    if (rc != LZMA_STREAM_END || nTotal < kAloneHeaderSize)
        throw std::runtime_error("liblzma failed to compress a block (error " + std::to_string(int(rc)) + ")");
    // The properties stay; the size field goes (the block's header holds the size).
    out.erase(kLzmaPropsSize, kAloneHeaderSize - kLzmaPropsSize);
    out.resize(nTotal - (kAloneHeaderSize - kLzmaPropsSize));
    return out;
}

void PackSolid(const std::vector<SourceFile>& files, const SolidOptions& options, const EntryAppender& append,
               std::vector<int32_t>* pOffsets, BuildSums* pSums, const std::function<void(uint64_t)>& advance)
{
    SolidWriter writer(options, append);
    std::vector<size_t> startBlock(files.size());
    pOffsets->assign(files.size(), -1);
    pSums->fileCrcs.assign(files.size(), 0);
    pSums->fileDigests.assign(files.size(), Sha256Digest());
    pSums->fileSpans.assign(files.size(), SolidFileSpan());
    std::vector<char> buffer(kReadChunk);
    std::vector<size_t> empties;
    for (size_t i = 0; i < files.size(); ++i) {
        const SourceFile& file = files[i];
        if (file.size == 0) {
            empties.push_back(i);
            advance(0);
            continue;
        }
        if (file.size > writer.Room())
            writer.CloseBlock();
        startBlock[i] = writer.CurrentBlock();
        pSums->fileSpans[i].nPos = static_cast<int64_t>(writer.CurrentFill());
        pSums->fileSpans[i].nSize = file.size;
        FilePtr source = OpenForReading(file.path);
        uint32_t nCrc = 0;
        Sha256 sha;
        for (uint64_t nLeft = file.size; nLeft > 0;) {
            size_t nWant = static_cast<size_t>(std::min<uint64_t>({nLeft, buffer.size(), writer.Room()}));
            if (std::fread(buffer.data(), 1, nWant, source.get()) != nWant)
                throw InputError(file.path + " changed while it was being packed (it shrank or cannot be read)");
            nCrc = UpdateCrc32(nCrc, buffer.data(), nWant);
            sha.Update(buffer.data(), nWant);
            writer.Add(buffer.data(), nWant);
            nLeft -= nWant;
        }
        if (std::fgetc(source.get()) != EOF)
            throw InputError(file.path + " changed while it was being packed (it grew)");
        pSums->fileCrcs[i] = nCrc;
        pSums->fileDigests[i] = sha.Finish();
        advance(file.size);
    }
    writer.CloseBlock();
    writer.Flush();
    // After the blocks: a content that goes on into the next block finds it right behind.
    ArchiveEntryHeader empty;
    empty.dwMagic = kArchiveEntryMagic;
    for (size_t i : empties) {
        (*pOffsets)[i] = append(empty, std::string());
        pSums->fileDigests[i] = Sha256().Finish();
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (pSums->fileSpans[i].nPos >= 0)
            (*pOffsets)[i] = writer.BlockOffsets().at(startBlock[i]);
}
