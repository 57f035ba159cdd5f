// Told by the host-name resolver about every address it has looked up; the main view implements
// it to redraw the rows that show the address.
#pragma once

#include <cstdint>
#include <string>

class IResolveListener
{
public:
    // Called on the resolver thread with no lock of the cache held; address in network byte
    // order, name as the cache now holds it (UTF-8).
    virtual void OnResolved(uint32_t address, const std::string& name) = 0;

protected:
    ~IResolveListener() = default;
};
