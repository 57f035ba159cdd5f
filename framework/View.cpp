// The view's creation, frame lookup and self-deletion.
#include "View.h"

#include "Frame.h"

namespace fw
{
View::~View()
{
    // The frame must not route commands to a view that is gone.
    auto* frame = dynamic_cast<Frame*>(Window::FromHandle(m_hFrame));
    // The frame is found through the handle map, so a frame whose window is already gone gives
    // null and is not touched.
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr);
}

bool View::CreateView(HWND frame, UINT id)
{
    CREATESTRUCTW create{};
    create.hInstance = GetModuleHandleW(nullptr);
    create.hwndParent = frame;
    // For a child window the id travels in hMenu.
    create.hMenu = reinterpret_cast<HMENU>(UINT_PTR(id));
    create.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    create.lpszClass = DefaultClassName();
    if (!PreCreateWindow(create))
        return false;
    m_hFrame = frame;
    // A window destroyed inside CreateWindowExW gets WM_NCDESTROY while this is true, so
    // PostNcDestroy skips the delete.
    m_bCreating = true;
    const bool created =
        CreateWith(create.lpszClass, create.hwndParent,
                   [&]
                   {
                       // WS_CHILD is added again in case PreCreateWindow took it out.
                       return CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName,
                                              create.style | WS_CHILD, create.x, create.y,
                                              create.cx, create.cy, create.hwndParent, create.hMenu,
                                              create.hInstance, create.lpCreateParams);
                   });
    m_bCreating = false;
    return created;
}

Frame* View::GetParentFrame() const
{
    // Windows with no object, or with an object that is no Frame, are passed over on the way up.
    for (HWND hwnd = ::GetParent(m_hWnd); hwnd; hwnd = ::GetParent(hwnd))
    {
        if (auto* frame = dynamic_cast<Frame*>(Window::FromHandle(hwnd)))
            return frame;
    }
    return nullptr;
}

bool View::PreCreateWindow(CREATESTRUCTW&)
{
    return true;
}

void View::PostNcDestroy()
{
    // The delete is the last use of the object; StaticWindowProc has already detached it.
    if (m_bAutoDelete && !m_bCreating)
        delete this;
}
} // namespace fw
