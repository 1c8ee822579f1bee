// The build sequence: data archive first (its offsets and sums go into the script), then the
// setup program (stub, language pack, script, intro, uninstaller, first piece, trailer), then the volumes,
// then, when asked, the signature; all of them are committed together.
#include "setup_builder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>
#include "archive/archive_writer.h"
#include "archive/content_crc.h"
#include "build_sums.h"
#include "builder_limits.h"
#include "code_signing.h"
#include "errors.h"
#include "file_bytes.h"
#include "file_packer.h"
#include "foreign_volumes.h"
#include "language_texts.h"
#include "output_staging.h"
#include "progress_meter.h"
#include "project/builder_keys.h"
#include "script/script_layout.h"
#include "script_text.h"
#include "setup_image.h"
#include "solid_packer.h"
#include "volume_layout.h"

namespace {

// Rounds of fitting the script (which holds the parts' sums) to the cut (which depends on the
// script's size) before giving up.
constexpr int kMaxFittingRounds = 32;

uint64_t TotalBytes(const std::vector<SourceFile>& files)
{
    uint64_t n = 0;
    for (const SourceFile& f : files)
        n += f.size;
    return n;
}

// The data archive as it is written: the writer, and block sums of every byte it received.
struct DataArchive {
    ArchiveWriter writer;
    BlockCrcs sums;

    int32_t AppendPacked(const PackedFile& packed)
    {
        unsigned char header[kArchiveEntryHeaderSize];
        EncodeEntryHeader(packed.header, header);
        sums.Add(header, sizeof header);
        sums.Add(packed.data.data(), packed.data.size());
        return writer.AppendEntry(packed.header, packed.data.data(), packed.data.size());
    }

    // A large file's zlib stream copied from its spill file in chunks.
    int32_t AppendSpilled(const SourceFile& file, const PackedFile& packed)
    {
        int32_t nOffset = AppendPacked(PackedFile{packed.header, std::string(), nullptr, 0, {}});
        std::vector<char> buffer(1 << 16);
        for (uint64_t nLeft = uint64_t(packed.header.nStoredSize); nLeft > 0;) {
            size_t nWant = static_cast<size_t>(std::min<uint64_t>(nLeft, buffer.size()));
            if (std::fread(buffer.data(), 1, nWant, packed.spill.get()) != nWant)
                throw std::runtime_error("cannot read back the compressed form of " + file.path + ": " +
                                         (std::ferror(packed.spill.get()) ? ErrnoText() : "it is cut short"));
            sums.Add(buffer.data(), nWant);
            writer.AppendRaw(buffer.data(), nWant);
            nLeft -= nWant;
        }
        return nOffset;
    }

