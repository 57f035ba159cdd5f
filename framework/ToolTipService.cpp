// The per-thread tool-tip control and the relay of mouse messages to it.
#include "ToolTipService.h"

#include "Window.h"

namespace fw
{
namespace
{
// The version-2 record: comctl32 without the version-6 manifest rejects the larger one.
TOOLINFOW ToolRecord(HWND hwnd, UINT_PTR id)
{
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = hwnd;
    tool.uId = id;
    return tool;
}

bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}
} // namespace

ToolTipService& ToolTipService::ForThread()
{
    thread_local ToolTipService service;
    return service;
}

ToolTipService::~ToolTipService()
{
    if (m_hToolTip && IsWindow(m_hToolTip))
        DestroyWindow(m_hToolTip);
}

bool ToolTipService::EnsureToolTip()
{
    if (m_hToolTip && IsWindow(m_hToolTip))
        return true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // Owned by no window, so that no window's destruction takes it along.
    m_hToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    m_hToolWindow = nullptr;
    m_nToolId = 0;
    return m_hToolTip != nullptr;
}

void ToolTipService::Relay(const Window& window, const MSG& msg)
{
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
    {
        if (m_hToolTip)
            SendMessageW(m_hToolTip, TTM_POP, 0, 0);
        return;
    }
    if (!IsMouseMessage(msg.message) || !EnsureToolTip())
        return;

    POINT point = msg.pt;
    ScreenToClient(window.GetHwnd(), &point);
    TOOLINFOW hit = ToolRecord(nullptr, 0);
    const INT_PTR id = window.OnToolHitTest(point, hit);
    if (id == -1 || !hit.hwnd)
    {
        RemoveTool();
        return;
    }
    if (hit.hwnd != m_hToolWindow || hit.uId != m_nToolId)
    {
        RemoveTool();
        hit.cbSize = TTTOOLINFOW_V2_SIZE;
        if (!SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&hit)))
            return;
        m_hToolWindow = hit.hwnd;
        m_nToolId = hit.uId;
    }
    // The tip finds its tool by window and client point: relay the message as if it had been
    // sent to the tool's window, whichever window below it the mouse was over.
    MSG relayed = msg;
    POINT toolPoint = msg.pt;
    ScreenToClient(m_hToolWindow, &toolPoint);
    relayed.hwnd = m_hToolWindow;
    relayed.lParam = MAKELPARAM(toolPoint.x, toolPoint.y);
    SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void ToolTipService::RemoveToolsOf(HWND hwnd)
{
    if (hwnd && hwnd == m_hToolWindow)
        RemoveTool();
}

void ToolTipService::RemoveTool()
{
    if (!m_hToolWindow)
        return;
    if (m_hToolTip && IsWindow(m_hToolTip))
    {
        TOOLINFOW tool = ToolRecord(m_hToolWindow, m_nToolId);
        SendMessageW(m_hToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    m_hToolWindow = nullptr;
    m_nToolId = 0;
}
} // namespace fw
