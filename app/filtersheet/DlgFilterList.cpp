// The IP Filter page: fields, the working rules and their list, and the accepting step.
#include "DlgFilterList.h"

#include "DataExchange.h"
#include "DlgFilterRules.h"
#include "TarnLocker.h"
#include "resource.h"

#include <memory>

namespace
{
// Compares addresses in network byte order as numbers with the first octet most significant.
uint32_t HostOrder(uint32_t address)
{
    return (address & 0xFF) << 24 | (address & 0xFF00) << 8 | (address >> 8 & 0xFF00) |
           address >> 24;
}
} // namespace

CDlgFilterList::CDlgFilterList() : PropertyPage(IDD_FILTER_LIST, PSP_HASHELP)
{
    m_typeNames = {{IFilterParamIp::kAddress, L"IP address"},
                   {IFilterParamIp::kRange, L"IP range"},
                   {IFilterParamIp::kSubnet, L"Subnet"}};
}

void CDlgFilterList::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_FILTER_IP_RULES, m_list);
    dx.Text(IDC_FILTER_FIRST, m_strFirst);
    dx.Text(IDC_FILTER_SECOND, m_strSecond);
    dx.ComboIndex(IDC_FILTER_TYPE, m_nType);
    dx.ComboIndex(IDC_FILTER_ACTION, m_nAction);
}

