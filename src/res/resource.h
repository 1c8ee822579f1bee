// Every resource id of the setup program and the uninstaller: dialogs, their controls, the icons
// and the strings.
// Read by the resource compiler too, so plain #defines only.
#pragma once

// Main dialog.
#define IDD_SETUP 102
#define IDC_INTRO_TEXT 1002
// Shown only when the script lets the user choose the destination folder.
#define IDC_DEST_LABEL 1003
#define IDC_DEST_FOLDER 1004
#define IDC_DEST_BROWSE 1005
// Shown only when the script lets the product be installed for all users or for one (InstallFor=either)
// and the command line chose neither; the shield marks the choice that needs administrator rights.
#define IDC_SCOPE_SHIELD 1006
#define IDC_SCOPE_ALL_USERS 1007
#define IDC_SCOPE_ONE_USER 1008

// Progress dialog.
#define IDD_INSTALL_PROGRESS 8103
#define IDC_PROGRESS_BAR 1503
#define IDC_PROGRESS_PERCENT 1504
#define IDC_PROGRESS_STATUS 1505

// Volume prompt.
#define IDD_VOLUME_PROMPT 8129
#define IDC_VOLUME_PATH 1500
#define IDC_VOLUME_BROWSE 1501
#define IDC_VOLUME_PROMPT 1502
#define IDC_VOLUME_LABEL 1506

// The program's icon.
#define IDI_SETUP 128

// Strings.
#define IDS_CANNOT_CREATE_FOLDER 81
#define IDS_VOLUME_PROMPT 83
#define IDS_SCRIPT_UNUSABLE 103
#define IDS_INSTALL_INCOMPLETE 104
#define IDS_PROGRESS_CAPTION 8104
#define IDS_STATUS_PREPARING 8106
#define IDS_STATUS_COPYING 8108
#define IDS_STATUS_INSTALLING 8109
#define IDS_INSTALL_FINISHED 8110
#define IDS_WRONG_VOLUME 8114
#define IDS_FILE_NOT_WRITTEN 8130
#define IDS_FILE_DAMAGED 8131
#define IDS_RETRY_OR_CANCEL 8132
#define IDS_NOT_ENOUGH_SPACE 8133
#define IDS_USAGE 8134
#define IDS_BAD_COMMAND_LINE 8135
#define IDS_CHOOSE_FOLDER 8136
#define IDS_RUN_LOG_NOT_CREATED 8137
#define IDS_VOLUME_NOT_OF_THIS_SETUP 8138
// The main dialog's note below the introduction when the product is installed already.
#define IDS_UPDATE_VERSIONS 8139
#define IDS_UPDATE 8140
#define IDS_RUN_LOG_LINKED 8141
#define IDS_FOLDER_NOT_LOGGABLE 8142
#define IDS_FOLDER_REFUSED 8143
#define IDS_FOLDER_IS_LINK 8144
// /VERIFY's and /REPAIR's account.
#define IDS_VERIFY_WHOLE 8160
#define IDS_VERIFY_FOUND 8161
#define IDS_VERIFY_NOT_INSTALLED 8162
#define IDS_REPAIRED 8163
#define IDS_NOT_REPAIRED 8164
// A failed run undone.
#define IDS_ROLLED_BACK 8165
// For whom the product is installed (InstallFor=, /ALLUSERS, /CURRENTUSER).
#define IDS_SCOPE_NOT_ALLOWED 8150
#define IDS_INSTALLED_FOR_ALL_USERS 8151
#define IDS_INSTALLED_FOR_ONE_USER 8152
#define IDS_MACHINE_FOLDER_FOR_ONE_USER 8153
#define IDS_NOT_ELEVATED 8154
// The program's name: message box captions, the backdrop's text until the title is known.
#define IDS_SETUP_NAME 8170

// Files in use: the dialog that names what holds them, and a run that ends with files to be
// replaced at the next restart.
#define IDD_FILES_IN_USE 8180
#define IDC_IN_USE_TEXT 8181
#define IDC_IN_USE_LIST 8182
#define IDC_IN_USE_CLOSE 8183
#define IDC_IN_USE_RETRY 8184
#define IDS_APPLICATIONS_IN_USE 8185
#define IDS_FILES_IN_USE 8186
#define IDS_CONTINUE_ANYWAY 8187
#define IDS_RESTART_NEEDED 8188
#define IDS_REPAIR_RESTART_NEEDED 8189

// --- The uninstaller (uninstall.rc) ---
// Its numbers stay apart from the setup program's: a test program links both resource scripts,
// and string ids share a string-table block with the fifteen ids around them (blocks of 16).

#define IDI_UNINSTALL 129
// The uninstaller's texts in the other languages: a language pack (framework/translation.h).
#define IDR_UNINSTALL_TEXTS 9200

// The progress dialog shown while items are removed.
#define IDD_UNINSTALL_PROGRESS 9100
#define IDC_UNINSTALL_STATUS 1601
#define IDC_UNINSTALL_BAR 1602

// Message box caption: the application name.
#define IDS_UNINSTALL_CAPTION 9001

// Refusals: nothing is deleted after any of these.
#define IDS_NO_LOG_GIVEN 9010
#define IDS_LOG_MISSING 9011
#define IDS_LOG_MISSING_HINT 9012
#define IDS_LOG_FOREIGN 9013
#define IDS_NOTHING_DELETED 9014
#define IDS_LOG_OUTSIDE_WINDOWS 9015
#define IDS_LOG_REPARSE_POINT 9016
#define IDS_LOG_NOT_SETUP_NAME 9017
#define IDS_LOG_UNTRUSTED_OWNER 9018
// Without administrator rights: a per-user product's log lies in the user's setup folder; a
// per-machine one's needs the rights, which could not be had.
#define IDS_LOG_OUTSIDE_USER_FOLDER 9019
#define IDS_NOT_ELEVATED_REMOVAL 9023
// A run of the setup program is installing the product right now (its journal is held).
#define IDS_RUN_IN_PROGRESS 9024

// Confirmation.
#define IDS_CONFIRM_FOLDER 9020
#define IDS_CONFIRM_LOG 9021
#define IDS_CONFIRM_QUESTION 9022

// Progress status line, followed by the path being removed.
#define IDS_PROGRESS_REMOVING 9030

// Final summary.
#define IDS_DONE 9040
#define IDS_DONE_EXCEPT 9041
#define IDS_REMOVED 9042
#define IDS_NOTHING_REMOVED 9043
#define IDS_ALREADY_GONE 9044
#define IDS_LEFT 9045
#define IDS_MORE_LEFT 9046
#define IDS_LOG_KEPT 9047
#define IDS_ONE_FILE 9050
#define IDS_MANY_FILES 9051
#define IDS_ONE_SHORTCUT 9052
#define IDS_MANY_SHORTCUTS 9053
#define IDS_ONE_FOLDER 9054
#define IDS_MANY_FOLDERS 9055
#define IDS_AND_LOG 9056

// Why an item was left in place.
#define IDS_REASON_IN_USE 9060
#define IDS_REASON_NOT_EMPTY 9061
#define IDS_REASON_SELF 9063
#define IDS_REASON_ACCESS_DENIED 9064
#define IDS_REASON_OTHER 9065
#define IDS_REASON_LINK 9066
// Files in use, deleted at the next restart.
#define IDS_REMOVED_AT_RESTART 9067

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
