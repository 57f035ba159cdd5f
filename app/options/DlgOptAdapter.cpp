// The Adapters page: listing the adapters under the manager's lock and applying the ticks.
#include "DlgOptAdapter.h"

#include "AdapterManager.h"
#include "DataExchange.h"
#include "MessageBox.h"
#include "Settings.h"
#include "TarnException.h"
#include "resource.h"

#include <algorithm>
#include <cstdint>

namespace
{
enum Column
{
    kOn,
    kAddress,
    kType,
    kDescription
};

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::wstring DottedAddress(uint32_t address)
{
    if (address == CAdapterManager::kNoAddress)
        return L"N/A";
    // Network byte order: the first octet is the lowest byte.
    return std::to_wstring(address & 0xFF) + L"." + std::to_wstring((address >> 8) & 0xFF) + L"." +
           std::to_wstring((address >> 16) & 0xFF) + L"." + std::to_wstring(address >> 24);
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

std::wstring AdapterOpenFailureText(const std::wstring& description, bool promiscuous,
                                    const std::wstring& error)
{
    return L"Can't open adapter " + description + (promiscuous ? L" with promiscuous mode" : L"") +
           L":\n" + error;
}

CDlgOptAdapter::CDlgOptAdapter(CAdapterManager* manager)
    : fw::PropertyPage(IDD_OPT_ADAPTER, PSP_HASHELP),
      m_bPromiscuous(g_Settings.Adapter_PromiscMode),
      m_bCheckDriver(g_Settings.Adapter_CheckDriver),
      m_manager(manager ? *manager : CAdapterManager::Instance())
{
}

void CDlgOptAdapter::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_OPT_ADAPTERS, m_list);
    dx.Check(IDC_OPT_PROMISCUOUS, m_bPromiscuous);
    dx.Check(IDC_OPT_CHECK_DRIVER, m_bCheckDriver);
}

bool CDlgOptAdapter::OnInitDialog()
{
    fw::PropertyPage::OnInitDialog();

    m_list.m_bSaveColumns = true;
    m_list.m_strSection = L"Adapter";
    m_list.SetItemHeight(16);
    m_list.m_nGridLines = 0;
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                            LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list.AddColumn(L"On", 35);
    m_list.AddColumn(L"IP Address", 90);
    m_list.AddColumn(L"Type", 80);
    m_list.AddColumn(L"Description", 140);
    m_list.LoadColumnWidths(L"Columns width");
    m_list.LoadColumnOrder(L"Columns order");

    // The tick says "allowed to capture": an adapter that is not capturing because it failed
    // or lost its device stays ticked, so that an OK does not disable it for good.
    const std::vector<std::string> disabled = m_manager.GetDisabledNames();
    CTarnLocker::Guard hold(m_manager.GetLock());
    m_initialTicks.clear();
    for (size_t i = 0; i < m_manager.GetAdapterCount(); ++i)
    {
        const CAdapter& adapter = *m_manager.GetAdapter(i);
        const int row = m_list.AddItem(L"");
        if (row < 0)
            continue;
        const bool ticked = !Contains(disabled, adapter.GetName());
        m_list.SetItemText(row, kAddress, DottedAddress(m_manager.GetAdapterAddress(&adapter)));
        m_list.SetItemText(row, kType, Wide(adapter.GetLinkType()));
        m_list.SetItemText(
            row, kDescription,
            Wide(adapter.GetDescription().empty() ? adapter.GetName() : adapter.GetDescription()));
        m_list.SetItemData(row, kOn, reinterpret_cast<void*>(intptr_t(adapter.GetId())));
        m_list.SetItemState(row, INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1), LVIS_STATEIMAGEMASK);
        m_initialTicks.resize(size_t(row) + 1);
        m_initialTicks[size_t(row)] = ticked;
    }
    return true;
}

void CDlgOptAdapter::OnOK()
{
    const bool promiscuous = m_bPromiscuous != 0;
    const bool promiscuousChanged = promiscuous != (g_Settings.Adapter_PromiscMode != 0);
    g_Settings.Adapter_PromiscMode = m_bPromiscuous;
    g_Settings.Adapter_CheckDriver = m_bCheckDriver;

    // Names of devices not on the page (gone for now, or added since it opened) keep their state.
    std::vector<std::string> disabled = g_Settings.Adapter_Disabled;
    std::vector<std::wstring> failures;
    {
        CTarnLocker::Guard hold(m_manager.GetLock());
        for (int row = 0; row < m_list.GetItemCount(); ++row)
        {
            const size_t index = size_t(reinterpret_cast<intptr_t>(m_list.GetItemData(row, kOn)));
            if (index >= m_manager.GetAdapterCount())
                continue;
            CAdapter& adapter = *m_manager.GetAdapter(index);
            const bool ticked = (m_list.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == 2;
            const bool wasTicked =
                size_t(row) < m_initialTicks.size() && m_initialTicks[size_t(row)];

            disabled.erase(std::remove(disabled.begin(), disabled.end(), adapter.GetName()),
                           disabled.end());
            if (!ticked)
                disabled.push_back(adapter.GetName());

            // Only a changed tick, or a changed mode for a capturing adapter, touches the device:
            // an adapter that failed stays as it is until the user asks again.
            const bool reopen =
                ticked && (!wasTicked || (promiscuousChanged && adapter.IsRunning()));
            const bool stop = !ticked && adapter.IsRunning();
            if (!reopen && !stop)
                continue;
            adapter.Close();
            if (!reopen)
                continue;
            // Copies: Open replaces the adapter's own texts.
            const std::string name = adapter.GetName();
            const std::string description = adapter.GetDescription();
            try
            {
                adapter.Open(name, description, promiscuous);
            }
            catch (const CTarnException& error)
            {
                failures.push_back(AdapterOpenFailureText(m_list.GetItemText(row, kDescription),
                                                          promiscuous, error.GetMessage()));
            }
        }
        g_Settings.Adapter_Disabled = disabled;
        m_manager.SetDisabledNames(disabled);
        m_manager.SetPromiscuous(promiscuous);
    }
    // After the lock: the address watcher must not wait behind a message box.
    for (const std::wstring& text : failures)
        fw::ShowMessageBox(text, MB_OK);
}
