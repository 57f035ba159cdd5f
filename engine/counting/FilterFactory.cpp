// The filter registry, and cloning a filter into the registry that holds it.
#include "FilterFactory.h"

#include <algorithm>
#include <optional>

CFilterFactory& CFilterFactory::Instance()
{
    static CFilterFactory registry;
    return registry;
}

std::unique_ptr<Filter> CFilterFactory::CreateFilter()
{
    return std::make_unique<CFilter>();
}

void CFilterFactory::AddFilter(std::unique_ptr<Filter> filter)
{
    static_cast<CFilter&>(*filter).SetRegistry(this);
    CTarnLocker::Guard hold(m_lock);
    m_filters.push_back(std::move(filter));
}

int CFilterFactory::FindUnusedId() const
{
    std::vector<int> ids;
    ids.reserve(m_filters.size());
    for (const auto& filter : m_filters)
        ids.push_back(filter->GetId());
    std::sort(ids.begin(), ids.end());

    int id = 0;
    for (size_t i = 0; i < ids.size() && ids[i] == id; ++i)
        ++id;
    return id;
}

CFilter* CFilterFactory::CreateNewFilter(bool enabled)
{
    auto filter = std::make_unique<CFilter>();
    filter->SetEnabled(enabled);
    return AddWithUnusedId(std::move(filter));
}

CFilter* CFilterFactory::CreateDraftFilter()
{
    auto filter = std::make_unique<CFilter>();
    filter->SetDraft(true);
    return AddWithUnusedId(std::move(filter));
}

CFilter* CFilterFactory::AddWithUnusedId(std::unique_ptr<CFilter> filter)
{
    CTarnLocker::Guard hold(m_lock);
    filter->SetId(FindUnusedId());
    CFilter* added = filter.get();
    AddFilter(std::move(filter));
    return added;
}

void CFilterFactory::SaveFilter(Filter& filter)
{
    if (!m_pStore)
        return;
    // The store's lock keeps the saver's saves out from between the three writes: the filter's
    // stored mark, whoever set it, then decides between insert and update once, and a filter is
    // never inserted twice. Not the filter's lock: each write copies under it what it writes and
    // lets go of it before the file is written, so counting never waits for the disk.
    CTarnLocker::Guard holdStore(m_pStore->GetStoreLock());
    m_pStore->SaveFilter(filter);
    m_pStore->SaveIpParams(filter);
    m_pStore->SavePortParams(filter);
}

void CFilterFactory::RemoveFilter(Filter* filter, CPendingHosts* pendingHosts)
{
    std::optional<CTarnLocker::Guard> holdStore;
    if (m_pStore)
        holdStore.emplace(m_pStore->GetStoreLock());

    std::unique_ptr<Filter> removed;
    {
        CTarnLocker::Guard hold(m_lock);
        const auto found = std::find_if(m_filters.begin(), m_filters.end(),
                                        [filter](const auto& f) { return f.get() == filter; });
        if (found == m_filters.end())
            return;
        removed = std::move(*found);
        m_filters.erase(found);
        // The worker counts and queues hosts under the registry's lock, so none of this filter's
        // hosts can be queued after this. A host's owner is written only while it counts.
        if (pendingHosts)
            pendingHosts->RemoveIf([doomed = removed.get()](CFilterHost* host)
                                   { return host->GetFilter() == doomed; });
    }
    int id;
    {
        CTarnLocker::Guard hold(static_cast<CFilter&>(*removed).GetLock());
        id = removed->GetId();
    }
    removed.reset();
    if (m_pStore)
        m_pStore->DeleteFilter(id);
}

CFilter* CFilter::Clone()
{
    // The copy belongs beside its source, under an id unused there. It is complete before it is
    // registered, with the registry pointer set as it is registered: from then on the saver
    // reads it under its own lock, which nothing here holds.
    if (!m_pRegistry)
        return nullptr;
    auto copy = std::make_unique<CFilter>();
    copy->SetEnabled(false);
    copy->SetDraft(true);
    {
        CTarnLocker::Guard hold(m_lock);
        for (const auto& rule : m_paramsIp)
        {
            auto ruleCopy = copy->CreateParamIp();
            ruleCopy->SetType(rule->GetType());
            ruleCopy->SetIp1(rule->GetIp1());
            ruleCopy->SetIp2(rule->GetIp2());
            ruleCopy->SetAction(rule->GetAction());
            copy->AddParamIp(std::move(ruleCopy));
        }
        for (const auto& rule : m_paramsPort)
        {
            auto ruleCopy = copy->CreateParamPort();
            ruleCopy->SetType(rule->GetType());
            ruleCopy->SetPort1(rule->GetPort1());
            ruleCopy->SetPort2(rule->GetPort2());
            ruleCopy->SetAction(rule->GetAction());
            copy->AddParamPort(std::move(ruleCopy));
        }
        copy->SetName(m_name.c_str());
        copy->SetIp(m_address);
        copy->SetStoreHosts(m_bStoreHosts);
        copy->SetHostType(m_hostType);
        copy->SetMac(m_mac);
    }
    // The source's lock is let go first: the registry's lock comes before any filter's.
    return m_pRegistry->AddWithUnusedId(std::move(copy));
}
