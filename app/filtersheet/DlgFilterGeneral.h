// The filter sheet's General page: the filter's name, whether its captured hosts are stored, and
// its host (this computer, an IP address or a MAC address, which "Select..." can look up through
// the address-resolution protocol). Used by CFilterSheet.
#pragma once

#include "Filter.h"
#include "GroupStatic.h"
#include "PropertyPage.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CDlgFilterGeneral : public fw::PropertyPage
{
public:
    // The system's SendARP (iphlpapi) or a stand-in: destination and source in network byte
    // order, the buffer, its length in bytes on entry and the bytes filled on return.
    using SendArpFunction = DWORD (*)(uint32_t destination, uint32_t source, void* mac,
                                      ULONG* length);
    // Installs a stand-in and returns the one before; null restores the system's.
    static SendArpFunction SetSendArp(SendArpFunction sendArp);

    CDlgFilterGeneral();

    // The filter the page edits (not owned) and whether the sheet has just created it.
    void SetFilter(CFilter* filter, bool isNew)
    {
        m_pFilter = filter;
        m_bNew = isNew;
    }

    bool OnInitDialog() override;
    void OnOK() override;

    void OnSelchangeHostType();
    void OnSelectMac();

protected:
    void DoDataExchange(fw::DataExchange& dx) override;
    // Leaving the page and accepting it refuse a host that is not an address.
    bool OnKillActive() override;
    bool OnApply() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

    // Seams of Select: asks for the host (the modal "Select MAC Address" box), and turns its text
    // into an address (the host-name cache). False: cancelled, or not resolved.
    virtual bool AskHost(std::wstring& host);
    virtual bool ResolveHost(const std::wstring& host, uint32_t& address);

private:
    void ApplyHostType();
    // Whether the host fields hold a host of their type; shows why not and focuses the field.
    bool CheckHost();

    CGroupStatic m_groupGeneral;
    CGroupStatic m_groupHost;
    std::wstring m_strName;
    std::wstring m_strAddress;
    uint32_t m_address = 0;
    int m_nHostType = Filter::kMyComputer;
    CFilter* m_pFilter = nullptr;
    bool m_bNew = false;
    int m_nStoreHosts = 1;
};
