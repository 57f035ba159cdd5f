// The colour picker: sizing, drawing and the exchange with its pop-up and its parent.
#include "ColorPicker.h"

#include "Dc.h"
#include "GdiObject.h"

#include <algorithm>

CColorPicker::CColorPicker()
    : m_crSwatch(GetSysColor(COLOR_BTNFACE)), m_crText(GetSysColor(COLOR_BTNTEXT))
{
}

CColorPicker::~CColorPicker()
{
    // Destroying the window from the destructor lets its handlers still reach this object's
    // members.
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CColorPicker::Create(const RECT& rect, HWND parent, UINT id, DWORD style)
{
    // The flag is set only around CreateChild, so PreSubclassWindow can tell a picker created here
    // from a dialog item being subclassed.
    m_bCreating = true;
    const bool created = CreateChild(L"BUTTON", style, rect, parent, id);
    m_bCreating = false;
    return created;
}

void CColorPicker::SetSelectedColor(COLORREF color)
{
    m_crSwatch = color;
    // Before the window exists, the colour is only stored and appears at the first paint.
    if (IsWindow())
    {
        Invalidate(true);
        // UpdateWindow paints at once instead of waiting for the next WM_PAINT.
        UpdateWindow();
    }
}

void CColorPicker::PreSubclassWindow()
{
    // A created picker is sized in OnCreate, once its window has a place.
    if (m_bCreating)
        return;
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // The button-type bits are cleared and BS_OWNERDRAW is set, so a plain push button from a
    // dialog template ends up painted by DrawItem.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
    FitButtonSize();
}

bool CColorPicker::OnCreate(const CREATESTRUCTW&)
{
    FitButtonSize();
    return true;
}

bool CColorPicker::OnDestroy()
{
    m_theme.Close();
    return false;
}

void CColorPicker::FitButtonSize()
{
    // The arrow's size is the largest of five edges and a scroll thumb, in either direction; with
    // edges of 2 and thumbs of 16 it is 16, which gives a height of 20 and a minimum width of 36.
    const int arrow =
        std::max(std::max(5 * GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CXHTHUMB)),
                 std::max(5 * GetSystemMetrics(SM_CYEDGE), GetSystemMetrics(SM_CYVTHUMB)));
    RECT rect = GetWindowRect();
    // The window rectangle is in screen coordinates, while MoveWindow places a child in its
    // parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT*>(&rect), 2);
    const int width =
        std::max(int(rect.right - rect.left), 2 * (arrow + GetSystemMetrics(SM_CXEDGE)));
    const int height = arrow + 2 * GetSystemMetrics(SM_CYEDGE);
    MoveWindow({rect.left, rect.top, rect.left + width, rect.top + height}, true);
}

