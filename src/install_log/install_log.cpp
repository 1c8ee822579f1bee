// Reading an installation log through the one INI parser (IniText), which reads it as the profile
// functions do: in UTF-16 after its mark, in the ANSI code page without one.
#include "install_log.h"

#include <string>
#include <windows.h>

#include "framework/file.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"
#include "log_format.h"
#include "script/ini_text.h"
#include "script/ini_text_decode.h"

namespace {

// The whole file; false when it cannot be opened or read.
bool ReadLogBytes(const CString& strPath, std::string* pBytes)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        return false;
    int64_t nLength = file.GetLength();
    if (nLength < 0 || nLength > 0x7FFFFFFF)
        return false;
    pBytes->assign(static_cast<size_t>(nLength), '\0');
    return nLength == 0 || file.Read(&(*pBytes)[0], static_cast<UINT>(nLength)) == static_cast<UINT>(nLength);
}

bool HasSection(const std::vector<std::string>& sections, const char* pszSection)
{
    for (const std::string& section : sections) {
        // Section names match without regard to case, as the profile functions match them.
        if (IniNamesEqual(section, pszSection))
            return true;
    }
    return false;
}

std::vector<CString> KeyNames(const IniText& text, const char* pszSection)
{
    std::vector<CString> names;
    for (const std::string& name : text.KeyNames(pszSection))
        names.push_back(name);
    return names;
}

}  // namespace

CInstallLog::ReadResult CInstallLog::Read(const CString& strPath)
{
    m_strPath = strPath;
    m_folders.clear();
    m_files.clear();
    m_shortcuts.clear();
    m_registryKeys.clear();
    m_digests.clear();

    DWORD dwAttributes = GetFileAttributesW(FileSystemPath(strPath).c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return logMissing;

    // A file that cannot be read lists nothing, as the profile functions find nothing in it.
    std::string bytes;
    if (!ReadLogBytes(strPath, &bytes))
        return logForeign;
    const IniText text(HasIniTextMark(bytes) ? bytes : Utf8FromAnsi(bytes));
    std::vector<std::string> sections = text.SectionNames();
    // The registry section alone does not make a log: every run records its folder first.
    if (!HasSection(sections, kLogSectionFolders) && !HasSection(sections, kLogSectionFiles) &&
        !HasSection(sections, kLogSectionShortcuts))
        return logForeign;

    m_folders = KeyNames(text, kLogSectionFolders);
    m_files = KeyNames(text, kLogSectionFiles);
    m_shortcuts = KeyNames(text, kLogSectionShortcuts);
    m_registryKeys = KeyNames(text, kLogSectionRegistry);
    ReadDigests(text.SectionKeys(kLogSectionDigests));
    return logRead;
}

void CInstallLog::ReadDigests(const std::vector<IniText::Key>& digests)
{
    m_digests.assign(m_files.size(), CString());
    // The recorder writes the digests in the order of their files, which one walk pairs; a file
    // whose digest is out of that order (not a log of ours) is checked by presence only.
    size_t nNext = 0;
    for (size_t i = 0; i < m_files.size() && nNext < digests.size(); ++i) {
        const IniText::Key& key = digests[nNext];
        if (IniNamesEqual(key.name, m_files[i].str())) {
            m_digests[i] = CString(std::string(key.value));
            ++nNext;
        }
    }
}
