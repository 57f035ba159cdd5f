// The pending-host set.
#include "PendingHosts.h"

void CPendingHosts::Add(IFilterHost* host)
{
    CTarnLocker::Guard hold(m_pendingLock);
    m_pendingHosts.insert(host);
}

std::vector<IFilterHost*> CPendingHosts::Take(size_t limit)
{
    CTarnLocker::Guard hold(m_pendingLock);
    std::vector<IFilterHost*> taken;
    // erase returns the next element, so the loop never steps from an erased iterator; with limit
    // 0 nothing is taken.
    for (auto it = m_pendingHosts.begin(); it != m_pendingHosts.end() && taken.size() < limit;)
    {
        taken.push_back(*it);
        it = m_pendingHosts.erase(it);
    }
    return taken;
}

void CPendingHosts::RemoveAll()
{
    CTarnLocker::Guard hold(m_pendingLock);
    // Only the pointers are dropped; the hosts they point to are not destroyed here.
    m_pendingHosts.clear();
}

size_t CPendingHosts::GetCount()
{
    CTarnLocker::Guard hold(m_pendingLock);
    return m_pendingHosts.size();
}
