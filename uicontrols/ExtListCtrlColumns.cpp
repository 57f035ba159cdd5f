// The owner-drawn list's column behaviour: the layout saved in the profile, header clicks with the
// text sort, and the cell tool tips.
#include "ExtListCtrl.h"

#include "CurrentMessage.h"
#include "Profile.h"

#include <algorithm>
#include <cwchar>
#include <climits>

namespace
{
// Field i of a comma-separated list; empty when there are fewer fields.
std::wstring Field(const std::wstring& text, int index)
{
    // Each pass moves start just past the next comma. For "10,,30", index 1 puts start on the
    // second comma and gives an empty field. Index 3 runs out of commas and returns empty. A
    // trailing comma, as JoinWithCommas writes, also reads as an empty last field.
    size_t start = 0;
    for (int i = 0; i < index; ++i)
    {
        start = text.find(L',', start);
        if (start == std::wstring::npos)
            return {};
        ++start;
    }
    const size_t end = text.find(L',', start);
    return text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// Leading blanks, an optional sign and digits; reading stops at anything else, and nothing
// readable gives 0.
int ReadInteger(const std::wstring& field)
{
    // Reading stops at the first character that is not part of a number. An out-of-range value
    // saturates in wcstoll and is then clamped to int, so "99999999999" gives INT_MAX.
    const long long value = std::wcstoll(field.c_str(), nullptr, 10);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::wstring JoinWithCommas(const std::vector<int>& values)
{
    // Every value is followed by a comma, the last one too: {100,80} gives "100,80,".
    std::wstring text;
    for (const int value : values)
        text += std::to_wstring(value) + L',';
    return text;
}

// Takes the vector by value, so sorting leaves the caller's order untouched. After sorting,
// element i must equal i. This rejects duplicates, negatives and values of size or more: {2,0,1}
// passes, while {0,0,2} fails at index 1.
bool IsPermutation(std::vector<int> order)
{
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != int(i))
            return false;
    return true;
}
} // namespace

void CExtListCtrl::LoadColumnWidths(const std::wstring& valueName)
{
    const std::wstring value = fw::GetProfileString(m_strSection, valueName);
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        // A field that is missing, unreadable or 0 leaves that column's width as it is. Only the
        // low 16 bits of the width go into the message.
        const int width = ReadInteger(Field(value, i));
        if (width != 0)
            Send(LVM_SETCOLUMNWIDTH, WPARAM(i), MAKELPARAM(width & 0xFFFF, 0));
    }
    // The name is kept even when nothing was stored, so SaveColumnWidths can write under it later.
    m_strWidthKey = valueName;
}

void CExtListCtrl::LoadColumnOrder(const std::wstring& valueName)
{
    // Kept before the early return, so a first run with nothing stored still saves its order
    // later.
    m_strOrderKey = valueName;
    const std::wstring value = fw::GetProfileString(m_strSection, valueName);
    if (value.empty())
        return;
    std::vector<int> order(static_cast<size_t>(GetColumnCount()));
    for (size_t i = 0; i < order.size(); ++i)
    {
        const std::wstring field = Field(value, int(i));
        // An empty field keeps the column in its own place. With three columns, "1,0" gives
        // {1,0,2} and is applied, while "2,0" gives {2,0,2} and is refused. With no columns the
        // vector is empty and nothing is set.
        order[i] = field.empty() ? int(i) : ReadInteger(field);
    }
    // A damaged value must not reach the header, which would index its columns with it.
    if (!order.empty() && IsPermutation(order))
        SetColumnOrderArray(order);
}

void CExtListCtrl::SaveColumnWidths()
{
    // Without a load there is no value name to save under.
    if (m_strWidthKey.empty())
        return;
    // Widths are read by column index, not display order, which is the order LoadColumnWidths
    // applies them in.
    std::vector<int> widths(static_cast<size_t>(GetColumnCount()));
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = GetColumnWidth(int(i));
    fw::WriteProfileString(m_strSection, m_strWidthKey, JoinWithCommas(widths));
}

void CExtListCtrl::SaveColumnOrder()
{
    if (m_strOrderKey.empty())
        return;
    // Written in the header's display order, e.g. "2,0,1,"; LoadColumnOrder reads back one field
    // per column.
    fw::WriteProfileString(m_strSection, m_strOrderKey, JoinWithCommas(GetColumnOrderArray()));
}

LRESULT CExtListCtrl::OnHeaderClick(NMHEADERW& header)
{
    // Only button 0 changes the sort; any other click is still passed on to the owner below.
    if (header.iButton == 0)
    {
        // Clicking the sorted column again flips the direction; a different column always starts
        // ascending.
        if (header.iItem == m_nSortColumn)
            m_bSortAscending = !m_bSortAscending;
        else
            m_bSortAscending = true;
        m_nSortColumn = header.iItem;
        // Without auto sort the column and direction are only recorded, for the owner to act on.
        if (m_bAutoSort)
            SortByColumnText(m_nSortColumn, m_bSortAscending);
    }
    // The owner sees the click as coming from the list itself.
    const MSG& current = fw::GetCurrentMessage();
    // The caller's header structure is changed in place before it is passed on.
    header.hdr.hwndFrom = m_hWnd;
    header.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    const HWND owner = GetOwnerOrParent();
    // The current message and its wParam are re-sent, with lParam now pointing at the rewritten
    // header. Without an owner the click goes nowhere, and 0 is returned either way.
    if (owner)
        SendMessageW(owner, current.message, current.wParam, reinterpret_cast<LPARAM>(&header));
    return 0;
}

