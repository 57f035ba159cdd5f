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
    CTarnLocker::Guard holdStore(m_pStore->GetStoreLock());
    CTarnLocker::Guard holdFilter(static_cast<CFilter&>(filter).GetLock());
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
    // The copy belongs beside its source, under an id unused there; the registry pointer is set
    // before the filter is registered, so it never changes while another thread can see it.
    if (!m_pRegistry)
        return nullptr;
    CFilter* copy = m_pRegistry->CreateDraftFilter();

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
    return copy;
}
