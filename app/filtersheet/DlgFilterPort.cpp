// The Port Filter page: fields, the working rules and their list, and the accepting step.
#include "DlgFilterPort.h"

#include "DataExchange.h"
#include "DlgFilterRules.h"
#include "TarnLocker.h"
#include "resource.h"

#include <memory>

namespace
{
const wchar_t kBadPort[] = L"Enter a port number between 0 and 65535.";

// A port as the filter keeps it: 16 bits in network byte order, zero-extended; the swap of the
// two bytes turns either order into the other.
int SwapPortBytes(int port)
{
    return ((port & 0xFF) << 8) | ((port >> 8) & 0xFF);
}

int NetworkPort(int port)
{
    return SwapPortBytes(port);
}

int HostPort(int port)
{
    return SwapPortBytes(port);
}
} // namespace

CDlgFilterPort::CDlgFilterPort() : PropertyPage(IDD_FILTER_PORT, PSP_HASHELP)
{
    m_typeNames = {{IFilterParamPort::kSingle, L"Single"}, {IFilterParamPort::kRange, L"Range"}};
}

void CDlgFilterPort::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_FILTER_PORT_RULES, m_list);
    dx.Text(IDC_FILTER_FIRST, m_strFirst);
    dx.Text(IDC_FILTER_SECOND, m_strSecond);
    dx.ComboIndex(IDC_FILTER_TYPE, m_nType);
    dx.ComboIndex(IDC_FILTER_ACTION, m_nAction);
}

