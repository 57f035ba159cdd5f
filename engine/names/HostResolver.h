// The system's name resolver as the host-name cache uses it: one reverse lookup by IPv4 address,
// one forward lookup by name. Tests give the cache a fake in its place.
#pragma once

#include <cstdint>
#include <string>

class IHostResolver
{
public:
    // The host name of address (network byte order) as UTF-8; false when there is none.
    virtual bool ReverseLookup(uint32_t address, std::string& name) = 0;
    // The first IPv4 address (network byte order) of name (UTF-8); false when there is none.
    virtual bool ForwardLookup(const std::string& name, uint32_t& address) = 0;

protected:
    ~IHostResolver() = default;
};

// Windows Sockets' lookups, which may take seconds each. Holds a Winsock start-up for its
// lifetime, so it works whether or not the program has started Winsock itself.
class CSystemResolver final : public IHostResolver
{
public:
    CSystemResolver();
    ~CSystemResolver();

    CSystemResolver(const CSystemResolver&) = delete;
    CSystemResolver& operator=(const CSystemResolver&) = delete;

    bool ReverseLookup(uint32_t address, std::string& name) override;
    bool ForwardLookup(const std::string& name, uint32_t& address) override;

private:
    bool m_bStarted;
};
