// The main view: the filter list above, the "Captured IP" and "History" tabs below, and the object
// that ties the engine and storage together at run time. Its first update loads the country files
// and the database, starts the resolver, the saver, the packet worker, capture and the address
// watcher; its timers refresh the counts and wake the saver; its window's end stops everything
// and saves. It is the packet sink of every capture thread and the error routine of every
// subsystem.
#pragma once

#include "DatabaseListener.h"
#include "DatabaseSaver.h"
#include "ExtListCtrl.h"
#include "ExtTabCtrl.h"
#include "Filter.h"
#include "IpAddrTable.h"
#include "PacketAnalyzer.h"
#include "PacketQueue.h"
#include "PacketWorker.h"
#include "PendingHosts.h"
#include "ReportOrder.h"
#include "ResolveListener.h"
#include "TarnLocker.h"
#include "TarnSplitter.h"
#include "TarnThread.h"
#include "View.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

// Where the view finds its files and whether it opens the adapters; the program takes the
// defaults, tests point it elsewhere and feed packets through the sink themselves.
struct ViewEnvironment
{
    std::wstring databasePath;  // empty: GetDatabasePath()
    std::wstring countryFolder; // empty: the program's folder
    bool openAdapters = true;
    bool checkDriver = true; // when Adapter_CheckDriver is set
};

class CTallyView : public fw::View,
                   public IPacketAnalyzer,
                   public IResolveListener,
                   public IDatabaseListener
{
public:
    // Private messages of the view.
    static constexpr UINT kWmHostResolved = WM_USER + 3; // wParam: the address (network order)
    static constexpr UINT kWmApplyViewOptions = WM_USER + 4;
    static constexpr UINT kWmShowError = WM_USER + 7; // an error waits for its message box
    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT_PTR kAutoSaveTimer = 2;
    static constexpr UINT kRefreshMs = 1000;
    static constexpr size_t kHostsPerTick = 100;
    // Control ids of the view's children.
    static constexpr UINT kFilterListId = 100;
    static constexpr UINT kHostListId = 101;
    static constexpr UINT kHistoryListId = 102;
    static constexpr UINT kTabCtrlId = 103;
    static constexpr UINT kSplitterId = 33;
    // Images of the filter list's name cell (bitmap 130).
    static constexpr int kImageRunning = 0;
    static constexpr int kImagePaused = 1;

    explicit CTallyView(ViewEnvironment environment = {});
    ~CTallyView() override;

    void OnInitialUpdate() override;

    // The filter of the row that the filter list marks as selected, or null.
    Filter* GetSelectedFilter();
    // Suspends an enabled selected filter, resumes a suspended one.
    void ToggleFilterSuspend();
    // Fills both detail lists with the selected filter's hosts and days, unless that filter is
    // shown already and force is clear.
    void ShowFilterDetails(bool force);
    // Starts or stops the periodic save as DB_AutoSaveEnabled and DB_AutoSave say.
    void UpdateAutoSave();
    bool IsAutoSaveRunning() const { return m_saver.IsRunning(); }
    // Stops every thread and timer and saves; safe to call more than once.
    void Shutdown();

    // The error routine: shows the exception's text when its flag asks for it, in a message box
    // on the user-interface thread, one at a time; any thread may call it.
    void ReportException(const CTarnException& error);

    // IPacketAnalyzer, on the capture threads.
    void AnalyzePacket(const PacketInfo& packet) override;
    void OnError(const CTarnException& error) override;
    // IResolveListener, on the resolver thread.
    void OnResolved(uint32_t address, const std::string& name) override;
    // IDatabaseListener, on the thread of the failed operation.
    void OnDatabaseError(const CTarnException& error) override;

    CExtListCtrl& GetFilterList() { return m_filterList; }
    CExtListCtrl& GetHostList() { return m_hostList; }
    CExtListCtrl& GetHistoryList() { return m_historyList; }
    CExtTabCtrl& GetTabCtrl() { return m_tabCtrl; }
    CTarnSplitter& GetSplitter() { return m_splitter; }
    Filter* GetShownFilter() const { return m_pShownFilter; }
    CPendingHosts& GetPendingHosts() { return m_pendingHosts; }

    // The rows of the filter list (used by the refresh and by the commands).
    void AddFilterItem(Filter* filter);
    void UpdateFilterItem(int row);
    // Rewrites a row's name, address and image from its filter, then its counts.
    void RewriteFilterItem(int row);
    // One host's row (and the row of the day of its last packet), appended when new; hosts of
    // other filters than the one shown are ignored.
    void UpdateHostItem(CFilterHost* host);
    void UpdateHistoryItem(HistoryItem* day);
    // Empties both detail lists, taking their hosts out of the pending set.
    void ClearFilterDetails();

    // Runs the filter sheet modally, owned by owner (the main frame, which stays disabled while
    // it runs), on filter with its new-filter flag isNew. For Add, filter is null: the sheet
    // creates and registers the filter, hands it back in created on IDOK and removes it again on
    // Cancel. Returns IDOK or IDCANCEL. The program runs CFilterSheet; tests put a runner of
    // their own in its place. Without a runner Add, Edit and Clone are not offered.
    using FilterSheetRunner = INT_PTR (*)(HWND owner, CFilter* filter, bool isNew,
                                          CFilter*& created);
    // Installs the runner and returns the one before.
    static FilterSheetRunner SetFilterSheetRunner(FilterSheetRunner runner);
    static bool HasFilterSheet();
    void OnFilterAdd();
    void OnFilterEdit(); // also a double click on the filter list
    void OnFilterClone();

    // The filter commands. Each acts on the selected filter (Exclude and Include on the host
    // selected in the "Captured IP" list) and does nothing without one.
    void OnFilterRemove();
    void OnFilterReset();
    void OnFilterResetAll();
    void OnClearCapturedIp();
    void OnClearHistory();
    void OnExcludeIp();
    void OnIncludeIp();
    // Appends a one-address rule (action IFilterParamIp::kExclude or kInclude) to the filter
    // whose hosts the lists show, and saves its rules.
    void AddIpRule(uint32_t address, int action);
    void OnSocialPage1();
    void OnSocialPage2();
    // The context menus: "&Filter" over the filter list, "&Edit" over the "Captured IP" list.
    void OnContextMenu(HWND window, POINT screenPoint);

    // Sorting: a header click of one of the three lists sorts it by that column, the direction
    // flipping with every click. CompareItems takes the rows' data (a filter, host or day) and
    // answers -1, 0 or 1 for the list and column of the last click.
    void OnHeaderItemClick(const NMHEADERW& header);
    int CompareItems(const void* a, const void* b) const;
    CExtListCtrl* GetSortList() const { return m_pSortList; }
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }

    // Copy (the selected host's row, cells joined by "; "), Copy IP, Copy Hostname.
    void OnEditCopy();
    void OnCopyIp();
    void OnCopyHostname();
    // Places text on the clipboard as CF_UNICODETEXT; an empty text leaves the clipboard alone.
    void CopyToClipboard(const std::wstring& text);

    // Generate Report (32807): the report dialog and the save dialog, then GenerateReport.
    void OnGenerateReport();
    // Writes the report of the chosen filters (CSV exports when path's extension is "csv", else
    // HTML pages) with its rows in order; false when not every file was written.
    bool GenerateReport(const std::vector<Filter*>& chosen, const std::wstring& path,
                        const ReportOrder& order);

