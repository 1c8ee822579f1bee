// Parallel compression with a memory budget: workers take files in order, reserving room for the
// compressed result before they start (large files go to spill files on disk instead, a few at
// a time), and the caller writes results in order as they finish.
#include "file_packer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include "archive/archive_writer.h"
#include "archive/content_crc.h"
#include "builder_limits.h"
#include "content_deflater.h"
#include "errors.h"
#include "file_bytes.h"
#include "project/builder_keys.h"

namespace {

PackedFile StoredEntry(uint64_t nSize)
{
    PackedFile packed;
    packed.header.dwMagic = kArchiveEntryMagic;
    packed.header.dwCompressed = 0;
    packed.header.nUncompressedSize = static_cast<int32_t>(nSize);
    packed.header.nStoredSize = static_cast<int32_t>(nSize);
    return packed;
}

// Compresses the file as one zlib stream into sink. Gives up, returning false, as soon as the
// stream reaches the file's size, so the sink never receives more than the file's size.
// pPacked->nContentCrc (0 on entry) and contentDigest receive the sums of the content read.
bool DeflateFile(const SourceFile& file, int nLevel, const StreamSink& sink, PackedFile* pPacked)
{
    Sha256 sha;
    FilePtr f = OpenForReading(file.path);
    ContentDeflater deflater(nLevel, file.size);
    // One byte more than a small file holds, so that its first read is seen to be its last; a
    // full chunk, zeroed and touched, for each of many small files cost more than compressing them.
    std::vector<unsigned char> in(static_cast<size_t>(std::min<uint64_t>(kReadChunk, file.size + 1)));
    uint64_t nRead = 0;
    bool bLast = false;
    do {
        size_t n = std::fread(in.data(), 1, in.size(), f.get());
        if (std::ferror(f.get()))
            throw InputError("cannot read " + file.path + ": " + ErrnoText());
        nRead += n;
        pPacked->nContentCrc = UpdateCrc32(pPacked->nContentCrc, in.data(), n);
        sha.Update(in.data(), n);
        bLast = n < in.size();
        if (!deflater.Add(in.data(), n, bLast, sink))
            return false;
    } while (!bLast);
    if (nRead != file.size)
        throw InputError(file.path + " changed while it was being packed (" + std::to_string(file.size) +
                         " bytes before, " + std::to_string(nRead) + " now)");
    pPacked->contentDigest = sha.Finish();
    return true;
}

bool WantsCompression(const SourceFile& file, int nLevel)
{
    return nLevel > 0 && file.bCompress && file.size > 0;
}

// Compresses a file into memory; false when its stream is not smaller.
bool DeflateToMemory(const SourceFile& file, int nLevel, PackedFile* pPacked)
{
    // The stream never exceeds the file's size, the room reserved for it: no reallocation.
    std::string stream;
    stream.reserve(file.size);
    auto append = [&](const unsigned char* p, size_t n) { stream.append(reinterpret_cast<const char*>(p), n); };
    if (!DeflateFile(file, nLevel, append, pPacked))
        return false;
    pPacked->header.nStoredSize = static_cast<int32_t>(stream.size());
    pPacked->data = std::move(stream);
    return true;
}

// Compresses a file into a spill file in folder, left at its start; false when its stream is
// not smaller (the spill file is then dropped).
bool DeflateToSpill(const SourceFile& file, int nLevel, const std::string& folder, PackedFile* pPacked)
{
    if (folder.empty())
        throw std::logic_error("no folder for the compressed form of " + file.path);
    FilePtr spill = CreateUnnamedFile(folder);
    uint64_t nSize = 0;
    auto write = [&](const unsigned char* p, size_t n) {
        if (std::fwrite(p, 1, n, spill.get()) != n)
            throw std::runtime_error("cannot write the compressed form of " + file.path + " to " + folder + ": " +
                                     ErrnoText());
        nSize += n;
    };
    if (!DeflateFile(file, nLevel, write, pPacked))
        return false;
    if (std::fflush(spill.get()) != 0 || std::fseek(spill.get(), 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot write the compressed form of " + file.path + " to " + folder + ": " +
                                 ErrnoText());
    pPacked->header.nStoredSize = static_cast<int32_t>(nSize);
    pPacked->spill = std::move(spill);
    return true;
}

class PackQueue {
public:
    PackQueue(const std::vector<SourceFile>& files, const PackOptions& options)
        : m_files(files), m_options(options), m_slots(files.size())
    {
    }

    // Worker loop: take the next file once its room is reserved, pack it, publish it.
    void Work()
    {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_bStop || m_next == m_files.size() || RoomFor(m_next); });
                if (m_bStop || m_next == m_files.size())
                    return;
                i = m_next++;
                m_reserved += Room(i);
                m_nSpills += Spills(i) ? 1 : 0;
            }
            Slot result;
            try {
                result.packed = Pack(i);
            } catch (...) {
                result.error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            result.bReady = true;
            m_slots[i] = std::move(result);
            m_changed.notify_all();
        }
    }

    // Caller's side: waits for file i, hands it out and gives its room back.
    PackedFile Take(size_t i)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_slots[i].bReady; });
        Slot slot = std::move(m_slots[i]);
        m_reserved -= Room(i);
        m_nSpills -= Spills(i) ? 1 : 0;
        m_changed.notify_all();
        if (slot.error)
            std::rethrow_exception(slot.error);
        return std::move(slot.packed);
    }

    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_changed.notify_all();
    }

