// Resource ids of gondrel.exe: shared by gondrel.rc and the code, so nothing uses bare numbers.
#pragma once

// The status window and its controls.
#define IDD_STATUS 102
#define IDC_LAMP 1010
#define IDC_STOP 1013
#define IDC_STATUS_LINE 1014
#define IDC_VERSION 1015

// The lamp pictures.
#define IDB_LAMP_GREEN 107
#define IDB_LAMP_RED 108
#define IDB_LAMP_OFF 109

// The string table.
#define IDS_BLUETOOTH_ACTIVATION 110
#define IDS_BLUETOOTH_DEACTIVATION 111
#define IDS_CONNECTING 112
#define IDS_WAITING_FOR_GPS 113
#define IDS_SAVING 114
#define IDS_LOADING_SETTINGS 115
#define IDS_COORDINATES_COPIED 116
#define IDS_URL_COPIED 117
#define IDS_DEVICE_OPENING_FAILED 118
#define IDS_ERROR_CAPTION 119
#define IDS_DLL_LOADING_FAILED 120
#define IDS_COM_PORT_FAILED 121
#define IDS_STOP 122
#define IDS_CLIPBOARD_FAILED 123
#define IDS_WORKER_FAILED 124
#define IDS_SUCCESS_CAPTION 125
