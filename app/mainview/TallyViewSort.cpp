// The main view's sorting of its three lists on header clicks, and the Copy, Copy IP and Copy
// Hostname commands that put a "Captured IP" row's text on the clipboard.
#include "TallyView.h"

#include "FilterFactory.h"
#include "WaitCursor.h"

#include <winsock2.h>

#include <cwchar>
#include <optional>

namespace
{
// The comparison of LVM_SORTITEMS: the rows' records carry the view's data.
int CALLBACK SortItemsProc(LPARAM first, LPARAM second, LPARAM view)
{
    const auto* a = reinterpret_cast<const CItemParam*>(first);
    const auto* b = reinterpret_cast<const CItemParam*>(second);
    return reinterpret_cast<const CTallyView*>(view)->CompareItems(a ? a->m_pData : nullptr,
                                                                   b ? b->m_pData : nullptr);
}

// The clipboard, open for one scope.
class ClipboardScope
{
public:
    explicit ClipboardScope(HWND owner) : m_bOpen(OpenClipboard(owner) != FALSE) {}
    ~ClipboardScope()
    {
        if (m_bOpen)
            CloseClipboard();
    }
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen;
};

// A global memory block, freed unless handed on.
class GlobalBlock
{
public:
    explicit GlobalBlock(HGLOBAL block) : m_hBlock(block) {}
    ~GlobalBlock()
    {
        if (m_hBlock)
            GlobalFree(m_hBlock);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL Get() const { return m_hBlock; }
    void Release() { m_hBlock = nullptr; }

private:
    HGLOBAL m_hBlock;
};

// An address as a number that orders like its dotted text read octet by octet.
double AddressKey(uint32_t networkOrder)
{
    return static_cast<double>(ntohl(networkOrder));
}
} // namespace

void CTallyView::OnHeaderItemClick(const NMHEADERW& header)
{
    CExtListCtrl* lists[] = {&m_filterList, &m_hostList, &m_historyList};
    for (CExtListCtrl* list : lists)
    {
        if (header.hdr.hwndFrom == static_cast<HWND>(*list))
            m_pSortList = list;
    }
    if (header.hdr.hwndFrom != static_cast<HWND>(*m_pSortList))
        return;
    fw::WaitCursor wait;
    m_bSortAscending = !m_bSortAscending;
    m_nSortColumn = header.iItem;

    // The keys are read, and the rows sorted, while nobody counts into what they show: the
    // registry's lock stops the worker for the filter list, the shown filter's for its hosts and
    // days.
    std::optional<CTarnLocker::Guard> hold;
    if (m_pSortList == &m_filterList)
        hold.emplace(CFilterFactory::Instance().GetLock());
    else if (m_pShownFilter)
        hold.emplace(static_cast<CFilter*>(m_pShownFilter)->GetLock());
    TakeSortKeys(*m_pSortList);
    m_pSortList->Send(LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                      reinterpret_cast<LPARAM>(&SortItemsProc));
    m_sortKeys.clear();

    // The detail records remember their rows, so that a change redraws the right one.
    const int rows = m_pSortList->GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        void* data = m_pSortList->GetItemData(row, 0);
        if (!data)
            continue;
        if (m_pSortList == &m_hostList)
            static_cast<CFilterHost*>(data)->SetListRow(row);
        else if (m_pSortList == &m_historyList)
            static_cast<HistoryItem*>(data)->SetListRow(row);
    }
}

void CTallyView::TakeSortKeys(CExtListCtrl& list)
{
    m_sortKeys.clear();
    const int rows = list.GetItemCount();
    m_sortKeys.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
    {
        const void* data = list.GetItemData(row, 0);
        if (data)
            m_sortKeys[data] = MakeSortKey(list, row, data);
    }
}

