// Every resource id of the setup program: dialogs, their controls, the icon and the strings.
// Read by the resource compiler too, so plain #defines only.
#pragma once

// Main dialog.
#define IDD_SETUP 102
#define IDC_INTRO_TEXT 1002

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

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
