// The tool bar's own layout: measuring, wrapping and fitting its buttons, and writing them back.
#include "LayoutToolBar.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsHidden(const TBBUTTON& button)
{
    return (button.fsState & TBSTATE_HIDDEN) != 0;
}

bool EndsRow(const TBBUTTON& button)
{
    return (button.fsState & TBSTATE_WRAP) != 0;
}

bool IsSeparator(const TBBUTTON& button)
{
    return (button.fsStyle & BTNS_SEP) != 0;
}

// A separator with a command id holds a control placed in the bar.
bool HoldsControl(const TBBUTTON& button)
{
    return IsSeparator(button) && button.idCommand != 0;
}

// The width (left plus right) and height (top plus bottom) that the bar's borders take.
SIZE BorderSize(const fw::ControlBar& bar, bool horz)
{
    // Starting from an empty rectangle, the inside rectangle's left minus right is the borders'
    // total width: a left of 2 and a right of -2 give 4. Top and bottom give the height the same
    // way.
    RECT inside{};
    bar.CalcInsideRect(inside, horz);
    return {inside.left - inside.right, inside.top - inside.bottom};
}
} // namespace

CLayoutToolBar::~CLayoutToolBar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

std::vector<TBBUTTON> CLayoutToolBar::GetButtons() const
{
    // A negative count from the control gives an empty list rather than a huge size_t.
    std::vector<TBBUTTON> buttons(size_t(std::max(GetButtonCount(), 0)));
    for (size_t index = 0; index < buttons.size(); ++index)
        GetButton(int(index), buttons[index]);
    return buttons;
}

SIZE CLayoutToolBar::GetButtonExtent(const std::vector<TBBUTTON>& buttons, int index) const
{
    RECT rect;
    GetItemRect(index, rect);
    SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    const TBBUTTON& button = buttons[size_t(index)];
    // A row-ending separator (and, by default, a row-ending drop-down button) adds nothing to the
    // width of the row it closes.
    if (EndsRow(button))
    {
        if (IsSeparator(button))
            size.cx = 0;
        else if ((button.fsStyle & BTNS_DROPDOWN) && !m_bDropDownKeepsWidth)
            size.cx = 0;
    }
    return size;
}

SIZE CLayoutToolBar::MeasureButtons(const std::vector<TBBUTTON>& buttons) const
{
    // x runs along the current row and y is the current row's top; the result is the farthest
    // right edge and the lowest bottom that any visible button reaches.
    SIZE size{0, 0};
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (size_t index = 0; index < buttons.size(); ++index)
    {
        const TBBUTTON& button = buttons[index];
        if (IsHidden(button))
            continue;
        const SIZE extent = GetButtonExtent(buttons, int(index));
        rowHeight = std::max<int>(rowHeight, extent.cy);
        x += extent.cx;
        size.cx = std::max<LONG>(size.cx, x);
        size.cy = std::max<LONG>(size.cy, y + extent.cy);
        if (EndsRow(button))
        {
            x = 0;
            // The next row starts below the tallest button of this one. A separator that ends a
            // row also adds its own height as a gap: rows of height 22 with a row-ending separator
            // of height 6 put the next row at 28.
            y += rowHeight;
            rowHeight = 0;
            if (IsSeparator(button))
                y += extent.cy;
        }
    }
    return size;
}

int CLayoutToolBar::WrapToolBar(std::vector<TBBUTTON>& buttons, int width) const
{
    const int count = int(buttons.size());
    int x = 0;
    for (int index = 0; index < count; ++index)
    {
        // Every row end is cleared as the loop reaches it, so the result depends only on width;
        // the row ends set earlier in this pass stay and bound the backward searches.
        buttons[size_t(index)].fsState &= ~TBSTATE_WRAP;
        if (IsHidden(buttons[size_t(index)]))
            continue;
        x += GetButtonExtent(buttons, index).cx;
        // A row overflows only once the running width passes width; a row exactly as wide still
        // fits.
        if (x <= width)
            continue;

        // A plain separator of this row ends it best; else the last button before this one that
        // may end a row. The search never goes back past the row's start.
        int end = -1;
        // The search starts at the overflowing button itself, so an overflowing plain separator
        // ends the row where it is.
        for (int back = index; back >= 0 && !EndsRow(buttons[size_t(back)]); --back)
        {
            const TBBUTTON& candidate = buttons[size_t(back)];
            if (IsSeparator(candidate) && candidate.idCommand == 0 && !IsHidden(candidate))
            {
                end = back;
                break;
            }
        }
        if (end < 0)
        {
            // This search starts one before the overflowing button, which moves to the next row.
            // Separators that hold a control are passed over, so no row ends on one.
            for (int back = index - 1; back >= 0 && !EndsRow(buttons[size_t(back)]); --back)
            {
                const TBBUTTON& candidate = buttons[size_t(back)];
                if (!IsHidden(candidate) && !HoldsControl(candidate))
                {
                    end = back;
                    break;
                }
            }
        }
        if (end < 0)
            continue; // the first button of a row stays in it, however wide
        buttons[size_t(end)].fsState |= TBSTATE_WRAP;
        x = 0;
        // The loop's increment resumes at the button after the new row end, with x back at 0, so
        // those buttons are measured again for the new row.
        index = end;
    }
    // One more than the number of row ends: two row ends give three rows.
    return 1 + int(std::count_if(buttons.begin(), buttons.end(), EndsRow));
}

