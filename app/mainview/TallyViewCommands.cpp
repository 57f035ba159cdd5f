// The main view's filter commands (Remove, Reset, Reset All, Clear, Exclude and Include), its
// context menus and the maker's web pages; the menus, tool bar and accelerators reach them
// through the frame's command route.
#include "TallyView.h"

#include "DatabaseManager.h"
#include "FilterFactory.h"
#include "Frame.h"
#include "IpAddress.h"
#include "PopupMenu.h"
#include "Settings.h"
#include "ShellOpen.h"
#include "resource.h"

namespace
{
// Positions of the pop-ups of menu 128 that the context menus show, and of "&Clear" in "&Filter".
constexpr int kEditPopup = 1;
constexpr int kFilterPopup = 2;
constexpr int kClearItem = 7;

CFilter* AsCFilter(Filter* filter)
{
    return static_cast<CFilter*>(filter);
}
} // namespace

bool CTallyView::RunViewCommand(UINT id)
{
    switch (id)
    {
    case ID_FILTER_ADD:
        OnFilterAdd();
        return true;
    case ID_FILTER_EDIT:
        OnFilterEdit();
        return true;
    case ID_FILTER_CLONE:
        OnFilterClone();
        return true;
    case ID_FILTER_REMOVE:
        OnFilterRemove();
        return true;
    case ID_FILTER_RESET:
        OnFilterReset();
        return true;
    case ID_FILTER_RESET_ALL:
        OnFilterResetAll();
        return true;
    case ID_CLEAR_CAPTURED_IP:
        OnClearCapturedIp();
        return true;
    case ID_CLEAR_HISTORY:
        OnClearHistory();
        return true;
    case ID_EXCLUDE_IP:
        OnExcludeIp();
        return true;
    case ID_INCLUDE_IP:
        OnIncludeIp();
        return true;
    case ID_SOCIAL_PAGE1:
        OnSocialPage1();
        return true;
    case ID_SOCIAL_PAGE2:
        OnSocialPage2();
        return true;
    case ID_EDIT_COPY:
        OnEditCopy();
        return true;
    case ID_COPY_IP:
        OnCopyIp();
        return true;
    case ID_COPY_HOSTNAME:
        OnCopyHostname();
        return true;
    }
    return false;
}

CFilterHost* CTallyView::GetSelectedHost()
{
    if (!m_hostList.IsWindow())
        return nullptr;
    const int row = static_cast<int>(m_hostList.Send(LVM_GETSELECTIONMARK));
    if (row < 0 || row >= m_hostList.GetItemCount())
        return nullptr;
    return static_cast<CFilterHost*>(m_hostList.GetItemData(row, 0));
}

void CTallyView::OnFilterRemove()
{
    Filter* filter = GetSelectedFilter();
    if (!filter)
        return;
    const int row = static_cast<int>(m_filterList.Send(LVM_GETSELECTIONMARK));
    KillTimer(m_hWnd, kRefreshTimer);
    // The detail rows point at the filter's hosts and days: they go before the records do.
    ClearFilterDetails();
    if (m_pShownFilter == filter)
        m_pShownFilter = nullptr;
    // The registry takes the store's lock, its own and the pending set's in their one order, and
    // forgets the filter's waiting hosts before they are destroyed.
    CFilterFactory::Instance().RemoveFilter(filter, &m_pendingHosts);

    m_filterList.Send(WM_SETREDRAW, FALSE);
    m_filterList.DeleteItem(row);
    const int rows = m_filterList.GetItemCount();
    for (int i = 0; i < rows; ++i)
        m_filterList.SetItemText(i, 0, std::to_wstring(i + 1));
    // The highlighted row and the filter the commands act on are the same one: row 0.
    if (rows > 0)
    {
        m_filterList.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        m_filterList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_filterList.Send(LVM_SETSELECTIONMARK, 0, rows > 0 ? 0 : -1);
    m_filterList.Send(WM_SETREDRAW, TRUE);

    ShowFilterDetails(true);
    if (rows == 0)
        m_pShownFilter = nullptr;
    SetTimer(m_hWnd, kRefreshTimer, kRefreshMs, nullptr);
}

void CTallyView::OnFilterReset()
{
    CFilter* filter = AsCFilter(GetSelectedFilter());
    if (!filter)
        return;
    CTarnLocker::Guard hold(filter->GetLock());
    filter->SetReceived(0);
    filter->SetSent(0);
}

void CTallyView::OnFilterResetAll()
{
    m_filterList.Send(WM_SETREDRAW, FALSE);
    const int rows = m_filterList.GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        if (CFilter* filter = AsCFilter(static_cast<Filter*>(m_filterList.GetItemData(row, 0))))
        {
            CTarnLocker::Guard hold(filter->GetLock());
            filter->SetReceived(0);
            filter->SetSent(0);
        }
        UpdateFilterItem(row);
    }
    m_filterList.Send(WM_SETREDRAW, TRUE);
}

