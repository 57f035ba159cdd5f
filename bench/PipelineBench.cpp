// Measures the whole counting pipeline in one process: synthetic frames parsed and queued by one
// producer thread, counted by the packet worker into the filters, for the four default filters'
// rule shapes and for 32 filters, against a bare parse-and-sum loop over the same frames.
#include "AdapterManager.h"
#include "PacketParser.h"
#include "PacketWorker.h"
#include "TarnThread.h"

#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr int kRuns = 5;
constexpr size_t kPackets = 2'000'000;
constexpr uint32_t kRemoteHosts = 10'000;
constexpr size_t kDistinctFrames = 1 << 16;

const uint32_t kLocalAddress = inet_addr("192.168.1.20");
const uint32_t kLocalMask = inet_addr("255.255.255.0");

using Clock = std::chrono::steady_clock;

struct Frame
{
    pcap_pkthdr header{};
    std::vector<uint8_t> bytes;
};

// Traffic of this computer with 10 000 remote hosts, a tenth of them on its own subnet, in both
// directions, on web, FTP, DNS and other ports.
std::vector<Frame> MakeFrames()
{
    const uint16_t ports[] = {80, 443, 21, 20, 53, 8080, 5000, 443};
    const uint16_t lengths[] = {1500, 52, 576, 40, 1500, 120, 1500, 64};
    std::vector<Frame> frames(kDistinctFrames);
    uint32_t seed = 12345;
    for (Frame& frame : frames)
    {
        seed = seed * 1103515245 + 12345;
        const uint32_t host = (seed >> 8) % kRemoteHosts;
        const uint32_t remote =
            host % 10 == 0 ? htonl(0xC0A80100 | (host % 250 + 2)) : htonl(0x0A000000 + host * 7919);
        const bool sent = seed & 1;
        const uint16_t length = lengths[(seed >> 4) % 8];
        const uint16_t port = htons(ports[(seed >> 12) % 8]);
        const uint16_t ephemeral = htons(49152 + host % 1000);

        frame.bytes.assign(14 + std::max<uint16_t>(length, 40), 0);
        frame.bytes[12] = 0x08;
        uint8_t* ip = frame.bytes.data() + 14;
        ip[0] = 0x45;
        ip[2] = length >> 8;
        ip[3] = length & 0xFF;
        ip[9] = 6;
        const uint32_t source = sent ? kLocalAddress : remote;
        const uint32_t destination = sent ? remote : kLocalAddress;
        std::memcpy(ip + 12, &source, 4);
        std::memcpy(ip + 16, &destination, 4);
        std::memcpy(ip + 20, sent ? &ephemeral : &port, 2);
        std::memcpy(ip + 22, sent ? &port : &ephemeral, 2);
        frame.header.caplen = frame.header.len = static_cast<bpf_u_int32>(frame.bytes.size());
    }
    return frames;
}

