// The main view's lower pane: the "Captured IP" and "History" tabs of the shown filter, how their
// rows are made and kept current, resolved names reaching their rows, and the pane layout with
// the Split Window command.
#include "TallyView.h"

#include "ByteCount.h"
#include "CountryDatabase.h"
#include "DayStart.h"
#include "HostNameCache.h"
#include "Settings.h"
#include "TextConversion.h"
#include "WaitCursor.h"

#include <winsock2.h>

#include <ctime>
#include <unordered_set>
#include <vector>

namespace
{
// The host rows' cells follow this order: 0 address, 1 hostname, 2 country, 3 received, 4 sent, 5
// total, 6 last update. UpdateHostItem writes them by these indices, so a reorder here must be
// matched there.
constexpr CExtListCtrl::ColumnSpec kHostColumns[] = {
    {L"IP Address", 95, LVCFMT_LEFT},   {L"Hostname", 175, LVCFMT_LEFT},
    {L"Country", 100, LVCFMT_LEFT},     {L"Received", 75, LVCFMT_RIGHT},
    {L"Sent", 75, LVCFMT_RIGHT},        {L"Total", 75, LVCFMT_RIGHT},
    {L"Last Update", 125, LVCFMT_LEFT},
};

// UpdateHistoryItem writes column 0 as the date and columns 1 to 3 as the counts, by these
// indices.
constexpr CExtListCtrl::ColumnSpec kHistoryColumns[] = {
    {L"Date", 175, LVCFMT_LEFT},
    {L"Received", 85, LVCFMT_RIGHT},
    {L"Sent", 85, LVCFMT_RIGHT},
    {L"Total", 85, LVCFMT_RIGHT},
};

// A time (seconds since 1970) in local time; empty for a time the runtime cannot convert
// (before 1970, after 3000), which a damaged or foreign database may hold.
std::wstring LocalTimeText(int64_t time, const wchar_t* format)
{
    const __time64_t value = time;
    std::tm local{};
    if (_localtime64_s(&local, &value) != 0)
        return {};
    // wcsftime returns 0 when the text would not fit in 64 characters, so an overlong result gives
    // an empty cell, not a cut one.
    wchar_t text[64];
    if (std::wcsftime(text, std::size(text), format, &local) == 0)
        return {};
    return text;
}

std::wstring DottedText(uint32_t address)
{
    in_addr value{};
    value.s_addr = address;
    // inet_ntoa hands back its own static buffer, which FromAnsi copies into the returned string
    // at once.
    return FromAnsi(inet_ntoa(value));
}

// The "Country" cell: the country's name, "*" for a code without a name, empty for an address
// in no range.
std::wstring CountryText(uint32_t address)
{
    const CCountryDatabase& countries = CCountryDatabase::Instance();
    const std::optional<std::string> code = countries.Lookup(address, true);
    if (!code)
        return {};
    const std::optional<std::string> name = countries.GetCountryName(*code);
    return name ? FromAnsi(*name) : L"*";
}

void CreateDetailList(CExtListCtrl& list, HWND parent, UINT id)
{
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, RECT{}, parent, id);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP,
                          LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    list.SetItemHeight(18);
    SetWindowLongPtrW(list, GWL_STYLE, list.GetStyle() | LVS_SINGLESEL);
    // No grid lines until the view options are applied again.
    list.m_nGridLines = 0;
    list.m_crRow1 = g_Settings.V_ColorFirst;
    list.m_crRow2 = g_Settings.V_ColorSec;
    // Any nonzero setting turns alternating row colours on.
    list.m_bAlternateRows = g_Settings.V_ColorHilight != 0;
}

// The section is set before the loads, so the widths and order are read under "Logging" for the
// hosts and "History" for the days.
void LoadLayout(CExtListCtrl& list, const wchar_t* section)
{
    list.m_bSaveColumns = true;
    list.m_strSection = section;
    list.LoadColumnWidths(L"Columns width");
    list.LoadColumnOrder(L"Columns order");
}

// Empties a list whose rows point at hosts or days, telling each record it has no row any more.
// The caller has switched the list's redrawing off.
template <typename Record> std::vector<Record*> EmptyList(CExtListCtrl& list)
{
    // Each row's record is reset to -1 because both Update methods treat a negative row as having
    // no row and append one. A stale index would write into a row that no longer exists. The
    // records are returned so ClearFilterDetails can drop them from the pending set.
    std::vector<Record*> records;
    const int rows = list.GetItemCount();
    records.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
    {
        // Rows with no record attached are skipped.
        if (auto* record = static_cast<Record*>(list.GetItemData(row, 0)))
        {
            record->SetListRow(-1);
            records.push_back(record);
        }
    }
    list.DeleteAllItems();
    return records;
}
} // namespace

