// Resource menus and the pop-up menu behind a replaceable handler.
#include "PopupMenu.h"

#include <atomic>

namespace fw
{
namespace
{
// The default handler, which a null handler also restores: it passes the call to TrackPopupMenu
// with no exclusion rectangle. With TPM_RETURNCMD the result is the chosen command id, or 0 when
// nothing was chosen.
UINT SystemPopupMenu(HMENU popup, UINT flags, POINT point, HWND owner)
{
    return static_cast<UINT>(TrackPopupMenu(popup, flags, point.x, point.y, 0, owner, nullptr));
}

// Atomic, so that installing a handler and showing a menu never see a torn pointer.
std::atomic<PopupMenuHandler> g_popupMenuHandler{SystemPopupMenu};
} // namespace

MenuResource::~MenuResource()
{
    if (m_hMenu)
        DestroyMenu(m_hMenu);
}

MenuResource& MenuResource::operator=(MenuResource&& other) noexcept
{
    if (this != &other)
    {
        if (m_hMenu)
            DestroyMenu(m_hMenu);
        m_hMenu = other.m_hMenu;
        other.m_hMenu = nullptr;
    }
    return *this;
}

PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler)
{
    // Null becomes the system handler, so the stored pointer is never null and ShowPopupMenu calls
    // it unchecked.
    return g_popupMenuHandler.exchange(handler ? handler : SystemPopupMenu);
}

UINT ShowPopupMenu(HMENU popup, UINT flags, POINT point, HWND owner)
{
    return g_popupMenuHandler.load()(popup, flags, point, owner);
}
} // namespace fw
