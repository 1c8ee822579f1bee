// The product's key under the system's list of installed programs, and its record in the
// installation log: the setup program writes both and looks for them to find an earlier
// installation; a removal (the uninstaller's or an update's) removes the key a log records.
#pragma once

#include <windows.h>
#include "framework/cstring.h"

// True for an id that names one key and that the installation log can record: not empty, not
// "." or "..", no backslash, no "=" or control character (FindUnloggableCharacter), at most 255
// characters.
bool IsUsableProductId(const CString& strId);

// The product's key below its root: Software\...\Uninstall\ID.
CString ProductSubKey(const CString& strId);

// The log's record of the product's key: HKLM\ or HKCU\, then the sub-key.
CString ProductKeyRecord(bool bMachine, const CString& strId);

// Reads a log record back. True only for a record that names one product key directly under
// the Uninstall key of HKLM or HKCU (letter case aside): whatever else a log lists is never a
// key to touch.
bool ParseProductKeyRecord(const CString& strRecord, HKEY* phRoot, CString* pstrSubKey);
