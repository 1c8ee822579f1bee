// The uninstaller's messages, composed from its string-table entries.
#pragma once

#include "framework/cstring.h"
#include "install_log/install_log.h"
#include "removal.h"

// Why nothing is removed: the reason (string nReasonId), the log's path unless empty, the hint
// (string nHintId) unless 0, and that nothing was deleted.
CString RefusalText(UINT nReasonId, const CString& strPath, UINT nHintId);

// Names the program's folder (the first folder the log lists: the install run records the
// destination folder first) or, without folders, the log.
CString ConfirmationText(const CInstallLog& log);

// Says what was removed, which listed items were already gone, and what was left and why.
CString SummaryText(const RemovalReport& report);
