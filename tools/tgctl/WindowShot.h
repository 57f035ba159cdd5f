// Copies what the screen shows of a top-level window; tgctl's "shot" command saves it as a PNG.
#pragma once

#include "PngFile.h"

#include <windows.h>

// The pixels of the screen inside the window's rectangle, clipped to the screen: what a user
// sees there, so a window lying over it shows too. Nothing is brought forward. False when the
// window is not visible, is minimised or lies wholly off the screen, or when GDI fails.
bool ShootWindow(HWND window, RgbPicture& picture);
