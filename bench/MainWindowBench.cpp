// Measures the main window on a database as a busy year leaves it (the load benchmark's file):
// start-up from the frame's creation to the window shown with the first filter's hosts listed,
// the UI thread's one-second tick with 100 hosts of the shown filter pending, and closing
// (WM_CLOSE) to the end of the process with the final save. Each run is a child process of its
// own, since the program's engine objects live once per process; the parent prints the medians.
// Needs a display. Under Xvfb, run it in a Wine virtual desktop (wine explorer
// /desktop=bench,1280x900 main_window_bench.exe): without a window manager Wine waits about 2 s
// whenever an activated top-level window is destroyed, which would swamp the close figure.
#include "LoadFixture.h"

#include "FilterFactory.h"
#include "MainFrame.h"
#include "Settings.h"
#include "TextConversion.h"
#include "resource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kRuns = 5;
constexpr int kTicks = 20;

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.rfind(L'\\'));     // bench
    folder.resize(folder.rfind(L'\\') + 1); // the build folder
    return folder + L"bin\\";
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One run: prints "startup <s> tick <s> close-at <counter>" and ends the process right after the
// frame is gone, as the program does.
int Child(const std::wstring& database)
{
    g_Settings.DB_KeepRecordsEnabled = FALSE; // the fixture's year is long past
    g_Settings.DB_AutoSaveEnabled = FALSE;
    g_Settings.Adapter_CheckDriver = FALSE;

    const double start = Now();
    auto* frame = new CMainFrame;
    ViewEnvironment environment;
    environment.databasePath = database;
    environment.countryFolder = ProgramFolder();
    environment.openAdapters = false;
    frame->SetViewEnvironment(environment);
    if (!frame->LoadFrame(IDR_MAINFRAME))
        return 1;
    frame->InitialUpdateFrame();
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    frame->UpdateWindow();
    const double startup = Now() - start;

    CTallyView* view = frame->GetTallyView();
    auto* shown = static_cast<CFilter*>(view->GetShownFilter());
    const int hosts = view->GetHostList().GetItemCount();
    std::vector<double> ticks;
    for (int tick = 0; tick < kTicks; ++tick)
    {
        for (int i = 0; i < 100; ++i)
            view->GetPendingHosts().Add(shown->GetHosts().GetAt((tick * 977 + i * 131) % hosts));
        const double before = Now();
        view->Send(WM_TIMER, CTallyView::kRefreshTimer);
        ticks.push_back(Now() - before);
        Pump();
    }

    std::printf("startup %.6f tick %.6f hosts %d close-at %.6f\n", startup, Median(ticks), hosts,
                Now());
    std::fflush(stdout);
    frame->Send(WM_CLOSE);
    Pump();
    delete frame;
    return 0;
}

// Runs the child once on a fresh copy of the fixture; false when it failed.
bool RunChild(const std::wstring& fixture, double& startup, double& tick, double& close, int& hosts)
{
    const std::wstring copy = fixture + L".run.db";
    CopyFileW(fixture.c_str(), copy.c_str(), FALSE);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --child \"" + copy + L"\"";

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startupInfo{};
    startupInfo.cb = sizeof startupInfo;
    startupInfo.dwFlags = STARTF_USESTDHANDLES;
    startupInfo.hStdOutput = writeEnd;
    startupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startupInfo, &process))
        return false;
    CloseHandle(writeEnd);
    std::string output;
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
        output.append(buffer, read);
    WaitForSingleObject(process.hProcess, INFINITE);
    const double ended = Now();
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    DeleteFileW(copy.c_str());

    double closeAt = 0;
    if (std::sscanf(output.c_str(), "startup %lf tick %lf hosts %d close-at %lf", &startup, &tick,
                    &hosts, &closeAt) != 4)
    {
        std::printf("child failed: %s\n", output.c_str());
        return false;
    }
    close = ended - closeAt;
    return true;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"--child")
        return Child(argv[2]);

    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring fixture = std::wstring(temp) + L"tollgate-window-bench-" +
                                 std::to_wstring(GetCurrentProcessId()) + L".db";
    BuildLoadFixture(ToUtf8(fixture));

    std::vector<double> startups, ticks, closes;
    int hosts = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        double startup, tick, close;
        if (!RunChild(fixture, startup, tick, close, hosts))
            return 1;
        startups.push_back(startup);
        ticks.push_back(tick);
        closes.push_back(close);
    }
    DeleteFileW(fixture.c_str());

    std::printf("main window benchmark: %d filters x %d hosts x %d days, %d host names; %d runs "
                "(a process each), median\n",
                kFilters, kHostsPerFilter, kDaysPerFilter, kHostNames, kRuns);
    std::printf("%-58s %8.3f s   (target < 2 s)\n",
                "start-up to the window shown with the first filter's hosts", Median(startups));
    std::printf("%-58s %8.3f s   (target < 2 s)\n", "WM_CLOSE to process end, final save included",
                Median(closes));
    std::printf("%-58s %8.1f ms  (target < 20 ms; %d hosts listed, median of %d ticks)\n",
                "one-second tick with 100 pending hosts", Median(ticks) * 1000, hosts, kTicks);
    return 0;
}
