// The uninstaller's texts: string-table entries and the messages composed from them.
#pragma once

#include "framework/cstring.h"
#include "install_log.h"
#include "removal.h"

// A string-table entry of the program (empty when there is none).
CString LoadText(unsigned nId);

// Names the program's folder (the first folder the log lists: the install run records the
// destination folder first) or, without folders, the log.
CString ConfirmationText(const CInstallLog& log);

// Says what was removed, which listed items were already gone, and what was left and why.
CString SummaryText(const RemovalReport& report);
