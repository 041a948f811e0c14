// Resource ids of settings.exe: shared by settings.rc and the code, so nothing uses bare numbers.
#pragma once

// The editor window, one layout per platform, and the shortcut name dialog.
#define IDD_EDITOR_POCKETPC 114
#define IDD_EDITOR_SMARTPHONE 415
#define IDD_SHORTCUT_NAME 115

// The editor's controls; both layouts have all of them.
#define IDC_GPS_PORT 1018
#define IDC_ABOUT 1007
#define IDC_GPS_PORT_LABEL 1042
#define IDC_COORDINATES_ONLY 1038
#define IDC_BLUETOOTH 1037
#define IDC_MAP_TYPE 1039
#define IDC_MAP_TYPE_LABEL 1043
#define IDC_LITE_MAP 1040
#define IDC_VERIFY_GPS_DATA 1032

// The name dialog's controls.
#define IDC_SHORTCUT_NAME_LABEL 1044
#define IDC_SHORTCUT_NAME 1041

// The editor's menu and its soft-key bar (RT_RCDATA), and their commands.
#define IDM_EDITOR 114
#define IDR_EDITOR_MENUBAR 114
#define IDM_EXIT 102
#define IDM_SAVE 40020
#define IDM_MAIN_CONFIG 40006
#define IDM_SHORTCUT 40007

// The name dialog's menu and soft-key bar, and their commands.
#define IDM_SHORTCUT_NAME 116
#define IDR_SHORTCUT_NAME_MENUBAR 116
#define IDM_NAME_OK 104
#define IDM_NAME_CANCEL 108
#define IDM_NAME_MENU_CANCEL 40009
#define IDM_NAME_MENU_OK 40010

// The string table.
#define IDS_EXIT 103
#define IDS_ERROR_CAPTION 104
#define IDS_FAILED_WITH_ERROR 105
#define IDS_MAP_NORMAL 106
#define IDS_MAP_SATELLITE 107
#define IDS_MAP_HYBRID 108
#define IDS_MAP_PHYSICAL 109
#define IDS_MENUBAR_FAILED 110
#define IDS_SHORTCUT_EXISTS 111
#define IDS_INVALID_SHORTCUT_NAME 112
#define IDS_SHORTCUT_SAVED 113
#define IDS_GPS_PORT 114
#define IDS_MAP_TYPE 115
#define IDS_LITE_MAP 116
#define IDS_BLUETOOTH 117
#define IDS_COORDINATES_ONLY 118
#define IDS_VERIFY_GPS_DATA 119
#define IDS_CONFIG_SAVED 120
#define IDS_ENTER_SHORTCUT_NAME 122
#define IDS_SETTINGS_NOT_SAVED 123
#define IDS_SHORTCUT_NOT_SAVED 124
#define IDS_PORT_EMPTY 125
#define IDS_PORT_WITH_SPACE 126
#define IDS_NO_PROGRAMS_FOLDER 127
#define IDS_PORT_ONLY_SPACES 128
#define IDS_PORT_COMMENT 129
#define IDS_PORT_CONTROL_CHARACTER 130
#define IDS_TITLE 131
#define IDS_CONFIRMATION_CAPTION 132
#define IDS_MAIN_CONFIG 1045
#define IDS_SHORTCUT 1046
#define IDS_SAVE 40008
#define IDS_OK 40013
#define IDS_CANCEL 40014
