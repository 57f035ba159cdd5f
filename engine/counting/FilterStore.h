// Where the filter registry writes a filter with its rules and deletes a removed filter's rows:
// the database manager, which is also the lock that comes before the registry's.
#pragma once

class CTarnLocker;
class Filter;

class IFilterStore
{
public:
    // Taken before the registry's lock and any filter's lock, never while holding one of them
    // (nor the pending-host set's lock, which comes last of all). Whoever frees filters holds
    // it, so the saver, holding it, never meets a filter that is being freed.
    virtual CTarnLocker& GetStoreLock() = 0;
    // Each reports its own failures and never throws.
    virtual void SaveFilter(Filter& filter) = 0;     // the filter's own row
    virtual void SaveIpParams(Filter& filter) = 0;   // its IP rules, replacing the stored ones
    virtual void SavePortParams(Filter& filter) = 0; // its port rules, replacing the stored ones
    virtual void DeleteFilter(int id) = 0;           // every row of the filter id

protected:
    ~IFilterStore() = default;
};
