// ReadFileVersion: from the PE headers to the resource directory, down its three levels (type
// RT_VERSION, the first name, the first language) to the version resource and its fixed part.
#include "file_version.h"

#include <cstddef>
#include <windows.h>
#include <winver.h>

namespace {

// The resource type of version resources (RT_VERSION), as a directory entry names it.
constexpr DWORD kVersionType = 16;
// A resource directory's entry names another directory when its high bit is set.
constexpr DWORD kSubdirectory = 0x80000000;
// The optional header follows the PE signature and the file header.
constexpr DWORD kOptionalHeader = 4 + sizeof(IMAGE_FILE_HEADER);
// The fixed part follows the version resource's header: three WORDs and the key
// L"VS_VERSION_INFO" with its NUL, padded to a DWORD boundary.
constexpr DWORD kFixedInfoOffset = 40;

// What the headers say, up to the resource directory's entry: NumberOfRvaAndSizes, then the
// export, import and resource entries.
struct Directories {
    DWORD dwCount;
    IMAGE_DATA_DIRECTORY entries[IMAGE_DIRECTORY_ENTRY_RESOURCE + 1];
};

// Exactly dwCount bytes at dwOffset, which a damaged header may have put anywhere; false when
// they do not lie wholly inside the file (a read past its end comes back short).
bool ReadAt(CFile& file, DWORD dwOffset, void* p, DWORD dwCount)
{
    return file.Seek(dwOffset, CFile::begin) >= 0 && file.Read(p, dwCount) == dwCount;
}

// The file offset of an address in the image, through the section that holds it.
bool FileOffset(CFile& file, DWORD dwSections, WORD nSections, DWORD dwAddress, DWORD* pdwOffset)
{
    for (WORD i = 0; i < nSections; ++i) {
        IMAGE_SECTION_HEADER section;
        if (!ReadAt(file, dwSections + i * sizeof section, &section, sizeof section))
            return false;
        DWORD dwInside = dwAddress - section.VirtualAddress;
        if (dwAddress >= section.VirtualAddress && dwInside < section.SizeOfRawData) {
            *pdwOffset = section.PointerToRawData + dwInside;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadFileVersion(CFile& file, uint64_t* pnVersion)
{
    *pnVersion = 0;
    IMAGE_DOS_HEADER dos;
    if (!ReadAt(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return false;
    // The PE signature, the file header and the optional header's magic: PE32 and PE32+ headers
    // hold their data directories at other places.
    const DWORD dwHeaders = static_cast<DWORD>(dos.e_lfanew);
    IMAGE_NT_HEADERS32 nt;
    if (!ReadAt(file, dwHeaders, &nt, kOptionalHeader + sizeof(WORD)) || nt.Signature != IMAGE_NT_SIGNATURE)
        return false;
    DWORD dwCountField;
    if (nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        dwCountField = offsetof(IMAGE_NT_HEADERS32, OptionalHeader.NumberOfRvaAndSizes);
    else if (nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        dwCountField = offsetof(IMAGE_NT_HEADERS64, OptionalHeader.NumberOfRvaAndSizes);
    else
        return false;
    Directories directories;
    const DWORD dwSections = dwHeaders + kOptionalHeader + nt.FileHeader.SizeOfOptionalHeader;
    DWORD dwRoot;
    if (!ReadAt(file, dwHeaders + dwCountField, &directories, sizeof directories) ||
        directories.dwCount <= IMAGE_DIRECTORY_ENTRY_RESOURCE ||
        !FileOffset(file, dwSections, nt.FileHeader.NumberOfSections,
                    directories.entries[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress, &dwRoot))
        return false;

    // Level by level: the type RT_VERSION, then the first entry of each level below it, until
    // an entry names the data itself. Offsets of directories count from the root.
    DWORD dwDirectory = dwRoot;
    for (int nLevel = 0; nLevel < 3; ++nLevel) {
        IMAGE_RESOURCE_DIRECTORY directory;
        IMAGE_RESOURCE_DIRECTORY_ENTRY entry;
        if (!ReadAt(file, dwDirectory, &directory, sizeof directory))
            return false;
        DWORD dwEntries = DWORD(directory.NumberOfNamedEntries) + directory.NumberOfIdEntries, i = 0;
        for (; i < dwEntries; ++i) {
            if (!ReadAt(file, dwDirectory + sizeof directory + i * sizeof entry, &entry, sizeof entry))
                return false;
            if (nLevel > 0 || entry.Name == kVersionType)
                break;
        }
        // Two levels of directories, then the data.
        if (i == dwEntries || ((entry.OffsetToData & kSubdirectory) != 0) != (nLevel < 2))
            return false;
        dwDirectory = dwRoot + (entry.OffsetToData & ~kSubdirectory);
    }
    IMAGE_RESOURCE_DATA_ENTRY data;
    DWORD dwData;
    VS_FIXEDFILEINFO fixed;
    if (!ReadAt(file, dwDirectory, &data, sizeof data) || data.Size < kFixedInfoOffset + sizeof fixed ||
        !FileOffset(file, dwSections, nt.FileHeader.NumberOfSections, data.OffsetToData, &dwData) ||
        !ReadAt(file, dwData + kFixedInfoOffset, &fixed, sizeof fixed) || fixed.dwSignature != VS_FFI_SIGNATURE)
        return false;
    *pnVersion = uint64_t(fixed.dwFileVersionMS) << 32 | fixed.dwFileVersionLS;
    return true;
}

CString FileVersionText(uint64_t nVersion)
{
    CString strText;
    strText.Format("%u.%u.%u.%u", unsigned(nVersion >> 48), unsigned(nVersion >> 32 & 0xFFFF),
                   unsigned(nVersion >> 16 & 0xFFFF), unsigned(nVersion & 0xFFFF));
    return strText;
}
