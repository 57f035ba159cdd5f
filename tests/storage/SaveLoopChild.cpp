// Counts traffic into four filters and saves them to a database file in an endless loop, as the
// saver thread does, until the crash test kills it. It starts from what the file holds, so each
// run goes on where the last one was cut off, and after every save that completed without error
// it appends a line to a progress file: the save's number and the totals it wrote.
// Usage: save_loop_child <database file> <progress file>
#include "DatabaseManager.h"
#include "DbTime.h"
#include "FilterFactory.h"
#include "TextConversion.h"

#include <winsock2.h>

#include <cstdio>
#include <random>
#include <string>

namespace
{
constexpr int kFilters = 4;
constexpr int kFirstHosts = 500; // per filter, on an empty file
constexpr int kNewHostsPerSave = 20;

class FailureFlag : public IDatabaseListener
{
public:
    void OnDatabaseError(const CTarnException& error) override
    {
        std::fprintf(stderr, "%s\n", ToUtf8(error.GetMessage()).c_str());
        failed = true;
    }

    bool failed = false;
};

// The filters as the file holds them, marked stored; missing ones are new.
void LoadFilters(const char* path, CFilterFactory& registry)
{
    CTarnSQLiteDB db;
    db.OpenFile(path);
    for (int id = 1; id <= kFilters; ++id)
    {
        std::unique_ptr<Filter> made = registry.CreateFilter();
        Filter& filter = *made;
        registry.AddFilter(std::move(made));
        filter.SetId(id);
        filter.SetName(("Filter " + std::to_string(id)).c_str());
        filter.SetEnabled(true);
        const std::string where = " where ID = " + std::to_string(id);

        CTarnSQLiteQuery row = db.RunQuery(("select RECV, SENT from MAIN" + where).c_str());
        if (!row.IsEnd())
        {
            filter.SetReceived(row.GetDoubleAt(0, 0));
            filter.SetSent(row.GetDoubleAt(1, 0));
            filter.SetStored(true);
        }
        row.Release();

        for (CTarnSQLiteQuery query =
                 db.RunQuery(("select IP, RECV, SENT from HOSTS" + where).c_str());
             !query.IsEnd(); query.StepRow())
        {
            const uint32_t address = inet_addr(query.GetTextAt(0, "").c_str());
            IFilterHost* host = filter.AddHost(address);
            host->SetIp(address);
            host->SetReceived(query.GetDoubleAt(1, 0));
            host->SetSent(query.GetDoubleAt(2, 0));
            host->SetFilter(&filter);
            host->SetStored(true);
            host->SetModified(false);
        }
        for (CTarnSQLiteQuery query =
                 db.RunQuery(("select ID_DATE, RECV, SENT from HISTORY" + where).c_str());
             !query.IsEnd(); query.StepRow())
        {
            IFilterHistory* day = filter.AddHistoryItem(ParseDbTime(query.GetTextAt(0, ""), false));
            day->SetReceived(query.GetDoubleAt(1, 0));
            day->SetSent(query.GetDoubleAt(2, 0));
            day->SetStored(true);
            day->SetModified(false);
        }
    }
}

// Remote addresses by number, all distinct: 10.x.y.z.
uint32_t RemoteAddress(int filterId, int number)
{
    return htonl(0x0A000000u | static_cast<uint32_t>(filterId) << 20 |
                 static_cast<uint32_t>(number));
}

// Every byte counted goes to the filter's totals, to one host and to one day (today or one of
// the last thirty), so that a file holding one save whole has totals equal to the sums of its
// hosts and of its days.
void Count(CFilter& filter, std::mt19937& random, int64_t now)
{
    const auto countDay = [&](double received, double sent)
    {
        const int64_t daysBack = random() % 2 ? 0 : static_cast<int64_t>(random() % 30);
        filter.GetHistory().AddTraffic(received, sent, now - 86400 * daysBack);
    };
    const int known = filter.GetHostCount();
    const int added = known == 0 ? kFirstHosts : kNewHostsPerSave;
    for (int i = 0; i < known / 10; ++i)
    {
        IFilterHost* host = filter.GetHost(static_cast<int>(random() % known));
        const double bytes = 1 + random() % 1500;
        host->SetIp(host->GetIp());
        host->SetReceived(host->GetReceived() + bytes);
        host->SetLastUpdate(now);
        filter.SetReceived(filter.GetReceived() + bytes);
        countDay(bytes, 0);
    }
    for (int i = 0; i < added; ++i)
    {
        const uint32_t address = RemoteAddress(filter.GetId(), known + i);
        IFilterHost* host = filter.GetHosts().FindOrAdd(address);
        const double bytes = 1 + random() % 1500;
        host->SetIp(address);
        host->SetSent(host->GetSent() + bytes);
        host->SetLastUpdate(now);
        host->SetFilter(&filter);
        filter.SetSent(filter.GetSent() + bytes);
        countDay(0, bytes);
    }
}

// "save main hosts hostRows history": the totals the save wrote.
std::string ProgressLine(int save, CFilterFactory& registry)
{
    double main = 0, hosts = 0, history = 0;
    long hostRows = 0;
    for (int f = 0; f < registry.GetCount(); ++f)
    {
        Filter& filter = *registry.GetFilter(f);
        main += filter.GetReceived() + filter.GetSent();
        for (int i = 0; i < filter.GetHostCount(); ++i)
            hosts += filter.GetHost(i)->GetReceived() + filter.GetHost(i)->GetSent();
        hostRows += filter.GetHostCount();
        for (int i = 0; i < filter.GetHistoryCount(); ++i)
            history +=
                filter.GetHistoryItem(i)->GetReceived() + filter.GetHistoryItem(i)->GetSent();
    }
    char line[160];
    std::snprintf(line, sizeof line, "%d %.0f %.0f %ld %.0f\n", save, main, hosts, hostRows,
                  history);
    return line;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: save_loop_child <database file> <progress file>\n");
        return 2;
    }
    const std::string path = ToUtf8(argv[1]);
    FailureFlag listener;
    CDatabaseManager manager;
    manager.SetListener(&listener);
    manager.Open(path.c_str()); // makes the tables of a new file
    CFilterFactory registry;
    try
    {
        LoadFilters(path.c_str(), registry);
    }
    catch (const CTarnSQLiteException& error)
    {
        std::fprintf(stderr, "%s\n", error.GetText());
        return 1;
    }
    if (listener.failed)
        return 1;

    // One write per line: a kill never leaves half a line behind a complete one.
    HANDLE progress = CreateFileW(argv[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (progress == INVALID_HANDLE_VALUE)
        return 1;

    std::mt19937 random(GetCurrentProcessId());
    int64_t now = ParseDbTime("2014-03-05 12:00:00", true);
    for (int save = 1;; ++save)
    {
        now += 60;
        for (int f = 0; f < registry.GetCount(); ++f)
            Count(static_cast<CFilter&>(*registry.GetFilter(f)), random, now);
        listener.failed = false;
        manager.SaveAll(registry);
        if (listener.failed)
            continue;
        const std::string line = ProgressLine(save, registry);
        DWORD written = 0;
        WriteFile(progress, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}