    // A stored file copied from its source in chunks; its content's CRC-32 goes to *pnCrc, its
    // SHA-256 to *pDigest.
    int32_t AppendStoredFile(const SourceFile& file, const PackedFile& packed, uint32_t* pnCrc, Sha256Digest* pDigest)
    {
        int32_t nOffset = AppendPacked(PackedFile{packed.header, std::string(), nullptr, 0, {}});
        FilePtr source = OpenForReading(file.path);
        std::vector<char> buffer(1 << 16);
        uint32_t nCrc = 0;
        Sha256 sha;
        for (uint64_t nLeft = file.size; nLeft > 0;) {
            size_t nWant = static_cast<size_t>(std::min<uint64_t>(nLeft, buffer.size()));
            if (std::fread(buffer.data(), 1, nWant, source.get()) != nWant)
                throw InputError(file.path + " changed while it was being packed (it shrank or cannot be read)");
            nCrc = UpdateCrc32(nCrc, buffer.data(), nWant);
            sha.Update(buffer.data(), nWant);
            sums.Add(buffer.data(), nWant);
            writer.AppendRaw(buffer.data(), nWant);
            nLeft -= nWant;
        }
        if (std::fgetc(source.get()) != EOF)
            throw InputError(file.path + " changed while it was being packed (it grew)");
        *pnCrc = nCrc;
        *pDigest = sha.Finish();
        return nOffset;
    }
};

// Packs every file into the staging folder's data archive; returns each file's entry offset and
// fills the file sums and the block sums of the archive.
std::vector<int32_t> WriteDataArchive(const Project& project, const BuildOptions& options,
                                      const OutputStaging& staging, BuildSums* pSums, BlockCrcs* pBlocks)
{
    DataArchive data;
    data.writer.Open(staging.DataArchivePath());
    std::vector<int32_t> offsets(project.files.size());
    pSums->fileCrcs.assign(project.files.size(), 0);
    pSums->fileDigests.assign(project.files.size(), Sha256Digest());
    ProgressMeter progress(options.bProgress, project.files.size(), TotalBytes(project.files));
    auto checkRoom = [&](uint64_t nEntrySize, const SourceFile& file) {
        if (uint64_t(data.writer.Offset()) + kArchiveEntryHeaderSize + nEntrySize > uint64_t(kMaxArchiveBytes))
            throw InputError(Located(project.path, file.nLine,
                                     "the files to install need more than " + std::to_string(kMaxArchiveBytes) +
                                     " bytes in the data archive "
                                     "(reached at " + file.path + ")"));
    };
    if (project.bSolidLzma) {
        SolidOptions solid;
        solid.nBlockSize = project.nSolidBlockSize;
        solid.nDictionarySize = project.nSolidDictionarySize;
        solid.nThreads = options.nThreads;
        size_t nFile = 0;
        PackSolid(
            project.files, solid,
            [&](const ArchiveEntryHeader& header, const std::string& bytes) {
                checkRoom(bytes.size(), project.files[std::min(nFile, project.files.size() - 1)]);
                return data.AppendPacked(PackedFile{header, bytes, nullptr, 0, {}});
            },
            &offsets, pSums, [&](uint64_t nBytes) {
                ++nFile;
                progress.Advance(nBytes);
            });
        progress.Finish();
        data.writer.Close();
        *pBlocks = std::move(data.sums);
        return offsets;
    }
    PackOptions pack;
    pack.nLevel = project.nCompressionLevel;
    pack.nThreads = options.nThreads;
    pack.spillFolder = staging.Folder();
    PackFiles(project.files, pack, [&](size_t i, PackedFile& packed) {
        const SourceFile& file = project.files[i];
        checkRoom(uint64_t(packed.header.nStoredSize), file);
        if (!packed.IsStored()) {
            offsets[i] = packed.spill ? data.AppendSpilled(file, packed) : data.AppendPacked(packed);
            pSums->fileCrcs[i] = packed.nContentCrc;
            pSums->fileDigests[i] = packed.contentDigest;
        } else {
            offsets[i] = data.AppendStoredFile(file, packed, &pSums->fileCrcs[i], &pSums->fileDigests[i]);
        }
        progress.Advance(file.size);
    });
    progress.Finish();
    data.writer.Close();
    *pBlocks = std::move(data.sums);
    return offsets;
}

int32_t AppendPacked(ArchiveWriter& writer, const PackedFile& packed)
{
    return writer.AppendEntry(packed.header, packed.data.data(), packed.data.size());
}

// The uninstaller as it is packed: signed by the setup program's means when that is signed, so
// that the uninst.exe a run writes carries the publisher's signature; UninstallSHA256 is then the
// digest of these signed bytes.
std::string UninstallerToPack(const std::string& uninstaller, const BuildOptions& options, const OutputStaging& staging)
{
    if (!options.signing.Enabled())
        return uninstaller;
    WriteWholeFile(staging.StagedUninstallerPath(), uninstaller);
    SignProgram(staging.StagedUninstallerPath(), staging.SignedUninstallerPath(), options.signing, "Uninstall",
                "the uninstall program " + options.uninstallerPath);
    std::string signedBytes = ReadWholeFile(staging.SignedUninstallerPath());
    std::remove(staging.StagedUninstallerPath().c_str());
    std::remove(staging.SignedUninstallerPath().c_str());
    return signedBytes;
}

// The setup script packed as the setup program reads it, made a piece at a time.
PackedFile PackScript(const Project& project, const std::vector<int32_t>& offsets, const BuildSums& sums)
{
    return PackProduced(ScriptLength(project, offsets, &sums), project.nCompressionLevel,
                        [&](const ScriptSink& sink) { StreamScript(project, offsets, &sums, sink); });
}

}  // namespace

