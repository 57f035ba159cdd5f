// Measures CDatabaseManager::SaveAll on a file the size of a long run: four filters, each with a
// year of days and N captured hosts. For each N it times the first save (every row inserted) and
// a later save in which a tenth of the hosts changed, as an autosave tick after a busy interval
// sees it; the later save is also timed on a file without the lookup indexes, which shows what
// the per-host update costs when it has to read the whole table. The last rows put each filter's
// hosts in one /16 network, where the save's walk over the host cache costs most.
#include "DatabaseManager.h"
#include "DayStart.h"
#include "FilterFactory.h"
#include "TarnSQLiteDB.h"
#include "TextConversion.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kFilters = 4;
constexpr int kDays = 365;
constexpr int kLaterRuns = 3;
const int kHostCounts[] = {5000, 10000, 20000, 40000};
constexpr int kLargestWithoutIndexes = 5000; // at 10000 the scan takes over a minute

class PrintingListener : public IDatabaseListener
{
public:
    void OnDatabaseError(const CTarnException& error) override
    {
        std::fprintf(stderr, "database error: %s\n", ToUtf8(error.GetMessage()).c_str());
    }
};

// A database file of its own in the temporary folder, removed afterwards.
class ScratchFile
{
public:
    explicit ScratchFile(const wchar_t* name)
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        m_path = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId()) + L".db";
        Remove();
    }
    ~ScratchFile() { Remove(); }

    std::string Utf8() const { return ToUtf8(m_path); }

private:
    void Remove()
    {
        DeleteFileW(m_path.c_str());
        DeleteFileW((m_path + L"-journal").c_str());
    }

    std::wstring m_path;
};

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

