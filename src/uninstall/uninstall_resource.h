// Resource ids of the uninstaller: its icon, progress dialog and string table.
#pragma once

#define IDI_UNINSTALL 128

// The progress dialog shown while items are removed.
#define IDD_UNINSTALL_PROGRESS 200
#define IDC_UNINSTALL_STATUS 1001
#define IDC_UNINSTALL_BAR 1002

// Message box caption.
#define IDS_UNINSTALL_CAPTION 1

// Refusals: nothing is deleted after any of these.
#define IDS_NO_LOG_GIVEN 10
#define IDS_LOG_MISSING 11
#define IDS_LOG_MISSING_HINT 12
#define IDS_LOG_FOREIGN 13
#define IDS_NOTHING_DELETED 14

// Confirmation.
#define IDS_CONFIRM_FOLDER 20
#define IDS_CONFIRM_LOG 21
#define IDS_CONFIRM_QUESTION 22

// Progress status line, followed by the path being removed.
#define IDS_PROGRESS_REMOVING 30

// Final summary.
#define IDS_DONE 40
#define IDS_DONE_EXCEPT 41
#define IDS_REMOVED 42
#define IDS_NOTHING_REMOVED 43
#define IDS_ALREADY_GONE 44
#define IDS_LEFT 45
#define IDS_MORE_LEFT 46
#define IDS_ONE_FILE 50
#define IDS_MANY_FILES 51
#define IDS_ONE_SHORTCUT 52
#define IDS_MANY_SHORTCUTS 53
#define IDS_ONE_FOLDER 54
#define IDS_MANY_FOLDERS 55
#define IDS_AND_LOG 56

// Why an item was left in place.
#define IDS_REASON_IN_USE 60
#define IDS_REASON_NOT_EMPTY 61
#define IDS_REASON_SELF 63
#define IDS_REASON_ACCESS_DENIED 64
#define IDS_REASON_OTHER 65
