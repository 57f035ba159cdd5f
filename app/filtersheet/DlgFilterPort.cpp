// The Port Filter page's rules: their names, texts, labels and the reading of the fields.
#include "DlgFilterPort.h"

namespace
{
const wchar_t kBadPort[] = L"Enter a port number between 0 and 65535.";

// A port as the filter keeps it: 16 bits in network byte order, zero-extended; the swap of the
// two bytes turns either order into the other.
int SwapPortBytes(int port)
{
    return ((port & 0xFF) << 8) | ((port >> 8) & 0xFF);
}

int NetworkPort(int port)
{
    return SwapPortBytes(port);
}

int HostPort(int port)
{
    return SwapPortBytes(port);
}
} // namespace

std::map<int, std::wstring> PortRules::TypeNames()
{
    return {{IFilterParamPort::kSingle, L"Single"}, {IFilterParamPort::kRange, L"Range"}};
}

std::wstring PortRules::FirstText(const Rule& rule)
{
    return std::to_wstring(HostPort(rule.GetPort1()));
}

std::wstring PortRules::SecondText(const Rule& rule)
{
    return std::to_wstring(HostPort(rule.GetPort2()));
}

const wchar_t* PortRules::FirstLabel(int type)
{
    return type == IFilterParamPort::kRange ? L"From:" : L"Port:";
}

bool PortRules::ReadValues(int type, const std::wstring& firstText, const std::wstring& secondText,
                           Rule& rule, RuleRefusal& refusal)
{
    // Ports outside 0 to 65535 are refused rather than cut to their low 16 bits.
    int first = 0;
    if (!ParsePort(firstText, first))
    {
        refusal = {IDC_FILTER_FIRST, kBadPort};
        return false;
    }
    int second = 0;
    if (type == IFilterParamPort::kRange)
    {
        if (secondText.empty())
        {
            refusal = {IDC_FILTER_SECOND, L"Invalid port range"};
            return false;
        }
        if (!ParsePort(secondText, second))
        {
            refusal = {IDC_FILTER_SECOND, kBadPort};
            return false;
        }
        if (second <= first)
        {
            refusal = {IDC_FILTER_SECOND, L"Invalid port range"};
            return false;
        }
    }
    rule.SetPort1(NetworkPort(first));
    rule.SetPort2(NetworkPort(second));
    return true;
}
