// The numbers of the program's resources and commands: menus, accelerators, strings, bitmaps,
// icons, dialogs and their controls. Shared by the resource script and the code.
#pragma once

// Frame, document template, menu 128 (main menu), accelerator table 128 and icon 128.
#define IDR_MAINFRAME 128
#define IDB_TOOLBAR 128          // tool-bar images, 8 of 32 x 32
#define IDB_TOOLBAR_DISABLED 129 // their disabled look
#define IDB_FILTER_STATE 130     // filter list images: running, paused, error (16 x 16 each)
#define IDR_TRAY_MENU 139
#define IDD_ABOUTBOX 175

// About box controls.
#define IDC_ABOUT_ICON 1061
#define IDC_ABOUT_TITLE 1062
#define IDC_ABOUT_WEBSITE 1064
#define IDC_ABOUT_EMAIL 1065

// Strings.
#define IDS_OLE_INIT_FAILED 100
#define IDS_SOCKETS_INIT_FAILED 101
#define IDS_APP_TITLE 57344 // the application's name
#define IDS_IDLE_MESSAGE 57345

// Commands of the program.
#define ID_FILTER_ADD 32771
#define ID_FILTER_REMOVE 32772
#define ID_FILTER_EDIT 32773
#define ID_FILTER_RESET 32774
#define ID_FILTER_RESET_ALL 32775
#define ID_OPTIONS 32776
#define ID_FILTER_SUSPEND 32779
#define ID_FILTER_RESUME 32781
#define ID_TRAY_RESTORE 32790
#define ID_SPLIT_WINDOW 32797
#define ID_COPY_IP 32799
#define ID_COPY_HOSTNAME 32800
#define ID_EXCLUDE_IP 32803
#define ID_INCLUDE_IP 32804
#define ID_CHECK_UPDATE 32805
#define ID_GENERATE_REPORT 32807
#define ID_CLEAR_CAPTURED_IP 32813
#define ID_CLEAR_HISTORY 32814
#define ID_SOCIAL_PAGE1 32815
#define ID_SOCIAL_PAGE2 32816
#define ID_FILTER_CLONE 32820

// Standard commands of the framework.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_EDIT_COPY 57634
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_HELP 57670
#define ID_DEFAULT_HELP 57671