void CLayoutToolBar::FitToLength(std::vector<TBBUTTON>& buttons, int length, bool vertical) const
{
    if (!vertical)
    {
        // The narrowest width that still needs no more rows than the length itself.
        const int target = WrapToolBar(buttons, length);
        // low is a width that needs more rows than target, high one that needs no more; the search
        // halves the gap until they are adjacent.
        int low = 0;
        int high = length;
        // When even width 0 gives the target number of rows, no search is needed.
        if (WrapToolBar(buttons, low) != target)
        {
            while (low < high)
            {
                const int middle = (low + high) / 2;
                if (WrapToolBar(buttons, middle) == target)
                {
                    high = middle;
                }
                else if (low == middle)
                {
                    WrapToolBar(buttons, high);
                    break;
                }
                else
                {
                    low = middle;
                }
            }
        }
        // Wraps once more at the width the result actually measures, so the row ends match the
        // bar's real width rather than the searched one.
        WrapToolBar(buttons, MeasureButtons(buttons).cx);
        return;
    }

    // The length is a height: search between the narrowest and the widest wrapping.
    WrapToolBar(buttons, 0);
    SIZE narrow = MeasureButtons(buttons);
    WrapToolBar(buttons, 32767);
    SIZE wide = MeasureButtons(buttons);
    while (narrow.cx < wide.cx)
    {
        WrapToolBar(buttons, (narrow.cx + wide.cx) / 2);
        const SIZE middle = MeasureButtons(buttons);
        // Too tall: the middle becomes the narrow end. When it is no different from the old narrow
        // end, the search can no longer move, so the wide end's wrapping is applied and the search
        // stops.
        if (length < middle.cy)
        {
            if (middle.cx == narrow.cx && middle.cy == narrow.cy)
            {
                WrapToolBar(buttons, wide.cx);
                return;
            }
            narrow = middle;
        }
        else if (length > middle.cy)
        {
            // Shorter than asked: the middle becomes the wide end and the next step tries a
            // narrower width.
            wide = middle;
        }
        else
        {
            // Exactly the asked height: the current wrapping stays.
            return;
        }
    }
}

SIZE CLayoutToolBar::CalcLayout(DWORD mode, int length)
{
    using namespace fw;
    std::vector<TBBUTTON> buttons = GetButtons();
    const bool horz = (mode & kLayoutHorz) != 0;
    // A fixed-size bar and an empty bar keep their row ends as they are; only the measuring below
    // runs.
    if (!buttons.empty() && !(m_dwStyle & kBarSizeFixed))
    {
        if (!(m_dwStyle & kBarSizeDynamic))
        {
            // Without dynamic sizing a horizontal bar takes as few rows as the large width allows,
            // at the narrowest width that keeps them, and a vertical bar takes the narrowest
            // wrapping.
            FitToLength(buttons, horz ? 32767 : 0, false);
        }
        else if (mode & kLayoutMruWidth)
        {
            FitToLength(buttons, m_nMRUWidth, false);
        }
        else if (mode & kLayoutHorzDock)
        {
            FitToLength(buttons, 32767, false);
        }
        else if (mode & kLayoutVertDock)
        {
            FitToLength(buttons, 0, false);
        }
        else if (length != -1)
        {
            const SIZE borders = BorderSize(*this, horz);
            const bool vertical = (mode & kLayoutLengthY) != 0;
            // The asked length includes the borders, so the borders along the same side are taken
            // off first: the height's for kLayoutLengthY, else the width's.
            FitToLength(buttons, length - (vertical ? borders.cy : borders.cx), vertical);
        }
        else if (m_dwStyle & kBarFloating)
        {
            FitToLength(buttons, m_nMRUWidth, false);
        }
        else
        {
            FitToLength(buttons, horz ? 32767 : 0, false);
        }
    }
    SIZE size = MeasureButtons(buttons);

    if (mode & kLayoutCommit)
    {
        struct PlacedControl
        {
            int index;
            int id;
            RECT before; // screen coordinates
        };
        std::vector<PlacedControl> controls;
        // Each control's item rectangle is recorded in screen coordinates before the buttons are
        // written back, so the control can later be shifted by as much as its separator moved.
        for (size_t index = 0; index < buttons.size(); ++index)
        {
            if (!HoldsControl(buttons[index]))
                continue;
            PlacedControl control{int(index), buttons[index].idCommand, {}};
            GetItemRect(control.index, control.before);
            MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&control.before), 2);
            controls.push_back(control);
        }
        // A floating, dynamic bar remembers the width just committed for the next kLayoutMruWidth
        // layout.
        if ((m_dwStyle & kBarFloating) && (m_dwStyle & kBarSizeDynamic))
            m_nMRUWidth = size.cx;
        for (size_t index = 0; index < buttons.size(); ++index)
            SetButton(int(index), buttons[index]);
        for (const PlacedControl& control : controls)
        {
            const HWND child = GetDlgItem(control.id);
            RECT after;
            // A control whose child window or item rectangle can't be found is not moved.
            if (!child || !GetItemRect(control.index, after))
                continue;
            MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&after), 2);
            RECT place{};
            ::GetWindowRect(child, &place);
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
            // The child's position, in the bar's client coordinates, shifts by the separator's
            // move: a separator that went from x 100 to x 40 on screen moves a control at x 104 to
            // x 44.
            SetWindowPos(child, nullptr, place.left + after.left - control.before.left,
                         place.top + after.top - control.before.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    const SIZE borders = BorderSize(*this, horz);
    size.cx += borders.cx;
    size.cy += borders.cy;
    // The result is never smaller than the control bar's own fixed size for the same stretch and
    // orientation.
    const SIZE least = ControlBar::CalcFixedLayout((mode & kLayoutStretch) != 0, horz);
    return {std::max(size.cx, least.cx), std::max(size.cy, least.cy)};
}