template <typename Action> double Time(Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return Seconds(std::chrono::steady_clock::now() - start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

enum class Addresses
{
    kScattered, // over the whole address space, as hosts on the Internet
    kOneSubnet, // all in 10.f.0.0/16, as hosts of one network
};

// Distinct remote addresses in network byte order.
uint32_t RemoteAddress(Addresses pattern, int filterId, int number)
{
    const uint32_t n = static_cast<uint32_t>(number);
    if (pattern == Addresses::kOneSubnet)
        return 10u | static_cast<uint32_t>(filterId) << 8 | (n & 0xFF00) << 8 | (n & 0xFF) << 24;
    // An odd multiplier is a bijection, so the numbers stay distinct; the filter id in the top
    // bits keeps the filters' sets apart.
    return (n * 2654435761u) ^ static_cast<uint32_t>(filterId) << 29;
}

// Four filters with hosts hosts each, every one counted once, and a year of days.
void Fill(CFilterFactory& registry, int hosts, Addresses pattern)
{
    const int64_t now = 1400000000;
    for (int f = 1; f <= kFilters; ++f)
    {
        std::unique_ptr<Filter> made = registry.CreateFilter();
        auto& filter = static_cast<CFilter&>(*made);
        registry.AddFilter(std::move(made));
        filter.SetId(f);
        filter.SetName(("Filter " + std::to_string(f)).c_str());
        filter.SetEnabled(true);
        for (int i = 0; i < hosts; ++i)
        {
            const uint32_t address = RemoteAddress(pattern, f, i);
            CFilterHost* host = filter.GetHosts().FindOrAdd(address);
            host->SetIp(address);
            host->SetReceived(1000 + i);
            host->SetSent(500);
            host->SetLastUpdate(now);
            host->SetFilter(&filter);
        }
        for (int d = 0; d < kDays; ++d)
            filter.GetHistory().AddTraffic(1e6, 1e5, now - 86400LL * d);
        filter.SetReceived(1e9);
    }
}

// What a busy interval changes: a tenth of each filter's hosts (a different tenth each run),
// the totals and today.
void Change(CFilterFactory& registry, int run)
{
    for (int f = 0; f < registry.GetCount(); ++f)
    {
        auto& filter = static_cast<CFilter&>(*registry.GetFilter(f));
        const int count = filter.GetHostCount();
        for (int i = run % 10; i < count; i += 10)
        {
            IFilterHost* host = filter.GetHost(i);
            host->SetIp(host->GetIp());
            host->SetReceived(host->GetReceived() + 1500);
        }
        filter.SetReceived(filter.GetReceived() + 1500.0 * count / 10);
        filter.GetHistory().AddTraffic(1500.0 * count / 10, 0, 1400000000);
    }
}

// Saves each filter's row, days and hosts through the single-part saves (three transactions
// where SaveAll takes one); none of them adds the indexes back.
void SaveWithoutIndexes(CDatabaseManager& manager, CFilterFactory& registry)
{
    for (int f = 0; f < registry.GetCount(); ++f)
    {
        Filter& filter = *registry.GetFilter(f);
        manager.SaveFilter(filter);
        manager.SaveHistory(filter);
        manager.SaveHosts(filter);
    }
}

struct Row
{
    int hosts;
    double first;
    double later;
    double laterWithoutIndexes; // 0: not measured
};

Row Measure(int hosts, Addresses pattern, bool withoutIndexes)
{
    PrintingListener listener;
    Row row{hosts, 0, 0, 0};
    {
        ScratchFile file(L"tollgate-save-bench-");
        CDatabaseManager manager;
        manager.SetListener(&listener);
        manager.Open(file.Utf8().c_str());
        CFilterFactory registry;
        Fill(registry, hosts, pattern);
        row.first = Time([&] { manager.SaveAll(registry); });
        std::vector<double> later;
        for (int run = 0; run < kLaterRuns; ++run)
        {
            Change(registry, run);
            later.push_back(Time([&] { manager.SaveAll(registry); }));
        }
        row.later = Median(later);
    }
    if (withoutIndexes)
    {
        ScratchFile file(L"tollgate-save-bench-plain-");
        CDatabaseManager manager;
        manager.SetListener(&listener);
        manager.Open(file.Utf8().c_str());
        {
            // The file as an older program left it: without the indexes that opening adds.
            CTarnSQLiteDB other;
            other.OpenFile(file.Utf8().c_str());
            other.RunSql("drop index HOSTS_ID_IP; drop index HISTORY_ID_DATE;");
        }
        CFilterFactory registry;
        Fill(registry, hosts, pattern);
        // The manager's first statement after another connection changed the schema fails once;
        // that failure is not what is measured, and the next save completes what it missed.
        manager.SetListener(nullptr);
        SaveWithoutIndexes(manager, registry);
        manager.SetListener(&listener);
        SaveWithoutIndexes(manager, registry);
        Change(registry, 0);
        row.laterWithoutIndexes = Time([&] { SaveWithoutIndexes(manager, registry); });
    }
    return row;
}

void Print(const char* label, const Row& row, double baseline)
{
    char withoutIndexes[32] = "-";
    if (row.laterWithoutIndexes > 0)
        std::snprintf(withoutIndexes, sizeof withoutIndexes, "%.3f", row.laterWithoutIndexes);
    std::printf("%-10s %8d %10.3f %10.3f %12.2f %8.2f %22s\n", label, row.hosts, row.first,
                row.later, row.later / baseline, static_cast<double>(row.hosts) / kHostCounts[0],
                withoutIndexes);
    std::fflush(stdout);
}
} // namespace

int main()
{
    std::printf("SaveAll of %d filters x N hosts x %d days. first: every row inserted; later: "
                "10 %% of the hosts changed, median of %d runs; later ratio: to the first row, "
                "beside the ratio of N. Remote addresses scattered, or all of a filter's in one "
                "/16.\n",
                kFilters, kDays, kLaterRuns);
    std::printf("%-10s %8s %10s %10s %12s %8s %22s\n", "addresses", "N", "first (s)", "later (s)",
                "later ratio", "N ratio", "later, no indexes (s)");
    double baseline = 0;
    for (int hosts : kHostCounts)
    {
        const Row row = Measure(hosts, Addresses::kScattered, hosts <= kLargestWithoutIndexes);
        if (baseline == 0)
            baseline = row.later;
        Print("scattered", row, baseline);
    }
    for (int hosts : {kHostCounts[0], 20000})
        Print("one /16", Measure(hosts, Addresses::kOneSubnet, false), baseline);
    return 0;
}
