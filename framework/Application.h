// The process's application object: start-up (InitInstance), the message loop with the main
// frame's accelerators and idle-time command updates, exit, the application's name, and the last
// stop of command routing. The program's application class derives from it; one per process.
#pragma once

#include "MessageLoop.h"
#include "StandardIds.h"

#include <windows.h>

#include <mutex>
#include <string>

namespace fw
{
class CmdUI;
class Frame;

class Application : public MessageLoop
{
public:
    // The new object becomes Application::Get().
    Application();
    ~Application() override;

    // The application object, or null when none exists.
    static Application* Get();

    // Runs InitInstance; when it returns true, the message loop until WM_QUIT. Either way
    // ExitInstance runs last and its result is returned: by default WM_QUIT's wParam, or 0 when
    // start-up failed. An exception from InitInstance is reported and counts as a failed start.
    int RunApplication();

    // Start-up: true runs the message loop, false ends the program at once.
    virtual bool InitInstance();
    // Runs after the loop (or the failed start-up); returns the process's exit code.
    virtual int ExitInstance();

    Frame* GetMainFrame() const { return m_pMainFrame; }
    // The frame whose closing ends the loop and whose accelerators the loop translates; not owned.
    void SetMainFrame(Frame* frame) { m_pMainFrame = frame; }

    // The application's name, string 57344 (loaded on first use); empty when absent.
    const std::wstring& GetAppName() const;

    // Commands that reach the application after the view and the frame: true when handled. The
    // default handles Exit (kIdAppExit) by closing the main frame with WM_CLOSE.
    virtual bool OnCommand(UINT id);
    // The update rules of the commands OnCommand handles (see Window::OnUpdateCommand).
    virtual bool OnUpdateCommand(CmdUI& ui);

protected:
    // The PreTranslateMessage chain, then the main frame's accelerator table for messages of the
    // main frame or of its child windows.
    bool PreTranslate(MSG& msg) override;
    // The first idle pass sends kWmIdleUpdateCmdUI to the visible main frame.
    bool OnIdle(LONG count) override;

    // WM_QUIT's wParam after the loop; 0 before and after a failed start-up.
    int GetExitCode() const { return m_nExitCode; }

private:
    Frame* m_pMainFrame = nullptr;
    int m_nExitCode = 0;
    mutable std::once_flag m_appNameLoaded;
    mutable std::wstring m_appName;
};
} // namespace fw
