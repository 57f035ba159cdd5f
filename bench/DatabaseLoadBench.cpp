// Measures start-up loading: opening "traffic.db" and loading every filter with its rules, days
// and captured hosts, and every stored host name, from a file as a busy year leaves it; against a
// bare walk of the same rows through the wrapper. Prints the time and the process's peak memory.
#include "DatabaseManager.h"
#include "LoadFixture.h"
#include "FilterFactory.h"
#include "HostNameCache.h"
#include "TextConversion.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kRuns = 5;

class QuietListener : public IDatabaseListener
{
public:
    void OnDatabaseError(const CTarnException& error) override
    {
        std::printf("database error: %s\n", ToUtf8(error.GetMessage()).c_str());
    }
};

std::string FixturePath()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return ToUtf8(std::wstring(temp) + L"tollgate-load-bench-" +
                  std::to_wstring(GetCurrentProcessId()) + L".db");
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the main view does at start-up, into a registry and a name cache of its own.
double LoadAll(const std::string& path, size_t& check)
{
    QuietListener listener;
    CFilterFactory filters;
    CHostNameCache names;
    const auto start = std::chrono::steady_clock::now();
    {
        CDatabaseManager manager;
        manager.SetListener(&listener);
        manager.Open(path.c_str());
        manager.LoadFilters(filters);
        manager.LoadHostNames(names);
    }
    const double seconds = Seconds(start);
    for (int i = 0; i < filters.GetCount(); ++i)
        check += filters.GetFilter(i)->GetHostCount() + filters.GetFilter(i)->GetHistoryCount();
    check += names.GetCount();
    return seconds;
}

// Every row the load reads, stepped through and its columns read, and nothing built from them.
double WalkRows(const std::string& path, size_t& check)
{
    const auto start = std::chrono::steady_clock::now();
    CTarnSQLiteDB db;
    db.OpenFile(path.c_str());
    for (const char* sql : {"select * from MAIN", "select * from IP_FILTER",
                            "select * from PORT_FILTER", "select recv,sent,id_date from HISTORY",
                            "select ip,recv,sent,updated from HOSTS", "select * from HOSTNAMES"})
    {
        for (CTarnSQLiteQuery query = db.RunQuery(sql); !query.IsEnd(); query.StepRow())
            for (int column = 0; column < query.GetColumnCount(); ++column)
                check += query.GetTextAt(column, std::string()).size();
    }
    return Seconds(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Megabytes(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}
} // namespace

int main()
{
    const std::string path = FixturePath();
    const auto buildStart = std::chrono::steady_clock::now();
    BuildLoadFixture(path);
    const double buildSeconds = Seconds(buildStart);

    PROCESS_MEMORY_COUNTERS before{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);

    std::vector<double> walk, load;
    size_t check = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        walk.push_back(WalkRows(path, check));
        load.push_back(LoadAll(path, check));
    }
    PROCESS_MEMORY_COUNTERS after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    DeleteFileW(FromUtf8(path).c_str());

    std::printf("start-up load benchmark: %d filters x %d hosts x %d days, %d host names; "
                "%d runs, median wall time per case (fixture built in %.1f s)\n",
                kFilters, kHostsPerFilter, kDaysPerFilter, kHostNames, kRuns, buildSeconds);
    std::printf("%-52s %8.3f s\n", "bare walk of the same rows (baseline)", Median(walk));
    std::printf("%-52s %8.3f s   (target < 2 s; slowest run %.3f s)\n",
                "open + load filters, rules, days, hosts, names", Median(load),
                *std::max_element(load.begin(), load.end()));
    std::printf("ratio load / baseline: %.2f\n", Median(load) / Median(walk));
    std::printf("peak working set %.1f MB (%.1f MB before the first load)\n",
                Megabytes(after.PeakWorkingSetSize), Megabytes(before.WorkingSetSize));
    std::printf("(checksum %zu)\n", check);
    return 0;
}
