// One opened capture device with its own capture thread, which hands every frame to the packet
// sink. The adapter manager creates, opens and stops adapters; the Adapters page reopens them.
#pragma once

#include "Executable.h"
#include "PacketAnalyzer.h"
#include "TarnThread.h"

#include <pcap.h>

#include <memory>
#include <string>

class CAdapter : public IExecutable
{
public:
    static constexpr int kSnapshotLength = 65535;
    static constexpr int kReadTimeoutMs = 100;
    // The capture library's buffer, for frames the capture thread has not read yet. At 1 GbE's
    // small-frame rate (1.488 M frames/s) the library's default of 2 MiB lasts a few milliseconds,
    // so a moment's delay of the capture thread (the scheduler, a busy core) loses frames; this
    // one lasts about a tenth of a second.
    static constexpr int kBufferBytes = 32 << 20;

    // sink is not owned and may be null (frames are then read and dropped). name and description
    // are the device's, for an adapter listed before it is first opened (a disabled device).
    CAdapter(int id, IPacketAnalyzer* sink, std::string name = {}, std::string description = {});
    // Stops the capture, waiting for its thread, and closes the device.
    virtual ~CAdapter();

    CAdapter(const CAdapter&) = delete;
    CAdapter& operator=(const CAdapter&) = delete;

    // Opens the device (closing a capture that is already open first), installs the capture
    // filter "ip" and starts the capture thread; IsRunning() holds from its return on. A device
    // whose driver refuses a buffer of kBufferBytes is opened again with the driver's own size,
    // and GetBufferRefusal() tells why. Throws CTarnException(library error text, 0, display)
    // when the device cannot be opened at all; the adapter then stays closed with its earlier
    // texts. A thread that cannot be started throws as CTarnThread::Start does, and the device is
    // closed again.
    void Open(const std::string& name, const std::string& description, bool promiscuous);

    // The capture loop, on the adapter's own thread.
    void Execute() override;
    // Ends the capture loop and waits for the thread without limit. Never call it on the capture
    // thread itself.
    void Stop() override;
    // Stops the capture and closes the device; Open may open it again.
    void Close();

    // The capture library's counts for the open device since it was opened: frames it received
    // and frames it dropped because its buffer was full. False when the device is closed or the
    // library has no counts. Callable while the capture runs; the manager's lock is held.
    bool GetStatistics(pcap_stat& statistics) const;

    int GetId() const { return m_nId; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetDescription() const { return m_strDescription; }
    // Empty until the device has been opened once.
    const std::string& GetLinkType() const { return m_strLinkType; }
    // The library's error text when the last successful open had to do without kBufferBytes;
    // empty when it got that buffer, and before any open.
    const std::string& GetBufferRefusal() const { return m_strBufferRefusal; }
    // From Open until a stop, a close or a capture error ends the loop.
    bool IsRunning() const { return m_thread.IsRunning(); }
    bool IsPromiscuous() const { return m_bPromiscuous; }

    // How an adapter activates a capture the library has created, with the buffer it asks for
    // (0: the driver's own size). For tests only: the library under Wine takes any size, and a
    // stand-in refuses as a driver short of memory would. Returns the one it replaces.
    using ActivateFunction = int (*)(pcap_t* capture, int bufferBytes);
    static ActivateFunction SetActivateForTest(ActivateFunction activate);

private:
    struct CloseCapture
    {
        void operator()(pcap_t* capture) const { pcap_close(capture); }
    };
    using CaptureHandle = std::unique_ptr<pcap_t, CloseCapture>;

    // bufferBytes 0 leaves the buffer at the driver's size.
    static CaptureHandle Activate(const std::string& name, bool promiscuous, int bufferBytes);
    void InstallIpFilter();

    int m_nId;                    // index in the adapter manager's list
    std::string m_strDescription; // empty when the library gives none
    std::string m_strName;        // the name that opens the device
    std::string m_strLinkType;    // the library's description of the link type, or empty
    std::string m_strBufferRefusal; // why the last open has the driver's buffer, or empty
    CaptureHandle m_pCapture;
    IPacketAnalyzer* m_pSink;
    bool m_bPromiscuous = false; // the mode of the last successful open
    // Runs Execute with this adapter as its target and carries the running flag. Declared last:
    // it is stopped and waited for before anything the loop touches goes.
    CTarnThread m_thread;
};
