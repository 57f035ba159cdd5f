// Measures how long the packet worker waits while CDatabaseManager::SaveAll writes four filters
// of 20 000 captured hosts each: a thread counts packets through CPacketWorker into those filters
// without pause, timing every packet it counts, while the main thread saves; the longest of those
// times during each save is the worker's longest wait, against the longest while no save runs.
// The first save inserts every host; in the later ones every host has counted again (the worker
// reaches each of them many times between two saves).
#include "DatabaseManager.h"
#include "FilterFactory.h"
#include "PacketQueue.h"
#include "PacketWorker.h"
#include "PendingHosts.h"
#include "TextConversion.h"

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kFilters = 4;
constexpr int kHosts = 20000;
constexpr int kLaterSaves = 7;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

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
    ScratchFile()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        m_path = std::wstring(temp) + L"tollgate-save-wait-bench-" +
                 std::to_wstring(GetCurrentProcessId()) + L".db";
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

// The worker's side: counts the packets round and round, and keeps the longest time one packet
// took in each interval. A packet in hand when an interval ends belongs to that interval: a
// worker blocked by a save is timed until the save lets it go.
class CountingLoop
{
public:
    struct Interval
    {
        double longestMs;
        long long counted;
    };

    CountingLoop(CPacketWorker& worker, const std::vector<PacketItem>& packets)
        : m_worker(worker), m_packets(packets), m_thread([this] { Run(); })
    {
    }
    ~CountingLoop()
    {
        m_stop = true;
        m_thread.join();
    }

    // Ends the current interval, once the packet in hand is counted, and starts the next.
    Interval Next()
    {
        m_next = true;
        while (m_next)
            std::this_thread::yield();
        return m_finished;
    }

private:
    void Run()
    {
        long long longestNs = 0;
        long long counted = 0;
        for (size_t i = 0; !m_stop; i = (i + 1) % m_packets.size())
        {
            if (m_next)
            {
                m_finished = Interval{longestNs / 1e6, counted};
                longestNs = 0;
                counted = 0;
                m_next = false;
            }
            const auto start = Clock::now();
            m_worker.CountPacket(m_packets[i]);
            const long long ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            longestNs = std::max(longestNs, ns);
            ++counted;
        }
    }

    CPacketWorker& m_worker;
    const std::vector<PacketItem>& m_packets;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_next{false};
    Interval m_finished{}; // written before m_next is cleared, read after
    std::thread m_thread;
};

struct Row
{
    const char* what;
    double lengthMs;
    double longestWaitMs;
    long long counted;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main()
{
    PrintingListener listener;
    ScratchFile file;
    CDatabaseManager manager;
    manager.SetListener(&listener);
    if (!manager.Open(file.Utf8().c_str()))
        return 1;

    CFilterFactory registry;
    const uint32_t local = inet_addr("10.0.0.1");
    for (int f = 0; f < kFilters; ++f)
    {
        CFilter* filter = registry.CreateNewFilter(false);
        CTarnLocker::Guard hold(filter->GetLock());
        filter->SetHostType(Filter::kCustomIp);
        filter->SetIp(local);
        filter->SetName(("Filter " + std::to_string(f + 1)).c_str());
        filter->SetEnabled(true);
    }
    // Every packet counts in all four filters; the remote addresses are scattered over the
    // address space, as hosts on the Internet are.
    std::vector<PacketItem> packets(kHosts);
    for (int i = 0; i < kHosts; ++i)
    {
        PacketItem& packet = packets[static_cast<size_t>(i)];
        packet.protocol = 6;
        packet.sourceAddress = static_cast<uint32_t>(i + 1) * 2654435761u;
        packet.destinationAddress = local;
        packet.totalLength = 60 + i % 1400;
    }
    CPacketQueue queue;
    CPendingHosts pending;
    CPacketWorker worker(queue, registry, pending);
    for (const PacketItem& packet : packets)
        worker.CountPacket(packet);

    std::vector<Row> rows;
    {
        CountingLoop counting(worker, packets);
        enum class Beside
        {
            kNothing,  // the worker runs alone
            kBusyLoop, // a thread beside it as busy as the saver, but holding no lock
            kSave,
        };
        const auto measure = [&](const char* what, Beside beside)
        {
            counting.Next();
            const auto start = Clock::now();
            if (beside == Beside::kSave)
                manager.SaveAll(registry);
            else if (beside == Beside::kBusyLoop)
                while (Clock::now() - start < std::chrono::milliseconds(200))
                    ;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const double ms = Milliseconds(Clock::now() - start);
            const CountingLoop::Interval interval = counting.Next();
            rows.push_back({what, ms, interval.longestMs, interval.counted});
            pending.Take(SIZE_MAX); // as the view's timer does
        };
        measure("first save", Beside::kSave);
        for (int i = 0; i < kLaterSaves; ++i)
        {
            measure("no save", Beside::kNothing);
            measure("busy, no save", Beside::kBusyLoop);
            measure("later save", Beside::kSave);
        }
    }

    std::printf("SaveAll of %d filters x %d hosts while the worker counts into them; one row per "
                "interval of about 200 ms or one save, then per kind of interval the median and "
                "the most over its %d runs. Longest wait: the longest time one packet took to "
                "count.\n",
                kFilters, kHosts, kLaterSaves);
    std::printf("%-14s %12s %18s %16s\n", "interval", "length (ms)", "longest wait (ms)",
                "packets counted");
    for (const Row& row : rows)
        std::printf("%-14s %12.1f %18.3f %16lld\n", row.what, row.lengthMs, row.longestWaitMs,
                    row.counted);
    for (const char* what : {"no save", "busy, no save", "later save"})
    {
        std::vector<double> waits;
        std::vector<double> lengths;
        for (const Row& row : rows)
            if (std::string(row.what) == what)
            {
                waits.push_back(row.longestWaitMs);
                lengths.push_back(row.lengthMs);
            }
        std::printf("%-14s length median %.1f ms; longest wait median %.3f ms, most %.3f ms\n",
                    what, Median(lengths), Median(waits),
                    *std::max_element(waits.begin(), waits.end()));
    }
    return 0;
}
