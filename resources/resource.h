// The numbers of the program's resources and commands: menus, accelerators, strings, bitmaps,
// icons, dialogs and their controls. Shared by the resource script and the code.
#pragma once

// Frame, document template, menu 128 (main menu), accelerator table 128 and icon 128.
#define IDR_MAINFRAME 128
#define IDB_TOOLBAR 128          // tool-bar images, 8 of 32 x 32
#define IDB_TOOLBAR_DISABLED 129 // their disabled look
#define IDB_FILTER_STATE 130     // filter list images: running, paused, error (16 x 16 each)
#define IDR_TRAY_MENU 139
#define IDD_OPT_GENERAL 136  // the options' General page
#define IDD_OPT_VIEW 137     // the options' Interface page
#define IDD_OPT_ADAPTER 162  // the options' Adapters page
#define IDD_OPT_DATABASE 171 // the options' Database page
#define IDD_UPDATE_VERSION 172
#define IDD_ABOUTBOX 175
#define IDD_TRAFFIC_REPORT 178
#define IDR_REPORT_PAGE 179  // HTML page template of reports
#define IDR_REPORT_TABLE 180 // HTML table template of reports
#define IDR_REPORT_MENU 181  // the report dialog's filter list menu
#define IDD_FILTER_GENERAL 134 // the filter sheet's General page
#define IDD_FILTER_LIST 135    // the filter sheet's IP Filter page
#define IDD_FILTER_MAC 183     // "Select MAC Address"
#define IDD_FILTER_PORT 184    // the filter sheet's Port Filter page

// Filter sheet controls (the IP and Port Filter pages share their numbers).
#define IDC_FILTER_GROUP_GENERAL 1010
#define IDC_FILTER_NAME 1011
#define IDC_FILTER_GROUP_HOST 1012
#define IDC_FILTER_ADDRESS 1013
#define IDC_FILTER_IP_RULES 1015
#define IDC_FILTER_TYPE 1016
#define IDC_FILTER_FIRST 1017
#define IDC_FILTER_SECOND 1018
#define IDC_FILTER_REMOVE 1019
#define IDC_FILTER_ADD 1020
#define IDC_FILTER_FIRST_LABEL 1021
#define IDC_FILTER_SECOND_LABEL 1022
#define IDC_FILTER_ACTION 1023
#define IDC_FILTER_STORE_HOSTS 1034
#define IDC_FILTER_ADDRESS_LABEL 1075
#define IDC_FILTER_SELECT_MAC 1076
#define IDC_FILTER_MAC_HOST 1077
#define IDC_FILTER_PORT_RULES 1078

// About box controls.
#define IDC_ABOUT_ICON 1061
#define IDC_ABOUT_TITLE 1062
#define IDC_ABOUT_WEBSITE 1064
#define IDC_ABOUT_EMAIL 1065

// Update dialog controls.
#define IDC_UPDATE_TEXT 1050
#define IDC_UPDATE_DOWNLOAD 1052
#define IDC_UPDATE_LATER 1053

// Report dialog controls.
#define IDC_REPORT_FILTERS 1069
#define IDC_REPORT_HOST_COLUMN 1071
#define IDC_REPORT_HISTORY_COLUMN 1072
#define IDC_REPORT_HOST_DIRECTION 1073
#define IDC_REPORT_HISTORY_DIRECTION 1074

// Options pages' controls.
#define IDC_OPT_GROUP_OPTIONS 1023
#define IDC_OPT_GROUP_VIEW 1024
#define IDC_OPT_STARTUP 1025
#define IDC_OPT_MINIMIZE 1026
#define IDC_OPT_HIDE 1028
#define IDC_OPT_UNIT 1029
#define IDC_OPT_CHECK_UPDATE 1030
#define IDC_OPT_DELIMITER 1032
#define IDC_OPT_LINE_STYLE 1005
#define IDC_OPT_LINE_COLOR 1007
#define IDC_OPT_COLOR_HILIGHT 1009
#define IDC_OPT_COLOR_FIRST 1010
#define IDC_OPT_COLOR_SECOND 1011
#define IDC_OPT_LINE_SAMPLE 1012
#define IDC_OPT_GROUP_GRID 1013
#define IDC_OPT_GROUP_HIGHLIGHT 1014
#define IDC_OPT_ADAPTERS 1035
#define IDC_OPT_PROMISCUOUS 1034
#define IDC_OPT_CHECK_DRIVER 1079
#define IDC_OPT_AUTOSAVE 1034
#define IDC_OPT_KEEP 1035
#define IDC_OPT_DAYS_SPIN 1040
#define IDC_OPT_DAYS 1041
#define IDC_OPT_MINUTES 1046
#define IDC_OPT_MINUTES_SPIN 1047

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
#define ID_REPORT_SELECT_ALL 32808
#define ID_REPORT_DESELECT_ALL 32809
#define ID_REPORT_INVERT_SELECTED 32810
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
