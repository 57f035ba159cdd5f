// The frame's status bar (msctls_statusbar32) with one stretching message pane, where the frame
// shows command prompts and the idle text.
#pragma once

#include "StandardIds.h"
#include "Window.h"

#include <string>

namespace fw
{
class StatusBar : public Window
{
public:
    // A visible child at the bottom of the parent, with a size grip. False when it could not be
    // created.
    bool Create(HWND parent, UINT id = kIdStatusBar);

    // The message pane's text.
    bool SetText(const std::wstring& text);
    std::wstring GetPaneText() const;

    // The bar's height in pixels.
    int GetHeight() const;
};
} // namespace fw
