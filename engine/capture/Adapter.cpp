// Opening a capture device and its capture loop.
#include "Adapter.h"

#include "TarnException.h"
#include "TextConversion.h"

#include <utility>

namespace
{
constexpr uint32_t kEthernetHeaderLength = 14;

int ActivateCapture(pcap_t* capture, int bufferBytes)
{
    if (bufferBytes > 0)
        pcap_set_buffer_size(capture, bufferBytes);
    return pcap_activate(capture);
}

CAdapter::ActivateFunction g_activate = ActivateCapture;
} // namespace

CAdapter::CAdapter(int id, IPacketAnalyzer* sink, std::string name, std::string description)
    : m_nId(id), m_strDescription(std::move(description)), m_strName(std::move(name)),
      m_pSink(sink)
{
}

CAdapter::ActivateFunction CAdapter::SetActivateForTest(ActivateFunction activate)
{
    const ActivateFunction previous = g_activate;
    g_activate = activate ? activate : ActivateCapture;
    return previous;
}

CAdapter::~CAdapter()
{
    // Stop and wait here, while everything the capture loop touches still exists. The thread
    // object is then released without stopping this half-destroyed body a second time.
    Stop();
    m_pCapture.reset();
    m_thread.Close();
}

CAdapter::CaptureHandle CAdapter::Activate(const std::string& name, bool promiscuous,
                                           int bufferBytes)
{
    char error[PCAP_ERRBUF_SIZE] = "";
    CaptureHandle capture(pcap_create(name.c_str(), error));
    if (!capture)
        throw CTarnException(error, 0, true);
    pcap_set_snaplen(capture.get(), kSnapshotLength);
    pcap_set_promisc(capture.get(), promiscuous ? 1 : 0);
    pcap_set_timeout(capture.get(), kReadTimeoutMs);
    // A positive result is a warning (promiscuous mode not supported, say): the device captures.
    const int result = g_activate(capture.get(), bufferBytes);
    if (result < 0)
    {
        // Some failures (a device that is down) come without text of their own.
        const char* text = pcap_geterr(capture.get());
        throw CTarnException(text && *text ? text : pcap_statustostr(result), 0, true);
    }
    return capture;
}

void CAdapter::Open(const std::string& name, const std::string& description, bool promiscuous)
{
    Close();
    std::string refusal;
    try
    {
        m_pCapture = Activate(name, promiscuous, kBufferBytes);
    }
    catch (const CTarnException& error)
    {
        // A driver short of memory (or with a smaller limit) refuses so large a buffer: the
        // device captures with the driver's own size rather than not at all. A device that
        // cannot be opened fails again here, and that failure is the one thrown.
        m_pCapture = Activate(name, promiscuous, 0);
        refusal = ToAnsi(error.GetMessage());
    }
    m_strBufferRefusal = refusal;

    m_bPromiscuous = promiscuous;
    m_strName = name;
    m_strDescription = description;
    const char* linkType = pcap_datalink_val_to_description(pcap_datalink(m_pCapture.get()));
    m_strLinkType = linkType ? linkType : "";

    InstallIpFilter();
    try
    {
        m_thread.Start(this);
    }
    catch (...)
    {
        m_pCapture.reset();
        throw;
    }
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
    // Per frame only the read and the sink's call: whatever else this thread did would be time
    // in which the library's buffer fills.
    pcap_t* const capture = m_pCapture.get();
    IPacketAnalyzer* const sink = m_pSink;
    try
    {
        while (m_thread.IsRunning())
        {
            pcap_pkthdr* header = nullptr;
            const u_char* data = nullptr;
            const int result = pcap_next_ex(capture, &header, &data);
            if (result < 0)
                break; // an error, or Stop broke the loop: ends the capture silently
            if (result > 0 && sink && header->len != 0)
                sink->AnalyzePacket(PacketInfo{header, data, kEthernetHeaderLength});
        }
    }
    catch (...)
    {
        // A sink that fails ends this capture like a capture error does.
    }
    m_thread.MarkStopped();
}

void CAdapter::Stop()
{
    m_thread.MarkStopped();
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

bool CAdapter::GetStatistics(pcap_stat& statistics) const
{
    statistics = pcap_stat{};
    return m_pCapture && pcap_stats(m_pCapture.get(), &statistics) == 0;
}
