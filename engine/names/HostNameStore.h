// Where the resolver hands every name it has newly resolved so that it survives the run: the
// database manager queues it for HOSTNAMES.
#pragma once

#include <cstdint>

class IHostNameStore
{
public:
    // address in network byte order; name UTF-8, possibly the dotted address itself. Called on
    // the resolver thread; never throws.
    virtual void AddHostName(uint32_t address, const char* name) = 0;

protected:
    ~IHostNameStore() = default;
};
