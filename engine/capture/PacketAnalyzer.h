// The packet sink: what a capture thread hands each frame to (the main view implements it).
#pragma once

// pcap.h brings <winsock2.h>, which must come before <windows.h>.
#include <pcap.h>

#include "TarnException.h"

#include <cstdint>

// One captured frame, built on the capture thread's stack; valid only during the call to the sink.
struct PacketInfo
{
    const pcap_pkthdr* header; // time stamp, captured length, length on the wire
    const uint8_t* data;       // the captured bytes, starting with the link-layer header
    uint32_t linkHeaderLength; // always 14: every device is read as Ethernet
};

class IPacketAnalyzer
{
public:
    // Called on the capture thread that read the frame, from as many threads as adapters capture.
    virtual void AnalyzePacket(const PacketInfo& packet) = 0;
    // Takes an error raised on a capture-side thread or while capture starts.
    virtual void OnError(const CTarnException& error) = 0;

protected:
    ~IPacketAnalyzer() = default;
};
