// The filter sheet's rule page, over one kind of rule: a working copy of the edited filter's
// rules of that kind, entered in the page's fields, added at the end, copied back into the fields
// by a double click, removed; the filter's rules are replaced by the copy when the sheet is
// accepted. The IP Filter page (DlgFilterList.h) and the Port Filter page (DlgFilterPort.h) are
// this page over their kind.
#pragma once

#include "DataExchange.h"
#include "DlgFilterRules.h"
#include "ExtListCtrl.h"
#include "Filter.h"
#include "PropertyPage.h"
#include "TarnLocker.h"
#include "resource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Why the fields make no rule: the field to correct and the message that says so.
struct RuleRefusal
{
    int field = 0;
    const wchar_t* message = nullptr;
};

// Kind describes the rules (see IpRules and PortRules): their types, the filter's list of them,
// their two values as text and the reading of the fields.
template <class Kind> class CDlgFilterRulePage : public fw::PropertyPage
{
public:
    using Rule = typename Kind::Rule;

    CDlgFilterRulePage() : PropertyPage(Kind::kDialog, PSP_HASHELP), m_typeNames(Kind::TypeNames())
    {
    }

    // The filter the page edits (not owned) and whether the sheet has just created it.
    void SetFilter(CFilter* filter, bool isNew)
    {
        m_pFilter = filter;
        m_bNew = isNew;
    }
    const std::vector<Rule>& GetRules() const { return m_rules; }

    bool OnInitDialog() override;
    void OnOK() override;

    void OnAdd();
    void OnRemove() { RemoveSelectedRules(m_list, m_rules); }
    void OnSelchangeType() { UpdateLabels(); }
    void OnDblclkList(int row);

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    // The action list's items: "Exclude", then "Include".
    static constexpr int kInclude = 1;

    void UpdateLabels();
    void LoadRules();
    void AddRuleItem(const Rule& rule);
    // Column 1 of a rule's row: its values, empty for a type without a name.
    std::wstring ValuesText(const Rule& rule) const;
    bool IsKnownType(int type) const { return m_typeNames.count(type) != 0; }
    // Shows message and puts the focus on the field (its text selected).
    void Refuse(int id, const wchar_t* message);

    template <class From, class To> static void CopyRule(const From& from, To& to)
    {
        to.SetType(from.GetType());
        Kind::CopyValues(from, to);
        to.SetAction(from.GetAction());
    }

    CExtListCtrl m_list;
    std::wstring m_strFirst;
    std::wstring m_strSecond;
    int m_nType = Kind::kPlainType;
    int m_nAction = kInclude;
    std::map<int, std::wstring> m_typeNames;
    std::vector<Rule> m_rules;
    CFilter* m_pFilter = nullptr;
    bool m_bNew = false;
};

template <class Kind> void CDlgFilterRulePage<Kind>::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(Kind::kList, m_list);
    dx.Text(IDC_FILTER_FIRST, m_strFirst);
    dx.Text(IDC_FILTER_SECOND, m_strSecond);
    dx.ComboIndex(IDC_FILTER_TYPE, m_nType);
    dx.ComboIndex(IDC_FILTER_ACTION, m_nAction);
}

