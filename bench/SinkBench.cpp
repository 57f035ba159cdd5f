// Measures the packet sink: frames parsed and queued on one thread while a consumer thread drains
// the queue as the packet worker does, against a bare parse-and-sum loop over the same frames.
#include "PacketParser.h"
#include "PacketQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr int kRuns = 7;
constexpr size_t kFrames = 2'000'000;
constexpr size_t kDistinctFrames = 256;

struct Frame
{
    pcap_pkthdr header{};
    std::vector<uint8_t> bytes;
};

// A mix of TCP, UDP and ICMP frames of several sizes, as a busy link shows them.
std::vector<Frame> MakeFrames()
{
    const uint8_t protocols[] = {6, 6, 17, 1};
    const uint16_t sizes[] = {60, 1514, 590, 98};
    std::vector<Frame> frames(kDistinctFrames);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        Frame& frame = frames[i];
        const uint16_t size = sizes[i % 4];
        frame.bytes.assign(size, 0);
        frame.bytes[12] = 0x08;
        uint8_t* ip = frame.bytes.data() + 14;
        ip[0] = 0x45;
        ip[2] = static_cast<uint8_t>((size - 14) >> 8);
        ip[3] = static_cast<uint8_t>(size - 14);
        ip[9] = protocols[i % 4];
        ip[12] = 10;
        ip[15] = static_cast<uint8_t>(i);
        ip[16] = 192;
        ip[19] = static_cast<uint8_t>(i * 7);
        frame.header.caplen = frame.header.len = size;
    }
    return frames;
}

PacketInfo InfoOf(const Frame& frame)
{
    return PacketInfo{&frame.header, frame.bytes.data(), 14};
}

// Parse every frame and add up the IP lengths: the least a sink could do.
double ParseAndSum(const std::vector<Frame>& frames, uint64_t& sum)
{
    const auto start = std::chrono::steady_clock::now();
    PacketItem item;
    for (size_t i = 0; i < kFrames; ++i)
        if (ParsePacket(InfoOf(frames[i % frames.size()]), item))
            sum += item.totalLength;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Parse and queue every frame while a consumer drains the queue; timed until the consumer has
// taken the last record.
double SinkWithConsumer(const std::vector<Frame>& frames, uint64_t& sum)
{
    CPacketQueue queue;
    std::atomic<bool> running{true};
    uint64_t consumed = 0, consumedBytes = 0;
    std::thread consumer([&] {
        std::vector<PacketItem> batch;
        while (running || consumed < kFrames)
        {
            while (queue.TakeAll(batch))
            {
                for (const PacketItem& item : batch)
                {
                    ++consumed;
                    consumedBytes += item.totalLength;
                }
                batch.clear();
            }
            if (consumed < kFrames)
                queue.Wait(100);
        }
    });

    const auto start = std::chrono::steady_clock::now();
    PacketItem item;
    for (size_t i = 0; i < kFrames; ++i)
        if (ParsePacket(InfoOf(frames[i % frames.size()]), item))
            queue.Push(item);
    running = false;
    consumer.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sum += consumedBytes;
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main()
{
    const std::vector<Frame> frames = MakeFrames();
    std::vector<double> bare, sink;
    uint64_t sum = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        bare.push_back(ParseAndSum(frames, sum));
        sink.push_back(SinkWithConsumer(frames, sum));
    }

    const double bareRate = kFrames / Median(bare);
    const double sinkRate = kFrames / Median(sink);
    std::printf("sink benchmark: %zu frames per run, %d runs, median wall time per case\n", kFrames,
                kRuns);
    std::printf("%-40s %14.0f frames/s\n", "bare parse-and-sum loop (baseline)", bareRate);
    std::printf("%-40s %14.0f frames/s\n", "sink: parse + queue, consumer draining", sinkRate);
    std::printf("ratio sink / baseline: %.3f\n", sinkRate / bareRate);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sum));
    return 0;
}
