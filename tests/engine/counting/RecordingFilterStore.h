// A filter store that records what the registry asks of it, for the registry's tests.
#pragma once

#include "Filter.h"
#include "FilterStore.h"
#include "TarnLocker.h"

#include <string>
#include <vector>

class RecordingFilterStore : public IFilterStore
{
public:
    CTarnLocker& GetStoreLock() override { return m_lock; }
    void SaveFilter(Filter& filter) override { Record("row", filter); }
    void SaveIpParams(Filter& filter) override { Record("ip", filter); }
    void SavePortParams(Filter& filter) override { Record("port", filter); }
    void DeleteFilter(int id) override { calls.push_back("delete " + std::to_string(id)); }

    std::vector<std::string> calls; // "row Internet Traffic", "delete 1", ...

private:
    void Record(const char* what, Filter& filter)
    {
        calls.push_back(std::string(what) + " " + filter.GetName());
    }

    CTarnLocker m_lock;
};
