// The set of host records changed since the main view last drew them: the packet worker adds,
// the view's one-second timer takes them out.
#pragma once

#include "FilterHost.h"
#include "TarnLocker.h"

#include <cstddef>
#include <deque>
#include <vector>

class CPendingHosts
{
public:
    // A host already waiting keeps its place: each host is in the set once.
    void Add(CFilterHost* host);
    // Takes out at most limit hosts, those waiting longest first.
    std::vector<CFilterHost*> Take(size_t limit);
    // Forgets hosts about to be destroyed. Called with the registry lock held, so the worker
    // cannot add them back: the filter registry's RemoveFilter does it for a removed filter's
    // hosts, after the store's lock and the registry's.
    template <typename Predicate> void RemoveIf(Predicate doomed)
    {
        CTarnLocker::Guard hold(m_pendingLock);
        std::deque<CFilterHost*> kept;
        for (CFilterHost* host : m_pendingHosts)
        {
            if (doomed(host))
                host->m_bPending = false;
            else
                kept.push_back(host);
        }
        m_pendingHosts.swap(kept);
    }
    void RemoveAll();
    size_t GetCount();

private:
    // A leaf: never held while another lock is taken. The worker takes it under the registry's
    // lock, after the filter's was released; so does a removal, under the store's and the
    // registry's.
    CTarnLocker m_pendingLock;
    // Membership is a mark in the record itself: the worker adds a host per counted packet and
    // filter, and a mark costs no lookup where a hash set would cost one per packet.
    std::deque<CFilterHost*> m_pendingHosts;
};
