// The numbers of the framework tests' resources: the test frame's menu, accelerators, icon and
// strings, and the test dialog. Shared by FrameTest.rc and the tests.
#pragma once

#define IDR_TESTFRAME 128
#define IDD_TESTDIALOG 200
#define IDD_MISSING 201 // no such template
#define IDD_MODALTEST 202
#define IDC_TEST_EDIT 1001

// Commands, named for who handles them in the tests.
#define ID_VIEW_CMD 32801
#define ID_FRAME_CMD 32802
#define ID_BOTH_CMD 32803 // the view and the frame
#define ID_APP_CMD 32804
#define ID_UNCLAIMED 32805
#define ID_RULE_DISABLED 32806
#define ID_RULE_CHECKED 32807

// A string whose id is also the position of the "Dead end" pop-up in the Commands menu: a
// pop-up's position must never be read as a command.
#define IDS_SAME_AS_POPUP_POSITION 8
#define IDS_LONG 300
#define IDS_PRESENT 301
#define IDS_ABSENT_IN_BLOCK 302 // in a block that exists
#define IDS_ABSENT_BLOCK 4000   // in a block that does not

#define IDS_APP_TITLE 57344
#define IDS_IDLE_MESSAGE 57345
#define ID_APP_EXIT 57665
#define ID_HELP 57670
