// The application object's start-up, loop hooks and commands.
#include "Application.h"

#include "CmdUI.h"
#include "Frame.h"
#include "StringResource.h"
#include "UnhandledException.h"

namespace fw
{
namespace
{
// Carries the application object's run sequence and last-stop command handling. The constructor
// registers the object in this file-level pointer, which Get returns, and the destructor clears it
// only while it still points at that object. RunApplication calls InitInstance, Run and
// ExitInstance in that order, and reports exceptions from the first and last. The loop hooks ask
// MessageLoop first and then add the main frame's accelerators and the idle update.
Application* g_application = nullptr;
} // namespace

Application::Application()
{
    g_application = this;
}

Application::~Application()
{
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::Get()
{
    return g_application;
}

int Application::RunApplication()
{
    bool started = false;
    try
    {
        started = InitInstance();
    }
    catch (...)
    {
        ReportCurrentException();
    }
    // Run's result is stored before ExitInstance, whose default returns it; a failed start stores
    // 0.
    m_nExitCode = started ? Run() : 0;
    try
    {
        return ExitInstance();
    }
    catch (...)
    {
        ReportCurrentException();
    }
    // Reached only when ExitInstance threw, so the stored exit code is returned instead.
    return m_nExitCode;
}

bool Application::InitInstance()
{
    return true;
}

int Application::ExitInstance()
{
    return m_nExitCode;
}

const std::wstring& Application::GetAppName() const
{
    // Message boxes may ask from any thread.
    std::call_once(m_appNameLoaded, [this] { m_appName = LoadStringResource(kIdsAppTitle); });
    return m_appName;
}

bool Application::OnCommand(UINT id)
{
    if (id != kIdAppExit)
        return false;
    if (m_pMainFrame && m_pMainFrame->IsWindow())
        m_pMainFrame->Send(WM_CLOSE);
    return true;
}

bool Application::OnUpdateCommand(CmdUI& ui)
{
    return ui.GetId() == kIdAppExit;
}

bool Application::PreTranslate(MSG& msg)
{
    if (MessageLoop::PreTranslate(msg))
        return true;
    if (!m_pMainFrame || !m_pMainFrame->IsWindow() || !m_pMainFrame->GetAccelerators())
        return false;
    const HWND frame = *m_pMainFrame;
    // Accelerators apply only to messages aimed at the frame itself or at one of its descendants.
    if (msg.hwnd != frame && !IsChild(frame, msg.hwnd))
        return false;
    return TranslateAcceleratorW(frame, m_pMainFrame->GetAccelerators(), &msg) != 0;
}

bool Application::OnIdle(LONG count)
{
    const bool more = MessageLoop::OnIdle(count);
    if (count == 0 && m_pMainFrame && m_pMainFrame->IsWindow() && IsWindowVisible(*m_pMainFrame))
        m_pMainFrame->Send(kWmIdleUpdateCmdUI);
    return more;
}
} // namespace fw