bool CDlgFilterPort::OnInitDialog()
{
    const HWND type = GetDlgItem(IDC_FILTER_TYPE);
    for (const auto& [key, name] : m_typeNames)
        SendMessageW(type, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    const HWND action = GetDlgItem(IDC_FILTER_ACTION);
    SendMessageW(action, CB_ADDSTRING, 0, LPARAM(L"Exclude"));
    SendMessageW(action, CB_ADDSTRING, 0, LPARAM(L"Include"));
    // Writes the fields: "Single" and "Include" selected, both texts empty.
    PropertyPage::OnInitDialog();

    SetUpRuleList(m_list, L"Port", L"PortFilter");
    LoadRules();
    UpdateLabels();
    return true;
}

void CDlgFilterPort::LoadRules()
{
    if (m_bNew || !m_pFilter)
        return;
    {
        CTarnLocker::Guard hold(m_pFilter->GetLock());
        for (int i = 0; i < m_pFilter->GetParamPortCount(); ++i)
        {
            const IFilterParamPort* source = m_pFilter->GetParamPort(i);
            CFilterParamPort rule;
            rule.SetType(source->GetType());
            rule.SetPort1(source->GetPort1());
            rule.SetPort2(source->GetPort2());
            rule.SetAction(source->GetAction());
            m_rules.push_back(rule);
        }
    }
    for (const CFilterParamPort& rule : m_rules)
        AddRuleItem(rule);
}

void CDlgFilterPort::AddRuleItem(const CFilterParamPort& rule)
{
    const auto name = m_typeNames.find(rule.GetType());
    const int row = m_list.AddItem(name == m_typeNames.end() ? L"" : name->second);
    std::wstring ports;
    if (rule.GetType() == IFilterParamPort::kSingle)
        ports = std::to_wstring(HostPort(rule.GetPort1()));
    else if (rule.GetType() == IFilterParamPort::kRange)
        ports = std::to_wstring(HostPort(rule.GetPort1())) + L" - " +
                std::to_wstring(HostPort(rule.GetPort2()));
    m_list.SetItemText(row, 1, ports);
    m_list.SetItemText(row, 2, rule.GetAction() != 0 ? L"Include" : L"Exclude");
    m_list.EnsureVisible(row);
}

void CDlgFilterPort::UpdateLabels()
{
    const int type = int(SendDlgItemMessageW(m_hWnd, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0));
    SetDlgItemTextW(m_hWnd, IDC_FILTER_FIRST_LABEL,
                    type == IFilterParamPort::kRange ? L"From:" : L"Port:");
    EnableWindow(GetDlgItem(IDC_FILTER_FIRST_LABEL), TRUE);
    EnableWindow(GetDlgItem(IDC_FILTER_FIRST), TRUE);
    const BOOL second = type != IFilterParamPort::kSingle;
    EnableWindow(GetDlgItem(IDC_FILTER_SECOND_LABEL), second);
    EnableWindow(GetDlgItem(IDC_FILTER_SECOND), second);
}

void CDlgFilterPort::Refuse(int id, const wchar_t* message)
{
    fw::DataExchange dx(m_hWnd, true);
    dx.Fail(id, message);
}

void CDlgFilterPort::OnAdd()
{
    UpdateData(true);
    if (m_strFirst.empty())
    {
        ::SetFocus(GetDlgItem(IDC_FILTER_FIRST));
        return;
    }
    // Ports outside 0 to 65535 are refused rather than cut to their low 16 bits.
    int first = 0;
    if (!ParsePort(m_strFirst, first))
    {
        Refuse(IDC_FILTER_FIRST, kBadPort);
        return;
    }
    int second = 0;
    if (m_nType == IFilterParamPort::kRange)
    {
        if (m_strSecond.empty())
        {
            Refuse(IDC_FILTER_SECOND, L"Invalid port range");
            return;
        }
        if (!ParsePort(m_strSecond, second))
        {
            Refuse(IDC_FILTER_SECOND, kBadPort);
            return;
        }
        if (second <= first)
        {
            Refuse(IDC_FILTER_SECOND, L"Invalid port range");
            return;
        }
    }
    CFilterParamPort rule;
    rule.SetType(m_nType);
    rule.SetPort1(NetworkPort(first));
    rule.SetPort2(NetworkPort(second));
    rule.SetAction(m_nAction);
    m_rules.push_back(rule);
    AddRuleItem(rule);
}

void CDlgFilterPort::OnRemove()
{
    RemoveSelectedRules(m_list, m_rules);
}

void CDlgFilterPort::OnDblclkList(int row)
{
    if (row < 0 || size_t(row) >= m_rules.size())
        return;
    const CFilterParamPort& rule = m_rules[size_t(row)];
    m_strFirst = std::to_wstring(HostPort(rule.GetPort1()));
    if (rule.GetType() == IFilterParamPort::kRange)
        m_strSecond = std::to_wstring(HostPort(rule.GetPort2()));
    // The rule's own type is selected too, so the fields are labelled for what they hold.
    if (rule.GetType() == IFilterParamPort::kSingle || rule.GetType() == IFilterParamPort::kRange)
        m_nType = rule.GetType();
    m_nAction = rule.GetAction() != 0 ? 1 : 0;
    UpdateData(false);
    UpdateLabels();
}

void CDlgFilterPort::OnOK()
{
    if (!m_pFilter)
        return;
    CTarnLocker::Guard hold(m_pFilter->GetLock());
    m_pFilter->ClearParamsPort();
    for (const CFilterParamPort& rule : m_rules)
    {
        std::unique_ptr<IFilterParamPort> copy = m_pFilter->CreateParamPort();
        copy->SetType(rule.GetType());
        copy->SetPort1(rule.GetPort1());
        copy->SetPort2(rule.GetPort2());
        copy->SetAction(rule.GetAction());
        m_pFilter->AddParamPort(std::move(copy));
    }
}

bool CDlgFilterPort::OnCommand(UINT id, UINT code, HWND control)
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

bool CDlgFilterPort::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.idFrom == IDC_FILTER_PORT_RULES && header.code == NM_DBLCLK)
    {
        // The row the list found under the pointer; -1 for a click on no row.
        OnDblclkList(reinterpret_cast<NMITEMACTIVATE&>(header).iItem);
        result = 0;
        return true;
    }
    return PropertyPage::OnNotify(header, result);
}
