// The IP Filter page's rules: their names, texts, labels and the reading of the fields.
#include "DlgFilterList.h"

namespace
{
// Compares addresses in network byte order as numbers with the first octet most significant.
uint32_t HostOrder(uint32_t address)
{
    return (address & 0xFF) << 24 | (address & 0xFF00) << 8 | (address >> 8 & 0xFF00) |
           address >> 24;
}
} // namespace

std::map<int, std::wstring> IpRules::TypeNames()
{
    return {{IFilterParamIp::kAddress, L"IP address"},
            {IFilterParamIp::kRange, L"IP range"},
            {IFilterParamIp::kSubnet, L"Subnet"}};
}

std::wstring IpRules::FirstText(const Rule& rule)
{
    return AddressText(rule.GetIp1());
}

std::wstring IpRules::SecondText(const Rule& rule)
{
    return AddressText(rule.GetIp2());
}

const wchar_t* IpRules::Separator(int type)
{
    return type == IFilterParamIp::kSubnet ? L" / " : L" - ";
}

const wchar_t* IpRules::FirstLabel(int type)
{
    return type == IFilterParamIp::kRange ? L"From IP:" : L"IP Address:";
}

const wchar_t* IpRules::SecondLabel(int type)
{
    return type == IFilterParamIp::kSubnet ? L"Mask:" : L"To IP:";
}

bool IpRules::ReadValues(int type, const std::wstring& firstText, const std::wstring& secondText,
                         Rule& rule, RuleRefusal& refusal)
{
    // Text that is not an address is refused rather than taken as 255.255.255.255, and only the
    // four-part form counts: "24" would otherwise be the mask 0.0.0.24.
    uint32_t first = 0;
    if (!ParseDottedAddress(firstText, first))
    {
        refusal = {IDC_FILTER_FIRST, L"Invalid IP address"};
        return false;
    }
    // An address rule keeps 0 as its second value, as the rule and the database expect.
    uint32_t second = 0;
    switch (type)
    {
    case IFilterParamIp::kRange:
        if (!ParseDottedAddress(secondText, second) || HostOrder(first) >= HostOrder(second))
        {
            refusal = {IDC_FILTER_SECOND, L"Invalid IP range"};
            return false;
        }
        break;
    case IFilterParamIp::kSubnet:
        if (!ParseDottedAddress(secondText, second))
        {
            refusal = {IDC_FILTER_SECOND, L"Invalid subnet mask"};
            return false;
        }
        break;
    }
    rule.SetIp1(first);
    rule.SetIp2(second);
    return true;
}
