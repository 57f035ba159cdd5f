// The counting side of the capture benchmark: Tollgate's own road (capture threads -> sink ->
// queue -> worker -> the four default filters) counts the frames that capture_sender sends from
// the peer namespace, under Wine in the test namespace; capture_bench.sh runs both. Prints the
// capture library's counts and what each filter counted against the exact totals of the frames.
#include "AdapterManager.h"
#include "BenchTraffic.h"
#include "DefaultFilters.h"
#include "PacketParser.h"
#include "PacketQueue.h"
#include "PacketWorker.h"
#include "TarnThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kFilters = 4; // "Internet Traffic", "Local Traffic", "HTTP Traffic", "FTP Traffic"
constexpr double kSettleSeconds = 3;     // no change this long after traffic began: it is over
constexpr double kPatienceSeconds = 120; // for the first frame

using Clock = std::chrono::steady_clock;

struct Totals
{
    double received[kFilters] = {};
    double sent[kFilters] = {};

    double Of(int filter) const { return received[filter] + sent[filter]; }
};

// What each default filter must count, from the frames' description alone: Internet and Local
// split the frames by whether the remote end lies in the test host's subnet 10.99.0.0/24, HTTP
// takes remote port 80, FTP remote ports 20 and 21.
Totals Expected(uint64_t frames, uint64_t& ipBytes)
{
    Totals totals;
    const uint32_t subnet = tg_bench_address(10, 99, 0, 0);
    const uint32_t mask = tg_bench_address(255, 255, 255, 0);
    ipBytes = 0;
    for (uint64_t i = 0; i < frames; ++i)
    {
        tg_bench_frame frame;
        tg_bench_describe(i, &frame);
        ipBytes += frame.ip_length;
        double* side = frame.sent ? totals.sent : totals.received;
        side[(frame.remote & mask) == subnet ? 1 : 0] += frame.ip_length;
        if (frame.remote_port == 80)
            side[2] += frame.ip_length;
        if (frame.remote_port == 20 || frame.remote_port == 21)
            side[3] += frame.ip_length;
    }
    return totals;
}

// The main view's sink, counting the frames it queued.
class CountingSink : public IPacketAnalyzer
{
public:
    explicit CountingSink(CPacketQueue& queue) : m_queue(queue) {}

    void AnalyzePacket(const PacketInfo& packet) override
    {
        PacketItem item;
        if (!ParsePacket(packet, item))
            return;
        m_queue.Push(item);
        m_frames.fetch_add(1, std::memory_order_relaxed);
    }

    void OnError(const CTarnException& error) override
    {
        std::printf("capture error: %ls\n", error.GetMessage().c_str());
    }

    uint64_t Frames() const { return m_frames.load(); }

private:
    CPacketQueue& m_queue;
    std::atomic<uint64_t> m_frames{0};
};

Totals Counted(CFilterFactory& filters)
{
    Totals totals;
    for (int i = 0; i < kFilters; ++i)
    {
        auto* filter = static_cast<CFilter*>(filters.GetFilter(i));
        CTarnLocker::Guard hold(filter->GetLock());
        totals.received[i] = filter->GetReceived();
        totals.sent[i] = filter->GetSent();
    }
    return totals;
}

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The library's counts of every capturing adapter, summed; each adapter's on its own line.
pcap_stat CaptureStatistics(CAdapterManager& adapters)
{
    pcap_stat sum{};
    CTarnLocker::Guard hold(adapters.GetLock());
    for (size_t i = 0; i < adapters.GetAdapterCount(); ++i)
    {
        const CAdapter* adapter = adapters.GetAdapter(i);
        pcap_stat statistics{};
        if (!adapter->GetStatistics(statistics))
            continue;
        std::printf("  capture on %-8s received %10u  dropped (buffer full) %8u  dropped by the "
                    "interface %u\n",
                    adapter->GetDescription().c_str(), statistics.ps_recv, statistics.ps_drop,
                    statistics.ps_ifdrop);
        sum.ps_recv += statistics.ps_recv;
        sum.ps_drop += statistics.ps_drop;
        sum.ps_ifdrop += statistics.ps_ifdrop;
    }
    return sum;
}
} // namespace

