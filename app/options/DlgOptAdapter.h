// The Adapters page of the Options sheet: the adapter manager's adapters with a tick each (ticked:
// allowed to capture), and the promiscuous and driver-check options. Accepting it stops the
// adapters switched off, reopens those switched on and keeps Adapter_Disabled and the manager's
// disabled names in step.
#pragma once

#include "ExtListCtrl.h"
#include "PropertyPage.h"

#include <string>
#include <vector>

class CAdapterManager;

class CDlgOptAdapter : public fw::PropertyPage
{
public:
    // manager: the adapters to list; the process-wide one by default.
    explicit CDlgOptAdapter(CAdapterManager* manager = nullptr);

    CExtListCtrl m_list;
    int m_bPromiscuous;
    int m_bCheckDriver;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;

private:
    CAdapterManager& m_manager;
    // Each row's tick as shown when the page opened, by row.
    std::vector<bool> m_initialTicks;
};

// The text of a failed open: "Can't open adapter <description>[ with promiscuous mode]:\n<error>".
std::wstring AdapterOpenFailureText(const std::wstring& description, bool promiscuous,
                                    const std::wstring& error);