void CTallyView::CreateDetailTabs()
{
    // The tab control takes the filter list's font, so CreateFilterList must run first.
    m_tabCtrl.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{}, m_hWnd,
                     kTabCtrlId);
    m_tabCtrl.SetFont(m_filterList.GetFont(), true);
    m_tabCtrl.SetPadding(10, 4);

    CreateDetailList(m_hostList, m_hWnd, kHostListId);
    m_hostList.AddColumns(kHostColumns);
    LoadLayout(m_hostList, L"Logging");
    m_tabCtrl.InsertPage(0, &m_hostList, L"Captured IP");

    CreateDetailList(m_historyList, m_hWnd, kHistoryListId);
    m_historyList.AddColumns(kHistoryColumns);
    LoadLayout(m_historyList, L"History");
    m_tabCtrl.InsertPage(1, &m_historyList, L"History");

    // The "Captured IP" tab (page 0) shows first.
    m_tabCtrl.ActivatePage(0);
}

void CTallyView::ShowFilterDetails(bool force)
{
    auto* filter = static_cast<CFilter*>(GetSelectedFilter());
    // With force set, the filter already shown is rebuilt; without it, reselecting it costs
    // nothing.
    if (!filter || (filter == m_pShownFilter && !force))
        return;
    fw::WaitCursor wait;

    m_hostList.Send(WM_SETREDRAW, FALSE);
    // The hosts lose their rows before m_pShownFilter changes. Hosts of the old filter still in
    // the pending set are later skipped by UpdateHostItem's filter check.
    EmptyList<CFilterHost>(m_hostList);
    m_pShownFilter = filter;
    {
        // UpdateHostItem takes this same lock again on this thread for each host.
        CTarnLocker::Guard hold(filter->GetLock());
        CHostCacheImpl<CFilterHost>& hosts = filter->GetHosts();
        const int hostCount = hosts.GetCount();
        for (int position = 0; position < hostCount; ++position)
            UpdateHostItem(hosts.GetAt(position));

        m_historyList.Send(WM_SETREDRAW, FALSE);
        // Days drawn while the hosts were drawn are emptied here too, so each day ends with one
        // row, in the history's own order.
        EmptyList<HistoryItem>(m_historyList);
        CHistoryCache& days = filter->GetHistory();
        const int dayCount = days.GetCount();
        for (int position = 0; position < dayCount; ++position)
            UpdateHistoryItem(days.GetAt(position));
    }
    m_historyList.Send(WM_SETREDRAW, TRUE);
    m_hostList.Send(WM_SETREDRAW, TRUE);
}

void CTallyView::UpdateHostItem(CFilterHost* host)
{
    // Only hosts of the shown filter get rows, so a null host, or one queued for another filter,
    // passes without effect.
    if (!host || !m_pShownFilter || host->GetFilter() != m_pShownFilter)
        return;
    auto* filter = static_cast<CFilter*>(m_pShownFilter);
    // The worker writes the host's fields under its filter's lock while it counts.
    CTarnLocker::Guard hold(filter->GetLock());

    // A row of -1 after EmptyList, or one beyond the list, appends a new row keyed by the dotted
    // address.
    int row = host->GetListRow();
    if (row < 0 || row >= m_hostList.GetItemCount())
    {
        row = m_hostList.AddItem(DottedText(host->GetIp()));
        // If the list refuses the row, the host keeps no row and is tried again on its next
        // update.
        if (row < 0)
            return;
        m_hostList.SetItemData(row, 0, host);
        host->SetListRow(row);
    }
    // The total is derived here, for example 1000 received and 500 sent show a Total of 1500
    // before formatting.
    const double received = host->GetReceived();
    const double sent = host->GetSent();
    m_hostList.SetItemText(row, 3, FormatByteCount(received));
    m_hostList.SetItemText(row, 4, FormatByteCount(sent));
    m_hostList.SetItemText(row, 5, FormatByteCount(received + sent));
    m_hostList.SetItemText(row, 6, LocalTimeText(host->GetLastUpdate(), L"%Y-%m-%d  %H:%M:%S"));

    // A cached name is copied into the host. Otherwise a resolve is requested, and the cell stays
    // empty until OnHostResolved redraws the row.
    if (host->GetHostName().empty())
    {
        CHostNameCache& names = CHostNameCache::Instance();
        if (std::optional<std::string> name = names.Lookup(host->GetIp()))
            host->SetHostName(*name);
        else
            names.RequestResolve(host->GetIp());
    }
    m_hostList.SetItemText(row, 1, FromUtf8(host->GetHostName()));
    m_hostList.SetItemText(row, 2, CountryText(host->GetIp()));

    // The day holding the host's last update is redrawn too, so the History tab follows the host's
    // counts.
    if (HistoryItem* day = filter->GetHistory().Find(GetDayStart(host->GetLastUpdate())))
        UpdateHistoryItem(day);
}

