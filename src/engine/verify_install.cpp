// VerifyInstalledItems: each listed item looked at, each file with a digest record read whole.
#include "verify_install.h"

#include <cstring>
#include <memory>
#include "archive/content_crc.h"
#include "archive/sha256.h"
#include "framework/file.h"
#include "framework/folder_path.h"
#include "install_log/log_format.h"

namespace {

constexpr UINT kReadSize = 256 * 1024;

bool StartsWith(const CString& strText, const char* pszPrefix)
{
    return strncmp(strText.c_str(), pszPrefix, strlen(pszPrefix)) == 0;
}

bool IsPresentFile(const CString& strPath)
{
    CFileStatus status;
    return CFile::GetStatus(strPath, status) && !status.m_bFolder;
}

}  // namespace

bool FileMatchesDigest(const CString& strPath, const CString& strDigest)
{
    const bool bSha256 = StartsWith(strDigest, kLogDigestSha256);
    Sha256Digest expectedDigest;
    uint32_t nExpectedCrc = 0;
    if (bSha256 ? !ParseSha256(strDigest.c_str() + strlen(kLogDigestSha256), &expectedDigest)
                : !StartsWith(strDigest, kLogDigestCrc32) ||
                      !ParseCrc32(strDigest.c_str() + strlen(kLogDigestCrc32), &nExpectedCrc))
        return true;

    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadSize]);
    Sha256 sha256;
    uint32_t nCrc = 0;
    int64_t nLeft = file.GetLength();
    while (nLeft > 0) {
        UINT nRead = file.Read(buffer.get(), kReadSize);
        if (nRead == 0)
            return false;
        if (bSha256)
            sha256.Update(buffer.get(), nRead);
        else
            nCrc = UpdateCrc32(nCrc, buffer.get(), nRead);
        nLeft -= nRead;
    }
    return bSha256 ? sha256.Finish() == expectedDigest : nCrc == nExpectedCrc;
}

VerifyResult VerifyInstalledItems(const CInstallLog& log, const CStringSet& deleted)
{
    VerifyResult result;
    for (size_t i = 0; i < log.GetFiles().size(); ++i) {
        const CString& strFile = log.GetFiles()[i];
        if (!deleted.IsEmpty() && deleted.Contains(ComparablePath(strFile).str()))
            continue;
        ++result.nChecked;
        if (!IsPresentFile(strFile))
            result.findings.push_back({VerifyFinding::missing, strFile});
        else if (!FileMatchesDigest(strFile, log.GetDigests()[i]))
            result.findings.push_back({VerifyFinding::differs, strFile});
    }
    for (const CString& strShortcut : log.GetShortcuts()) {
        ++result.nChecked;
        if (!IsPresentFile(strShortcut))
            result.findings.push_back({VerifyFinding::missing, strShortcut});
    }
    return result;
}
