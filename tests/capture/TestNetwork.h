// The capture tests' own test hosts (scripts/test-network): this process runs in namespace "tg" as
// 10.99.0.1, and the peer 10.99.0.2 sends it UDP traffic and adds or removes its extra links on
// request (tests/capture/udp_peer.py).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Extra links of this host, which the peer adds and removes while the tests run: link n (1 to 9)
// is the device "vt<n>", with the given addresses ("10.99.x.y/prefix", all within 10.99.0.0/16)
// or 10.99.n.1/24 when none are given. Each returns once the peer has made the change, and false
// when it could not or did not answer.
bool AddLink(int n, const std::vector<std::string>& addresses = {});
bool DeleteLink(int n);
bool SetLinkUp(int n, bool up);
bool AddLinkAddress(int n, const std::string& address);
bool FlushLinkAddresses(int n);
uint32_t LinkAddress(int n); // 10.99.n.1, network byte order
} // namespace testnet
