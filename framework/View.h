// A view: the child window that fills the frame's client area and takes the frame's commands
// first. The program's main view derives from it; frames create it with new and it deletes itself
// once its window is gone.
#pragma once

#include "StandardIds.h"
#include "Window.h"

namespace fw
{
class Frame;

class View : public Window
{
public:
    View() = default;
    ~View() override;

    // Creates the view as a visible child of the frame; calls PreCreateWindow first. On failure
    // the object is not deleted, whatever m_bAutoDelete says: the caller still owns it.
    bool CreateView(HWND frame, UINT id = kIdFirstPane);

    // Called once after the frame exists (Frame::InitialUpdateFrame).
    virtual void OnInitialUpdate() {}

    // The frame object of the nearest window above the view that has one; null when none.
    Frame* GetParentFrame() const;

    // Deletes the object after its window is gone.
    bool m_bAutoDelete = true;

protected:
    // Style adjustments before creation; the default style is WS_CHILD | WS_VISIBLE |
    // WS_CLIPCHILDREN | WS_CLIPSIBLINGS. False stops the creation.
    virtual bool PreCreateWindow(CREATESTRUCTW& create);
    void PostNcDestroy() override;

private:
    // The frame routes its commands to the view's handlers.
    friend class Frame;

    HWND m_hFrame = nullptr;
    bool m_bCreating = false;
};
} // namespace fw
