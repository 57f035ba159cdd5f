// Port rule matching.
#include "FilterParamPort.h"

#include <winsock2.h>

bool CFilterParamPort::Match(uint16_t port) const
{
    // Read as numbers, network-order ports do not sort: 276 would fall between 20 and 21.
    // Compare in host order.
    const uint16_t value = ntohs(port);
    const uint16_t first = ntohs(static_cast<uint16_t>(m_port1));
    switch (m_type)
    {
    case kSingle:
        return value == first;
    case kRange:
        return first <= value && value <= ntohs(static_cast<uint16_t>(m_port2));
    default:
        return true;
    }
}
