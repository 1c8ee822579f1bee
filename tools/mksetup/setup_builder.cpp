// The build sequence: data archive first (its offsets go into the script), then the setup
// program (stub, script, intro, uninstaller, first piece, trailer), then the volumes.
#include "setup_builder.h"

#include <cstdio>
#include "archive/archive_writer.h"
#include "builder_keys.h"
#include "errors.h"
#include "file_bytes.h"
#include "file_packer.h"
#include "output_staging.h"
#include "progress_meter.h"
#include "script_text.h"
#include "volume_layout.h"

namespace {

// Sum of all source sizes, the total the progress meter counts towards.
uint64_t TotalBytes(const std::vector<SourceFile>& files)
{
    uint64_t n = 0;
    for (const SourceFile& f : files)
        n += f.size;
    return n;
}

// Packs every file into the data archive at dataPath; returns each file's entry offset.
std::vector<int32_t> WriteDataArchive(const Project& project, const BuildOptions& options,
                                      const std::string& dataPath, uint64_t* pnDataSize)
{
    ArchiveWriter data;
    data.Open(dataPath);
    std::vector<int32_t> offsets(project.files.size());
    ProgressMeter progress(options.bProgress, project.files.size(), TotalBytes(project.files));
    PackOptions pack;
    pack.nLevel = project.nCompressionLevel;
    pack.nThreads = options.nThreads;
    PackFiles(project.files, pack, [&](size_t i, PackedFile& packed) {
        const SourceFile& file = project.files[i];
        // nEnd is where this entry would end in the archive, computed in 64 bits so the sum cannot
        // wrap; anything past kMaxArchiveBytes is refused because entry offsets are kept as
        // int32_t.
        uint64_t nEnd = uint64_t(data.Offset()) + kArchiveEntryHeaderSize + uint64_t(packed.header.nStoredSize);
        if (nEnd > uint64_t(kMaxArchiveBytes))
            throw InputError(file.origin + ": the files to install need more than 2147483647 bytes in the data "
                                           "archive (reached at " + file.path + ")");
        // Compressed data is appended from memory; a stored file is copied straight from its
        // source again rather than from a buffer.
        if (!packed.IsStored()) {
            offsets[i] = data.AppendEntry(packed.header, packed.data.data(), packed.data.size());
        } else {
            FilePtr source = OpenForReading(file.path);
            offsets[i] = data.AppendStoredFrom(source.get(), file.size, file.path);
            // After file.size bytes have been copied, any further byte means the file grew since
            // its size was taken; only growth is detected here.
            if (std::fgetc(source.get()) != EOF)
                throw InputError(file.path + " changed while it was being packed (it grew)");
        }
        progress.Advance(file.size);
    });
    progress.Finish();
    *pnDataSize = uint64_t(data.Offset());
    data.Close();
    return offsets;
}

int32_t AppendPacked(ArchiveWriter& writer, const PackedFile& packed)
{
    return writer.AppendEntry(packed.header, packed.data.data(), packed.data.size());
}

}  // namespace

// The steps depend on each other in order: the data archive gives the offsets, the offsets go into
// the script, the packed script's size goes into nFixed, and nFixed decides the pieces.
BuildResult BuildSetup(const Project& project, const BuildOptions& options)
{
    uint64_t nStubSize = 0;
    FilePtr stub;
    std::string uninstaller;
    // Errors from reading each input get a prefix naming which input failed.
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

    OutputStaging staging(options.outputPath);
    BuildResult result;
    std::vector<int32_t> offsets = WriteDataArchive(project, options, staging.DataArchivePath(), &result.nDataSize);

    // RenderScript gets no sums here, so the script carries no build id or CRC keys.
    PackedFile script = PackBuffer(RenderScript(project, offsets), project.nCompressionLevel);
    PackedFile intro = PackBuffer(project.intro, project.nCompressionLevel);
    PackedFile uninstall = PackBuffer(uninstaller, project.nCompressionLevel);
    // nFixed is the setup program without its data piece: the stub, four entry headers (script,
    // intro, uninstaller and the stored first piece), the three packed bodies and the trailer.
    uint64_t nFixed = nStubSize + 4 * kArchiveEntryHeaderSize + script.data.size() + intro.data.size() +
                      uninstall.data.size() + kArchiveTrailerSize;
    try {
        result.pieces = CutDataArchive(result.nDataSize, nFixed, project.nVolumeSize);
    } catch (const InputError& e) {
        // The cutting error is reported against the project file.
        throw InputError(Located(project.path, 0, e.what()));
    }

    // The data archive is read once, from the start: the first piece goes into the setup program
    // and each later piece continues where the one before ended, so the volumes must be written in
    // order.
    FilePtr data = OpenForReading(staging.DataArchivePath());
    ArchiveWriter setup;
    setup.Open(staging.StagedSetupPath());
    setup.AppendRawFrom(stub.get(), nStubSize, options.stubPath);
    ArchiveTrailer trailer;
    trailer.nScriptOffset = AppendPacked(setup, script);
    trailer.nIntroOffset = AppendPacked(setup, intro);
    trailer.nUninstallOffset = AppendPacked(setup, uninstall);
    // nSpannedParts counts every piece, the first one inside the setup program included.
    trailer.nSpannedOffset = setup.AppendStoredFrom(data.get(), result.pieces[0], staging.DataArchivePath());
    trailer.nSpannedParts = static_cast<int32_t>(result.pieces.size());
    setup.WriteTrailer(trailer);
    result.nSetupSize = uint64_t(setup.Offset());
    setup.Close();

    // Volume files are numbered from 2 because the setup program holds part 1; the volume trailer
    // gets k, the piece's index.
    for (size_t k = 1; k < result.pieces.size(); ++k) {
        ArchiveWriter volume;
        volume.Open(staging.StagedVolumePath(static_cast<int>(k) + 1));
        volume.AppendRawFrom(data.get(), result.pieces[k], staging.DataArchivePath());
        volume.WriteVolumeTrailer(static_cast<int32_t>(k));
        volume.Close();
    }
    // Outputs are written to staging paths and committed only after the setup program and every
    // volume are complete.
    staging.Commit(static_cast<int>(result.pieces.size()));
    return result;
}
