// "Select MAC Address": asks for the host name or address whose MAC address the filter sheet's
// General page looks up. Used by CDlgFilterGeneral.
#pragma once

#include "Dialog.h"

#include <string>

class CDlgFilterMac : public fw::Dialog
{
public:
    // parent: the window that stays disabled while the box runs (the filter sheet).
    explicit CDlgFilterMac(HWND parent);

    std::wstring GetHost() const { return m_strHost; }

protected:
    void DoDataExchange(fw::DataExchange& dx) override;

private:
    std::wstring m_strHost;
};
