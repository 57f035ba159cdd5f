// The capture tests' own test hosts (scripts/test-network): this process runs in namespace "tg" as
// 10.99.0.1, and the peer 10.99.0.2 sends it UDP traffic on request (tests/capture/udp_peer.py).
#pragma once

#include <cstdint>
#include <string>

namespace testnet
{
// Whether this process runs inside the test namespace (scripts/run-in-netns says so).
bool IsAvailable();

uint32_t TestHostAddress(); // 10.99.0.1, network byte order
uint32_t PeerAddress();     // 10.99.0.2, network byte order

// The capture device name of the device that has address, or "" when none has.
std::string FindDeviceWithAddress(uint32_t address);

// Asks the peer for count datagrams of payloadSize bytes from its sourcePort to destinationPort
// on this host, and waits until it reports them sent. False when the peer does not answer.
bool RequestDatagrams(int count, int payloadSize, uint16_t sourcePort, uint16_t destinationPort);
} // namespace testnet