CTallyView::SortKey CTallyView::MakeSortKey(CExtListCtrl& list, int row, const void* data) const
{
    SortKey key;
    const int column = m_nSortColumn;
    if (&list == &m_hostList)
    {
        const auto* host = static_cast<const CFilterHost*>(data);
        switch (column)
        {
        case 0:
            key.number = AddressKey(host->GetIp());
            break;
        case 1:
            // What the cell shows: the cache's name may be there while the record has none yet.
            key.text = list.GetItemText(row, 1);
            break;
        case 2:
            key.text = list.GetItemText(row, 2);
            // A code without a name sorts with the addresses of no country.
            if (key.text == L"*")
                key.text.clear();
            break;
        case 3:
            key.number = host->GetReceived();
            break;
        case 4:
            key.number = host->GetSent();
            break;
        case 5:
            key.number = host->GetReceived() + host->GetSent();
            break;
        case 6:
            key.number = static_cast<double>(host->GetLastUpdate());
            break;
        }
    }
    else if (&list == &m_historyList)
    {
        const auto* day = static_cast<const HistoryItem*>(data);
        switch (column)
        {
        case 0:
            key.number = static_cast<double>(day->GetDay());
            break;
        case 1:
            key.number = day->GetReceived();
            break;
        case 2:
            key.number = day->GetSent();
            break;
        case 3:
            key.number = day->GetReceived() + day->GetSent();
            break;
        }
    }
    else
    {
        const auto* filter = static_cast<const CFilter*>(static_cast<const Filter*>(data));
        CTarnLocker::Guard hold(filter->GetLock());
        switch (column)
        {
        case 0:
            // The number the "#" cell shows: the texts move with their rows when another
            // column sorts them.
            key.number = std::wcstod(list.GetItemText(row, 0).c_str(), nullptr);
            break;
        case 1:
            key.text = list.GetItemText(row, 1);
            break;
        case 2:
            // Addresses by value; MAC addresses after them, by their text.
            if (filter->GetHostType() == Filter::kCustomMac)
            {
                key.group = 1;
                key.text = list.GetItemText(row, 2);
            }
            else if (filter->GetHostType() == Filter::kCustomIp)
            {
                key.number = AddressKey(filter->GetIp());
            }
            break;
        case 3:
            key.number = filter->GetReceived();
            break;
        case 4:
            key.number = filter->GetSent();
            break;
        case 5:
            key.number = filter->GetTotal();
            break;
        }
    }
    return key;
}

int CTallyView::CompareItems(const void* a, const void* b) const
{
    const auto foundA = m_sortKeys.find(a);
    const auto foundB = m_sortKeys.find(b);
    if (foundA == m_sortKeys.end() || foundB == m_sortKeys.end())
        return 0;
    const SortKey& x = foundA->second;
    const SortKey& y = foundB->second;
    // A strict order in both directions: negative, zero or positive, never "not less" for all.
    int order = 0;
    if (x.group != y.group)
        order = x.group < y.group ? -1 : 1;
    else if (x.number != y.number)
        order = x.number < y.number ? -1 : 1;
    else if (x.text != y.text)
        order = x.text < y.text ? -1 : 1;
    return m_bSortAscending ? order : -order;
}

// The clipboard.

void CTallyView::OnEditCopy()
{
    const int row = static_cast<int>(m_hostList.Send(LVM_GETSELECTIONMARK));
    if (!GetSelectedHost())
        return;
    std::wstring text;
    const int columns = m_hostList.GetColumnCount();
    for (int column = 0; column < columns; ++column)
    {
        if (column > 0)
            text += L"; ";
        text += m_hostList.GetItemText(row, column);
    }
    CopyToClipboard(text);
}

void CTallyView::OnCopyIp()
{
    const int row = static_cast<int>(m_hostList.Send(LVM_GETSELECTIONMARK));
    if (GetSelectedHost())
        CopyToClipboard(m_hostList.GetItemText(row, 0));
}

void CTallyView::OnCopyHostname()
{
    const int row = static_cast<int>(m_hostList.Send(LVM_GETSELECTIONMARK));
    if (GetSelectedHost())
        CopyToClipboard(m_hostList.GetItemText(row, 1));
}

void CTallyView::CopyToClipboard(const std::wstring& text)
{
    if (text.empty())
        return;
    ClipboardScope clipboard(m_hWnd);
    if (!clipboard.IsOpen() || !EmptyClipboard())
        return;
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
    if (!block.Get())
        return;
    void* target = GlobalLock(block.Get());
    if (!target)
        return;
    std::wmemcpy(static_cast<wchar_t*>(target), text.c_str(), text.size() + 1);
    GlobalUnlock(block.Get());
    // From here on the clipboard owns the block.
    if (SetClipboardData(CF_UNICODETEXT, block.Get()))
        block.Release();
}
