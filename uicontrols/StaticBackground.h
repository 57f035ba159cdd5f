// The background of a static control that paints itself: the brush its parent hands static
// controls (WM_CTLCOLORSTATIC), as the system's static control uses it. The link and caption
// statics fill their area with it before they draw.
#pragma once

#include <windows.h>

// Fills rect of the control's DC with the parent's static brush (the dialog colour when the parent
// gives none). Colours and modes the parent sets on the DC for the text are undone afterwards.
void FillStaticBackground(HWND control, HDC dc, const RECT& rect);
