// The main view's filter list: its making, its rows with the live counts, the one-second refresh
// that also draws the hosts the packet worker changed, and the view options of all three lists.
#include "TallyView.h"

#include "ByteCount.h"
#include "ImageList.h"
#include "MacAddress.h"
#include "Settings.h"
#include "TextConversion.h"
#include "resource.h"

#include <winsock2.h>

namespace
{
constexpr CExtListCtrl::ColumnSpec kFilterColumns[] = {
    {L"#", 25, LVCFMT_CENTER},      {L"Filter Name", 150, LVCFMT_LEFT},
    {L"Address", 100, LVCFMT_LEFT}, {L"Received", 75, LVCFMT_RIGHT},
    {L"Sent", 75, LVCFMT_RIGHT},    {L"Total", 75, LVCFMT_RIGHT},
};

// The filter's host as the "Address" column shows it. The caller holds the filter's lock.
std::wstring AddressText(const Filter& filter)
{
    switch (filter.GetHostType())
    {
    case Filter::kCustomIp:
    {
        in_addr address{};
        address.s_addr = filter.GetIp();
        return FromAnsi(inet_ntoa(address));
    }
    case Filter::kCustomMac:
        return FromAnsi(MacAddress::ToString(filter.GetMac()));
    default:
        return L"0.0.0.0";
    }
}

// The pen style of the grid lines; a stored value that is no pen style (a damaged profile) counts
// as the default, no lines.
int GridLineStyle()
{
    const int style = g_Settings.V_LineStyle;
    return style >= PS_SOLID && style <= PS_DASHDOTDOT ? style : -1;
}

// The grid lines and row colours of the settings.
void ApplyListColours(CExtListCtrl& list)
{
    list.m_crRow1 = g_Settings.V_ColorFirst;
    list.m_crRow2 = g_Settings.V_ColorSec;
    list.m_bAlternateRows = g_Settings.V_ColorHilight != 0;
}
} // namespace

void CTallyView::CreateFilterList()
{
    m_filterList.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                        RECT{}, m_hWnd, kFilterListId, WS_EX_STATICEDGE);
    m_filterList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP,
                                  LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_filterList.AddColumns(kFilterColumns);

    m_filterList.m_bSaveColumns = true;
    m_filterList.m_strSection = L"FilterView";
    m_filterList.LoadColumnWidths(L"Columns width");
    m_filterList.LoadColumnOrder(L"Columns order");
    m_filterList.SetItemHeight(18);
    // The view sorts the list itself, once per click, by every column's value.
    m_filterList.m_bAutoSort = false;
    SetWindowLongPtrW(m_filterList, GWL_STYLE, m_filterList.GetStyle() | LVS_SINGLESEL);

    const int lineStyle = GridLineStyle();
    if (lineStyle != -1)
        m_filterList.SetGridLines(lineStyle, g_Settings.V_ColorLine);
    m_filterList.m_nGridLines = lineStyle != -1 ? 3 : 0;
    ApplyListColours(m_filterList);
    m_filterList.Invalidate(true);
    m_filterList.UpdateWindow();

    // White is the images' background and shows through.
    fw::Bitmap images(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                      MAKEINTRESOURCEW(IDB_FILTER_STATE),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    fw::ImageList list = fw::ImageList::Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
    if (images && list)
    {
        list.AddMasked(images, RGB(255, 255, 255));
        m_filterList.SetImageList(list);
    }
}

void CTallyView::AddFilterItem(Filter* filter)
{
    m_filterList.Send(WM_SETREDRAW, FALSE);
    const int count = m_filterList.GetItemCount();
    const int row = m_filterList.AddItem(std::to_wstring(count + 1));
    if (row >= 0)
    {
        m_filterList.SetItemData(row, 0, filter);
        std::wstring name;
        std::wstring address;
        bool enabled;
        {
            CTarnLocker::Guard hold(static_cast<CFilter*>(filter)->GetLock());
            name = FromUtf8(filter->GetName());
            address = AddressText(*filter);
            enabled = filter->IsEnabled();
        }
        m_filterList.SetItemText(row, 1, name);
        m_filterList.SetItemImage(row, 1, enabled ? kImageRunning : kImagePaused);
        m_filterList.SetItemText(row, 2, address);
        UpdateFilterItem(row);
    }
    m_filterList.Send(WM_SETREDRAW, TRUE);
}

void CTallyView::RewriteFilterItem(int row)
{
    auto* filter = static_cast<CFilter*>(m_filterList.GetItemData(row, 0));
    if (!filter)
        return;
    std::wstring name;
    std::wstring address;
    bool enabled;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        name = FromUtf8(filter->GetName());
        address = AddressText(*filter);
        enabled = filter->IsEnabled();
    }
    m_filterList.SetItemText(row, 1, name);
    m_filterList.SetItemText(row, 2, address);
    m_filterList.SetItemImage(row, 1, enabled ? kImageRunning : kImagePaused);
    UpdateFilterItem(row);
    m_filterList.Send(LVM_UPDATE, WPARAM(row));
}

void CTallyView::UpdateFilterItem(int row)
{
    auto* filter = static_cast<CFilter*>(m_filterList.GetItemData(row, 0));
    if (!filter)
        return;
    double received;
    double sent;
    double total;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        received = filter->GetReceived();
        sent = filter->GetSent();
        total = filter->GetTotal();
    }
    // An idle filter repaints nothing: a cell is written only when its text changed.
    const double counts[] = {received, sent, total};
    for (int i = 0; i < 3; ++i)
    {
        const std::wstring text = FormatByteCount(counts[i]);
        if (m_filterList.GetItemText(row, 3 + i) != text)
            m_filterList.SetItemText(row, 3 + i, text);
    }
}

void CTallyView::RefreshCounts()
{
    const int rows = m_filterList.GetItemCount();
    for (int row = 0; row < rows; ++row)
        UpdateFilterItem(row);
    // Taking the hosts out holds only the pending set's lock; drawing one takes the filter's and
    // the name cache's, so it comes after.
    const std::vector<CFilterHost*> hosts = m_pendingHosts.Take(kHostsPerTick);
    if (hosts.empty())
        return;
    // Appending a row with redrawing on costs the list a scroll-bar update each (milliseconds
    // under Wine); the lists repaint once instead.
    m_hostList.Send(WM_SETREDRAW, FALSE);
    m_historyList.Send(WM_SETREDRAW, FALSE);
    for (CFilterHost* host : hosts)
        UpdateHostItem(host);
    m_historyList.Send(WM_SETREDRAW, TRUE);
    m_hostList.Send(WM_SETREDRAW, TRUE);
}

void CTallyView::OnApplyViewOptions()
{
    for (CExtListCtrl* list : {&m_filterList, &m_hostList, &m_historyList})
    {
        if (!list->IsWindow())
            continue;
        list->SetGridLines(GridLineStyle(), g_Settings.V_ColorLine);
        ApplyListColours(*list);
        list->Invalidate(true);
        list->UpdateWindow();
    }
}
