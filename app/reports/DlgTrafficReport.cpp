// The report dialog.
#include "DlgTrafficReport.h"

#include "Filter.h"
#include "FilterFactory.h"
#include "PopupMenu.h"
#include "Settings.h"
#include "TextConversion.h"
#include "resource.h"

#include <windowsx.h>

namespace
{
constexpr int kOnColumnWidth = 35;
// The name column fills the list's width less the "On" column and a little air.
constexpr int kNameColumnAllowance = 38;

bool IsTicked(const CExtListCtrl& list, int row)
{
    // State image 2 is a ticked check box and 1 an unticked one.
    return list.GetItemState(row, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

void SetTicked(CExtListCtrl& list, int row, bool ticked)
{
    list.SetItemState(row, INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1), LVIS_STATEIMAGEMASK);
}
} // namespace

// Without a registry the factory's instance is used; the reference is bound once, so the registry
// must outlive the dialog. The sort choices start from the stored settings.
CDlgTrafficReport::CDlgTrafficReport(HWND parent, IFilterManager* registry)
    : fw::Dialog(IDD_TRAFFIC_REPORT, parent),
      m_registry(registry ? *registry : CFilterFactory::Instance()),
      m_nHostAsc(g_Settings.Report_HostAsc), m_nHistoryAsc(g_Settings.Report_HistoryAsc),
      m_nHostColumn(g_Settings.Report_HostColumn), m_nHistoryColumn(g_Settings.Report_HistoryColumn)
{
}

bool CDlgTrafficReport::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_filterList.SubclassDlgItem(IDC_REPORT_FILTERS, m_hWnd);
    m_filterList.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                                  LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_filterList.m_nGridLines &= ~3;
    m_filterList.AddColumn(L"On", kOnColumnWidth, LVCFMT_LEFT);
    const RECT client = m_filterList.GetClientRect();
    // The name column takes the client width at start-up less the allowance, for example 300
    // pixels gives 262.
    m_filterList.AddColumn(L"Filter Name", client.right - client.left - kNameColumnAllowance,
                           LVCFMT_LEFT);
    FillFilterList();

    FillCombo(
        IDC_REPORT_HOST_COLUMN,
        {L"IP Address", L"Host Name", L"Country", L"Received", L"Sent", L"Total", L"Last Update"},
        m_nHostColumn);
    FillCombo(IDC_REPORT_HISTORY_COLUMN, {L"Date", L"Received", L"Sent", L"Total"},
              m_nHistoryColumn);
    FillCombo(IDC_REPORT_HOST_DIRECTION, {L"Ascending", L"Descending"}, m_nHostAsc);
    FillCombo(IDC_REPORT_HISTORY_DIRECTION, {L"Ascending", L"Descending"}, m_nHistoryAsc);
    return true;
}

void CDlgTrafficReport::FillFilterList()
{
    // In the registry's order, suspended filters too, whatever order the main view shows.
    for (int index = 0; index < m_registry.GetCount(); ++index)
    {
        auto* filter = static_cast<CFilter*>(m_registry.GetFilter(index));
        // Empty slots in the registry are skipped.
        if (!filter)
            continue;
        std::wstring name;
        {
            // The filter's lock is held only while its name is copied.
            CTarnLocker::Guard hold(filter->GetLock());
            name = FromUtf8(filter->GetName());
        }
        // Column 0 holds only the check box, so the row is added with empty text and the name goes
        // into column 1; a row that cannot be added is skipped.
        const int row = m_filterList.AddItem(std::wstring());
        if (row < 0)
            continue;
        m_filterList.SetItemText(row, 1, name);
        // The filter pointer is kept in the row and read back in OnOK for the ticked rows.
        m_filterList.SetItemData(row, 0, static_cast<Filter*>(filter));
        SetTicked(m_filterList, row, true);
    }
}

void CDlgTrafficReport::FillCombo(UINT id, std::initializer_list<const wchar_t*> items,
                                  int selected)
{
    const HWND combo = GetDlgItem(id);
    for (const wchar_t* item : items)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // An index outside the list leaves it without a selection.
    SendMessageW(combo, CB_SETCURSEL, WPARAM(selected), 0);
}

