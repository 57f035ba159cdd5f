// The host-name cache as the database loader fills it with the names stored by earlier runs, and
// as anyone may walk it.
#pragma once

#include <cstdint>
#include <string>

class IResolveCache
{
public:
    // Sets the address's name (network byte order, UTF-8): a new entry is appended to the cache's
    // order, an address already there keeps its position and takes the new name.
    virtual void Add(uint32_t address, const std::string& name) = 0;

    // A walk in the cache's order: First, read, then Next and read again while Next returns
    // true. Meaningful only on a non-empty cache.
    virtual void First() = 0;
    virtual bool Next() = 0;
    virtual uint32_t GetIp() = 0;
    virtual std::string GetName() = 0;

protected:
    ~IResolveCache() = default;
};
