// Reading an installation log through the profile functions, which read it in UTF-16 after its
// mark and in the ANSI code page without one.
#include "install_log.h"

#include <cstring>
#include <windows.h>

#include "engine/engine_literals.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"

namespace {

// A list of zero-terminated names ended by an empty one, as the profile functions return
// section and key names; the buffer grows until the whole list fits.
std::vector<CString> ReadNameList(const CString& strPath, const char* pszSection)
{
    const std::wstring path = FileSystemPath(strPath);
    const std::wstring section = WideFromUtf8(pszSection);
    std::vector<wchar_t> buffer(4096);
    for (;;) {
        DWORD nSize = static_cast<DWORD>(buffer.size());
        DWORD nCopied = pszSection ? GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(), nSize,
                                                              path.c_str())
                                   : GetPrivateProfileSectionNamesW(buffer.data(), nSize, path.c_str());
        // A list that does not fit is cut and reported as the buffer size minus two.
        if (nCopied + 2 < nSize)
            break;
        buffer.assign(buffer.size() * 2, L'\0');
    }
    std::vector<CString> names;
    for (const wchar_t* p = buffer.data(); *p; p += lstrlenW(p) + 1)
        names.push_back(Utf8FromWide(p));
    return names;
}

bool HasSection(const std::vector<CString>& sections, const char* pszSection)
{
    for (const CString& strSection : sections) {
        // The profile functions match section names without regard to case.
        if (strSection.CompareNoCase(pszSection) == 0)
            return true;
    }
    return false;
}

}  // namespace

CInstallLog::ReadResult CInstallLog::Read(const CString& strPath)
{
    m_strPath = strPath;
    m_folders.clear();
    m_files.clear();
    m_shortcuts.clear();
    m_registryKeys.clear();

    DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strPath).c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return logMissing;

    std::vector<CString> sections = ReadNameList(strPath, nullptr);
    // The registry section alone does not make a log: every run records its folder first.
    if (!HasSection(sections, kLogSectionFolders) && !HasSection(sections, kLogSectionFiles) &&
        !HasSection(sections, kLogSectionShortcuts))
        return logForeign;

    m_folders = ReadNameList(strPath, kLogSectionFolders);
    m_files = ReadNameList(strPath, kLogSectionFiles);
    m_shortcuts = ReadNameList(strPath, kLogSectionShortcuts);
    m_registryKeys = ReadNameList(strPath, kLogSectionRegistry);
    return logRead;
}