void CDlgTrafficReport::OnOK()
{
    // CB_GETCURSEL returns -1 for a list without a selection, and that -1 is what the getters and
    // the settings receive.
    const auto selection = [this](UINT id)
    { return static_cast<int>(SendMessageW(GetDlgItem(id), CB_GETCURSEL, 0, 0)); };
    m_nHostColumn = selection(IDC_REPORT_HOST_COLUMN);
    m_nHistoryColumn = selection(IDC_REPORT_HISTORY_COLUMN);
    m_nHostAsc = selection(IDC_REPORT_HOST_DIRECTION);
    m_nHistoryAsc = selection(IDC_REPORT_HISTORY_DIRECTION);
    // Settings are written only here, so Cancel leaves the stored sort choices as they were.
    g_Settings.Report_HostAsc = m_nHostAsc;
    g_Settings.Report_HistoryAsc = m_nHistoryAsc;
    g_Settings.Report_HostColumn = m_nHostColumn;
    g_Settings.Report_HistoryColumn = m_nHistoryColumn;

    m_chosen.clear();
    const int rows = m_filterList.GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        // Filters are collected in row order, which is the registry's order from FillFilterList.
        if (IsTicked(m_filterList, row))
            m_chosen.push_back(static_cast<Filter*>(m_filterList.GetItemData(row, 0)));
    }
    fw::Dialog::OnOK();
}

bool CDlgTrafficReport::OnCommand(UINT id, UINT code, HWND control)
{
    // Only commands without a control, which come from the context menu, are handled here; control
    // notifications go to the base dialog.
    if (!control)
    {
        switch (id)
        {
        case ID_REPORT_SELECT_ALL:
            SetTicks(Tick::kAll);
            return true;
        case ID_REPORT_DESELECT_ALL:
            SetTicks(Tick::kNone);
            return true;
        case ID_REPORT_INVERT_SELECTED:
            SetTicks(Tick::kInvert);
            return true;
        }
    }
    return fw::Dialog::OnCommand(id, code, control);
}

bool CDlgTrafficReport::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_CONTEXTMENU)
    {
        // wParam names the window that was right-clicked; lParam holds signed screen coordinates,
        // read with the GET_ macros so that points on a monitor to the left of the primary one
        // stay correct.
        OnContextMenu(reinterpret_cast<HWND>(wParam),
                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = 0;
        return true;
    }
    return fw::Dialog::OnMessage(message, wParam, lParam, result);
}

void CDlgTrafficReport::OnContextMenu(HWND from, POINT point)
{
    // Right clicks anywhere but the filter list show no menu.
    if (from != m_filterList.GetHwnd())
        return;
    // From the keyboard (Shift+F10, the menu key) the point is (-1, -1): the list's corner.
    if (point.x == -1 && point.y == -1)
    {
        point = POINT{0, 0};
        ClientToScreen(m_filterList, &point);
    }
    // The menu is loaded for each click; with the dialog as owner, its commands come back through
    // OnCommand.
    const fw::MenuResource menu(IDR_REPORT_MENU);
    if (HMENU popup = menu.GetSubMenu(0))
        fw::ShowPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, point, m_hWnd);
}

void CDlgTrafficReport::SetTicks(Tick tick)
{
    // Redraw is switched off so that the list repaints once, not once per row; Invalidate is
    // needed because turning redraw back on does not repaint by itself.
    m_filterList.Send(WM_SETREDRAW, FALSE);
    const int rows = m_filterList.GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        // Invert reads each row's own current tick, so every row flips on its own.
        const bool ticked = tick == Tick::kAll    ? true
                            : tick == Tick::kNone ? false
                                                  : !IsTicked(m_filterList, row);
        SetTicked(m_filterList, row, ticked);
    }
    m_filterList.Send(WM_SETREDRAW, TRUE);
    m_filterList.Invalidate();
}