PacketInfo InfoOf(const Frame& frame)
{
    return PacketInfo{&frame.header, frame.bytes.data(), 14};
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The four default filters' shapes: all of this computer's traffic outside its subnet, inside
// it, to and from port 80, and ports 20 to 21.
void AddDefaultShapes(CFilterFactory& filters)
{
    for (int shape = 0; shape < 4; ++shape)
    {
        CFilter* filter = filters.CreateNewFilter(true);
        if (shape < 2)
        {
            auto rule = filter->CreateParamIp();
            rule->SetType(IFilterParamIp::kSubnet);
            rule->SetIp1(kLocalAddress);
            rule->SetIp2(kLocalMask);
            rule->SetAction(shape == 0 ? IFilterParamIp::kExclude : IFilterParamIp::kInclude);
            filter->AddParamIp(std::move(rule));
        }
        else
        {
            auto rule = filter->CreateParamPort();
            rule->SetType(shape == 2 ? IFilterParamPort::kSingle : IFilterParamPort::kRange);
            rule->SetPort1(htons(shape == 2 ? 80 : 20));
            rule->SetPort2(htons(shape == 2 ? 0 : 21));
            rule->SetAction(IFilterParamIp::kInclude);
            filter->AddParamPort(std::move(rule));
        }
    }
}

// Filters 0 and 1 together count every packet exactly once: done when their totals add up.
double TotalOfFirstTwo(CFilterFactory& filters)
{
    double total = 0;
    for (int i = 0; i < 2; ++i)
    {
        auto* filter = static_cast<CFilter*>(filters.GetFilter(i));
        CTarnLocker::Guard hold(filter->GetLock());
        total += filter->GetTotal();
    }
    return total;
}

// One producer thread parses and queues every frame while the worker counts; timed until the
// worker has counted the last packet.
double RunPipeline(const std::vector<Frame>& frames, CFilterFactory& filters, double perRunBytes)
{
    CPacketQueue queue;
    CPendingHosts pending;
    CPacketWorker worker(queue, filters, pending);
    CTarnThread thread;
    const double before = TotalOfFirstTwo(filters);

    const Clock::time_point start = Clock::now();
    thread.Start(&worker);
    std::thread producer(
        [&]
        {
            PacketItem item;
            for (size_t i = 0; i < kPackets; ++i)
                if (ParsePacket(InfoOf(frames[i % frames.size()]), item))
                    queue.Push(item);
        });
    while (TotalOfFirstTwo(filters) < before + perRunBytes)
    {
        pending.Take(100); // as the view's timer would
        Sleep(1);
    }
    const double seconds = SecondsSince(start);
    producer.join();
    worker.Stop();
    thread.Wait();
    return seconds;
}

// The worker's share alone: pre-parsed packets counted on this thread, in the stretches in
// which the worker takes them from a busy queue.
double RunWorkerOnly(const std::vector<PacketItem>& items, CFilterFactory& filters)
{
    CPacketQueue queue;
    CPendingHosts pending;
    CPacketWorker worker(queue, filters, pending);
    const Clock::time_point start = Clock::now();
    for (size_t done = 0; done < kPackets;)
    {
        const size_t first = done % items.size();
        const size_t count = std::min(kPackets - done, items.size() - first);
        worker.CountPackets(&items[first], count);
        done += count;
    }
    return SecondsSince(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianRate(const std::function<double()>& run)
{
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i)
        seconds.push_back(run());
    return kPackets / Median(seconds);
}
} // namespace

int main()
{
    CAdapterManager::Instance().SetLocalAddressesForTest({kLocalAddress});
    const std::vector<Frame> frames = MakeFrames();
    std::vector<PacketItem> items;
    double perRunBytes = 0;
    for (size_t i = 0; i < kPackets; ++i)
    {
        PacketItem item;
        ParsePacket(InfoOf(frames[i % frames.size()]), item);
        perRunBytes += item.totalLength;
        if (i < frames.size())
            items.push_back(item);
    }

    uint64_t checksum = 0;
    const double bare = MedianRate(
        [&]
        {
            const Clock::time_point start = Clock::now();
            PacketItem item;
            for (size_t i = 0; i < kPackets; ++i)
                if (ParsePacket(InfoOf(frames[i % frames.size()]), item))
                    checksum += item.totalLength;
            return SecondsSince(start);
        });

    CFilterFactory defaults;
    AddDefaultShapes(defaults);
    CFilterFactory many;
    for (int i = 0; i < 8; ++i)
        AddDefaultShapes(many);
    // One untimed pass creates every host record, as a long-running meter has them already.
    RunWorkerOnly(items, defaults);
    RunWorkerOnly(items, many);

    const double defaultPipeline =
        MedianRate([&] { return RunPipeline(frames, defaults, perRunBytes); });
    const double defaultWorker = MedianRate([&] { return RunWorkerOnly(items, defaults); });
    const double manyPipeline = MedianRate([&] { return RunPipeline(frames, many, perRunBytes); });
    const double manyWorker = MedianRate([&] { return RunWorkerOnly(items, many); });

    std::printf("pipeline benchmark: %zu packets per run, %u remote hosts, %d runs, median\n",
                kPackets, kRemoteHosts, kRuns);
    std::printf("%-52s %12.0f packets/s\n", "bare parse-and-sum loop (baseline)", bare);
    const struct
    {
        const char* name;
        double rate;
    } rows[] = {
        {"(a) 4 default-shaped filters: sink -> queue -> worker", defaultPipeline},
        {"    worker alone, pre-parsed packets", defaultWorker},
        {"(b) 32 filters: sink -> queue -> worker", manyPipeline},
        {"    worker alone, pre-parsed packets", manyWorker},
    };
    for (const auto& row : rows)
        std::printf("%-52s %12.0f packets/s  ratio to baseline %.4f\n", row.name, row.rate,
                    row.rate / bare);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return 0;
}