void CTallyView::OnClearCapturedIp()
{
    CFilter* filter = AsCFilter(GetSelectedFilter());
    if (!filter)
        return;
    CDatabaseManager& database = CDatabaseManager::Instance();
    CFilterFactory& registry = CFilterFactory::Instance();
    // No save may come between emptying the records and deleting their rows: it would write
    // rows the delete then loses, or read records already gone.
    CTarnLocker::Guard holdStore(database.GetStoreLock());
    if (filter == m_pShownFilter)
    {
        // The rows point at the records: they go first.
        m_hostList.Send(WM_SETREDRAW, FALSE);
        m_hostList.DeleteAllItems();
        m_hostList.Send(WM_SETREDRAW, TRUE);
    }
    {
        // The worker queues hosts under the registry's lock, so none of these can be queued
        // again before they are destroyed. Other filters' hosts keep waiting for their redraw.
        CTarnLocker::Guard holdRegistry(registry.GetLock());
        m_pendingHosts.RemoveIf([filter](CFilterHost* host)
                                { return host->GetFilter() == filter; });
        CTarnLocker::Guard holdFilter(filter->GetLock());
        filter->GetHosts().RemoveAll();
    }
    database.DeleteHosts(*filter);
}

void CTallyView::OnClearHistory()
{
    CFilter* filter = AsCFilter(GetSelectedFilter());
    if (!filter)
        return;
    CDatabaseManager& database = CDatabaseManager::Instance();
    CTarnLocker::Guard holdStore(database.GetStoreLock());
    if (filter == m_pShownFilter)
    {
        m_historyList.Send(WM_SETREDRAW, FALSE);
        m_historyList.DeleteAllItems();
        m_historyList.Send(WM_SETREDRAW, TRUE);
    }
    // Only days go: every host, and its wait for a redraw, stays.
    {
        CTarnLocker::Guard holdFilter(filter->GetLock());
        filter->GetHistory().RemoveAll();
    }
    database.DeleteHistory(*filter);
}

void CTallyView::OnExcludeIp()
{
    const int row = static_cast<int>(m_hostList.Send(LVM_GETSELECTIONMARK));
    if (!GetSelectedHost())
        return;
    AddIpRule(CIpAddress(m_hostList.GetItemText(row, 0).c_str()).GetValue(),
              IFilterParamIp::kExclude);
}

void CTallyView::OnIncludeIp()
{
    const int row = static_cast<int>(m_hostList.Send(LVM_GETSELECTIONMARK));
    if (!GetSelectedHost())
        return;
    AddIpRule(CIpAddress(m_hostList.GetItemText(row, 0).c_str()).GetValue(),
              IFilterParamIp::kInclude);
}

void CTallyView::AddIpRule(uint32_t address, int action)
{
    // The host rows belong to the shown filter, which may differ from the selected one.
    CFilter* filter = AsCFilter(m_pShownFilter);
    if (!filter)
        return;
    {
        CTarnLocker::Guard holdFilter(filter->GetLock());
        std::unique_ptr<IFilterParamIp> rule = filter->CreateParamIp();
        rule->SetType(IFilterParamIp::kAddress);
        rule->SetAction(action);
        rule->SetIp1(address);
        filter->AddParamIp(std::move(rule));
    }
    // After letting go of the filter's lock: the worker counts under it, and the save copies the
    // rules under it and writes them without it.
    CDatabaseManager::Instance().SaveIpParams(*filter);
}

void CTallyView::OnSocialPage1()
{
    fw::ShellOpen(g_Settings.Social_Page1);
}

void CTallyView::OnSocialPage2()
{
    fw::ShellOpen(g_Settings.Social_Page2);
}

void CTallyView::OnContextMenu(HWND window, POINT screenPoint)
{
    int position;
    if (window == static_cast<HWND>(m_filterList))
        position = kFilterPopup;
    else if (window == static_cast<HWND>(m_hostList))
        position = kEditPopup;
    else
        return;
    // From the keyboard (Shift+F10) the message has no point: the menu opens at the list.
    if (screenPoint.x == -1 && screenPoint.y == -1)
    {
        RECT bounds{};
        ::GetWindowRect(window, &bounds);
        screenPoint = POINT{bounds.left, bounds.top};
    }
    fw::MenuResource menu(IDR_MAINFRAME);
    HMENU popup = menu.GetSubMenu(position);
    if (!popup)
        return;
    if (position == kFilterPopup)
    {
        const bool selected = GetSelectedFilter() != nullptr;
        SetMenuDefaultItem(popup, selected ? ID_FILTER_EDIT : ID_FILTER_ADD, FALSE);
        if (!selected)
            EnableMenuItem(popup, kClearItem, MF_BYPOSITION | MF_GRAYED);
    }
    // Owned by the frame, the chosen command takes the frame's route: the view's handlers for
    // the view's commands, the frame's for Suspend and Resume; the frame settles the items.
    fw::Frame* frame = GetParentFrame();
    const HWND owner = frame ? static_cast<HWND>(*frame) : GetOwnerOrParent();
    fw::ShowPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, screenPoint, owner);
}
