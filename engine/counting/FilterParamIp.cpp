// IP rule matching.
#include "FilterParamIp.h"

#include <winsock2.h>

bool CFilterParamIp::Match(uint32_t address) const
{
    switch (m_type)
    {
    case kAddress:
        return address == m_ip1;
    case kRange:
    {
        // Ranges compare octet by octet from the first octet: host-order values do exactly that.
        const uint32_t value = ntohl(address);
        return ntohl(m_ip1) <= value && value <= ntohl(m_ip2);
    }
    case kSubnet:
        return (address & m_ip2) == (m_ip1 & m_ip2);
    default:
        return true;
    }
}
