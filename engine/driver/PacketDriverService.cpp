// Querying, installing and starting the packet driver's service through the service control
// manager.
#include "PacketDriverService.h"

#include "TarnException.h"

#include <string>

namespace
{
// A service handle closed when it goes out of scope.
class ServiceHandle
{
public:
    // Takes ownership of the handle; a null handle is allowed, and the destructor then closes
    // nothing.
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    // Copying is deleted, so each handle is closed once.
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;

    SC_HANDLE Get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

[[noreturn]] void ThrowLastError(const char* call)
{
    // The last-error code is read at once, before another call can change it; CheckPacketDriver
    // tells missing services apart by this code.
    throw CTarnException(call, int(GetLastError()), false);
}

std::wstring DriverFile()
{
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // A zero length is a failure, and a length of MAX_PATH or more means the buffer was too small,
    // so the folder text would be incomplete.
    if (length == 0 || length >= MAX_PATH)
        ThrowLastError("GetWindowsDirectory");
    return std::wstring(windows) + L"\\" + CNpfService::kDriverPath;
}
} // namespace

CNpfService::~CNpfService()
{
    if (m_hManager)
        CloseServiceHandle(m_hManager);
}

void CNpfService::OpenManager()
{
    // A second call keeps the manager already open; the destructor closes it once.
    if (m_hManager)
        return;
    m_hManager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!m_hManager)
        ThrowLastError("OpenSCManager");
}

void CNpfService::QueryStatus(SERVICE_STATUS& status)
{
    // Needs OpenManager first, since the service is opened through m_hManager.
    const ServiceHandle service(OpenServiceW(m_hManager, kServiceName, SERVICE_QUERY_STATUS));
    if (!service.Get())
        ThrowLastError("OpenService");
    if (!QueryServiceStatus(service.Get(), &status))
        ThrowLastError("QueryServiceStatus");
}

void CNpfService::Install()
{
    // The driver file is checked first, so no service is created for a binary that is not present.
    if (GetFileAttributesW(DriverFile().c_str()) == INVALID_FILE_ATTRIBUTES)
        ThrowLastError("GetFileAttributes");
    // The returned handle only shows that the creation worked; it is closed when Install returns.
    const ServiceHandle service(
        CreateServiceW(m_hManager, kServiceName, kDisplayName, SERVICE_ALL_ACCESS,
                       SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                       kDriverPath, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service.Get())
        ThrowLastError("CreateService");
}

void CNpfService::Start()
{
    const ServiceHandle service(OpenServiceW(m_hManager, kServiceName, SERVICE_ALL_ACCESS));
    if (!service.Get())
        ThrowLastError("OpenService");
    if (!StartServiceW(service.Get(), 0, nullptr))
        ThrowLastError("StartService");
}

void CheckPacketDriver(bool (*isUserAdmin)())
{
    if (!isUserAdmin())
        return;
    CNpfService service;
    try
    {
        try
        {
            // The manager must be open before the query, which uses its handle.
            service.OpenManager();
            SERVICE_STATUS status;
            service.QueryStatus(status);
        }
        catch (const CTarnException& e)
        {
            // A failure without a system error code is not a missing service.
            if (e.GetCode() == 0)
                return;
            // Start runs only when Install did not throw; a failure in either goes to the outer
            // catch, which drops it.
            service.Install();
            service.Start();
        }
    }
    catch (const CTarnException&)
    {
        // The check is silent: without the driver, opening the adapters reports the problem.
    }
}
