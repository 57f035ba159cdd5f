// The main window in the test's process: the build's country folder, the view's environment and
// the shared frame.
#include "FrameInProcess.h"

#include "DatabaseManager.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <winsock2.h>

#include <cstring>
#include <vector>

// The executable is expected to sit two folders below the build folder: "C:\b\tests\app\x.exe"
// becomes "C:\b\tests\app", then "C:\b\tests", then "C:\b\", and the result is "C:\b\bin\".
std::wstring CountryFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.rfind(L'\\'));     // tests\app
    folder.resize(folder.rfind(L'\\'));     // tests
    folder.resize(folder.rfind(L'\\') + 1); // the build folder
    return folder + L"bin\\";
}

ViewEnvironment TestViewEnvironment(const std::string& databasePath)
{
    ViewEnvironment environment;
    // The view takes a wide path, so the UTF-8 path from the temporary folder is converted.
    environment.databasePath = FromUtf8(databasePath);
    environment.countryFolder = CountryFolder();
    environment.openAdapters = false;
    environment.checkDriver = false;
    return environment;
}

// m_folder is declared before m_frame, so it already exists when the body asks it for the file's
// path.
FrameInProcess::FrameInProcess() : m_frame(std::make_unique<CMainFrame>())
{
    m_frame->SetViewEnvironment(TestViewEnvironment(m_folder.PathOf("traffic.db")));
}

FrameInProcess::~FrameInProcess()
{
    if (m_frame->IsWindow())
        m_frame->DestroyWindow();
    // The frame is released and the database closed in the body, before the members are destroyed,
    // so the database file is no longer open when m_folder goes away.
    m_frame.reset();
    CDatabaseManager::Instance().Close();
}

bool FrameInProcess::Open(bool show)
{
    if (!m_frame->LoadFrame(IDR_MAINFRAME))
        return false;
    m_frame->InitialUpdateFrame();
    if (show)
    {
        SetWindowPos(*m_frame, nullptr, 500, 480, 760, 520, SWP_NOZORDER | SWP_NOACTIVATE);
        m_frame->ShowWindow(SW_SHOWNOACTIVATE);
    }
    // Handles the messages posted while the frame was loading and updating, so the view is settled
    // when Open returns.
    PumpMessages();
    return true;
}

void Capture(IPacketAnalyzer& sink, const char* source, uint16_t sourcePort,
             const char* destination, uint16_t destinationPort, uint16_t ipLength)
{
    // A 14-byte Ethernet header followed by ipLength bytes of IP; ipLength must be at least 24 so
    // that the ports fit. For example, 1000 gives a 1014-byte frame.
    std::vector<uint8_t> frame(14 + ipLength);
    // Bytes 12 and 13 make the EtherType 0x0800, IPv4.
    frame[12] = 0x08;
    uint8_t* ip = frame.data() + 14;
    // Version 4 with a five-word header, so the IP header is 20 bytes long and the UDP ports start
    // at offset 20.
    ip[0] = 0x45;
    // The total length is stored big-endian: 1000 is stored as 0x03 and then 0xE8.
    ip[2] = ipLength >> 8;
    ip[3] = ipLength & 0xFF;
    // Protocol 17 is UDP.
    ip[9] = 17;
    // inet_addr already returns network byte order, so the addresses are copied as they are.
    const uint32_t from = inet_addr(source), to = inet_addr(destination);
    std::memcpy(ip + 12, &from, 4);
    std::memcpy(ip + 16, &to, 4);
    const uint16_t ports[] = {htons(sourcePort), htons(destinationPort)};
    std::memcpy(ip + 20, ports, 4);
    pcap_pkthdr header{};
    // The whole frame counts as captured. The header and the frame are locals, valid only during
    // AnalyzePacket.
    header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
    sink.AnalyzePacket(PacketInfo{&header, frame.data(), 14});
}

