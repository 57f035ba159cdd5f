// The main view's life: the first update that starts the engine, the autosave control, the
// shutdown, the error routine, the packet sink and the view's message dispatch.
#include "TallyView.h"

#include "AdapterManager.h"
#include "CmdUI.h"
#include "CountryDatabase.h"
#include "DatabaseManager.h"
#include "DefaultFilters.h"
#include "ErrorText.h"
#include "FilterFactory.h"
#include "Folders.h"
#include "HostNameCache.h"
#include "MessageBox.h"
#include "PacketDriverService.h"
#include "PacketParser.h"
#include "Settings.h"
#include "SystemHelpers.h"
#include "TextConversion.h"
#include "resource.h"

#include <windowsx.h>

#include <algorithm>

CTallyView::CTallyView(ViewEnvironment environment)
    : m_worker(m_packetQueue, CFilterFactory::Instance(), m_pendingHosts),
      m_environment(std::move(environment)), m_nUiThreadId(GetCurrentThreadId())
{
}

CTallyView::~CTallyView()
{
    // Normally the window is gone by now and Shutdown has run; a view destroyed with its window
    // still up (a test) stops its threads here, before the members they use go.
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
    Shutdown();
}

bool CTallyView::PreCreateWindow(CREATESTRUCTW& create)
{
    create.style &= ~WS_BORDER;
    return fw::View::PreCreateWindow(create);
}

void CTallyView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    m_bStarted = true;
    CreateFilterList();
    LoadCountryFiles();
    LoadFilters();
    CreateDetailTabs();
    UpdateAutoSave();
    CreateSplitter();
    SetTimer(m_hWnd, kRefreshTimer, kRefreshMs, nullptr);
    if (g_Settings.Adapter_CheckDriver && m_environment.checkDriver)
        CheckPacketDriver(IsUserAdmin);
    if (StartPacketWorker())
        StartCapture();

    m_filterList.SetFocus();
    m_filterList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_filterList.Send(LVM_SETSELECTIONMARK, 0, 0);
    ShowFilterDetails(true);
}

void CTallyView::LoadCountryFiles()
{
    const std::wstring folder =
        m_environment.countryFolder.empty() ? GetModuleFolder() : m_environment.countryFolder;
    CCountryDatabase& countries = CCountryDatabase::Instance();
    try
    {
        countries.LoadRanges(ToAnsi(folder + L"GeoBase.dat"));
        countries.LoadNames(ToAnsi(folder + L"Countries.dat"));
    }
    catch (const CTarnException& error)
    {
        // Without the files the country cells stay empty; the rest works.
        if (error.ShouldDisplay())
            QueueError(error.GetMessage());
    }
}

void CTallyView::LoadFilters()
{
    CFilterFactory& registry = CFilterFactory::Instance();
    CHostNameCache& names = CHostNameCache::Instance();
    CDatabaseManager& database = CDatabaseManager::Instance();
    const std::wstring path =
        m_environment.databasePath.empty() ? GetDatabasePath() : m_environment.databasePath;

    registry.SetStore(&database);
    names.SetStore(&database);
    database.SetListener(this);

    bool loaded = database.Open(ToUtf8(path).c_str());
    if (loaded && g_Settings.DB_KeepRecordsEnabled)
        database.DeleteExpired(g_Settings.DB_KeepRecords);
    loaded = loaded && database.LoadFilters(registry) && database.LoadHostNames(names);
    if (!loaded)
        // A file that could not be opened, checked or read to its end is the user's data all
        // the same: nothing this run counts (defaults included) may be written into it.
        database.Close();

    try
    {
        names.Start(this);
        m_bResolverStarted = true;
    }
    catch (const CTarnException& error)
    {
        ReportException(error);
    }

    if (loaded && registry.GetCount() == 0)
        CreateDefaultFilters(registry, m_ipTable);
    for (int i = 0; i < registry.GetCount(); ++i)
        AddFilterItem(registry.GetFilter(i));
}

void CTallyView::UpdateAutoSave()
{
    if (g_Settings.DB_AutoSaveEnabled)
    {
        SetTimer(m_hWnd, kAutoSaveTimer, g_Settings.DB_AutoSave, nullptr);
        if (m_saver.IsRunning())
            return;
        try
        {
            // Waits for a saver told to stop earlier: never two bodies on one saver.
            m_saver.Start();
        }
        catch (const CTarnException& error)
        {
            ReportException(error);
        }
    }
    else
    {
        KillTimer(m_hWnd, kAutoSaveTimer);
        m_saver.Stop();
    }
}

