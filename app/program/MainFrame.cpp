// The main frame's creation, tray behaviour, placement and frame-level commands.
#include "MainFrame.h"

#include "Application.h"
#include "CmdUI.h"
#include "DlgUpdateVersion.h"
#include "OptionsSheet.h"
#include "Filter.h"
#include "ProcessGlobals.h"
#include "Profile.h"
#include "Settings.h"
#include "ShellOpen.h"
#include "StringResource.h"
#include "TallyView.h"
#include "TextConversion.h"
#include "VersionReply.h"
#include "resource.h"

#include <winsock2.h>

namespace
{
constexpr UINT kTrayWindowId = 1;

// The tray icon's tip.
std::wstring ApplicationName()
{
    const fw::Application* application = fw::Application::Get();
    return application ? application->GetAppName() : fw::LoadStringResource(IDS_APP_TITLE);
}
const wchar_t kPlacementSection[] = L"Main";
const wchar_t kPlacementEntry[] = L"Window";
} // namespace

CMainFrame::CMainFrame() : m_pVersionChecker(std::make_unique<CVersionChecker>())
{
}

CMainFrame::~CMainFrame()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
    StopVersionCheck();
    g_hInstanceMutex.Close();
    WSACleanup();
}

CTallyView* CMainFrame::GetTallyView() const
{
    return static_cast<CTallyView*>(GetActiveView());
}

const std::wstring& CMainFrame::GetHelpPage()
{
    static const std::wstring page = L"https://tollgate.example/help/?v=" +
                                     std::wstring(g_Version.begin(), g_Version.end());
    return page;
}

WINDOWPLACEMENT CMainFrame::RestorablePlacement(WINDOWPLACEMENT placement)
{
    if (placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE ||
        placement.showCmd == SW_SHOWMINNOACTIVE || placement.showCmd == SW_FORCEMINIMIZE)
        placement.showCmd =
            (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    return placement;
}

bool CMainFrame::PreCreateWindow(CREATESTRUCTW& create)
{
    if (!fw::Frame::PreCreateWindow(create))
        return false;
    create.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // The menu bar shows the main menu; the window itself has none.
    create.hMenu = nullptr;
    return true;
}

fw::View* CMainFrame::CreateView()
{
    auto* view = new CTallyView(m_viewEnvironment);
    if (!view->CreateView(m_hWnd))
    {
        delete view;
        return nullptr;
    }
    return view;
}

bool CMainFrame::OnCreate(const CREATESTRUCTW& create)
{
    if (!fw::Frame::OnCreate(create))
        return false;
    if (!m_rebar.Create(m_hWnd,
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER |
                            RBS_BANDBORDERS | RBS_VARHEIGHT | RBS_TOOLTIPS,
                        fw::kBarAlignTop, fw::kIdTopBar))
        return false;
    if (!m_statusBar.Create(m_hWnd))
        return false;
    SetStatusBar(&m_statusBar);
    SetMessageText(fw::LoadStringResource(IDS_IDLE_MESSAGE));

    LoadSettings();

    if (!m_tray.Create(0, fw::Window::DefaultClassName(), nullptr, WS_CHILD | WS_VISIBLE, RECT{},
                       m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(kTrayWindowId))))
        return false;
    m_tray.SetMenu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    // The start-up hides such a window at once; its way back is the icon.
    if (g_Settings.G_Hide && g_Settings.G_Minimize)
        m_tray.AddIcon(m_hWnd, ApplicationName());
    if (g_Settings.G_CheckUpdate)
        OnCheckUpdate();
    return true;
}

bool CMainFrame::OnDestroy()
{
    StopVersionCheck();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(m_hWnd, &placement))
    {
        // A window closed from the tray is minimised: the next start must not come up that way.
        placement = RestorablePlacement(placement);
        fw::WriteProfileBinary(kPlacementSection, kPlacementEntry, &placement, sizeof placement);
    }
    return false;
}

void CMainFrame::HideInTray()
{
    if (!g_Settings.G_Hide)
        return;
    m_tray.AddIcon(m_hWnd, ApplicationName());
    ShowWindow(SW_HIDE);
}

bool CMainFrame::OnSize(UINT type, int cx, int cy)
{
    // Without a window manager (Wine under X) minimising never sends WM_ACTIVATE with the
    // minimised flag; the size message says it on every system.
    if (type == SIZE_MINIMIZED)
        HideInTray();
    return fw::Frame::OnSize(type, cx, cy);
}

