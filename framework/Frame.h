// A top-level frame window: control bars along its edges, a view filling the rest of its client
// area above an optional status bar, command routing (view, frame, application) with update rules
// for menu items and bar buttons, status-bar prompts, tool tips, help, end of session, and the
// end of the loop when the main frame goes. The program's main frame derives from it.
#pragma once

#include "StandardIds.h"
#include "Window.h"

#include <string>
#include <vector>

namespace fw
{
class CmdUI;
class ControlBar;
class StatusBar;
class View;

class Frame : public Window
{
public:
    Frame() = default;
    // Destroys a window still open while the frame's own handlers can still run.
    ~Frame() override;

    // Creates the frame window, not shown, with the menu, the icon (large and small) and the
    // accelerator table of resourceId; its title is the text before the first "\n" of string
    // resourceId. Calls PreCreateWindow first, which may take the menu away (a frame whose menu
    // is a bar). False when the window could not be created.
    bool LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                   HWND parent = nullptr);

    View* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(View* view) { m_pActiveView = view; }
    // The accelerator table LoadFrame loaded; null when the resources have none.
    HACCEL GetAccelerators() const { return m_hAccelerators; }

    // Runs the active view's OnInitialUpdate; the start-up calls it once the frame exists.
    void InitialUpdateFrame();

    // The status bar the derived frame created (not owned): laid out at the bottom and used for
    // prompts. Setting it shows the idle text (string 57345).
    void SetStatusBar(StatusBar* bar);
    StatusBar* GetStatusBar() const { return m_pStatusBar; }
    // The text of the status bar's message pane.
    void SetMessageText(const std::wstring& text);
    // The idle text (string 57345) in the message pane.
    void ShowIdleMessage();

    // Places the status bar at the bottom, the bars that are the frame's own children along the
    // sides their styles name (top when none), and the view over the rest. Runs on WM_SIZE, and
    // again when a bar's size changes while it runs.
    virtual void RecalcLayout();

    // The bars below the frame, in the order they joined; they join and leave by themselves.
    const std::vector<ControlBar*>& GetControlBars() const { return m_bars; }
    void AddControlBar(ControlBar* bar);
    void RemoveControlBar(ControlBar* bar);

    // Offers a command to the active view, then to this frame, then to the application; true when
    // one of them handled it.
    bool RouteCommand(UINT id, UINT code = 0);
    // Asks the same targets in the same order for the command's update rule. A command that no
    // target claims is disabled when disableIfNoHandler is set; one that is claimed is enabled
    // unless its rule chose otherwise. True when a target claimed it.
    bool RouteUpdateCommand(CmdUI& ui, bool disableIfNoHandler = true);

protected:
    // Style adjustments before creation (class, style, extended style, position, size, menu).
    // The defaults: the framework's class, the style given to LoadFrame, WS_EX_CLIENTEDGE, the
    // system's default position and size. False stops the creation.
    virtual bool PreCreateWindow(CREATESTRUCTW& create);
    // Runs inside WM_CREATE before the derived frame's own steps: makes the view's window (a
    // child of this frame with id kIdFirstPane) and returns it; null for no view.
    virtual View* CreateView();
    // Makes the view (CreateView) and activates it; derived frames call this first.
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnSize(UINT type, int cx, int cy) override;
    // Menu and accelerator commands, update rules on WM_INITMENUPOPUP, prompts on WM_MENUSELECT,
    // kWmIdleUpdateCmdUI (the bars' update pass, then OnIdleUpdate), WM_SHOWWINDOW (the bars'
    // update pass before the frame shows), WM_SETFOCUS (to the view), WM_HELP (the help command),
    // WM_CLOSE of the main frame while modal loops run (deferred until they have ended as
    // Cancel, see ModalScope), WM_ENDSESSION (on to the view; destroys the frame when the session
    // ends, or defers that as WM_CLOSE) and the end of the loop when the application's main frame
    // is destroyed.
    // Derived frames call this for what they leave.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // A tip window that no bar answered asks for a command's tip: the text after "\n" of the
    // command's string.
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    // Idle-time updates of the frame's own beyond those of its bars; the default does nothing.
    virtual void OnIdleUpdate() {}

private:
    // Whether this is the application's main frame.
    bool IsMainFrame() const;
    void UpdateMenuItems(HMENU menu);
    void ShowPrompt(UINT id, UINT flags, HMENU menu);
    void UpdateControlBars();
    // One pass of RecalcLayout; rest is the client area, which the bars and the status bar take
    // their parts of.
    void PlaceBars(RECT& rest);

    View* m_pActiveView = nullptr;
    std::vector<ControlBar*> m_bars;
    int m_nLayoutDepth = 0;
    bool m_bLayoutAgain = false;
    std::wstring m_tipText;
    StatusBar* m_pStatusBar = nullptr;
    HACCEL m_hAccelerators = nullptr;
    std::wstring m_title;
};
} // namespace fw
