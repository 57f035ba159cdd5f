// One snapshot of the capture devices that the capture library reports; the adapter manager walks
// it to open adapters.
#pragma once

#include <pcap.h>

#include <cstddef>
#include <memory>
#include <vector>

class CDeviceList
{
public:
    // Throws CTarnException(library error text, library return code, display) when the library
    // cannot enumerate the devices.
    CDeviceList();
    CDeviceList(const CDeviceList&) = delete;
    CDeviceList& operator=(const CDeviceList&) = delete;

    size_t GetCount() const { return m_devices.size(); }
    // The library's own record: name, description (may be null) and address list.
    const pcap_if_t& GetDevice(size_t index) const { return *m_devices[index]; }

private:
    struct FreeAllDevices
    {
        void operator()(pcap_if_t* devices) const { pcap_freealldevs(devices); }
    };

    std::unique_ptr<pcap_if_t, FreeAllDevices> m_pAllDevices;
    std::vector<const pcap_if_t*> m_devices; // in the library's order
};