SIZE CLayoutToolBar::CalcDynamicLayout(int length, DWORD mode)
{
    using namespace fw;
    // Without a length a docked bar needs no fitting, so the fixed layout for the dock's
    // orientation is used; a request for the most recent width or a commit still goes through the
    // full layout.
    if (length == -1 && !(mode & (kLayoutMruWidth | kLayoutCommit)) &&
        (mode & (kLayoutHorzDock | kLayoutVertDock)))
        return CalcFixedLayout((mode & kLayoutStretch) != 0, (mode & kLayoutHorzDock) != 0);
    return CalcLayout(mode, length);
}

SIZE CLayoutToolBar::CalcFixedLayout(bool stretch, bool horz)
{
    // A length of -1 means none, so CalcLayout chooses the wrapping from the bar's style alone.
    return CalcLayout((stretch ? fw::kLayoutStretch : 0) | (horz ? fw::kLayoutHorz : 0), -1);
}

void CLayoutToolBar::SetButton(int index, const TBBUTTON& button)
{
    TBBUTTON current;
    // An index the control does not have is left alone.
    if (!GetButton(index, current))
        return;
    // On x64 the record has 6 reserved bytes, of which the control writes 2 at most: only
    // records with all of them zeroed compare as the same button.
    TBBUTTON wanted = button;
    std::memset(current.bReserved, 0, sizeof current.bReserved);
    std::memset(wanted.bReserved, 0, sizeof wanted.bReserved);
    if (std::memcmp(&current, &wanted, sizeof(TBBUTTON)) == 0)
        return;

    const DWORD style = GetStyle();
    // WS_VISIBLE is taken off around the replacement so the control does not draw the bar between
    // the delete and the insert; it is put back on the style then current.
    if (style & WS_VISIBLE)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(style & ~WS_VISIBLE));
    ReplaceButton(index, wanted);
    if (style & WS_VISIBLE)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(GetStyle() | WS_VISIBLE));

    // A separator's width lives in its image field.
    const bool separatorChanged = ((current.fsStyle ^ wanted.fsStyle) & BTNS_SEP) ||
                                  (IsSeparator(wanted) && current.iBitmap != wanted.iBitmap);
    RECT item;
    if (separatorChanged)
        Invalidate(false);
    else if (GetItemRect(index, item))
        InvalidateRect(&item, false);
}

void CLayoutToolBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle)
{
    using namespace fw;
    ToolBar::OnBarStyleChange(oldStyle, newStyle);
    // The base handler runs even for an unchanged style; only a real change lays the bar out
    // again.
    if (oldStyle == newStyle)
        return;
    // A floating, dynamic bar takes its remembered width horizontally, a horizontal orientation
    // docks horizontally, and any other style docks vertically; each layout is committed.
    DWORD mode = kLayoutVertDock;
    if ((newStyle & kBarSizeDynamic) && (newStyle & kBarFloating))
        mode = kLayoutHorz | kLayoutMruWidth;
    else if (newStyle & kBarOrientHorz)
        mode = kLayoutHorz | kLayoutHorzDock;
    CalcDynamicLayout(-1, mode | kLayoutCommit);
}

bool CLayoutToolBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case TB_SETBITMAPSIZE:
    case TB_SETBUTTONSIZE:
    case WM_SETTINGCHANGE:
    case WM_SETFONT:
    {
        const DWORD style = GetStyle();
        const DWORD flat = TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
        // The flat, transparent pair is added only when one of them is missing, and afterwards the
        // exact earlier style is restored.
        const bool addFlat = (style & flat) != flat;
        if (addFlat)
            SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(style | flat));
        result = Default();
        if (addFlat)
            SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(style));
        // lParam carries the width in its low word and the height in its high word; a size is
        // remembered only when the control accepted it.
        const SIZE size{short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (result && message == TB_SETBITMAPSIZE)
            m_sizeImage = size;
        else if (result && message == TB_SETBUTTONSIZE)
            m_sizeButton = size;
        return true;
    }
    }
    return ToolBar::OnMessage(message, wParam, lParam, result);
}
