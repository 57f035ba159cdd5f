// The filter sheet's IP Filter page: the rule page over the filter's IP rules (addresses, ranges
// and subnets). Used by CFilterSheet.
#pragma once

#include "DlgFilterRulePage.h"

// The IP rules as the rule page sees them. Addresses are in network byte order.
struct IpRules
{
    using Rule = CFilterParamIp;

    static constexpr UINT kDialog = IDD_FILTER_LIST;
    static constexpr int kList = IDC_FILTER_IP_RULES;
    static constexpr const wchar_t* kHeading = L"IP";
    static constexpr const wchar_t* kSection = L"Filter"; // of the list's layout in the profile
    // The type with only a first value; selected when the page opens.
    static constexpr int kPlainType = IFilterParamIp::kAddress;

    static std::map<int, std::wstring> TypeNames();

    static int Count(const CFilter& filter) { return filter.GetParamIpCount(); }
    static const IFilterParamIp* At(const CFilter& filter, int i) { return filter.GetParamIp(i); }
    static void Clear(CFilter& filter) { filter.ClearParamsIp(); }
    static std::unique_ptr<IFilterParamIp> Create(const CFilter& filter)
    {
        return filter.CreateParamIp();
    }
    static void Add(CFilter& filter, std::unique_ptr<IFilterParamIp> rule)
    {
        filter.AddParamIp(std::move(rule));
    }
    static void CopyValues(const IFilterParamIp& from, IFilterParamIp& to)
    {
        to.SetIp1(from.GetIp1());
        to.SetIp2(from.GetIp2());
    }

    // The values in dotted form, and what stands between them in the list.
    static std::wstring FirstText(const Rule& rule);
    static std::wstring SecondText(const Rule& rule);
    static const wchar_t* Separator(int type);
    // The fields' labels for the selected type (the second: null keeps its text).
    static const wchar_t* FirstLabel(int type);
    static const wchar_t* SecondLabel(int type);
    // Reads the fields' texts into the rule's values for type; false and why when they make none.
    static bool ReadValues(int type, const std::wstring& first, const std::wstring& second,
                           Rule& rule, RuleRefusal& refusal);
};

class CDlgFilterList : public CDlgFilterRulePage<IpRules>
{
};