template <class Kind> bool CDlgFilterRulePage<Kind>::OnInitDialog()
{
    const HWND type = GetDlgItem(IDC_FILTER_TYPE);
    for (const auto& [key, name] : m_typeNames)
        SendMessageW(type, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    const HWND action = GetDlgItem(IDC_FILTER_ACTION);
    SendMessageW(action, CB_ADDSTRING, 0, LPARAM(L"Exclude"));
    SendMessageW(action, CB_ADDSTRING, 0, LPARAM(L"Include"));
    // Writes the fields: the plain type and "Include" selected, both texts empty.
    PropertyPage::OnInitDialog();

    SetUpRuleList(m_list, Kind::kHeading, Kind::kSection);
    LoadRules();
    UpdateLabels();
    return true;
}

template <class Kind> void CDlgFilterRulePage<Kind>::LoadRules()
{
    if (m_bNew || !m_pFilter)
        return;
    {
        CTarnLocker::Guard hold(m_pFilter->GetLock());
        for (int i = 0; i < Kind::Count(*m_pFilter); ++i)
        {
            Rule rule;
            CopyRule(*Kind::At(*m_pFilter, i), rule);
            m_rules.push_back(rule);
        }
    }
    for (const Rule& rule : m_rules)
        AddRuleItem(rule);
}

template <class Kind> std::wstring CDlgFilterRulePage<Kind>::ValuesText(const Rule& rule) const
{
    const int type = rule.GetType();
    if (!IsKnownType(type))
        return {};
    std::wstring text = Kind::FirstText(rule);
    if (type != Kind::kPlainType)
        text += Kind::Separator(type) + Kind::SecondText(rule);
    return text;
}

template <class Kind> void CDlgFilterRulePage<Kind>::AddRuleItem(const Rule& rule)
{
    const auto name = m_typeNames.find(rule.GetType());
    const int row = m_list.AddItem(name == m_typeNames.end() ? L"" : name->second);
    m_list.SetItemText(row, 1, ValuesText(rule));
    m_list.SetItemText(row, 2, rule.GetAction() != 0 ? L"Include" : L"Exclude");
    m_list.EnsureVisible(row);
}

template <class Kind> void CDlgFilterRulePage<Kind>::UpdateLabels()
{
    const int type = int(SendDlgItemMessageW(m_hWnd, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0));
    SetDlgItemTextW(m_hWnd, IDC_FILTER_FIRST_LABEL, Kind::FirstLabel(type));
    if (const wchar_t* label = Kind::SecondLabel(type))
        SetDlgItemTextW(m_hWnd, IDC_FILTER_SECOND_LABEL, label);
    EnableWindow(GetDlgItem(IDC_FILTER_FIRST_LABEL), TRUE);
    EnableWindow(GetDlgItem(IDC_FILTER_FIRST), TRUE);
    const BOOL second = type != Kind::kPlainType;
    EnableWindow(GetDlgItem(IDC_FILTER_SECOND_LABEL), second);
    EnableWindow(GetDlgItem(IDC_FILTER_SECOND), second);
}

template <class Kind> void CDlgFilterRulePage<Kind>::Refuse(int id, const wchar_t* message)
{
    fw::DataExchange dx(m_hWnd, true);
    dx.Fail(id, message);
}

template <class Kind> void CDlgFilterRulePage<Kind>::OnAdd()
{
    UpdateData(true);
    if (m_strFirst.empty())
    {
        ::SetFocus(GetDlgItem(IDC_FILTER_FIRST));
        return;
    }
    Rule rule;
    RuleRefusal refusal;
    if (!Kind::ReadValues(m_nType, m_strFirst, m_strSecond, rule, refusal))
    {
        Refuse(refusal.field, refusal.message);
        return;
    }
    rule.SetType(m_nType);
    rule.SetAction(m_nAction);
    m_rules.push_back(rule);
    AddRuleItem(rule);
}

template <class Kind> void CDlgFilterRulePage<Kind>::OnDblclkList(int row)
{
    if (row < 0 || size_t(row) >= m_rules.size())
        return;
    const Rule& rule = m_rules[size_t(row)];
    const int type = rule.GetType();
    m_strFirst = Kind::FirstText(rule);
    // A rule of the plain type leaves the second text as it is.
    if (IsKnownType(type) && type != Kind::kPlainType)
        m_strSecond = Kind::SecondText(rule);
    // The rule's own type is selected too, so the fields are labelled for what they hold.
    if (IsKnownType(type))
        m_nType = type;
    m_nAction = rule.GetAction() != 0 ? kInclude : 0;
    UpdateData(false);
    UpdateLabels();
}

template <class Kind> void CDlgFilterRulePage<Kind>::OnOK()
{
    if (!m_pFilter)
        return;
    CTarnLocker::Guard hold(m_pFilter->GetLock());
    Kind::Clear(*m_pFilter);
    for (const Rule& rule : m_rules)
    {
        auto copy = Kind::Create(*m_pFilter);
        CopyRule(rule, *copy);
        Kind::Add(*m_pFilter, std::move(copy));
    }
}

template <class Kind> bool CDlgFilterRulePage<Kind>::OnCommand(UINT id, UINT code, HWND control)
{
    if (id == IDC_FILTER_ADD && code == BN_CLICKED)
        OnAdd();
    else if (id == IDC_FILTER_REMOVE && code == BN_CLICKED)
        OnRemove();
    else if (id == IDC_FILTER_TYPE && code == CBN_SELCHANGE)
        OnSelchangeType();
    else
        return PropertyPage::OnCommand(id, code, control);
    return true;
}

template <class Kind> bool CDlgFilterRulePage<Kind>::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom == UINT_PTR(Kind::kList) && header.code == NM_DBLCLK)
    {
        // The row the list found under the pointer; -1 for a click on no row.
        OnDblclkList(reinterpret_cast<NMITEMACTIVATE&>(header).iItem);
        result = 0;
        return true;
    }
    return PropertyPage::OnNotify(header, result);
}
