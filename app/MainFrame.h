// The program's top-level window: the main view in its client area, the status bar, the hidden
// tray window with the notification-area icon; it loads the settings while it is created, sends
// the minimised window to the tray when the user wants that, answers a second copy's query, stores
// its placement when it is destroyed and handles Suspend, Resume, Help and Restore.
#pragma once

#include "Frame.h"
#include "StatusBar.h"
#include "SysTray.h"
#include "TallyView.h"

#include <windows.h>

#include <string>

class CMainFrame : public fw::Frame
{
public:
    CMainFrame();
    // Closes the single-instance mutex and ends the program's use of Windows Sockets.
    ~CMainFrame() override;

    CTallyView* GetTallyView() const;
    // Where the view it creates finds its files (the program keeps the defaults); set before
    // LoadFrame.
    void SetViewEnvironment(ViewEnvironment environment)
    {
        m_viewEnvironment = std::move(environment);
    }
    CSysTray& GetTray() { return m_tray; }
    fw::StatusBar& GetStatusBarControl() { return m_statusBar; }

    // The address of the help page, "/help/?v=" with the running version.
    static const std::wstring& GetHelpPage();

    // A stored placement as the program applies it: a minimised state (a window that was hidden
    // in the tray, say) comes back normal, or maximised when it was maximised before.
    static WINDOWPLACEMENT RestorablePlacement(WINDOWPLACEMENT placement);

protected:
    bool PreCreateWindow(CREATESTRUCTW& create) override;
    fw::View* CreateView() override;
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnDestroy() override;
    bool OnSize(UINT type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnUpdateCommand(fw::CmdUI& ui) override;

private:
    // Minimised with G_Hide set: the window leaves the task bar for the tray icon.
    void HideInTray();
    void OnRestore();

    fw::StatusBar m_statusBar;
    CSysTray m_tray;
    ViewEnvironment m_viewEnvironment;
};
