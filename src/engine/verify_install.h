// Whether an installation is whole: each file and shortcut its log lists is there, and each file
// holds what the log says it held when installed.
#pragma once

#include <string>
#include <vector>
#include "framework/cstring.h"
#include "framework/string_set.h"
#include "install_log/install_log.h"

struct VerifyFinding {
    enum Kind {
        missing,  // no file (or a folder) of that name
        differs,  // its content is not what the log records, or it cannot be read
    };
    Kind kind;
    CString strPath;
};

struct VerifyResult {
    // Files and shortcuts checked.
    int nChecked = 0;
    // What is not as installed, in the log's order: files first, then shortcuts.
    std::vector<VerifyFinding> findings;
};

// Checks every file and shortcut of the log but those in deleted (comparable paths, which the
// setup program deletes after it installed them). A file's content is compared with its digest
// record (SHA-256 or CRC-32); a file without one, or with one of a kind this program does not
// know, and every shortcut, count as whole when present.
VerifyResult VerifyInstalledItems(const CInstallLog& log, const CStringSet& deleted);

// Whether the file at strPath holds the content strDigest records ("SHA256:<hex>", "CRC32:<hex>");
// true for a record of any other form (nothing to compare with), false when the file cannot be read.
bool FileMatchesDigest(const CString& strPath, const CString& strDigest);
