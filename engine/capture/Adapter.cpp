// Opening a capture device and its capture loop.
#include "Adapter.h"

#include "TarnException.h"

namespace
{
constexpr uint32_t kEthernetHeaderLength = 14;
} // namespace

CAdapter::CAdapter(int id, IPacketAnalyzer* sink) : m_nId(id), m_pSink(sink)
{
}

CAdapter::~CAdapter()
{
    // Stop and wait here, while everything the capture loop touches still exists. The thread
    // object is then released without stopping this half-destroyed body a second time.
    Stop();
    m_pCapture.reset();
    m_thread.Close();
}

void CAdapter::Open(const std::string& name, const std::string& description, bool promiscuous)
{
    Close();

    char error[PCAP_ERRBUF_SIZE] = "";
    pcap_t* capture = pcap_open_live(name.c_str(), kSnapshotLength, promiscuous ? 1 : 0,
                                     kReadTimeoutMs, error);
    if (!capture)
        throw CTarnException(error, 0, true);
    m_pCapture.reset(capture);

    m_bPromiscuous = promiscuous;
    m_strName = name;
    m_strDescription = description;
    const char* linkType = pcap_datalink_val_to_description(pcap_datalink(capture));
    m_strLinkType = linkType ? linkType : "";

    InstallIpFilter();
    m_thread.Start(this);
}

void CAdapter::InstallIpFilter()
{
    // Keeps everything but IPv4 in the driver. Without it the device still works, unfiltered, and
    // the sink's parsing copes with what arrives; so a failure here is not an error.
    bpf_program program{};
    if (pcap_compile(m_pCapture.get(), &program, "ip", 1, PCAP_NETMASK_UNKNOWN) != 0)
        return;
    pcap_setfilter(m_pCapture.get(), &program);
    pcap_freecode(&program);
}

void CAdapter::Execute()
{
    m_bRunning = true;
    try
    {
        do
        {
            pcap_pkthdr* header = nullptr;
            const u_char* data = nullptr;
            const int result = pcap_next_ex(m_pCapture.get(), &header, &data);
            if (result < 0)
                break; // an error, or Stop broke the loop: ends the capture silently
            if (result > 0 && m_pSink && header->len != 0)
                m_pSink->AnalyzePacket(PacketInfo{header, data, kEthernetHeaderLength});
        } while (m_bRunning);
    }
    catch (...)
    {
        // A sink that fails ends this capture like a capture error does.
    }
    m_bRunning = false;
}

void CAdapter::Stop()
{
    m_bRunning = false;
    // Wakes a read that is blocked; the read time-out alone does not fire while no frame arrives.
    if (m_pCapture)
        pcap_breakloop(m_pCapture.get());
    m_thread.Wait();
}

void CAdapter::Close()
{
    if (!m_pCapture)
        return;
    Stop();
    m_pCapture.reset();
}
