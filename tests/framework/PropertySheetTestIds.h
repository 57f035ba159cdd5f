// The numbers of the property-sheet and data-exchange tests' templates, shared by
// PropertySheetTest.rc and the tests.
#pragma once

#define IDD_SHEET_PAGE_FIELDS 400 // "Fields": an integer, a check box, a combo box, a list
#define IDD_SHEET_PAGE_PLAIN 401  // "Plain": one edit
#define IDD_SHEET_PAGE_LAST 402   // "Last": one edit
#define IDD_EXCHANGE 403          // a dialog with one control of each kind

#define IDC_SHEET_NUMBER 1101
#define IDC_SHEET_CHECK 1102
#define IDC_SHEET_COMBO 1103
#define IDC_SHEET_LIST 1104
#define IDC_SHEET_TEXT 1105
