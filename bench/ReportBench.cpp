// Measures the report command's work after its dialogs, for four filters of 20 000 captured hosts
// and 30 days each: copying each filter's rows under its lock, sorting them, and writing the HTML
// pages (four numbered pages and the summary) or the eight CSV files. The baseline writes the same
// number of bytes as the HTML run in one piece, which is what the disk alone costs.
#include "CountryDatabase.h"
#include "CsvExport.h"
#include "Filter.h"
#include "HostNameCache.h"
#include "HtmlReportWriter.h"
#include "MessageBox.h"
#include "ReportData.h"
#include "ReportFiles.h"
#include "ReportOfFilters.h"
#include "Settings.h"
#include "TextConversion.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// With kRuns at 5, each printed figure is the third of five sorted times.
constexpr int kFilters = 4;
constexpr int kHosts = 20000;
constexpr int kDays = 30;
constexpr int kRuns = 5;

// Counts every message box other than a yes/no question, and wmain exits with 1 when any was
// shown, so a run that reported an error fails.
int g_messages = 0;

// The replace question (files of the run before) is answered yes; anything else is counted.
int AnswerYes(HWND, const std::wstring& text, const std::wstring&, UINT type)
{
    // MB_TYPEMASK keeps only the button bits, so a yes/no question still matches when icon or
    // default-button flags are set. Every call returns IDYES, including those that are counted.
    if ((type & MB_TYPEMASK) != MB_YESNO)
    {
        ++g_messages;
        std::fprintf(stderr, "message: %s\n", ToUtf8(text).c_str());
    }
    return IDYES;
}

// The first resize drops the executable's name and the second drops its folder but keeps the
// trailing backslash, so "bin\" lands beside that folder.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.rfind(L'\\'));     // bench
    folder.resize(folder.rfind(L'\\') + 1); // the build folder
    return folder + L"bin\\";
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Wall time of one call to action on the steady clock, in seconds.
template <typename Action> double Time(Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Takes values by copy so the caller's order is kept. With an even count it returns the upper
// middle element, and values must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<std::unique_ptr<CFilter>> MakeFilters()
{
    // The fixed seed makes every run build the same hosts, names and days.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<CFilter>> filters;
    // Names go into the shared cache instance. Hosts with h % 4 == 0 get none, so one host in four
    // has no name.
    CHostNameCache& names = CHostNameCache::Instance();
    const int64_t now = 1457352000; // 2016-03-07
    for (int f = 0; f < kFilters; ++f)
    {
        auto filter = std::make_unique<CFilter>();
        filter->SetName(("Filter " + std::to_string(f + 1)).c_str());
        // The guard lives to the end of the loop body, so the lock is held while all of this
        // filter's hosts and days are added.
        CTarnLocker::Guard hold(filter->GetLock());
        for (int h = 0; h < kHosts; ++h)
        {
            // mt19937 yields full 32-bit values, so addresses spread over the whole address space.
            const uint32_t address = random(); // anywhere: most have a country
            auto* host = static_cast<CFilterHost*>(filter->AddHost(address));
            host->SetIp(address);
            host->SetFilter(filter.get());
            host->SetReceived(double(random() % 100000000));
            host->SetSent(double(random() % 10000000));
            // Each host's last update falls at a random point up to 2592000 seconds before now.
            host->SetLastUpdate(now - int64_t(random() % 2592000));
            if (h % 4 != 0)
                names.Add(address, "host-" + std::to_string(h) + ".example.net");
        }
        for (int d = 0; d < kDays; ++d)
        {
            // Day d is dated d × 86400 seconds before now, so the 30 rows step back one day each.
            IFilterHistory* day = filter->AddHistoryItem(now - int64_t(d) * 86400);
            day->SetReceived(double(random() % 1000000000));
            day->SetSent(double(random() % 100000000));
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Sums only plain files directly in folder, joining the two 32-bit halves of each size. It returns
// 0 when the folder cannot be listed.
long long FolderBytes(const std::wstring& folder)
{
    long long bytes = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do
    {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            bytes += (long long)found.nFileSizeLow | (long long)found.nFileSizeHigh << 32;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return bytes;
}

// Deletes files only; subfolders are left in place.
void EmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
} // namespace

int wmain()
{
    // Routes every message box to AnswerYes, so no dialog waits for a user.
    fw::SetMessageBoxHandler(AnswerYes);
    CCountryDatabase& countries = CCountryDatabase::Instance();
    // Missing country files are only reported, and the benchmark still runs.
    try
    {
        countries.LoadRanges(ToAnsi(ProgramFolder() + L"GeoBase.dat"));
        countries.LoadNames(ToAnsi(ProgramFolder() + L"Countries.dat"));
    }
    catch (...)
    {
        std::fprintf(stderr, "report_bench: no country files in %s\n",
                     ToUtf8(ProgramFolder()).c_str());
    }
    g_Settings.G_View = 2;
    std::vector<std::unique_ptr<CFilter>> filters = MakeFilters();

    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder =
        std::wstring(temp) + L"tollgate-report-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);

    std::vector<double> html, csv, baseline;
    long long htmlBytes = 0;
    long long csvBytes = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        // Emptying the folder before each case makes FolderBytes count only that case's output.
        EmptyFolder(folder);
        html.push_back(Time(
            [&] {
                WriteHtmlReport(ReportOfFilters(folder + L"\\Report.htm", filters, filters.size()));
            }));
        htmlBytes = FolderBytes(folder);
        EmptyFolder(folder);
        csv.push_back(Time(
            [&] {
                ExportCsv(ReportOfFilters(folder + L"\\data.csv", filters, filters.size()), L";");
            }));
        csvBytes = FolderBytes(folder);
        EmptyFolder(folder);
        // The string is built outside the timed lambda, so only the write is timed. Its size is
        // the HTML output's byte count from this run.
        const std::string bytes(size_t(htmlBytes), 'x');
        baseline.push_back(Time(
            [&]
            {
                std::wstring error;
                WriteReportFile(folder + L"\\baseline.htm", bytes, error);
            }));
    }
    EmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());

    std::printf("report_bench: %d filters x %d hosts and %d days each; %d runs, median\n", kFilters,
                kHosts, kDays, kRuns);
    std::printf("  %-44s %8s %12s %8s\n", "case", "seconds", "bytes", "ratio");
    // Each ratio divides a case's median by the baseline median, so the baseline row is 1.0 by
    // definition.
    const double base = Median(baseline);
    std::printf("  %-44s %8.3f %12lld %8.1f\n", "HTML report (copy, sort, 5 pages)", Median(html),
                htmlBytes, Median(html) / base);
    std::printf("  %-44s %8.3f %12lld %8.1f\n", "CSV export (copy, sort, 8 files)", Median(csv),
                csvBytes, Median(csv) / base);
    std::printf("  %-44s %8.3f %12lld %8.1f\n", "baseline: the HTML run's bytes in one write", base,
                htmlBytes, 1.0);
    if (g_messages)
        std::printf("report_bench: %d messages were shown\n", g_messages);
    // The exit code is nonzero when any message was shown during the runs.
    return g_messages ? 1 : 0;
}