int main(int argc, char** argv)
{
    const uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2'000'000;
    CFilterFactory filters;
    CIpAddrTable table;
    CreateDefaultFilters(filters, table);
    if (filters.GetCount() != kFilters || filters.GetFilter(1)->GetParamIpCount() == 0)
    {
        std::printf("the default filters found no subnet: not inside the test namespace?\n");
        return 1;
    }
    uint64_t ipBytes = 0;
    const Totals expected = Expected(frames, ipBytes);

    CPacketQueue queue;
    CPendingHosts pending;
    CPacketWorker worker(queue, filters, pending);
    CTarnThread workerThread;
    workerThread.Start(&worker);

    CountingSink sink(queue);
    CAdapterManager& adapters = CAdapterManager::Instance();
    {
        CTarnLocker::Guard hold(adapters.GetLock());
        adapters.SetSink(&sink);
        adapters.Refresh();
        std::printf("capturing on %zu adapters, %d MiB capture buffer each\n",
                    adapters.GetAdapterCount(), CAdapter::kBufferBytes >> 20);
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // Until Internet and Local, which split every frame between them, hold all the bytes, or
    // nothing has changed for a while.
    const Clock::time_point start = Clock::now();
    Clock::time_point first{}, lastChange = start;
    double lastTotal = 0;
    Totals counted;
    for (;;)
    {
        Sleep(20);
        pending.Take(SIZE_MAX); // as the view's timer does, which shows them
        counted = Counted(filters);
        const double total = counted.Of(0) + counted.Of(1);
        const Clock::time_point now = Clock::now();
        if (total != lastTotal)
        {
            if (lastTotal == 0)
                first = now;
            lastTotal = total;
            lastChange = now;
        }
        if (total >= static_cast<double>(ipBytes) ||
            (total > 0 && SecondsBetween(lastChange, now) > kSettleSeconds) ||
            (total == 0 && SecondsBetween(start, now) > kPatienceSeconds))
            break;
    }

    std::printf("capture library's counts:\n");
    const pcap_stat statistics = CaptureStatistics(adapters);
    adapters.CloseAll();
    adapters.SetSink(nullptr);
    worker.Stop();
    workerThread.Wait();

    std::printf("frames queued by the sink: %" PRIu64 " of %" PRIu64 " sent\n", sink.Frames(),
                frames);
    if (lastTotal > 0)
        std::printf("counted from the first to the last change: %.3f s, %.0f frames/s\n",
                    SecondsBetween(first, lastChange),
                    sink.Frames() / std::max(SecondsBetween(first, lastChange), 1e-3));
    const char* names[kFilters] = {"Internet Traffic", "Local Traffic", "HTTP Traffic",
                                   "FTP Traffic"};
    std::printf("%-18s %16s %16s %14s\n", "filter", "expected bytes", "counted bytes", "missing");
    bool exact = true;
    for (int i = 0; i < kFilters; ++i)
    {
        const double missing = expected.Of(i) - counted.Of(i);
        exact = exact && missing == 0 && expected.received[i] == counted.received[i];
        std::printf("%-18s %16.0f %16.0f %14.0f\n", names[i], expected.Of(i), counted.Of(i),
                    missing);
    }
    const double total = counted.Of(0) + counted.Of(1);
    std::printf("result: %s; counted %.0f of %" PRIu64 " bytes (%.4f %% missing), capture "
                "library dropped %u\n",
                exact ? "exact" : "NOT exact", total, ipBytes,
                100.0 * (static_cast<double>(ipBytes) - total) / static_cast<double>(ipBytes),
                statistics.ps_drop);
    return 0;
}