bool CDlgFilterList::OnInitDialog()
{
    const HWND type = GetDlgItem(IDC_FILTER_TYPE);
    for (const auto& [key, name] : m_typeNames)
        SendMessageW(type, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    const HWND action = GetDlgItem(IDC_FILTER_ACTION);
    SendMessageW(action, CB_ADDSTRING, 0, LPARAM(L"Exclude"));
    SendMessageW(action, CB_ADDSTRING, 0, LPARAM(L"Include"));
    // Writes the fields: "IP address" and "Include" selected, both texts empty.
    PropertyPage::OnInitDialog();

    SetUpRuleList(m_list, L"IP", L"Filter");
    LoadRules();
    UpdateLabels();
    return true;
}

void CDlgFilterList::LoadRules()
{
    if (m_bNew || !m_pFilter)
        return;
    {
        CTarnLocker::Guard hold(m_pFilter->GetLock());
        for (int i = 0; i < m_pFilter->GetParamIpCount(); ++i)
        {
            const IFilterParamIp* source = m_pFilter->GetParamIp(i);
            CFilterParamIp rule;
            rule.SetType(source->GetType());
            rule.SetIp1(source->GetIp1());
            rule.SetIp2(source->GetIp2());
            rule.SetAction(source->GetAction());
            m_rules.push_back(rule);
        }
    }
    for (const CFilterParamIp& rule : m_rules)
        AddRuleItem(rule);
}

void CDlgFilterList::AddRuleItem(const CFilterParamIp& rule)
{
    const auto name = m_typeNames.find(rule.GetType());
    const int row = m_list.AddItem(name == m_typeNames.end() ? L"" : name->second);
    std::wstring address;
    switch (rule.GetType())
    {
    case IFilterParamIp::kAddress:
        address = AddressText(rule.GetIp1());
        break;
    case IFilterParamIp::kRange:
        address = AddressText(rule.GetIp1()) + L" - " + AddressText(rule.GetIp2());
        break;
    case IFilterParamIp::kSubnet:
        address = AddressText(rule.GetIp1()) + L" / " + AddressText(rule.GetIp2());
        break;
    }
    m_list.SetItemText(row, 1, address);
    m_list.SetItemText(row, 2, rule.GetAction() != 0 ? L"Include" : L"Exclude");
    m_list.EnsureVisible(row);
}

void CDlgFilterList::UpdateLabels()
{
    const int type = int(SendDlgItemMessageW(m_hWnd, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0));
    SetDlgItemTextW(m_hWnd, IDC_FILTER_FIRST_LABEL,
                    type == IFilterParamIp::kRange ? L"From IP:" : L"IP Address:");
    SetDlgItemTextW(m_hWnd, IDC_FILTER_SECOND_LABEL,
                    type == IFilterParamIp::kSubnet ? L"Mask:" : L"To IP:");
    EnableWindow(GetDlgItem(IDC_FILTER_FIRST_LABEL), TRUE);
    EnableWindow(GetDlgItem(IDC_FILTER_FIRST), TRUE);
    const BOOL second = type != IFilterParamIp::kAddress;
    EnableWindow(GetDlgItem(IDC_FILTER_SECOND_LABEL), second);
    EnableWindow(GetDlgItem(IDC_FILTER_SECOND), second);
}

void CDlgFilterList::Refuse(int id, const wchar_t* message)
{
    fw::DataExchange dx(m_hWnd, true);
    dx.Fail(id, message);
}

void CDlgFilterList::OnAdd()
{
    UpdateData(true);
    if (m_strFirst.empty())
    {
        ::SetFocus(GetDlgItem(IDC_FILTER_FIRST));
        return;
    }
    // Text that is not an address is refused rather than taken as 255.255.255.255, and only the
    // four-part form counts: "24" would otherwise be the mask 0.0.0.24.
    uint32_t first = 0;
    if (!ParseDottedAddress(m_strFirst, first))
    {
        Refuse(IDC_FILTER_FIRST, L"Invalid IP address");
        return;
    }
    // An address rule keeps 0 as its second value, as the rule and the database expect.
    uint32_t second = 0;
    switch (m_nType)
    {
    case IFilterParamIp::kRange:
        if (!ParseDottedAddress(m_strSecond, second) || HostOrder(first) >= HostOrder(second))
        {
            Refuse(IDC_FILTER_SECOND, L"Invalid IP range");
            return;
        }
        break;
    case IFilterParamIp::kSubnet:
        if (!ParseDottedAddress(m_strSecond, second))
        {
            Refuse(IDC_FILTER_SECOND, L"Invalid subnet mask");
            return;
        }
        break;
    }
    CFilterParamIp rule;
    rule.SetType(m_nType);
    rule.SetIp1(first);
    rule.SetIp2(second);
    rule.SetAction(m_nAction);
    m_rules.push_back(rule);
    AddRuleItem(rule);
}

void CDlgFilterList::OnRemove()
{
    RemoveSelectedRules(m_list, m_rules);
}

void CDlgFilterList::OnDblclkList(int row)
{
    if (row < 0 || size_t(row) >= m_rules.size())
        return;
    const CFilterParamIp& rule = m_rules[size_t(row)];
    m_strFirst = AddressText(rule.GetIp1());
    if (rule.GetType() == IFilterParamIp::kRange || rule.GetType() == IFilterParamIp::kSubnet)
        m_strSecond = AddressText(rule.GetIp2());
    // The rule's own type is selected too, so the fields are labelled for what they hold.
    if (rule.GetType() >= IFilterParamIp::kAddress && rule.GetType() <= IFilterParamIp::kSubnet)
        m_nType = rule.GetType();
    m_nAction = rule.GetAction() != 0 ? IFilterParamIp::kInclude : IFilterParamIp::kExclude;
    UpdateData(false);
    UpdateLabels();
}

void CDlgFilterList::OnOK()
{
    if (!m_pFilter)
        return;
    CTarnLocker::Guard hold(m_pFilter->GetLock());
    m_pFilter->ClearParamsIp();
    for (const CFilterParamIp& rule : m_rules)
    {
        std::unique_ptr<IFilterParamIp> copy = m_pFilter->CreateParamIp();
        copy->SetType(rule.GetType());
        copy->SetIp1(rule.GetIp1());
        copy->SetIp2(rule.GetIp2());
        copy->SetAction(rule.GetAction());
        m_pFilter->AddParamIp(std::move(copy));
    }
}

bool CDlgFilterList::OnCommand(UINT id, UINT code, HWND control)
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

bool CDlgFilterList::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom == IDC_FILTER_IP_RULES && header.code == NM_DBLCLK)
    {
        // The row the list found under the pointer; -1 for a click on no row.
        OnDblclkList(reinterpret_cast<NMITEMACTIVATE&>(header).iItem);
        result = 0;
        return true;
    }
    return PropertyPage::OnNotify(header, result);
}
