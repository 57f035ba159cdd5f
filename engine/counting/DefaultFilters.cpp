// Building the default filters.
#include "DefaultFilters.h"

namespace
{
// Each filter is built whole, enabled with its name and rules, before it is registered: the
// worker counts every enabled filter it finds, and one without its rules would count all traffic.
std::unique_ptr<CFilter> MakeNamed(const char* name)
{
    auto filter = std::make_unique<CFilter>(); // "My computer", storing hosts
    filter->SetName(name);
    filter->SetEnabled(true);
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

} // namespace

void CreateDefaultFilters(CFilterFactory& registry, CIpAddrTable& table)
{
    if (registry.GetCount() != 0)
        return;
    table.Refresh(); // on failure the table keeps what it had: perhaps nothing, then no rules

    auto internet = MakeNamed("Internet Traffic");
    auto local = MakeNamed("Local Traffic");
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    MIB_IPADDRROW row;
    for (size_t i = 0; table.GetEntry(i, row); ++i)
    {
        if (row.dwAddr == loopback || row.dwAddr == 0)
            continue;
        AddSubnetRule(*internet, row, IFilterParamIp::kExclude);
        AddSubnetRule(*local, row, IFilterParamIp::kInclude);
    }
    CFilter& internetFilter = *registry.AddWithUnusedId(std::move(internet));
    CFilter& localFilter = *registry.AddWithUnusedId(std::move(local));
    registry.SaveFilter(internetFilter);
    registry.SaveFilter(localFilter);

    auto http = MakeNamed("HTTP Traffic");
    AddPortRule(*http, IFilterParamPort::kSingle, 80, 0);
    registry.SaveFilter(*registry.AddWithUnusedId(std::move(http)));

    auto ftp = MakeNamed("FTP Traffic");
    AddPortRule(*ftp, IFilterParamPort::kRange, 20, 21);
    registry.SaveFilter(*registry.AddWithUnusedId(std::move(ftp)));
}
