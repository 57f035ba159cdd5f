// One opened capture device with its own capture thread, which hands every frame to the packet
// sink. The adapter manager creates, opens and stops adapters; the Adapters page reopens them.
#pragma once

#include "Executable.h"
#include "PacketAnalyzer.h"
#include "TarnThread.h"

#include <pcap.h>

#include <atomic>
#include <memory>
#include <string>

class CAdapter : public IExecutable
{
public:
    static constexpr int kSnapshotLength = 65535;
    static constexpr int kReadTimeoutMs = 100;

    // sink is not owned and may be null (frames are then read and dropped).
    CAdapter(int id, IPacketAnalyzer* sink);
    // Stops the capture, waiting for its thread, and closes the device.
    virtual ~CAdapter();

    CAdapter(const CAdapter&) = delete;
    CAdapter& operator=(const CAdapter&) = delete;

    // Opens the device (closing a capture that is already open first), installs the capture
    // filter "ip" and starts the capture thread. Throws CTarnException(library error text, 0,
    // display) when the device cannot be opened; the adapter then stays closed with its earlier
    // texts. A thread that cannot be started throws as CTarnThread::Start does.
    void Open(const std::string& name, const std::string& description, bool promiscuous);

    // The capture loop, on the adapter's own thread.
    void Execute() override;
    // Ends the capture loop and waits for the thread without limit. Never call it on the capture
    // thread itself.
    void Stop() override;
    // Stops the capture and closes the device; Open may open it again.
    void Close();

    int GetId() const { return m_nId; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetDescription() const { return m_strDescription; }
    const std::string& GetLinkType() const { return m_strLinkType; }
    bool IsRunning() const { return m_bRunning; }
    bool IsPromiscuous() const { return m_bPromiscuous; }

private:
    void InstallIpFilter();

    struct CloseCapture
    {
        void operator()(pcap_t* capture) const { pcap_close(capture); }
    };

    int m_nId;                    // index in the adapter manager's list
    std::string m_strDescription; // empty when the library gives none
    std::string m_strName;        // the name that opens the device
    std::string m_strLinkType;    // the library's description of the link type, or empty
    std::atomic<bool> m_bRunning{false}; // set by the loop, cleared by the loop and by stoppers
    std::unique_ptr<pcap_t, CloseCapture> m_pCapture;
    IPacketAnalyzer* m_pSink;
    bool m_bPromiscuous = false; // the mode of the last successful open
    CTarnThread m_thread;        // runs Execute with this adapter as its target
};
