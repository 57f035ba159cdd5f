// Device enumeration through the capture library.
#include "DeviceList.h"

#include "TarnException.h"

CDeviceList::CDeviceList()
{
    char error[PCAP_ERRBUF_SIZE] = "";
    pcap_if_t* devices = nullptr;
    const int result = pcap_findalldevs(&devices, error);
    if (result != 0)
        throw CTarnException(error, result, true);
    // Taken over before the walk, so the library's list is freed even if push_back throws, and the
    // stored pointers live as long as this object.
    m_pAllDevices.reset(devices);
    for (const pcap_if_t* device = devices; device; device = device->next)
        m_devices.push_back(device);
}
