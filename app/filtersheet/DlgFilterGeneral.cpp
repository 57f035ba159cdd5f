// The General page: reading and writing the filter's name, host and store-hosts flag, the host
// type's display, and Select's look-up of a MAC address.
#include "DlgFilterGeneral.h"

#include "DataExchange.h"
#include "DlgFilterMac.h"
#include "DlgFilterRules.h"
#include "HostNameCache.h"
#include "IpAddress.h"
#include "MacAddress.h"
#include "MessageBox.h"
#include "TarnLocker.h"
#include "TextConversion.h"
#include "resource.h"

#include <iphlpapi.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
const wchar_t kNoMac[] = L"00-00-00-00-00-00";

// The default SendArpFunction, which passes the call straight to the system's SendARP.
DWORD SystemSendArp(uint32_t destination, uint32_t source, void* mac, ULONG* length)
{
    return SendARP(destination, source, mac, length);
}

// The function Select calls; it is stored as an atomic so that swapping it and reading it are each
// one atomic step.
std::atomic<CDlgFilterGeneral::SendArpFunction> g_sendArp{SystemSendArp};

// True when the text, converted to ANSI, parses as a MAC address (FromString returns 0), with the
// parsed bytes left in bytes.
bool IsMacText(const std::wstring& text, std::vector<uint8_t>& bytes)
{
    return MacAddress::FromString(ToAnsi(text), bytes) == 0;
}
} // namespace

CDlgFilterGeneral::SendArpFunction CDlgFilterGeneral::SetSendArp(SendArpFunction sendArp)
{
    // A null argument puts SystemSendArp back, so g_sendArp never holds null and OnSelectMac can
    // call it unchecked.
    return g_sendArp.exchange(sendArp ? sendArp : SystemSendArp);
}

CDlgFilterGeneral::CDlgFilterGeneral() : PropertyPage(IDD_FILTER_GENERAL, PSP_HASHELP)
{
}

void CDlgFilterGeneral::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_FILTER_GROUP_GENERAL, m_groupGeneral);
    dx.Control(IDC_FILTER_GROUP_HOST, m_groupHost);
    dx.Text(IDC_FILTER_NAME, m_strName);
    dx.Text(IDC_FILTER_ADDRESS, m_strAddress);
    dx.Check(IDC_FILTER_STORE_HOSTS, m_nStoreHosts);
}

bool CDlgFilterGeneral::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    const HWND type = GetDlgItem(IDC_FILTER_TYPE);
    // The item order must match the Filter host-type values, because m_nHostType is used directly
    // as the combo's index here and in OnSelchangeHostType.
    for (const wchar_t* name : {L"My computer", L"Custom IP", L"Custom MAC"})
        SendMessageW(type, CB_ADDSTRING, 0, LPARAM(name));

    // A new filter, or no filter, keeps the member defaults: My computer, store hosts on, empty
    // texts.
    if (!m_bNew && m_pFilter)
    {
        // Every field is read under the filter's lock, so the values come from one consistent
        // state.
        CTarnLocker::Guard hold(m_pFilter->GetLock());
        m_strAddress = AddressText(m_pFilter->GetIp());
        m_strName = FromUtf8(m_pFilter->GetName());
        m_nStoreHosts = m_pFilter->GetStoreHosts() ? 1 : 0;
        m_nHostType = m_pFilter->GetHostType();
        if (m_nHostType == Filter::kCustomMac)
            m_strAddress = FromAnsi(MacAddress::ToString(m_pFilter->GetMac()));
        UpdateData(false);
    }
    SendMessageW(type, CB_SETCURSEL, WPARAM(m_nHostType), 0);
    ApplyHostType();
    return true;
}

void CDlgFilterGeneral::ApplyHostType()
{
    SetDlgItemTextW(m_hWnd, IDC_FILTER_ADDRESS_LABEL,
                    m_nHostType == Filter::kCustomMac ? L"MAC Address:" : L"IP Address:");
    EnableWindow(GetDlgItem(IDC_FILTER_ADDRESS), m_nHostType != Filter::kMyComputer);
    ::ShowWindow(GetDlgItem(IDC_FILTER_SELECT_MAC),
                 m_nHostType == Filter::kCustomMac ? SW_SHOW : SW_HIDE);
}

void CDlgFilterGeneral::OnSelchangeHostType()
{
    // The typed name and address are read into the members first, before the type changes.
    UpdateData(true);
    m_nHostType = int(SendDlgItemMessageW(m_hWnd, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0));
    if (m_nHostType == Filter::kCustomMac)
        SetDlgItemTextW(m_hWnd, IDC_FILTER_ADDRESS, kNoMac);
    ApplyHostType();
}