bool CColorPicker::DrawItem(DRAWITEMSTRUCT& item)
{
    fw::Dc dc(item.hDC);
    RECT rect = item.rcItem;
    // m_bDropped keeps the button drawn pressed for as long as the pop-up is open.
    const bool pressed = (item.itemState & ODS_SELECTED) || m_bDropped;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;

    RECT arrow{rect.right - rect.left - GetSystemMetrics(SM_CXHTHUMB) - 3, rect.top, rect.right,
               rect.bottom};
    InflateRect(&arrow, -1, -1);

    const HTHEME theme = UxIsThemeActive() ? m_theme.Get(m_hWnd) : nullptr;
    if (theme)
    {
        // Disabled takes precedence over pressed, and pressed over focused.
        const int state = disabled ? 4 : pressed ? 3 : focused ? 2 : 1;
        UxDrawThemeBackground(theme, dc, 0, state, &rect, nullptr);
        UxDrawThemeBackground(theme, dc, 1, state, &arrow, nullptr);
        InflateRect(&rect, -2, -2);
    }
    else
    {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        UINT arrowState = DFCS_SCROLLDOWN;
        if (disabled)
            arrowState |= DFCS_INACTIVE;
        else if (pressed)
            arrowState |= DFCS_PUSHED;
        DrawFrameControl(dc, &arrow, DFC_SCROLL, arrowState);
        // Two frames in the face colour flatten the frame control's own edge.
        RECT frame = arrow;
        for (int i = 0; i < 2; ++i)
        {
            FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&frame, -1, -1);
        }
        // This shift comes after the arrow is drawn, so it only moves the focus rectangle's and
        // the swatch's right edges along with the press.
        if (pressed)
            OffsetRect(&arrow, 1, 1);
        // Swapping light and dark when pressed turns the raised border into a sunken one.
        const COLORREF light = GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
        const COLORREF dark = GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        dc.FillSolidRect({rect.left, rect.top, rect.right - 1, rect.top + 1}, light);
        dc.FillSolidRect({rect.left, rect.top, rect.left + 1, rect.bottom - 1}, light);
        dc.FillSolidRect({rect.right - 1, rect.top, rect.right, rect.bottom}, dark);
        dc.FillSolidRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, dark);
        InflateRect(&rect, -2, -2);
    }

    if (focused)
    {
        RECT focus = rect;
        focus.right = arrow.left - 2;
        dc.DrawFocusRect(focus);
    }

    if (pressed)
        OffsetRect(&rect, 1, 1);
    // The swatch sits a further 2 pixels inside, and its right edge stops 4 pixels short of the
    // arrow.
    InflateRect(&rect, -2, -2);
    rect.right = arrow.left - 4;

    {
        // CLR_DEFAULT has no swatch of its own, so it is drawn in the face colour, as a disabled
        // picker is.
        const bool face = disabled || m_crSwatch == CLR_DEFAULT;
        fw::Brush brush(face ? GetSysColor(COLOR_BTNFACE) : m_crSwatch);
        fw::SelectScope selectBrush(dc, brush);
        fw::SelectScope selectPen(dc, GetStockObject(disabled ? WHITE_PEN : BLACK_PEN));
        Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }

    const std::wstring text = GetText();
    if (!text.empty())
    {
        fw::SaveDcScope saved(dc);
        dc.SetBkMode(TRANSPARENT);
        const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        // Disabled text is embossed: a highlight copy shifted 1,1, with the shadow copy drawn over
        // it.
        if (disabled)
        {
            RECT shifted = rect;
            OffsetRect(&shifted, 1, 1);
            dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
            dc.DrawText(text, shifted, format);
            dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
            dc.DrawText(text, rect, format);
        }
        else
        {
            dc.SetTextColor(m_crText);
            dc.DrawText(text, rect, format);
        }
    }
    return true;
}

bool CColorPicker::OnReflectedCommand(UINT code)
{
    // Returning false for any other notification leaves it to the default handling.
    if (code != BN_CLICKED)
        return false;
    OnClicked();
    return true;
}

void CColorPicker::OnClicked()
{
    // One pop-up at a time.
    if (m_bDropped)
        return;
    const RECT rect = GetWindowRect();
    // The flag is set before the pop-up exists and cleared again if Open fails, so it is true only
    // while a pop-up is open.
    m_bDropped = true;
    // The pop-up opens at the picker's bottom-left corner in screen coordinates and reports to the
    // picker's window.
    if (!CColorPopup::Open({rect.left, rect.bottom}, m_crSwatch, m_hWnd, m_strCustomLabel))
    {
        // No pop-up: nothing was opened, so nothing is reported.
        m_bDropped = false;
        return;
    }
    Invalidate(false);
    NotifyParent(kWmColorDropDown, m_crSwatch);
}

void CColorPicker::NotifyParent(UINT message, COLORREF color)
{
    // wParam carries the colour and lParam the control id; SendMessage makes the parent handle it
    // before this call returns.
    if (const HWND parent = GetParent())
        ::SendMessageW(parent, message, color, LPARAM(GetDlgCtrlID()));
}

void CColorPicker::OnPopupEnded(UINT message, COLORREF color)
{
    // The flag is cleared before SetSelectedColor redraws, so that redraw already shows the button
    // released.
    m_bDropped = false;
    SetSelectedColor(color);
    // The parent always gets the close-up first and then the outcome, which is kWmColorAccepted or
    // kWmColorCancelled.
    NotifyParent(kWmColorCloseUp, color);
    NotifyParent(message, color);
}

bool CColorPicker::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    switch (message)
    {
    case kWmColorHot:
        // Hot colours pass straight to the parent; the swatch itself changes only when the pop-up
        // ends.
        NotifyParent(kWmColorHot, COLORREF(wParam));
        result = 1;
        return true;
    case kWmColorAccepted:
    case kWmColorCancelled:
        OnPopupEnded(message, COLORREF(wParam));
        result = 1;
        return true;
    case WM_THEMECHANGED:
        // The cached theme handle belongs to the old theme, so it is dropped here.
        m_theme.Close();
        return false;
    }
    return false;
}
