// The system colour dialog that the colour pop-up's "Custom" entry opens, behind a replaceable
// handler so that tests never wait on a modal dialog.
#pragma once

#include <windows.h>

// Shows the dialog owned by owner, starting from initial; true with the chosen colour on OK.
using CustomColorHandler = bool (*)(HWND owner, COLORREF initial, COLORREF& chosen);

// Installs the handler and returns the one before; null restores the system's dialog.
CustomColorHandler SetCustomColorHandler(CustomColorHandler handler);

// Asks for any colour, the dialog fully open.
bool AskCustomColor(HWND owner, COLORREF initial, COLORREF& chosen);
