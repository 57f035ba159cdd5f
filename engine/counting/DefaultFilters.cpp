// Building the default filters.
#include "DefaultFilters.h"

namespace
{
CFilter* CreateNamed(CFilterFactory& registry, const char* name)
{
    CFilter* filter = registry.CreateNewFilter(true); // "My computer", storing hosts
    CTarnLocker::Guard hold(filter->GetLock());
    filter->SetName(name);
    return filter;
}

void AddSubnetRule(CFilter& filter, const MIB_IPADDRROW& row, int action)
{
    auto rule = filter.CreateParamIp();
    rule->SetType(IFilterParamIp::kSubnet);
    rule->SetIp1(row.dwAddr);
    rule->SetIp2(row.dwMask);
    rule->SetAction(action);
    filter.AddParamIp(std::move(rule));
}

void AddPortRule(CFilter& filter, int type, uint16_t first, uint16_t second)
{
    auto rule = filter.CreateParamPort();
    rule->SetType(type);
    rule->SetPort1(htons(first));
    rule->SetPort2(htons(second));
    rule->SetAction(IFilterParamIp::kInclude);
    filter.AddParamPort(std::move(rule));
}

void EnableAndSave(CFilterFactory& registry, CFilter& filter)
{
    {
        CTarnLocker::Guard hold(filter.GetLock());
        filter.SetEnabled(true);
    }
    registry.SaveFilter(filter);
}
} // namespace

void CreateDefaultFilters(CFilterFactory& registry, CIpAddrTable& table)
{
    if (registry.GetCount() != 0)
        return;
    table.Refresh(); // on failure the table keeps what it had: perhaps nothing, then no rules

    CFilter* internet = CreateNamed(registry, "Internet Traffic");
    CFilter* local = CreateNamed(registry, "Local Traffic");
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    MIB_IPADDRROW row;
    for (size_t i = 0; table.GetEntry(i, row); ++i)
    {
        if (row.dwAddr == loopback || row.dwAddr == 0)
            continue;
        AddSubnetRule(*internet, row, IFilterParamIp::kExclude);
        AddSubnetRule(*local, row, IFilterParamIp::kInclude);
    }
    EnableAndSave(registry, *internet);
    EnableAndSave(registry, *local);

    CFilter* http = CreateNamed(registry, "HTTP Traffic");
    AddPortRule(*http, IFilterParamPort::kSingle, 80, 0);
    EnableAndSave(registry, *http);

    CFilter* ftp = CreateNamed(registry, "FTP Traffic");
    AddPortRule(*ftp, IFilterParamPort::kRange, 20, 21);
    EnableAndSave(registry, *ftp);
}
