// The thread's tool-tip control behind Window::EnableToolTips: the message loop relays mouse
// messages here, the window under the mouse names its tool through OnToolHitTest, and the tip
// asks that window for its text (TTN_NEEDTEXT) when it shows.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace fw
{
class Window;

class ToolTipService
{
public:
    // The calling thread's service; its tool-tip control is created on first use.
    static ToolTipService& ForThread();

    ToolTipService() = default;
    ~ToolTipService();
    ToolTipService(const ToolTipService&) = delete;
    ToolTipService& operator=(const ToolTipService&) = delete;

    // Called for each message bound for the window or a window below it: a mouse message asks
    // the window for the tool under the mouse, replaces the tool when it changed (a new cell, a
    // new tip) and is relayed to the tip; a key press hides the tip.
    void Relay(const Window& window, const MSG& msg);

    // Forgets the tool of a window that is going away or stopped showing tips.
    void RemoveToolsOf(HWND hwnd);

    // The tool-tip control, or null before the first relay.
    HWND GetToolTip() const { return m_hToolTip; }
    // The tool now registered: its window (null for none) and id.
    HWND GetToolWindow() const { return m_hToolWindow; }
    UINT_PTR GetToolId() const { return m_nToolId; }

private:
    bool EnsureToolTip();
    void RemoveTool();

    HWND m_hToolTip = nullptr;
    HWND m_hToolWindow = nullptr;
    UINT_PTR m_nToolId = 0;
};
} // namespace fw