bool CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_ACTIVATE && HIWORD(wParam) != 0)
        HideInTray();
    // After the shell restarts, the icon of a window hidden in the tray must come back.
    if (message == CSysTray::TaskbarCreatedMessage() && m_tray.IsWindow())
        m_tray.Send(message, wParam, lParam);
    if (message == kWmShowUpdate)
    {
        OnShowUpdate();
        result = 0;
        return true;
    }
    if (g_InstanceMessage != 0 && message == g_InstanceMessage)
    {
        // A second copy of the program recognises this frame by the answer.
        result = g_InstanceMessage;
        return true;
    }
    return fw::Frame::OnMessage(message, wParam, lParam, result);
}

void CMainFrame::OnRestore()
{
    ShowWindow(SW_RESTORE);
    SetForegroundWindow(m_hWnd);
    m_tray.RemoveIcon();
}

bool CMainFrame::OnCommand(UINT id, UINT code, HWND control)
{
    if (control)
        return fw::Frame::OnCommand(id, code, control);
    switch (id)
    {
    case ID_HELP:
    case ID_DEFAULT_HELP:
        fw::ShellOpen(GetHelpPage());
        return true;
    case ID_FILTER_SUSPEND:
    case ID_FILTER_RESUME:
        // One toggle for both: the update rules offer only the one that applies.
        if (CTallyView* view = GetTallyView())
            view->ToggleFilterSuspend();
        return true;
    case ID_TRAY_RESTORE:
        OnRestore();
        return true;
    case ID_CHECK_UPDATE:
        OnCheckUpdate();
        return true;
    case ID_OPTIONS:
        COptionsSheet::Run(m_hWnd, GetTallyView());
        return true;
    }
    return fw::Frame::OnCommand(id, code, control);
}

bool CMainFrame::OnUpdateCommand(fw::CmdUI& ui)
{
    switch (ui.GetId())
    {
    case ID_FILTER_SUSPEND:
    case ID_FILTER_RESUME:
    {
        CTallyView* view = GetTallyView();
        auto* filter = view ? static_cast<CFilter*>(view->GetSelectedFilter()) : nullptr;
        if (!filter)
        {
            ui.Enable(false);
            return true;
        }
        bool enabled;
        {
            CTarnLocker::Guard hold(filter->GetLock());
            enabled = filter->IsEnabled();
        }
        ui.Enable(ui.GetId() == ID_FILTER_SUSPEND ? enabled : !enabled);
        return true;
    }
    case ID_HELP:
    case ID_DEFAULT_HELP:
    case ID_TRAY_RESTORE:
    case ID_OPTIONS:
        return true;
    case ID_CHECK_UPDATE:
        ui.Enable(m_pVersionChecker && !m_pVersionChecker->IsRunning());
        return true;
    }
    return fw::Frame::OnUpdateCommand(ui);
}

// The update check.

void CMainFrame::OnCheckUpdate()
{
    if (!m_pVersionChecker || m_pVersionChecker->IsRunning())
        return;
    m_pVersionChecker->SetServer(ToUtf8(g_Settings.Update_Server));
    m_pVersionChecker->Start(this);
}

void CMainFrame::OnVersion(const std::string& reply)
{
    const std::optional<VersionReply> parsed = ParseVersionReply(reply);
    if (!parsed)
        return;
    {
        std::lock_guard<std::mutex> hold(m_updateLock);
        m_updateText = FormatUpdateText(*parsed, FromUtf8(g_Version));
    }
    // The window is still there: its destruction waits for this call before it goes on.
    PostMessageW(m_hWnd, kWmShowUpdate, 0, 0);
}

std::wstring CMainFrame::GetUpdateText() const
{
    std::lock_guard<std::mutex> hold(m_updateLock);
    return m_updateText;
}

void CMainFrame::OnShowUpdate()
{
    CDlgUpdateVersion dialog(GetUpdateText(), m_hWnd);
    dialog.DoModal();
}

void CMainFrame::StopVersionCheck()
{
    if (m_pVersionChecker && !m_pVersionChecker->Shutdown(CVersionChecker::kShutdownWaitMs))
    {
        // Still resolving the server's name, which nothing interrupts: the thread goes on using
        // the checker, so the checker is left to it (the program is ending). It reports nothing.
        m_pVersionChecker.release();
    }
}
