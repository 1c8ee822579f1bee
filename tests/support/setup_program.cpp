// Setup programs written with the archive writer, for the tests that read them.
#include "setup_program.h"

#include "archive/content_crc.h"
#include "archive/sha256.h"
#include "support/archive_entries.h"

std::string CrcText(const std::string& content)
{
    char text[kCrcTextLength + 1];
    // The CRC starts from 0 and covers the whole content. The buffer has room for the formatted
    // text plus its terminator.
    FormatCrc32(UpdateCrc32(0, content.data(), content.size()), text);
    return text;
}

std::string DigestText(const std::string& content)
{
    Sha256 sha;
    sha.Update(content.data(), content.size());
    // Hashes the whole content in one Update call. Finish gives the digest that FormatSha256
    // writes as text, with its terminator.
    char text[kSha256TextLength + 1];
    FormatSha256(sha.Finish(), text);
    return text;
}

std::string StoredEntry(const std::string& content)
{
    ArchiveEntryHeader header;
    header.dwMagic = kArchiveEntryMagic;
    // Both sizes are the content length because a stored entry is not compressed, and the content
    // follows the encoded header directly.
    header.nUncompressedSize = header.nStoredSize = static_cast<int32_t>(content.size());
    unsigned char bytes[kArchiveEntryHeaderSize];
    EncodeEntryHeader(header, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + content;
}

std::string WriteSetupProgram(const ScratchFolder& folder, const std::string& script, const std::string& intro,
                              const std::vector<std::string>& dataParts, const std::string& uninstaller)
{
    std::string path = folder / "setup.exe";
    ArchiveWriter writer;
    writer.Open(path);
    // These 16 bytes come before every entry, so each offset in the trailer points past them.
    writer.AppendRaw("MZ program bytes", 16);
    ArchiveTrailer trailer;
    trailer.nScriptOffset = AppendCompressed(writer, script.data(), script.size());
    trailer.nIntroOffset = AppendStored(writer, intro.data(), intro.size());
    trailer.nUninstallOffset = AppendStored(writer, uninstaller.data(), uninstaller.size());
    // The conditional yields a temporary std::string in both branches, kept alive by the
    // reference. With no parts, an empty first part is stored.
    const std::string& first = dataParts.empty() ? std::string() : dataParts[0];
    trailer.nSpannedOffset = AppendStored(writer, first.data(), first.size());
    // The count includes the part stored in setup.exe, so an empty list still counts as one part.
    trailer.nSpannedParts = dataParts.empty() ? 1 : static_cast<int32_t>(dataParts.size());
    writer.WriteTrailer(trailer);
    writer.Close();
    // Part k goes to setup(k+1).vol with volume index k. For example, dataParts[1] becomes
    // setup2.vol with index 1.
    for (size_t k = 1; k < dataParts.size(); ++k)
        WriteVolumeFile(folder / ("setup" + std::to_string(k + 1) + ".vol"), dataParts[k].data(),
                        dataParts[k].size(), static_cast<int32_t>(k));
    return path;
}