protected:
    bool PreCreateWindow(CREATESTRUCTW& create) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnDestroy() override;
    bool OnSize(UINT type, int cx, int cy) override;
    bool OnTimer(UINT_PTR id) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnUpdateCommand(fw::CmdUI& ui) override;

private:
    void CreateFilterList();
    void LoadCountryFiles();
    void LoadFilters();
    void CreateDetailTabs();
    void CreateSplitter();
    bool StartPacketWorker();
    void StartCapture();
    void LayoutPanes();
    void OnSplitWindow();
    void OnHostResolved(uint32_t address);
    void OnApplyViewOptions();
    // Timer 1: every row's counts, then at most kHostsPerTick pending hosts.
    void RefreshCounts();
    void QueueError(const std::wstring& text);
    // Runs a command of the view; false when the id is none of them.
    bool RunViewCommand(UINT id);
    CFilterHost* GetSelectedHost();
    // The sort keys of every row of the list being sorted, taken before the sort (under the lock
    // of what they count) so that a comparison reads no field another thread writes.
    struct SortKey
    {
        int group = 0; // compared first
        double number = 0;
        std::wstring text;
    };
    void TakeSortKeys(CExtListCtrl& list);
    SortKey MakeSortKey(CExtListCtrl& list, int row, const void* data) const;
    void ShowWaitingErrors();

    CIpAddrTable m_ipTable;
    CPacketQueue m_packetQueue;
    CPendingHosts m_pendingHosts;
    CPacketWorker m_worker;
    CTarnThread m_workerThread;
    Filter* m_pShownFilter = nullptr;
    bool m_bResolverStarted = false;
    CDatabaseSaver m_saver;
    CExtListCtrl m_filterList;
    CExtTabCtrl m_tabCtrl;
    CExtListCtrl m_historyList;
    CExtListCtrl m_hostList;
    CTarnSplitter m_splitter;
    int m_nSortColumn = 0;
    CExtListCtrl* m_pSortList = &m_hostList;
    bool m_bSortAscending = false;
    std::unordered_map<const void*, SortKey> m_sortKeys; // only during a sort

    ViewEnvironment m_environment;
    bool m_bStarted = false; // the first update has run
    bool m_bShutDown = false;
    DWORD m_nUiThreadId;

    // Errors reported by any thread wait here for the user-interface thread, which shows them
    // one at a time; a text already waiting or on screen is not queued again.
    CTarnLocker m_errorLock;
    std::deque<std::wstring> m_waitingErrors;
    std::wstring m_shownError;
    bool m_bShowingError = false;
};