void CTallyView::UpdateHistoryItem(HistoryItem* day)
{
    if (!day)
        return;
    // Unlike host rows, only a negative index counts as having no row.
    int row = day->GetListRow();
    if (row < 0)
    {
        row = m_historyList.AddItem(std::wstring());
        if (row < 0)
            return;
        m_historyList.SetItemData(row, 0, day);
        day->SetListRow(row);
    }
    const double received = day->GetReceived();
    const double sent = day->GetSent();
    m_historyList.SetItemText(row, 0, LocalTimeText(day->GetDay(), L"%Y-%m-%d"));
    m_historyList.SetItemText(row, 1, FormatByteCount(received));
    m_historyList.SetItemText(row, 2, FormatByteCount(sent));
    m_historyList.SetItemText(row, 3, FormatByteCount(received + sent));
}

void CTallyView::OnHostResolved(uint32_t address)
{
    auto* filter = static_cast<CFilter*>(m_pShownFilter);
    if (!filter)
        return;
    CTarnLocker::Guard hold(filter->GetLock());
    // A name resolved for an address the shown filter has no host for is dropped.
    if (CFilterHost* host = filter->GetHosts().Find(address))
        UpdateHostItem(host);
}

void CTallyView::ClearFilterDetails()
{
    m_hostList.Send(WM_SETREDRAW, FALSE);
    const std::vector<CFilterHost*> hosts = EmptyList<CFilterHost>(m_hostList);
    // A set makes each pending host's check one lookup rather than a scan of the vector.
    const std::unordered_set<CFilterHost*> gone(hosts.begin(), hosts.end());
    m_pendingHosts.RemoveIf([&gone](CFilterHost* host) { return gone.count(host) != 0; });
    m_hostList.Send(WM_SETREDRAW, TRUE);

    m_historyList.Send(WM_SETREDRAW, FALSE);
    EmptyList<HistoryItem>(m_historyList);
    m_historyList.Send(WM_SETREDRAW, TRUE);
}

// Pane layout.

bool CTallyView::OnSize(UINT, int, int)
{
    // The default handling runs first; then the panes take the new client size.
    Default();
    LayoutPanes();
    return true;
}

void CTallyView::LayoutPanes()
{
    const RECT client = GetClientRect();
    // With the split shown, the splitter fills the client and places both panes. Hidden, the
    // filter list fills it alone.
    if (m_splitter.IsWindow() && g_Settings.S_Show)
    {
        m_splitter.MoveWindow(client, true);
        m_splitter.m_rcClient = client;
        m_splitter.RecalcLayout();
    }
    else if (m_filterList.IsWindow() && !g_Settings.S_Show)
    {
        if (m_splitter.IsWindow())
        {
            // The split position is kept in the settings before the splitter collapses, and
            // CreateSplitter reads it from there.
            g_Settings.S_Position = m_splitter.GetRequestedPosition();
            // The splitter's own sizing then gives both panes empty rectangles.
            m_splitter.MoveWindow(RECT{}, true);
        }
        m_filterList.MoveWindow(client, true);
    }
}

void CTallyView::OnSplitWindow()
{
    // Any nonzero value toggles to 0, and 0 toggles to 1.
    g_Settings.S_Show = g_Settings.S_Show ? 0 : 1;
    LayoutPanes();
}

void CTallyView::CreateSplitter()
{
    const RECT client = GetClientRect();
    if (!m_splitter.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client,
                           m_hWnd, kSplitterId))
        return;
    m_splitter.m_hPane[0] = m_filterList;
    m_splitter.RecalcLayout();
    m_splitter.m_hPane[1] = m_tabCtrl;
    m_splitter.RecalcLayout();
    // Unless the splitter shows only pane 1, focus and the active pane go to the filter list.
    if (m_splitter.m_nSinglePane != 1)
    {
        m_filterList.SetFocus();
        m_splitter.m_nActivePane = 0;
    }
    m_splitter.m_rcClient = client;
    m_splitter.RecalcLayout();
    const int position =
        g_Settings.S_Position != -1 ? g_Settings.S_Position : (client.bottom - client.top) / 2;
    m_splitter.SetSplitterPos(position, true);
    m_splitter.RecalcLayout();
    // A split that starts hidden is collapsed at once, leaving the filter list over the whole
    // client.
    if (!g_Settings.S_Show)
        LayoutPanes();
}
