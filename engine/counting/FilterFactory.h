// The process-wide filter registry: owns every filter in registration order and gives new filters
// the smallest unused id. The packet worker walks it for every packet under its lock.
#pragma once

#include "FilterManager.h"
#include "FilterStore.h"
#include "PendingHosts.h"
#include "TarnLocker.h"

#include <memory>
#include <vector>

class CFilter;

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
    // The same, disabled and a draft from the start: the filter sheet's new filter.
    CFilter* CreateDraftFilter();
    // Registers a finished filter under the smallest unused id, in one step under the lock.
    CFilter* AddWithUnusedId(std::unique_ptr<CFilter> filter);

    // Where SaveFilter and RemoveFilter write (the database manager); not owned. Without one they
    // only change the registry.
    void SetStore(IFilterStore* store) { m_pStore = store; }
    // Writes the filter's row and its rules under the store's lock, with no save of another
    // thread between them; the filter's lock is not held. Failures are the store's to report.
    void SaveFilter(Filter& filter);
    // Takes the filter out of the registry, destroys it with its rules, hosts and days, and
    // deletes its rows; a filter that is not registered is left alone. The locks follow the one
    // order that the saver (store, registry, filter) and the packet worker (registry, filter,
    // pending set) keep too: the store's lock for the whole removal, so the saver never meets
    // a filter that is being freed; inside it the registry's, while the filter leaves the list
    // and its hosts leave pendingHosts, so the worker can neither count into it nor queue one of
    // its hosts again; the pending set's lock last. The caller holds no filter's lock and no
    // pending set's lock, and the registry's only together with the store's taken before it;
    // it has taken the hosts out of its lists.
    void RemoveFilter(Filter* filter, CPendingHosts* pendingHosts = nullptr);

    // Held by whoever walks the list while other threads may add or remove filters.
    CTarnLocker& GetLock() { return m_lock; }

private:
    int FindUnusedId() const;

    CTarnLocker m_lock;
    std::vector<std::unique_ptr<Filter>> m_filters; // only ever CFilter objects
    IFilterStore* m_pStore = nullptr;
};
