// A built setup program opened for inspection: trailer, carried entries, volumes, data archive, script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "archive/archive_format.h"
#include "archive/sha256.h"
#include "byte_source.h"
#include "project/ini_document.h"

struct VolumeInfo {
    int nNumber = 0;          // 2 for setup2.vol
    std::string path;
    uint64_t nPieceSize = 0;  // bytes of the data archive it holds
    std::string problem;      // empty when it is the expected volume
};

// A file entry of the setup script: where the data archive holds the file and where it goes.
struct ScriptFileEntry {
    std::string section;
    bool bOffsetValid = false;
    int32_t nOffset = -1;
    std::string destination;  // "folder code\path\file"
    bool bSolid = false;      // SolidPos= given: the content is a span of the solid blocks
    int64_t nSolidPos = -1;
    int64_t nSolidSize = -1;  // Size=; -1 when missing or malformed
    bool bHasCrc = false;     // the entry has a CRC key
    std::string crcText;      // its value
    bool bHasSha256 = false;  // the entry has a SHA256 key
    std::string sha256Text;   // its value
};

class SetupImage {
public:
    // InputError naming the file when it cannot be read or carries no archive trailer.
    // A signed setup program's trailer is found before its certificate table.
    explicit SetupImage(const std::string& path);

    const std::string& Path() const { return m_path; }
    FileSource& File() { return *m_file; }
    const ArchiveTrailer& Trailer() const { return m_trailer; }
    const std::vector<VolumeInfo>& Volumes() const { return m_volumes; }
    // Offset just after the trailer: the file's size, or less in a signed setup program.
    uint64_t ArchiveEnd() const { return m_nArchiveEnd; }

    // CRC-32 and size of part nPart of the data archive (1: the content of the first part's
    // entry, N >= 2: setupN.vol before its trailer); false, with the cause in *pProblem, when
    // the part cannot be read. For a volume (N >= 2), *pDigest, when given, receives its piece's
    // SHA-256.
    bool PartCrc(int nPart, uint32_t* pnCrc, uint64_t* pnSize, std::string* pProblem, Sha256Digest* pDigest = nullptr);

    // The data archive: the first part's content followed by the volumes' pieces. Null, with
    // the cause in *pProblem, when the first part's entry is unusable or a volume is missing.
    ByteSource* DataArchive(std::string* pProblem);

private:
    void FindVolumes();

    std::string m_path;
    std::unique_ptr<FileSource> m_file;
    ArchiveTrailer m_trailer;
    uint64_t m_nArchiveEnd = 0;
    std::vector<VolumeInfo> m_volumes;
    std::vector<std::unique_ptr<FileSource>> m_parts;  // sources of the data archive's pieces
    std::unique_ptr<SpannedSource> m_data;
};

// The setup script's file entries (kind 1) in entry order, read as the setup program does.
// Throws InputError for an entry count above kMaxEntryCount, which the setup program refuses.
std::vector<ScriptFileEntry> ScriptFileEntries(const IniDocument& script);
