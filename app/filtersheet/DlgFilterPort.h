// The filter sheet's Port Filter page: the rule page over the filter's port rules (single ports
// and ranges). Used by CFilterSheet.
#pragma once

#include "DlgFilterRulePage.h"

// The port rules as the rule page sees them. Ports are kept in network byte order, as the filter
// keeps them, and shown and typed in host order.
struct PortRules
{
    using Rule = CFilterParamPort;

    static constexpr UINT kDialog = IDD_FILTER_PORT;
    static constexpr int kList = IDC_FILTER_PORT_RULES;
    static constexpr const wchar_t* kHeading = L"Port";
    static constexpr const wchar_t* kSection = L"PortFilter"; // of the list's layout
    // The type with only a first value; selected when the page opens.
    static constexpr int kPlainType = IFilterParamPort::kSingle;

    static std::map<int, std::wstring> TypeNames();

    static int Count(const CFilter& filter) { return filter.GetParamPortCount(); }
    static const IFilterParamPort* At(const CFilter& filter, int i)
    {
        return filter.GetParamPort(i);
    }
    static void Clear(CFilter& filter) { filter.ClearParamsPort(); }
    static std::unique_ptr<IFilterParamPort> Create(const CFilter& filter)
    {
        return filter.CreateParamPort();
    }
    static void Add(CFilter& filter, std::unique_ptr<IFilterParamPort> rule)
    {
        filter.AddParamPort(std::move(rule));
    }
    static void CopyValues(const IFilterParamPort& from, IFilterParamPort& to)
    {
        to.SetPort1(from.GetPort1());
        to.SetPort2(from.GetPort2());
    }

    // The ports as decimal numbers, and what stands between them in the list.
    static std::wstring FirstText(const Rule& rule);
    static std::wstring SecondText(const Rule& rule);
    static const wchar_t* Separator(int) { return L" - "; }
    // The fields' labels for the selected type; the second keeps its text "To:".
    static const wchar_t* FirstLabel(int type);
    static const wchar_t* SecondLabel(int) { return nullptr; }
    // Reads the fields' texts into the rule's ports for type; false and why when they make none.
    static bool ReadValues(int type, const std::wstring& first, const std::wstring& second,
                           Rule& rule, RuleRefusal& refusal);
};

class CDlgFilterPort : public CDlgFilterRulePage<PortRules>
{
};
