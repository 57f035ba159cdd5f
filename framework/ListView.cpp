// The list-view wrapper.
#include "ListView.h"

namespace fw
{
bool ListView::Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle)
{
    // The common controls are initialised once per process, on the first Create; a function-local
    // static is initialised only once even across threads, and its value is kept only to force the
    // call.
    static const bool initialised = []
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)initialised;
    return CreateChild(WC_LISTVIEWW, style, rect, parent, id, exStyle);
}

int ListView::InsertColumn(int index, const LVCOLUMNW& column)
{
    return int(Send(LVM_INSERTCOLUMNW, WPARAM(index), LPARAM(&column)));
}

bool ListView::GetColumn(int index, LVCOLUMNW& column) const
{
    return Send(LVM_GETCOLUMNW, WPARAM(index), LPARAM(&column)) != FALSE;
}

bool ListView::SetColumnWidth(int index, int width)
{
    // The width travels in the low word of lParam.
    return Send(LVM_SETCOLUMNWIDTH, WPARAM(index), MAKELPARAM(width, 0)) != FALSE;
}

int ListView::GetColumnCount() const
{
    const HWND header = GetHeader();
    // The columns are counted through the header control; without a header the count is zero.
    return header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::vector<int> ListView::GetColumnOrderArray() const
{
    std::vector<int> order(static_cast<size_t>(GetColumnCount()));
    // With no columns no message is sent; a failed request gives an empty vector, not one of
    // zeros.
    if (!order.empty() &&
        !Send(LVM_GETCOLUMNORDERARRAY, WPARAM(order.size()), LPARAM(order.data())))
        order.clear();
    return order;
}

bool ListView::SetColumnOrderArray(const std::vector<int>& order)
{
    return Send(LVM_SETCOLUMNORDERARRAY, WPARAM(order.size()),
                LPARAM(const_cast<int*>(order.data()))) != FALSE;
}

int ListView::InsertItem(const LVITEMW& item)
{
    return int(Send(LVM_INSERTITEMW, 0, LPARAM(&item)));
}

std::wstring ListView::GetItemText(int index, int subItem) const
{
    // The buffer starts at 64 characters and doubles until the text fits with room to spare: with
    // 64 slots a 63-character text returns 63, and 63 + 1 is not below 64, so the text may have
    // been cut and it retries with 128.
    std::wstring text(64, L'\0');
    for (;;)
    {
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = text.data();
        item.cchTextMax = int(text.size());
        const size_t length = size_t(Send(LVM_GETITEMTEXTW, WPARAM(index), LPARAM(&item)));
        // The text was cut when it filled the buffer up to its terminator.
        if (length + 1 < text.size())
        {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

bool ListView::SetItemText(int index, int subItem, const std::wstring& text)
{
    LVITEMW item{};
    item.iSubItem = subItem;
    // const_cast only satisfies the non-const pszText field; the text is passed in, not written
    // back.
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return Send(LVM_SETITEMTEXTW, WPARAM(index), LPARAM(&item)) != FALSE;
}

UINT ListView::GetItemState(int index, UINT mask) const
{
    // The mask travels in lParam, and only the state bits it names come back.
    return UINT(Send(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask)));
}

bool ListView::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    // The index is passed in wParam, not in the item; an index of -1 applies the state to every
    // item.
    return Send(LVM_SETITEMSTATE, WPARAM(index), LPARAM(&item)) != FALSE;
}

LPARAM ListView::GetItemParam(int index) const
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // Zero when the item cannot be read, so a failure looks the same as a stored zero.
    return GetItem(item) ? item.lParam : 0;
}

bool ListView::SetItemParam(int index, LPARAM param)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = param;
    return SetItem(item);
}

bool ListView::GetItemRect(int index, RECT& rect, int code) const
{
    rect = {};
    // LVM_GETITEMRECT reads its LVIR_ code from rect.left and overwrites the rectangle with the
    // result.
    rect.left = code;
    return Send(LVM_GETITEMRECT, WPARAM(index), LPARAM(&rect)) != FALSE;
}

bool ListView::GetSubItemRect(int index, int subItem, int code, RECT& rect) const
{
    rect = {};
    // LVM_GETSUBITEMRECT takes the sub-item index in top and the code in left.
    rect.top = subItem;
    rect.left = code;
    return Send(LVM_GETSUBITEMRECT, WPARAM(index), LPARAM(&rect)) != FALSE;
}

int ListView::SubItemHitTest(LVHITTESTINFO& info) const
{
    // Returns the index of the item hit, or -1, and fills in the sub-item and flags of info.
    return int(Send(LVM_SUBITEMHITTEST, 0, LPARAM(&info)));
}

bool ListView::EnsureVisible(int index, bool partialOk)
{
    return Send(LVM_ENSUREVISIBLE, WPARAM(index), partialOk) != FALSE;
}

DWORD ListView::SetExtendedStyle(DWORD mask, DWORD style)
{
    // Only the bits in mask change; the previous extended style is returned.
    return DWORD(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style));
}
} // namespace fw
