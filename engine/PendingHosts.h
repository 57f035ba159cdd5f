// The set of host records changed since the main view last drew them: the packet worker adds,
// the view's one-second timer takes them out.
#pragma once

#include "FilterHost.h"
#include "TarnLocker.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

class CPendingHosts
{
public:
    // A host already waiting stays there once.
    void Add(IFilterHost* host);
    // Takes out at most limit hosts, in no particular order.
    std::vector<IFilterHost*> Take(size_t limit);
    // Forgets hosts about to be destroyed. Called with the registry lock held, so the worker
    // cannot add them back.
    template <typename Predicate> void RemoveIf(Predicate doomed)
    {
        CTarnLocker::Guard hold(m_pendingLock);
        for (auto it = m_pendingHosts.begin(); it != m_pendingHosts.end();)
            it = doomed(*it) ? m_pendingHosts.erase(it) : ++it;
    }
    void RemoveAll();
    size_t GetCount();

private:
    CTarnLocker m_pendingLock; // a leaf: never held while another lock is taken
    std::unordered_set<IFilterHost*> m_pendingHosts;
};
