// The filter sheet's Port Filter page: a working copy of the edited filter's port rules (single
// ports and ranges), entered in the page's fields, added at the end, copied back into the fields
// by a double click, removed; the filter's rules are replaced by the copy when the sheet is
// accepted. Used by CFilterSheet.
#pragma once

#include "ExtListCtrl.h"
#include "Filter.h"
#include "PropertyPage.h"

#include <map>
#include <string>
#include <vector>

class CDlgFilterPort : public fw::PropertyPage
{
public:
    CDlgFilterPort();

    // The filter the page edits (not owned) and whether the sheet has just created it.
    void SetFilter(CFilter* filter, bool isNew)
    {
        m_pFilter = filter;
        m_bNew = isNew;
    }
    // Ports in network byte order, as the filter keeps them.
    const std::vector<CFilterParamPort>& GetRules() const { return m_rules; }

    bool OnInitDialog() override;
    void OnOK() override;

    void OnAdd();
    void OnRemove();
    void OnSelchangeType() { UpdateLabels(); }
    void OnDblclkList(int row);

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void UpdateLabels();
    void LoadRules();
    void AddRuleItem(const CFilterParamPort& rule);
    void Refuse(int id, const wchar_t* message);

    CExtListCtrl m_list;
    std::wstring m_strFirst;
    std::wstring m_strSecond;
    int m_nType = IFilterParamPort::kSingle;
    int m_nAction = 1; // Include
    std::map<int, std::wstring> m_typeNames;
    std::vector<CFilterParamPort> m_rules;
    CFilter* m_pFilter = nullptr;
    bool m_bNew = false;
};
