// The off-screen drawing context: making the bitmap over the clip box and copying it back.
#include "MemDC.h"

#include <cstdlib>

namespace UIToolkit
{
namespace
{
// The rectangle as two points, the form the coordinate conversions take.
POINT* AsPoints(RECT& rect)
{
    return reinterpret_cast<POINT*>(&rect);
}
} // namespace

bool CMemDC::IsDirectTarget(HDC hdc)
{
    return GetDeviceCaps(hdc, TECHNOLOGY) != DT_RASDISPLAY;
}

CMemDC::CMemDC(HDC target) : m_pTargetDC(target), m_bOffscreen(!IsDirectTarget(target))
{
    ::GetClipBox(target, &m_rcBounds);
    if (m_bOffscreen)
    {
        RECT device = m_rcBounds;
        LPtoDP(target, AsPoints(device), 2);
        const int width = std::abs(device.right - device.left);
        const int height = std::abs(device.bottom - device.top);
        m_hDC = CreateCompatibleDC(target);
        if (m_hDC)
            m_offscreenBitmap.Reset(CreateCompatibleBitmap(target, width, height));
        if (m_offscreenBitmap)
        {
            m_pPreviousBitmap = SelectObject(m_hDC, m_offscreenBitmap);
            SetMapMode(m_hDC, GetMapMode(target));
            SIZE extent{};
            GetWindowExtEx(target, &extent);
            SetWindowExtEx(m_hDC, extent.cx, extent.cy, nullptr);
            GetViewportExtEx(target, &extent);
            SetViewportExtEx(m_hDC, extent.cx, extent.cy, nullptr);
            DPtoLP(target, AsPoints(device), 2);
            m_rcBounds = device;
            // Logical coordinates on the bitmap are those of the target.
            SetWindowOrgEx(m_hDC, m_rcBounds.left, m_rcBounds.top, nullptr);
        }
        else
        {
            // No room for a bitmap: drawing straight is better than not drawing at all.
            if (m_hDC)
                DeleteDC(m_hDC);
            m_bOffscreen = false;
        }
    }
    if (!m_bOffscreen)
        m_hDC = target;
    FillSolidRect(m_rcBounds, ::GetBkColor(target));
}

CMemDC::~CMemDC()
{
    if (m_bOffscreen)
    {
        BitBlt(m_pTargetDC, m_rcBounds.left, m_rcBounds.top, m_rcBounds.right - m_rcBounds.left,
               m_rcBounds.bottom - m_rcBounds.top, m_hDC, m_rcBounds.left, m_rcBounds.top, SRCCOPY);
        SelectObject(m_hDC, m_pPreviousBitmap);
        DeleteDC(m_hDC);
    }
    // A borrowed target is neither deleted nor released here.
    m_hDC = nullptr;
}
} // namespace UIToolkit
