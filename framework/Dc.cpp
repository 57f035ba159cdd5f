// Device-context views and scope types.
#include "Dc.h"

#include <utility>

namespace fw
{
// ExtTextOutW with ETO_OPAQUE and zero characters paints only the opaque rectangle, in the
// background colour set on the line above.
void Dc::FillSolidRect(const RECT& rect, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

SIZE Dc::GetTextExtent(std::wstring_view text) const
{
    SIZE size{};
    // When the call fails the zero-initialised size is returned as it is, so the caller gets 0 by
    // 0.
    GetTextExtentPoint32W(m_hDC, text.data(), int(text.size()), &size);
    return size;
}

int Dc::DrawText(std::wstring_view text, RECT& rect, UINT format)
{
    return ::DrawTextW(m_hDC, text.data(), int(text.size()), &rect, format);
}

RECT Dc::GetClipBox() const
{
    RECT rect{};
    ::GetClipBox(m_hDC, &rect);
    return rect;
}

PaintDc::PaintDc(HWND hwnd) : m_hWnd(hwnd)
{
    // BeginPaint may return null; the destructor then skips EndPaint.
    m_hDC = BeginPaint(hwnd, &m_paint);
}

PaintDc::~PaintDc()
{
    if (m_hDC)
        EndPaint(m_hWnd, &m_paint);
}

ClientDc::ClientDc(HWND hwnd) : Dc(GetDC(hwnd)), m_hWnd(hwnd)
{
}

// The source is left with a null handle, so only the moved-to object releases the DC.
ClientDc::ClientDc(ClientDc&& other) noexcept
    : Dc(std::exchange(other.m_hDC, nullptr)), m_hWnd(other.m_hWnd)
{
}

ClientDc::~ClientDc()
{
    if (m_hDC)
        ReleaseDC(m_hWnd, m_hDC);
}

// The protected constructor lets ClientDc's destructor release this DC with ReleaseDC, as a
// GetWindowDC handle requires.
WindowDc::WindowDc(HWND hwnd) : ClientDc(hwnd, GetWindowDC(hwnd))
{
}

MemoryDc::MemoryDc(HDC compatible) : Dc(CreateCompatibleDC(compatible))
{
}

MemoryDc::MemoryDc(MemoryDc&& other) noexcept : Dc(std::exchange(other.m_hDC, nullptr))
{
}

MemoryDc::~MemoryDc()
{
    if (m_hDC)
        DeleteDC(m_hDC);
}

// A null object selects nothing and records no old object, so the destructor puts nothing back.
SelectScope::SelectScope(HDC hdc, HGDIOBJ object)
    : m_hDC(hdc), m_hOld(object ? SelectObject(hdc, object) : nullptr)
{
}

SelectScope::~SelectScope()
{
    if (m_hOld && m_hOld != HGDI_ERROR)
        SelectObject(m_hDC, m_hOld);
}

SaveDcScope::~SaveDcScope()
{
    // SaveDC returns 0 when it fails, and then there is no state to restore.
    if (m_nSaved)
        RestoreDC(m_hDC, m_nSaved);
}
} // namespace fw
