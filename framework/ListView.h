// The list-view control (SysListView32): one thin method per message or ListView_ macro. The
// program's lists derive from it through the owner-drawn list of uicontrols/.
#pragma once

#include "Window.h"

#include <string>
#include <vector>

namespace fw
{
class ListView : public Window
{
public:
    using Window::Window;

    // Creates the control as a child (WS_CHILD is added); the common controls are initialised
    // on first use.
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle = 0);

    int InsertColumn(int index, const LVCOLUMNW& column);
    bool GetColumn(int index, LVCOLUMNW& column) const;
    int GetColumnWidth(int index) const { return int(Send(LVM_GETCOLUMNWIDTH, WPARAM(index))); }
    bool SetColumnWidth(int index, int width);
    // The number of columns: the header's item count.
    int GetColumnCount() const;
    HWND GetHeader() const { return HWND(Send(LVM_GETHEADER)); }
    // The column index shown at each display position, left to right.
    std::vector<int> GetColumnOrderArray() const;
    bool SetColumnOrderArray(const std::vector<int>& order);

    int InsertItem(const LVITEMW& item);
    bool GetItem(LVITEMW& item) const { return Send(LVM_GETITEMW, 0, LPARAM(&item)) != FALSE; }
    bool SetItem(const LVITEMW& item) { return Send(LVM_SETITEMW, 0, LPARAM(&item)) != FALSE; }
    int GetItemCount() const { return int(Send(LVM_GETITEMCOUNT)); }
    bool DeleteItem(int index) { return Send(LVM_DELETEITEM, WPARAM(index)) != FALSE; }
    bool DeleteAllItems() { return Send(LVM_DELETEALLITEMS) != FALSE; }
    // The whole text of a cell, however long.
    std::wstring GetItemText(int index, int subItem) const;
    bool SetItemText(int index, int subItem, const std::wstring& text);
    UINT GetItemState(int index, UINT mask) const;
    bool SetItemState(int index, UINT state, UINT mask);
    // The item's own parameter (LVIF_PARAM).
    LPARAM GetItemParam(int index) const;
    bool SetItemParam(int index, LPARAM param);
    bool GetItemRect(int index, RECT& rect, int code) const;
    bool GetSubItemRect(int index, int subItem, int code, RECT& rect) const;
    int SubItemHitTest(LVHITTESTINFO& info) const;
    int GetTopIndex() const { return int(Send(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return int(Send(LVM_GETCOUNTPERPAGE)); }
    bool EnsureVisible(int index, bool partialOk = false);
    bool Scroll(int dx, int dy) { return Send(LVM_SCROLL, WPARAM(dx), LPARAM(dy)) != FALSE; }
    DWORD GetExtendedStyle() const { return DWORD(Send(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    DWORD SetExtendedStyle(DWORD mask, DWORD style);
    bool RedrawItems(int first, int last) { return Send(LVM_REDRAWITEMS, first, last) != FALSE; }
};
} // namespace fw
