// The ids of commands, strings and windows that the framework itself knows; the program's
// resource script defines the same numbers for its menus, accelerators and string table.
#pragma once

#include <windows.h>

namespace fw
{
constexpr UINT kIdAppExit = 57665; // closes the main frame
constexpr UINT kIdHelp = 57670;    // F1 and WM_HELP are routed as this command

constexpr UINT kIdsAppTitle = 57344;    // string: the application's name
constexpr UINT kIdsIdleMessage = 57345; // string: status-bar text when no prompt is shown

constexpr UINT kIdTopBar = 0xE800;    // the frame's top bar (rebar)
constexpr UINT kIdStatusBar = 0xE801; // the frame's status bar
constexpr UINT kIdFirstPane = 0xE900; // the view

// Sent by the application's idle processing to the main frame so that bars refresh the states of
// their commands.
constexpr UINT kWmIdleUpdateCmdUI = 0x0363;
} // namespace fw
