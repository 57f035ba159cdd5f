/*
 * Tests CheckPacketDriver and CNpfService against the real Windows service manager, using the
 * service named NPF and a dummy npf.sys in the system drivers folder. The Services helper opens
 * the manager with full access so it can read back, create and delete that service without going
 * through the code under test. The fixture removes the service and the file before and after every
 * test, and SetUp fails when the manager cannot be opened with full access. Failure turns a thrown
 * CTarnException into an optional, so a test can check the failing call's name and error code.
 */
#include "PacketDriverService.h"

#include "TarnException.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
bool Administrator()
{
    return true;
}

bool NotAdministrator()
{
    return false;
}

// Where the installer looks for the driver: the system folder's "drivers".
std::wstring DriverFile()
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // The file name is absolute, built from the system folder, while the installed service stores
    // its binary path relative to the Windows folder (see the expected
    // "system32\drivers\npf.sys").
    return std::wstring(system) + L"\\drivers\\npf.sys";
}

// Copies of the configuration fields and the current state, holding their own strings so that they
// outlive the query buffer.
struct ServiceConfig
{
    DWORD type;
    DWORD startType;
    DWORD errorControl;
    std::wstring binaryPath;
    std::wstring displayName;
    DWORD state;
};

// Direct access to the service manager, independent of the code under test.
class Services
{
public:
    // Opens the local manager on its active database; a failure leaves m_manager null, which Ready
    // reports.
    Services() : m_manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {}
    ~Services()
    {
        if (m_manager)
            CloseServiceHandle(m_manager);
    }

    bool Ready() const { return m_manager != nullptr; }

    // The NPF service's configuration and state; nothing when it does not exist.
    std::optional<ServiceConfig> Query() const
    {
        const SC_HANDLE service =
            OpenServiceW(m_manager, L"NPF", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
        if (!service)
            return std::nullopt;
        DWORD needed = 0;
        // With a null buffer this call only writes the required size into needed; its failure here
        // is expected.
        QueryServiceConfigW(service, nullptr, 0, &needed);
        // The strings that config points to live inside this buffer, so they are copied into the
        // result before it is freed.
        std::vector<BYTE> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        SERVICE_STATUS status = {};
        std::optional<ServiceConfig> result;
        // The service exists once OpenServiceW succeeds, yet the result stays empty unless both
        // queries succeed.
        if (QueryServiceConfigW(service, config, needed, &needed) &&
            QueryServiceStatus(service, &status))
            result = ServiceConfig{config->dwServiceType,
                                   config->dwStartType,
                                   config->dwErrorControl,
                                   config->lpBinaryPathName ? config->lpBinaryPathName : L"",
                                   config->lpDisplayName ? config->lpDisplayName : L"",
                                   status.dwCurrentState};
        CloseServiceHandle(service);
        return result;
    }

    // A service "NPF" that is not the one the check would make.
    bool CreateOther() const
    {
        // Every setting differs from what the check creates (display name, disabled start, ignored
        // errors, other binary), so a test can tell whether the check changed or replaced it.
        const SC_HANDLE service = CreateServiceW(
            m_manager, L"NPF", L"Present Before", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
            SERVICE_DISABLED, SERVICE_ERROR_IGNORE, L"system32\\drivers\\other.sys", nullptr,
            nullptr, nullptr, nullptr, nullptr);
        if (service)
            CloseServiceHandle(service);
        return service != nullptr;
    }

    void Delete() const
    {
        const SC_HANDLE service = OpenServiceW(m_manager, L"NPF", SERVICE_ALL_ACCESS);
        if (!service)
            return;
        SERVICE_STATUS status;
        // The stop is attempted without checking its result; a service that is not running simply
        // rejects it.
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        DeleteService(service);
        // DeleteService only marks the service for deletion; it disappears once its handles are
        // closed, which is why the handle is closed right away.
        CloseServiceHandle(service);
    }

private:
    SC_HANDLE m_manager;
};

// Every test starts and ends without the service and without the driver file.
class PacketDriverService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(services.Ready());
        // Cleaning up first keeps a service or file left by an earlier run from deciding the
        // outcome; the assertion then stops the test if the service is still there.
        CleanUp();
        ASSERT_FALSE(services.Query()) << "a service NPF is left over and cannot be removed";
    }
    void TearDown() override { CleanUp(); }

    void CleanUp()
    {
        services.Delete();
        DeleteFileW(DriverFile().c_str());
    }

    // Twelve bytes of text: enough for the file to exist and for the service to be installed, but
    // StartService rejects it.
    static void PutDriverFile()
    {
        const HANDLE file = CreateFileW(DriverFile().c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "not a driver", 12, &written, nullptr);
        CloseHandle(file);
    }

    Services services;
};

