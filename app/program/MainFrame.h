// The program's top-level window: the rebar with the menu bar and the tool bar at the top, the main
// view in its client area, the status bar, the hidden tray window with the notification-area icon;
// it loads the settings while it is created, sends the minimised window to the tray when the user
// wants that, answers a second copy's query, stores its placement when it is destroyed and handles
// Suspend, Resume, Help, Restore and the update check.
#pragma once

#include "Frame.h"
#include "MainRebar.h"
#include "StatusBar.h"
#include "SysTray.h"
#include "TallyView.h"
#include "VersionChecker.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

class CMainFrame : public fw::Frame, public IVersionListener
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
    CMainRebar& GetRebar() { return m_rebar; }

    // The address of the help page, "/help/?v=" with the running version.
    static const std::wstring& GetHelpPage();

    // The update check: WM_USER+16 shows the update dialog with the text of the last understood
    // reply; null once the frame is gone while a check still resolved the server's name.
    static constexpr UINT kWmShowUpdate = WM_USER + 16;
    CVersionChecker* GetVersionChecker() const { return m_pVersionChecker.get(); }
    std::wstring GetUpdateText() const;
    // IVersionListener, on the checker's thread: reads the reply, keeps the update text and posts
    // WM_USER+16 when the reply was understood.
    void OnVersion(const std::string& reply) override;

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
    // Starts a check unless one runs (command 32805, and the creation with G_CheckUpdate).
    void OnCheckUpdate();
    void OnShowUpdate();
    // Ends a check in progress before the window and Windows Sockets go.
    void StopVersionCheck();

    fw::StatusBar m_statusBar;
    CMainRebar m_rebar;
    CSysTray m_tray;
    ViewEnvironment m_viewEnvironment;
    std::unique_ptr<CVersionChecker> m_pVersionChecker;
    mutable std::mutex m_updateLock; // the update text, written by the checker's thread
    std::wstring m_updateText;
};
