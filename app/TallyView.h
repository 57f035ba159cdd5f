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
#include "ResolveListener.h"
#include "TarnLocker.h"
#include "TarnSplitter.h"
#include "TarnThread.h"
#include "View.h"

#include <deque>
#include <string>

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
    // One host's row (and the row of the day of its last packet), appended when new; hosts of
    // other filters than the one shown are ignored.
    void UpdateHostItem(CFilterHost* host);
    void UpdateHistoryItem(HistoryItem* day);
    // Empties both detail lists, taking their hosts out of the pending set.
    void ClearFilterDetails();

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