BuildResult BuildSetup(const Project& project, const BuildOptions& options)
{
    uint64_t nStubSize = 0;
    FilePtr stub;
    std::string uninstaller;
    try {
        nStubSize = RegularFileSize(options.stubPath);
        stub = OpenForReading(options.stubPath);
    } catch (const InputError& e) {
        throw InputError(std::string("setup program stub: ") + e.what());
    }
    try {
        uninstaller = ReadWholeFile(options.uninstallerPath);
    } catch (const InputError& e) {
        throw InputError(std::string("uninstall program: ") + e.what());
    }
    // Room kept in a setup program that is signed after it is written.
    const uint64_t nReserve = SignatureRoom(options.signing);

    OutputStaging staging(options.outputPath);
    uninstaller = UninstallerToPack(uninstaller, options, staging);
    BuildResult result;
    BuildSums sums;
    BlockCrcs blocks;
    std::vector<int32_t> offsets = WriteDataArchive(project, options, staging, &sums, &blocks);
    result.nDataSize = blocks.Size();
    FilePtr data = OpenForReading(staging.DataArchivePath());

    // The script holds the parts' sums, and the parts depend on the script's size: cut for a
    // guess of its size, sum the parts, and cut again for a larger guess until the script fits.
    PackedFile intro = PackBuffer(project.intro, project.nCompressionLevel);
    PackedFile uninstall = PackBuffer(uninstaller, project.nCompressionLevel);
    sums.uninstallDigest = uninstall.contentDigest;
    // The language pack comes first after the stub: its offset is known before the script's size.
    // Compressed whatever the project's level: the stub reads it anyway, and it is read once.
    PackedFile languages = PackBuffer(LanguagePackText(project.languages), kDefaultCompressionLevel);
    const uint64_t nLanguagesSize = project.languages.empty() ? 0 : kArchiveEntryHeaderSize + languages.data.size();
    if (nLanguagesSize)
        sums.nLanguagePackOffset = static_cast<int32_t>(nStubSize);
    BuildSums guessSums = sums;
    guessSums.partCrcs = {0};
    guessSums.buildId = std::string(kBuildIdLength, '0');
    uint64_t nScriptRoom = PackScript(project, offsets, guessSums).data.size();
    PackedFile script;
    for (int nRound = 0;; ++nRound) {
        if (nRound == kMaxFittingRounds)
            throw std::runtime_error(project.path + ": the setup script's size does not settle for VolumeSize " +
                                     std::to_string(project.nVolumeSize));
        uint64_t nFixed = nStubSize + 4 * kArchiveEntryHeaderSize + nScriptRoom + intro.data.size() +
                          uninstall.data.size() + nLanguagesSize + kArchiveTrailerSize + nReserve;
        try {
            result.pieces = CutDataArchive(result.nDataSize, nFixed, project.nVolumeSize);
        } catch (const InputError& e) {
            throw InputError(Located(project.path, 0, e.what()));
        }
        sums.partCrcs.clear();
        sums.volumeDigests.clear();
        uint64_t nBegin = 0;
        for (uint64_t nPiece : result.pieces) {
            sums.partCrcs.push_back(blocks.RangeCrc(data.get(), staging.DataArchivePath(), nBegin, nBegin + nPiece));
            if (nBegin > 0)
                sums.volumeDigests.push_back(RangeSha256(data.get(), staging.DataArchivePath(), nBegin, nBegin + nPiece));
            nBegin += nPiece;
        }
        sums.buildId = BuildIdText(sums.partCrcs, result.pieces, sums.fileCrcs);
        script = PackScript(project, offsets, sums);
        if (script.data.size() <= nScriptRoom)
            break;
        nScriptRoom = script.data.size() + 8 * nRound;  // a little more each round: the sums change too
    }
    result.buildId = sums.buildId;

    std::rewind(data.get());
    ArchiveWriter setup;
    setup.Open(staging.StagedSetupPath());
    setup.AppendRawFrom(stub.get(), nStubSize, options.stubPath);
    if (nLanguagesSize)
        AppendPacked(setup, languages);
    ArchiveTrailer trailer;
    trailer.nScriptOffset = AppendPacked(setup, script);
    trailer.nIntroOffset = AppendPacked(setup, intro);
    trailer.nUninstallOffset = AppendPacked(setup, uninstall);
    trailer.nSpannedOffset = setup.AppendStoredFrom(data.get(), result.pieces[0], staging.DataArchivePath());
    trailer.nSpannedParts = static_cast<int32_t>(result.pieces.size());
    setup.WriteTrailer(trailer);
    result.nSetupSize = uint64_t(setup.Offset());
    setup.Close();

    for (size_t k = 1; k < result.pieces.size(); ++k) {
        ArchiveWriter volume;
        volume.Open(staging.StagedVolumePath(static_cast<int>(k) + 1));
        volume.AppendRawFrom(data.get(), result.pieces[k], staging.DataArchivePath());
        volume.WriteVolumeTrailer(static_cast<int32_t>(k));
        volume.Close();
    }

    if (options.signing.Enabled()) {
        std::string title;
        for (const ScriptKey& k : project.mainKeys)
            if (k.key == kKeyTitle)
                title = k.value;
        SignProgram(staging.StagedSetupPath(), staging.StagedSignedPath(), options.signing, title,
                    "the setup program");
        staging.TakeSigned();
        result.nSetupSize = RegularFileSize(staging.StagedSetupPath());
        SetupImage signedImage(staging.StagedSetupPath());  // its trailer must still be found
        if (project.nVolumeSize > 0 && result.nSetupSize > project.nVolumeSize)
            throw std::runtime_error("the signed setup program is " + std::to_string(result.nSetupSize) +
                                     " bytes, more than VolumeSize " + std::to_string(project.nVolumeSize) +
                                     " (its signature is larger than the room kept for it)");
    }

    int nLastVolume = static_cast<int>(result.pieces.size());
    std::string folder = std::filesystem::path(options.outputPath).parent_path().string();
    result.warnings = ForeignVolumeWarnings(options.outputPath, VolumesInFolder(folder.empty() ? "." : folder),
                                            nLastVolume);
    staging.Commit(nLastVolume);
    return result;
}