bool CExtListCtrl::SortByColumnText(int column, bool ascending, int first, int last)
{
    // An invalid column returns false before any row is read.
    if (column < 0 || column >= GetColumnCount())
        return false;
    if (last == -1)
        last = GetItemCount() - 1;
    // A range of zero or one row is already sorted. An empty list gives last -1, which also ends
    // here.
    if (last <= first)
        return true;

    // The pivot text is copied, so it stays fixed while rows move. For rows 0..4 it is row 2's
    // text, compared with std::wstring ordering by character value.
    const std::wstring pivot = GetItemText((first + last) / 2, column);
    int lo = first;
    int hi = last;
    while (lo <= hi)
    {
        if (ascending)
        {
            // The scans stop at the range ends, so they never leave [first, last].
            while (lo < last && GetItemText(lo, column) < pivot)
                ++lo;
            while (hi > first && GetItemText(hi, column) > pivot)
                --hi;
        }
        else
        {
            while (lo < last && GetItemText(lo, column) > pivot)
                ++lo;
            while (hi > first && GetItemText(hi, column) < pivot)
                --hi;
        }
        if (lo <= hi)
        {
            // Rows with equal text are not exchanged, which saves copying every column. The
            // indices still step past them.
            if (GetItemText(lo, column) != GetItemText(hi, column))
                SwapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    // After the loop hi < lo, so the two recursive calls cover first..hi and lo..last.
    if (first < hi)
        SortByColumnText(column, ascending, first, hi);
    if (lo < last)
        SortByColumnText(column, ascending, lo, last);
    return true;
}

void CExtListCtrl::SwapRows(int a, int b)
{
    // The text of every column is exchanged first, then the image, the param and the listed state
    // bits.
    const int columns = GetColumnCount();
    for (int i = 0; i < columns; ++i)
    {
        const std::wstring textA = GetItemText(a, i);
        SetItemText(a, i, GetItemText(b, i));
        SetItemText(b, i, textA);
    }
    const UINT stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED |
                           LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;
    LVITEMW itemA{};
    itemA.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    itemA.iItem = a;
    itemA.stateMask = stateMask;
    LVITEMW itemB = itemA;
    itemB.iItem = b;
    // Both rows are read before either is written.
    if (!GetItem(itemA) || !GetItem(itemB))
        return;
    // Exchanging only the row numbers writes each row's read values into the other row.
    std::swap(itemA.iItem, itemB.iItem);
    // The mask is set again before writing, so SetItem applies exactly these state bits.
    itemA.stateMask = itemB.stateMask = stateMask;
    SetItem(itemA);
    SetItem(itemB);
    // The selection mark names the row the owner acts on: it moves with its row.
    const int mark = static_cast<int>(Send(LVM_GETSELECTIONMARK));
    // With a = 3 and b = 7 and the mark on 3, the mark moves to 7.
    if (mark == a || mark == b)
        Send(LVM_SETSELECTIONMARK, 0, mark == a ? b : a);
}

INT_PTR CExtListCtrl::OnToolHitTest(POINT point, TOOLINFOW& tool) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(hit);
    // Only the label of an existing item is a tool; anywhere else gives -1.
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL))
        return -1;
    // The row sits above bit 10 and the column in the low 10 bits, plus 1 so the id is never 0.
    // Row 5, column 2 gives (5 << 10) + 2 + 1 = 5123.
    const INT_PTR id = (INT_PTR(hit.iItem) << 10) + (hit.iSubItem & 0x3FF) + 1;
    RECT cell{};
    GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_LABEL, cell);
    tool.hwnd = m_hWnd;
    tool.uId = UINT_PTR(id);
    tool.rect = cell;
    // The callback text makes the tool tip ask for its text, which OnToolTipText supplies.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    return id;
}

bool CExtListCtrl::OnToolTipText(NMHDR& header, LRESULT& result)
{
    const UINT_PTR id = header.idFrom;
    // OnToolHitTest never gives id 0, so such a request is left to others.
    if (id == 0)
        return false;
    // Reverses the packing: 5123 - 1 = 5122 gives row 5, column 2.
    const int row = int((id - 1) >> 10);
    const int column = int((id - 1) & 0x3FF);
    // The whole text, not the one cut to fit the cell.
    const std::wstring text = GetItemText(row, column);
    if (header.code == TTN_NEEDTEXTW)
    {
        auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
        // The copy stops one short of the buffer, leaving room for the terminator; longer text is
        // cut.
        const size_t length = std::min(text.size(), std::size(info.szText) - 1);
        std::wmemcpy(info.szText, text.c_str(), length);
        info.szText[length] = L'\0';
        info.lpszText = info.szText;
    }
    else
    {
        auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
        const int capacity = int(std::size(info.szText)) - 1;
        // The longest head of the text whose narrow form fits, so no character is split.
        int wide = int(text.size());
        int bytes = 0;
        // Each too-long attempt shrinks the count in proportion to the overshoot, and by at least
        // one. For 100 characters that take 200 bytes against a capacity of 79, the next try is
        // min(99, 100 * 79 / 200) = 39 characters, 78 bytes, which fits. max(bytes, 1) keeps the
        // divisor non-zero.
        for (;; wide = std::min(wide - 1, wide * capacity / std::max(bytes, 1)))
        {
            bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), wide, nullptr, 0, nullptr,
                                        nullptr);
            if (bytes <= capacity || wide <= 0)
                break;
        }
        // A failed conversion returns 0, so the max below still ends the buffer with an empty
        // string.
        bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), wide, info.szText, capacity,
                                    nullptr, nullptr);
        info.szText[std::max(bytes, 0)] = '\0';
        info.lpszText = info.szText;
    }
    // Returning true with result 0 marks both kinds of request as handled.
    result = 0;
    return true;
}