bool CDlgFilterGeneral::AskHost(std::wstring& host)
{
    // Owned by the sheet, which stays disabled meanwhile: OK cannot apply the page under it.
    CDlgFilterMac box(::GetParent(m_hWnd));
    if (box.DoModal() != IDOK)
        return false;
    host = box.GetHost();
    return true;
}

bool CDlgFilterGeneral::ResolveHost(const std::wstring& host, uint32_t& address)
{
    return CHostNameCache::Instance().ResolveName(ToAnsi(host), address);
}

void CDlgFilterGeneral::OnSelectMac()
{
    std::wstring host;
    if (!AskHost(host))
        return;
    uint32_t address = CIpAddress(host.c_str()).GetValue();
    if (AddressText(address) != host && !ResolveHost(host, address))
    {
        fw::ShowMessageBox(L"Can't resolve: " + host, MB_OK);
        return;
    }
    uint8_t buffer[8] = {};
    // The call may fill up to 6 bytes of the 8-byte buffer; the vector below is still capped at
    // the buffer's size, whatever length comes back.
    ULONG length = 6;
    if (g_sendArp.load()(address, 0, buffer, &length) != NO_ERROR)
    {
        fw::ShowMessageBox(L"Detecting MAC address is failed.", MB_OK);
        // What a failed call left in the buffer is not an answer.
        length = 0;
    }
    const std::vector<uint8_t> mac(buffer, buffer + std::min<ULONG>(length, sizeof buffer));
    const std::string text = MacAddress::ToString(mac);
    // An empty conversion shows kNoMac in its place.
    SetDlgItemTextW(m_hWnd, IDC_FILTER_ADDRESS, text.empty() ? kNoMac : FromAnsi(text).c_str());
}

bool CDlgFilterGeneral::CheckHost()
{
    // In saving mode, Fail shows the message and focuses the field, and Failed reports whether any
    // check failed.
    fw::DataExchange dx(m_hWnd, true);
    // The type is taken from the combo itself, not from the member, which may be older.
    m_nHostType = int(SendDlgItemMessageW(m_hWnd, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0));
    std::vector<uint8_t> mac;
    // A host that is not an address would be stored as one that never counts.
    if (m_nHostType == Filter::kCustomIp && !ParseDottedAddress(m_strAddress, m_address))
        dx.Fail(IDC_FILTER_ADDRESS, L"Enter the filter's IP address as four numbers from 0 to "
                                    L"255 joined by \".\", such as 192.168.0.1.");
    else if (m_nHostType == Filter::kCustomMac && !IsMacText(m_strAddress, mac))
        dx.Fail(IDC_FILTER_ADDRESS, L"Enter the filter's MAC address as six pairs of "
                                    L"hexadecimal digits joined by \"-\", such as "
                                    L"00-1A-2B-3C-4D-5E.");
    return !dx.Failed();
}

bool CDlgFilterGeneral::OnKillActive()
{
    // The host is checked only after the base has accepted leaving the page.
    return PropertyPage::OnKillActive() && CheckHost();
}

bool CDlgFilterGeneral::OnApply()
{
    // The fields are read and checked before OnOK writes them into the filter.
    if (!UpdateData(true) || !CheckHost())
        return false;
    OnOK();
    return true;
}

void CDlgFilterGeneral::OnOK()
{
    if (!m_pFilter)
        return;
    std::vector<uint8_t> mac;
    if (m_nHostType == Filter::kCustomMac)
        IsMacText(m_strAddress, mac);
    // Every setter runs under one hold of the filter's lock, so the fields change together.
    CTarnLocker::Guard hold(m_pFilter->GetLock());
    m_pFilter->SetName(ToUtf8(m_strName).c_str());
    // My computer writes neither an address nor a MAC, so the previously stored values stay as
    // they were.
    if (m_nHostType == Filter::kCustomIp)
        m_pFilter->SetIp(m_address);
    else if (m_nHostType == Filter::kCustomMac)
        m_pFilter->SetMac(mac);
    m_pFilter->SetStoreHosts(m_nStoreHosts != 0);
    m_pFilter->SetHostType(m_nHostType);
}

bool CDlgFilterGeneral::OnCommand(UINT id, UINT code, HWND control)
{
    // Any other command goes to the base page.
    if (id == IDC_FILTER_TYPE && code == CBN_SELCHANGE)
        OnSelchangeHostType();
    else if (id == IDC_FILTER_SELECT_MAC && code == BN_CLICKED)
        OnSelectMac();
    else
        return PropertyPage::OnCommand(id, code, control);
    return true;
}
