// The "Traffic Report" dialog, the first step of the report command: which filters the report
// covers (every filter of the registry, ticked at first) and how its captured-host and day
// tables are sorted. The sort choices are kept in g_Settings for the next report; the chosen
// filters go to the report command only.
#pragma once

#include "Dialog.h"
#include "ExtListCtrl.h"

#include <vector>

class Filter;
class IFilterManager;

class CDlgTrafficReport : public fw::Dialog
{
public:
    // Lists the filters of registry (the program's registry by default); copies the four sort
    // choices from g_Settings.
    explicit CDlgTrafficReport(HWND parent = nullptr, IFilterManager* registry = nullptr);

    // After IDOK: the ticked filters in the list's order, and the four choices as indexes of
    // their lists (-1 for a list without a selection).
    const std::vector<Filter*>& GetChosenFilters() const { return m_chosen; }
    int GetHostColumn() const { return m_nHostColumn; }
    int GetHostDirection() const { return m_nHostAsc; }
    int GetHistoryColumn() const { return m_nHistoryColumn; }
    int GetHistoryDirection() const { return m_nHistoryAsc; }

    CExtListCtrl& GetFilterList() { return m_filterList; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FillFilterList();
    void FillCombo(UINT id, std::initializer_list<const wchar_t*> items, int selected);
    // Shows menu 181 at a screen point when the right click came from the filter list.
    void OnContextMenu(HWND from, POINT point);
    // Ticks every row, none, or the opposite of each row's tick.
    enum class Tick
    {
        kAll,
        kNone,
        kInvert,
    };
    void SetTicks(Tick tick);

    IFilterManager& m_registry;
    CExtListCtrl m_filterList;
    std::vector<Filter*> m_chosen; // owned by the registry
    int m_nHostAsc;
    int m_nHistoryAsc;
    int m_nHostColumn;
    int m_nHistoryColumn;
};