bool CTallyView::StartPacketWorker()
{
    // The worker asks the adapter manager about local addresses; the process-wide objects are
    // made on this thread, before any other thread could race to make them.
    CAdapterManager::Instance();
    try
    {
        m_workerThread.Start(&m_worker);
        return true;
    }
    catch (const CTarnException&)
    {
        QueueError(L"Sorry, thread creation is failed.");
        return false;
    }
}

void CTallyView::StartCapture()
{
    if (!m_environment.openAdapters)
        return;
    CAdapterManager& adapters = CAdapterManager::Instance();
    try
    {
        CTarnLocker::Guard hold(adapters.GetLock());
        adapters.SetDisabledNames(g_Settings.Adapter_Disabled);
        adapters.SetSink(this);
        adapters.SetPromiscuous(g_Settings.Adapter_PromiscMode != 0);
        adapters.Refresh();
    }
    catch (const CTarnException& error)
    {
        ReportException(error);
    }
    try
    {
        adapters.StartWatcher();
    }
    catch (const CTarnException& error)
    {
        ReportException(error);
    }
}

void CTallyView::Shutdown()
{
    if (!m_bStarted || m_bShutDown)
        return;
    m_bShutDown = true;
    CHostNameCache& names = CHostNameCache::Instance();
    // Clears the listener and asks the resolver to end; the wait comes last.
    if (m_bResolverStarted)
        names.Shutdown(0);
    if (m_hWnd)
    {
        KillTimer(m_hWnd, kRefreshTimer);
        KillTimer(m_hWnd, kAutoSaveTimer);
    }
    // Capture first, so that nothing more is queued; then the worker counts what is queued and
    // ends, and the final save below has every packet captured. The worker and the saver use the
    // registry and the database manager, which are destroyed at process exit: both must have
    // ended before then.
    if (m_environment.openAdapters)
    {
        CAdapterManager& adapters = CAdapterManager::Instance();
        adapters.CloseAll();
        adapters.SetSink(nullptr);
    }
    m_worker.Stop();
    m_workerThread.Wait();
    m_workerThread.Close();
    m_saver.Stop();
    if (g_Settings.S_Show && m_splitter.IsWindow())
        g_Settings.S_Position = m_splitter.GetRequestedPosition();
    SaveSettings();
    CDatabaseManager& database = CDatabaseManager::Instance();
    database.SaveAll(CFilterFactory::Instance());
    database.FlushHostNames();
    if (m_bResolverStarted)
        names.Shutdown(CHostNameCache::kShutdownWaitMs);
    // The process-wide objects outlive this view: nothing may report to it any more.
    database.SetListener(nullptr);
}

bool CTallyView::OnDestroy()
{
    Shutdown();
    return false;
}

// Errors.

void CTallyView::ReportException(const CTarnException& error)
{
    if (error.ShouldDisplay())
        QueueError(FormatErrorText(error));
}

void CTallyView::QueueError(const std::wstring& text)
{
    // Once the window is going, its queue is never read again: the user-interface thread shows a
    // late failure (of the final save, say) at once; other threads have been stopped by then.
    if (GetCurrentThreadId() == m_nUiThreadId && (m_bShutDown || !IsWindow()))
    {
        fw::ShowMessageBox(text, MB_OK);
        return;
    }
    {
        CTarnLocker::Guard hold(m_errorLock);
        const bool onScreen = m_bShowingError && text == m_shownError;
        if (onScreen || std::find(m_waitingErrors.begin(), m_waitingErrors.end(), text) !=
                            m_waitingErrors.end())
            return;
        m_waitingErrors.push_back(text);
    }
    // The reporting thread may hold a filter's or the database's lock: it never waits for the
    // user, the user-interface thread shows the box with no lock held.
    Post(kWmShowError);
}

void CTallyView::ShowWaitingErrors()
{
    {
        CTarnLocker::Guard hold(m_errorLock);
        // The box on screen shows the rest when it closes.
        if (m_bShowingError)
            return;
        m_bShowingError = true;
    }
    for (;;)
    {
        {
            CTarnLocker::Guard hold(m_errorLock);
            if (m_waitingErrors.empty())
            {
                m_bShowingError = false;
                m_shownError.clear();
                return;
            }
            m_shownError = m_waitingErrors.front();
            m_waitingErrors.pop_front();
        }
        fw::ShowMessageBox(m_shownError, MB_OK);
    }
}

void CTallyView::OnError(const CTarnException& error)
{
    ReportException(error);
}

void CTallyView::OnDatabaseError(const CTarnException& error)
{
    ReportException(error);
}

// The engine's calls.

void CTallyView::AnalyzePacket(const PacketInfo& packet)
{
    PacketItem item;
    if (ParsePacket(packet, item))
        m_packetQueue.Push(item);
}

