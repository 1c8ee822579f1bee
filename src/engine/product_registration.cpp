// CInstaller::RegisterProduct: the product's entry in the system's list of installed programs.
#include "installer.h"

#include "engine_literals.h"
#include "framework/folder_path.h"
#include "framework/reg_key.h"
#include "install_log/product_key.h"
#include "framework/replace_file.h"
#include "framework/system_error_text.h"
#include "framework/file_system_path.h"
#include "framework/wide_text.h"
#include "script/folders.h"
#include "script/script_layout.h"

namespace {

// Today as the list of installed programs wants it: YYYYMMDD, local time.
CString TodayText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // CString::Format is the system's printf; snprintf would bring a second one into the program.
    CString strDate;
    strDate.Format("%04u%02u%02u", static_cast<unsigned>(now.wYear), static_cast<unsigned>(now.wMonth),
                   static_cast<unsigned>(now.wDay));
    return strDate;
}

}  // namespace

namespace {

std::string SizeKey(const CString& strPath)
{
    std::wstring path = FileSystemPath(strPath);
    CharLowerBuffW(&path[0], static_cast<DWORD>(path.size()));
    return Utf8FromWide(path.c_str()).str();
}

}  // namespace

void CInstaller::RecordInstalledSize(const CString& strPath, uint64_t nSize)
{
    // A file written twice counts once, with its last size.
    m_installedSizes.Set(SizeKey(strPath), nSize);
}

bool CInstaller::WrittenThisRun(const CString& strPath) const
{
    return m_installedSizes.Has(SizeKey(strPath));
}

namespace {

// The command the Repair button of the list of installed programs runs: the setup program with
// /REPAIR, where its file is likely to stay (a fixed drive, outside the temporary folders, from
// which downloads and attachments are opened and then cleaned away); empty elsewhere, and the
// button is not offered.
CString RepairCommand(const CString& strSetupProgram)
{
    if (strSetupProgram.GetLength() < 3 || strSetupProgram[1] != ':' || strSetupProgram[2] != '\\' ||
        GetDriveTypeW(FileSystemPath(strSetupProgram.Left(3)).c_str()) != DRIVE_FIXED)
        return CString();
    const CString strProgram = ComparablePath(strSetupProgram);
    for (const CString& strTemp : {GetTempFolder(), GetWindowsFolder() + "Temp"}) {
        const CString strFolder = ComparablePath(strTemp);
        if (strProgram.Left(strFolder.GetLength()) == strFolder)
            return CString();
    }
    return "\"" + strSetupProgram + "\" " + kRepairSwitch;
}

}  // namespace

bool CInstaller::RegisterProduct(const CString& strUninstaller, const CString& strDestFolder)
{
    CString strId = ScriptString(kSectionMain, kKeyProductId, "");
    if (strId.IsEmpty())
        return true;
    if (!IsUsableProductId(strId)) {
        Note(CString(kKeyProductId) + "=" + strId + ": not a usable key name; the product is not registered");
        return false;
    }
    // Installed for all users, the product is the machine's; else this user's only.
    bool bMachine = GetScope() == InstallScope::machine;
    CString strSubKey = ProductSubKey(strId);
    CString strRecord = ProductKeyRecord(bMachine, strId);
    // Recorded before the key is made: the log lists at least what exists.
    RecordInstalledItem(kLogKindRegistry, strRecord);

    CRegKey key;
    LONG nError = key.Create(bMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, strSubKey);
    if (nError != ERROR_SUCCESS) {
        Note(strRecord + ": the key cannot be made: " + SystemErrorText(static_cast<DWORD>(nError)));
        return false;
    }
    uint64_t nBytes = m_installedSizes.Total();
    uint64_t nKib = (nBytes + 1023) / 1024;
    CString strTitle = LocalScriptString(kSectionMain, kKeyTitle, "");
    CString strQuotedUninstaller = "\"" + strUninstaller + "\" ";
    const CString strRepairCommand = RepairCommand(m_strSetupProgram);
    const struct {
        const char* pszName;
        CString strValue;
    } strings[] = {
        {kValueDisplayName, strTitle.IsEmpty() ? strId : strTitle},
        {kValueDisplayVersion, ScriptString(kSectionMain, kKeyVersion, "")},
        {kValuePublisher, ScriptString(kSectionMain, kKeyPublisher, "")},
        {kValueDisplayIcon, strUninstaller},
        {kValueInstallLocation, strDestFolder},
        {kValueInstallDate, TodayText()},
        {kValueUninstallString, strQuotedUninstaller + m_strLogPath},
        {kValueQuietUninstallString, strQuotedUninstaller + kQuietSwitch + " " + m_strLogPath},
        // Empty where there is no repair: an update from a temporary folder leaves none behind.
        {kValueModifyPath, strRepairCommand},
    };
    for (const auto& value : strings) {
        if (nError == ERROR_SUCCESS)
            nError = key.SetString(value.pszName, value.strValue);
    }
    const struct {
        const char* pszName;
        DWORD dwValue;
    } numbers[] = {
        {kValueEstimatedSize, static_cast<DWORD>(nKib > 0xFFFFFFFFu ? 0xFFFFFFFFu : nKib)},
        {kValueNoModify, 1},
        {kValueNoRepair, strRepairCommand.IsEmpty() ? 1u : 0u},
    };
    for (const auto& value : numbers) {
        if (nError == ERROR_SUCCESS)
            nError = key.SetDword(value.pszName, value.dwValue);
    }
    if (nError != ERROR_SUCCESS) {
        Note(strRecord + ": a value cannot be written: " + SystemErrorText(static_cast<DWORD>(nError)));
        return false;
    }
    Note("Registered: " + strRecord);
    return true;
}
