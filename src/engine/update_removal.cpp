// CInstaller's part in an update: the earlier installation found, what it left removed, its log.
#include "installer.h"

#include "engine_literals.h"
#include "framework/replace_file.h"
#include "framework/system_error_text.h"
#include "framework/file_system_path.h"
#include "framework/folder_path.h"
#include "script/folders.h"
#include "script/script_layout.h"
#include "install_log/held_delete.h"
#include "install_log/listed_removal.h"

namespace {

bool IsGone(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
}

// The update's account of the one removal sequence: each file and shortcut removed or kept in
// the run log, and what stays taken over by this run's log, so that the uninstaller removes it
// later. A folder that stays is taken over only when the earlier log listed it.
class CTakeOver : public CRemovalEvents {
public:
    explicit CTakeOver(CInstaller& installer) : m_installer(installer) {}

    void OnStep(const CString&, int, int) override {}

    void OnRemoved(const ListedItem& item) override { m_installer.Note("Removed: " + item.strPath); }

    void OnAlreadyGone(const ListedItem&) override {}

    void OnLeft(const ListedItem& item, LeftBecause why, DWORD dwError, const CString& strLink) override
    {
        if (item.nKind == kLogKindFolder) {
            if (why == LeftBecause::error && item.bListed)
                m_installer.RecordInstalledItem(kLogKindFolder, item.strPath);
            return;
        }
        if (why == LeftBecause::link) {
            m_installer.Note("Kept: " + item.strPath + ": a link is on its way: " + strLink);
            return;
        }
        m_installer.Note("Kept: " + item.strPath + ": " + SystemErrorText(dwError));
        m_installer.RecordInstalledItem(item.nKind, item.strPath);
    }

private:
    CInstaller& m_installer;
};

}  // namespace

bool CInstaller::FindInstalledProduct(EarlierInstall* pEarlier) const
{
    CString strId = ScriptString(kSectionMain, kKeyProductId, "");
    return !strId.IsEmpty() && FindEarlierInstall(strId, GetScope() == InstallScope::machine, pEarlier);
}

void CInstaller::RemoveEarlierItems(const CInstallLog& earlier)
{
    // What this run installed, in the form in which paths compare, stays.
    CStringSet keep;
    for (int nKind : {kLogKindFolder, kLogKindFile, kLogKindShortcut}) {
        for (const std::string& item : m_log.Items(nKind))
            keep.Add(ComparablePath(item).str());
    }
    // Several products share the uninstaller: it stays whatever a log says.
    keep.Add(ComparablePath(GetWindowsFolder() + kUninstallFileName).str());

    RemovalOptions options;
    options.pKeep = &keep;
    // The product key is this run's too: it registers the product again.
    options.bRemoveKeys = false;
    CTakeOver events(*this);
    RemoveListedItems(earlier, options, events);
}

void CInstaller::RemoveEarlierLog(const CInstallLog& earlier)
{
    // The same name is this run's log, written whole already.
    if (ComparablePath(earlier.GetPath()) == ComparablePath(m_strLogPath))
        return;
    DWORD dwError;
    switch (DeleteHeldItem(earlier.GetPath(), false, &dwError)) {
    case HeldDelete::deleted: Note("Removed: " + earlier.GetPath()); break;
    case HeldDelete::link: Note("Kept: " + earlier.GetPath() + ": it is a link or lies behind one"); break;
    case HeldDelete::refused:
        if (!IsGone(dwError))
            Note("Kept: " + earlier.GetPath() + ": " + SystemErrorText(dwError));
        break;
    }
}