void CTallyView::OnResolved(uint32_t address, const std::string&)
{
    // Synchronous: the resolver waits until the row shows the name. The shutdown clears this
    // listener before the window goes.
    SendMessageW(m_hWnd, kWmHostResolved, WPARAM(address), 0);
}

// Messages.

bool CTallyView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_COMMAND:
        // Suspend and Resume are the frame's: one that reaches this window (from a context menu
        // it owns) goes there, and the view itself has no handler for it.
        if (wParam == ID_FILTER_SUSPEND || wParam == ID_FILTER_RESUME)
            SendMessageW(GetOwnerOrParent(), message, wParam, lParam);
        return false;
    case WM_CONTEXTMENU:
        OnContextMenu(reinterpret_cast<HWND>(wParam),
                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = 0;
        return true;
    case kWmHostResolved:
        OnHostResolved(static_cast<uint32_t>(wParam));
        result = 0;
        return true;
    case kWmApplyViewOptions:
        OnApplyViewOptions();
        result = 0;
        return true;
    case kWmShowError:
        ShowWaitingErrors();
        result = 0;
        return true;
    case WM_ENDSESSION:
        // The frame destroys itself as well when the session ends; nothing stops otherwise.
        if (wParam)
            Shutdown();
        return false;
    }
    return fw::View::OnMessage(message, wParam, lParam, result);
}

bool CTallyView::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer)
        RefreshCounts();
    else if (id == kAutoSaveTimer)
        m_saver.RequestSave();
    return false;
}

bool CTallyView::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom == kFilterListId && header.code == NM_CLICK)
    {
        ShowFilterDetails(false);
        result = 0;
        return true;
    }
    if (header.idFrom == kFilterListId && header.code == NM_DBLCLK)
    {
        OnFilterEdit();
        result = 0;
        return true;
    }
    const bool fromList = header.idFrom == kFilterListId || header.idFrom == kHostListId ||
                          header.idFrom == kHistoryListId;
    if (fromList && (header.code == HDN_ITEMCLICKW || header.code == HDN_ITEMCLICKA))
    {
        OnHeaderItemClick(reinterpret_cast<const NMHEADERW&>(header));
        result = 0;
        return true;
    }
    return fw::View::OnNotify(header, result);
}

bool CTallyView::OnCommand(UINT id, UINT code, HWND control)
{
    if (id == ID_SPLIT_WINDOW && !control)
    {
        OnSplitWindow();
        return true;
    }
    if (id == ID_GENERATE_REPORT && !control)
    {
        OnGenerateReport();
        return true;
    }
    if (!control && RunViewCommand(id))
        return true;
    return fw::View::OnCommand(id, code, control);
}

bool CTallyView::OnUpdateCommand(fw::CmdUI& ui)
{
    if (ui.GetId() == ID_SPLIT_WINDOW)
    {
        ui.SetCheck(g_Settings.S_Show ? 1 : 0);
        return true;
    }
    if (ui.GetId() == ID_GENERATE_REPORT)
        return true;
    switch (ui.GetId())
    {
    case ID_FILTER_ADD:
    case ID_FILTER_EDIT:
    case ID_FILTER_CLONE:
        return HasFilterSheet();
    case ID_CLEAR_CAPTURED_IP:
    case ID_CLEAR_HISTORY:
        ui.Enable(GetSelectedFilter() != nullptr);
        return true;
    case ID_FILTER_REMOVE:
    case ID_FILTER_RESET:
    case ID_FILTER_RESET_ALL:
    case ID_EXCLUDE_IP:
    case ID_INCLUDE_IP:
    case ID_SOCIAL_PAGE1:
    case ID_SOCIAL_PAGE2:
    case ID_EDIT_COPY:
    case ID_COPY_IP:
    case ID_COPY_HOSTNAME:
        return true;
    }
    return fw::View::OnUpdateCommand(ui);
}

Filter* CTallyView::GetSelectedFilter()
{
    if (!m_filterList.IsWindow())
        return nullptr;
    const int row = static_cast<int>(m_filterList.Send(LVM_GETSELECTIONMARK));
    if (row < 0 || row >= m_filterList.GetItemCount())
        return nullptr;
    return static_cast<Filter*>(m_filterList.GetItemData(row, 0));
}

void CTallyView::ToggleFilterSuspend()
{
    const int row = static_cast<int>(m_filterList.Send(LVM_GETSELECTIONMARK));
    auto* filter = static_cast<CFilter*>(GetSelectedFilter());
    if (!filter)
        return;
    bool enabled;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        filter->SetEnabled(!filter->IsEnabled());
        enabled = filter->IsEnabled();
    }
    m_filterList.SetItemImage(row, 1, enabled ? kImageRunning : kImagePaused);
    m_filterList.Send(LVM_UPDATE, WPARAM(row));
}
