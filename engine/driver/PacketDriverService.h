// The packet driver's Windows service "NPF": CheckPacketDriver makes sure that it exists on an
// administrator's machine, installing and starting it when it is missing. The main view calls it
// at start-up, before it opens any adapter.
#pragma once

#include <windows.h>

// Holds the service control manager for one check; every operation opens the service itself and
// closes it before returning. Failures throw CTarnException with the failing call's name, the
// last-error code and the display flag off.
class CNpfService
{
public:
    static constexpr const wchar_t* kServiceName = L"NPF";
    static constexpr const wchar_t* kDisplayName = L"Netgroup Packet Filter";
    // Relative to the Windows folder, as the service's binary path.
    static constexpr const wchar_t* kDriverPath = L"system32\\drivers\\npf.sys";

    CNpfService() = default;
    // Closes the service control manager when it is open.
    ~CNpfService();

    CNpfService(const CNpfService&) = delete;
    CNpfService& operator=(const CNpfService&) = delete;

    // Opens the local computer's service control manager with all access ("OpenSCManager").
    void OpenManager();

    // Reads the status of the service ("OpenService", "QueryServiceStatus").
    void QueryStatus(SERVICE_STATUS& status);

    // Creates the on-demand kernel-driver service once the driver file is present in the Windows
    // folder ("GetFileAttributes", "CreateService").
    void Install();

    // Starts the service without arguments ("OpenService", "StartService").
    void Start();

private:
    SC_HANDLE m_hManager = nullptr;
};

// Installs and starts the service when it cannot be queried; an installed service is left as it
// is, even when stopped. isUserAdmin is the application's administrator test: without rights
// nothing is attempted. Shows nothing and lets no CTarnException escape.
void CheckPacketDriver(bool (*isUserAdmin)());
