// The filter sheet's IP Filter page: a working copy of the edited filter's IP rules, entered in
// the page's fields, added at the end, copied back into the fields by a double click, removed;
// the filter's rules are replaced by the copy when the sheet is accepted. Used by CFilterSheet.
#pragma once

#include "ExtListCtrl.h"
#include "Filter.h"
#include "PropertyPage.h"

#include <map>
#include <string>
#include <vector>

class CDlgFilterList : public fw::PropertyPage
{
public:
    CDlgFilterList();

    // The filter the page edits (not owned) and whether the sheet has just created it.
    void SetFilter(CFilter* filter, bool isNew)
    {
        m_pFilter = filter;
        m_bNew = isNew;
    }
    const std::vector<CFilterParamIp>& GetRules() const { return m_rules; }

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
    void AddRuleItem(const CFilterParamIp& rule);
    // Shows message and puts the focus on the field (its text selected).
    void Refuse(int id, const wchar_t* message);

    CExtListCtrl m_list;
    std::wstring m_strFirst;
    std::wstring m_strSecond;
    int m_nType = IFilterParamIp::kAddress;
    int m_nAction = IFilterParamIp::kInclude;
    std::map<int, std::wstring> m_typeNames;
    std::vector<CFilterParamIp> m_rules;
    CFilter* m_pFilter = nullptr;
    bool m_bNew = false;
};
