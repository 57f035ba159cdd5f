// The process-wide filter registry: owns every filter in registration order and gives new filters
// the smallest unused id. The packet worker walks it for every packet under its lock.
#pragma once

#include "FilterManager.h"
#include "TarnLocker.h"

#include <memory>
#include <vector>

class CFilterFactory : public IFilterManager
{
public:
    // Created on first use (the user-interface thread gets there before any other thread) and
    // destroyed at process exit with every filter.
    static CFilterFactory& Instance();

    CFilterFactory() = default;
    CFilterFactory(const CFilterFactory&) = delete;
    CFilterFactory& operator=(const CFilterFactory&) = delete;

    std::unique_ptr<Filter> CreateFilter() override;
    void AddFilter(std::unique_ptr<Filter> filter) override; // takes the lock
    int GetCount() const override { return static_cast<int>(m_filters.size()); }
    Filter* GetFilter(int index) const override { return m_filters.at(index).get(); }

    // A new registered filter with the smallest unused id; not written to the database.
    CFilter* CreateNewFilter(bool enabled);

    // Held by whoever walks the list while other threads may add or remove filters.
    CTarnLocker& GetLock() { return m_lock; }

private:
    int FindUnusedId() const;

    CTarnLocker m_lock;
    std::vector<std::unique_ptr<Filter>> m_filters; // only ever CFilter objects
};