private:
    struct Slot {
        bool bReady = false;
        PackedFile packed;
        std::exception_ptr error;
    };

    bool Spills(size_t i) const
    {
        return WantsCompression(m_files[i], m_options.nLevel) && m_files[i].size > m_options.nInMemoryLimit;
    }

    // Memory reserved for file i's stream: its size when it is compressed in memory.
    uint64_t Room(size_t i) const
    {
        return WantsCompression(m_files[i], m_options.nLevel) && !Spills(i) ? m_files[i].size : 0;
    }

    // One file is always allowed when nothing else waits, so a file above the budget still
    // goes through, alone.
    bool RoomFor(size_t i) const
    {
        if (Spills(i))
            return m_nSpills < kMaxWaitingSpills;
        return m_reserved == 0 || m_reserved + Room(i) <= m_options.nMemoryBudget;
    }

    PackedFile Pack(size_t i) const
    {
        const SourceFile& file = m_files[i];
        PackedFile packed = StoredEntry(file.size);
        if (!WantsCompression(file, m_options.nLevel))
            return packed;
        bool bSmaller = Spills(i) ? DeflateToSpill(file, m_options.nLevel, m_options.spillFolder, &packed)
                                  : DeflateToMemory(file, m_options.nLevel, &packed);
        if (!bSmaller) {
            packed.nContentCrc = 0;  // stored: taken again while it is copied
            return packed;
        }
        packed.header.dwCompressed = 1;
        return packed;
    }

    const std::vector<SourceFile>& m_files;
    const PackOptions m_options;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    size_t m_next = 0;
    uint64_t m_reserved = 0;
    size_t m_nSpills = 0;  // spilled files taken by a worker and not yet handed out
    bool m_bStop = false;
};

}  // namespace

void PackFiles(const std::vector<SourceFile>& files, const PackOptions& options,
               const std::function<void(size_t, PackedFile&)>& consume)
{
    PackQueue queue(files, options);
    std::vector<std::thread> workers;
    unsigned nThreads = std::max(1u, std::min<unsigned>(options.nThreads, static_cast<unsigned>(files.size())));
    for (unsigned t = 0; t < nThreads && !files.empty(); ++t)
        workers.emplace_back([&queue] { queue.Work(); });
    std::exception_ptr error;
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            PackedFile packed = queue.Take(i);
            consume(i, packed);
        }
    } catch (...) {
        error = std::current_exception();
    }
    queue.Stop();
    for (std::thread& t : workers)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

PackedFile PackBuffer(const std::string& bytes, int nLevel)
{
    return PackProduced(bytes.size(), nLevel,
                        [&](const std::function<void(const char*, size_t)>& sink) { sink(bytes.data(), bytes.size()); });
}

PackedFile PackProduced(uint64_t nSize, int nLevel, const ContentProducer& produce)
{
    if (nSize > uint64_t(kMaxArchiveBytes))
        throw InputError("an entry holds at most " + std::to_string(kMaxArchiveBytes) + " bytes");
    PackedFile packed = StoredEntry(nSize);
    uint32_t nCrc = 0;
    Sha256 sha;
    if (nLevel > 0 && nSize > 0) {
        std::string stream;
        auto append = [&](const unsigned char* p, size_t n) { stream.append(reinterpret_cast<const char*>(p), n); };
        ContentDeflater deflater(nLevel, nSize);
        // In pieces of the size files are read in, the last one marked.
        std::string piece;
        uint64_t nTaken = 0;
        bool bShrinks = true;
        produce([&](const char* p, size_t n) {
            while (n > 0 && bShrinks) {
                size_t nPart = std::min(n, kReadChunk - piece.size());
                piece.append(p, nPart);
                nCrc = UpdateCrc32(nCrc, p, nPart);
                sha.Update(p, nPart);
                nTaken += nPart;
                p += nPart;
                n -= nPart;
                if (piece.size() == kReadChunk || nTaken == nSize) {
                    bShrinks = deflater.Add(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(),
                                            nTaken == nSize, append);
                    piece.clear();
                }
            }
        });
        if (nTaken != nSize)
            throw std::logic_error("packed content differs in size from what was announced");
        if (bShrinks) {
            packed.nContentCrc = nCrc;
            packed.contentDigest = sha.Finish();
            packed.header.dwCompressed = 1;
            packed.header.nStoredSize = static_cast<int32_t>(stream.size());
            packed.data = std::move(stream);
            return packed;
        }
        nCrc = 0;
        sha.Reset();
    }
    packed.data.reserve(nSize);
    produce([&](const char* p, size_t n) {
        nCrc = UpdateCrc32(nCrc, p, n);
        sha.Update(p, n);
        packed.data.append(p, n);
    });
    packed.nContentCrc = nCrc;
    packed.contentDigest = sha.Finish();
    return packed;
}
