// Removing what an installation log lists: the one sequence that the uninstaller and an update
// (which removes what the earlier installation left) both run. What each makes of an item that
// stays, and what it tells the user, is the caller's: the sequence reports to a CRemovalEvents.
#pragma once

#include <string>
#include <windows.h>

#include "framework/cstring.h"
#include "framework/string_set.h"
#include "install_log.h"

// Why a listed item stays.
enum class LeftBecause {
    self,   // it is the removing program's own file
    link,   // it is, or lies behind, a reparse point: deleting would reach into whatever it points at
    error,  // the system refused (in use, not empty, access denied, ...): see dwError
};

// One listed item and what became of it. nKind is kLogKindFile, kLogKindShortcut, kLogKindFolder
// or kLogKindRegistry.
struct ListedItem {
    int nKind;
    const CString& strPath;
    // For folders: the log lists it (else it lies between a listed item and a listed folder above it).
    bool bListed;
};

class CRemovalEvents {
public:
    virtual ~CRemovalEvents() = default;
    // Before each item, with the number of items done and of all the steps (known once the
    // folders have been gathered).
    virtual void OnStep(const CString& strPath, int nDone, int nTotal) = 0;
    virtual void OnRemoved(const ListedItem& item) = 0;
    // The item did not exist any more: not an error.
    virtual void OnAlreadyGone(const ListedItem& item) = 0;
    // The item stays; strLink is the reparse point on its way (why == link), dwError the
    // system's error (why == error).
    virtual void OnLeft(const ListedItem& item, LeftBecause why, DWORD dwError, const CString& strLink) = 0;
};

struct RemovalOptions {
    // The removing program's own file, never deleted and reported as left (files only); empty for none.
    CString strSelf;
    // Comparable paths (ComparablePath) that a new run installed, or that must stay whatever the
    // log says: passed over without an event. Null for none.
    const CStringSet* pKeep = nullptr;
    // Whether the product keys the log lists are removed (only keys directly below the Uninstall
    // key of HKLM or HKCU; any other record is passed over without an event).
    bool bRemoveKeys = true;
    // Steps the caller takes after the sequence, counted in the totals OnStep reports.
    int nLaterSteps = 0;
    // For tests: called for each file, shortcut and folder after the look for links by name and
    // before the item is opened, checked and deleted through its handle, with pSeamContext.
    void (*pfnBeforeDelete)(const CString& strPath, void* pContext) = nullptr;
    void* pSeamContext = nullptr;
};

// Deletes the log's files, then its shortcuts, then each listed folder that is now empty,
// deepest first (never a protected folder), then (with bRemoveKeys) each listed product key.
// Nothing that is, or lies behind, a reparse point is deleted: each item is opened without
// following links, and deleted through that handle only when it is no link and the handle's final
// path is the listed path. Returns the number of steps taken.
int RemoveListedItems(const CInstallLog& log, const RemovalOptions& options, CRemovalEvents& events);