// The exception of one operation, or nothing when it succeeded.
template <typename Operation> std::optional<CTarnException> Failure(Operation operation)
{
    // Only CTarnException is caught; any other exception leaves the test and fails it.
    try
    {
        operation();
    }
    catch (const CTarnException& e)
    {
        return e;
    }
    return std::nullopt;
}

TEST_F(PacketDriverService, InstallsAMissingServiceWhenTheDriverFileIsThere)
{
    PutDriverFile();
    // Missing service, file present, administrator: the check creates the service with the
    // settings verified below.
    EXPECT_NO_THROW(CheckPacketDriver(Administrator));

    const std::optional<ServiceConfig> config = services.Query();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->type, DWORD(SERVICE_KERNEL_DRIVER));
    EXPECT_EQ(config->startType, DWORD(SERVICE_DEMAND_START));
    EXPECT_EQ(config->errorControl, DWORD(SERVICE_ERROR_NORMAL));
    EXPECT_EQ(config->binaryPath, L"system32\\drivers\\npf.sys");
    EXPECT_EQ(config->displayName, L"Netgroup Packet Filter");
}

TEST_F(PacketDriverService, LeavesAnInstalledServiceAsItIs)
{
    PutDriverFile();
    ASSERT_TRUE(services.CreateOther());
    EXPECT_NO_THROW(CheckPacketDriver(Administrator));

    const std::optional<ServiceConfig> config = services.Query();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->displayName, L"Present Before");
    EXPECT_EQ(config->startType, DWORD(SERVICE_DISABLED));
    // Still stopped shows that the check did not start the existing service either.
    EXPECT_EQ(config->state, DWORD(SERVICE_STOPPED));
}

TEST_F(PacketDriverService, CreatesNothingWithoutTheDriverFile)
{
    EXPECT_NO_THROW(CheckPacketDriver(Administrator));
    EXPECT_FALSE(services.Query());
}

TEST_F(PacketDriverService, AttemptsNothingForAUserWhoIsNotAnAdministrator)
{
    PutDriverFile();
    EXPECT_NO_THROW(CheckPacketDriver(NotAdministrator));
    EXPECT_FALSE(services.Query());
}

TEST_F(PacketDriverService, OperationsThrowTheFailingCallWithItsErrorCode)
{
    CNpfService npf;
    npf.OpenManager();
    SERVICE_STATUS status;

    // Before anything is installed, the first failing call is OpenService, and this failure is
    // marked as not to be displayed.
    auto failure = Failure([&] { npf.QueryStatus(status); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetMessage(), L"OpenService");
    EXPECT_EQ(failure->GetCode(), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_FALSE(failure->ShouldDisplay());

    // Install checks the driver file before touching the service manager, so a missing file fails
    // at GetFileAttributes.
    failure = Failure([&] { npf.Install(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetMessage(), L"GetFileAttributes");
    EXPECT_EQ(failure->GetCode(), ERROR_FILE_NOT_FOUND);

    failure = Failure([&] { npf.Start(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetMessage(), L"OpenService");

    PutDriverFile();
    // With the file present, Install succeeds and QueryStatus can now open the service.
    ASSERT_FALSE(Failure([&] { npf.Install(); }));
    EXPECT_FALSE(Failure([&] { npf.QueryStatus(status); }));

    // The dummy file is no driver, so the service opens but does not start.
    failure = Failure([&] { npf.Start(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetMessage(), L"StartService");
    EXPECT_NE(failure->GetCode(), 0);

    // A second Install reaches CreateService, which fails because the service already exists.
    failure = Failure([&] { npf.Install(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetMessage(), L"CreateService");
    EXPECT_EQ(failure->GetCode(), ERROR_SERVICE_EXISTS);
    EXPECT_FALSE(failure->ShouldDisplay());
}
} // namespace
