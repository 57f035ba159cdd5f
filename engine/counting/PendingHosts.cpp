// The pending-host set.
#include "PendingHosts.h"

#include <algorithm>

void CPendingHosts::Add(CFilterHost* host)
{
    CTarnLocker::Guard hold(m_pendingLock);
    // The mark is read and set under the lock, so a host added twice keeps its first place and a
    // later Take never returns it twice.
    if (host->m_bPending)
        return;
    host->m_bPending = true;
    m_pendingHosts.push_back(host);
}

std::vector<CFilterHost*> CPendingHosts::Take(size_t limit)
{
    CTarnLocker::Guard hold(m_pendingLock);
    // With 30 hosts waiting, a limit of 100 takes all 30 and a limit of 10 takes the 10 oldest; a
    // limit of zero takes none.
    const size_t count = std::min(limit, m_pendingHosts.size());
    std::vector<CFilterHost*> taken(m_pendingHosts.begin(), m_pendingHosts.begin() + count);
    m_pendingHosts.erase(m_pendingHosts.begin(), m_pendingHosts.begin() + count);
    // Clearing the mark lets a later Add queue the host again.
    for (CFilterHost* host : taken)
        host->m_bPending = false;
    return taken;
}

void CPendingHosts::RemoveAll()
{
    CTarnLocker::Guard hold(m_pendingLock);
    for (CFilterHost* host : m_pendingHosts)
        host->m_bPending = false;
    m_pendingHosts.clear();
}

size_t CPendingHosts::GetCount()
{
    CTarnLocker::Guard hold(m_pendingLock);
    return m_pendingHosts.size();
}
