// The program's main window in the test's own process: the frame with its view on a database
// file of the test's, the build's country files, no adapter opened and no driver check. Used by
// the view, options, report and closing tests.
#pragma once

#include "MainFrame.h"
#include "PacketAnalyzer.h"
#include "TempFolder.h"

#include <cstdint>
#include <memory>
#include <string>

// An Ethernet frame carrying UDP from source:sourcePort to destination:destinationPort with the
// given IP total length, handed to the sink (the view) as a capture thread would.
void Capture(IPacketAnalyzer& sink, const char* source, uint16_t sourcePort,
             const char* destination, uint16_t destinationPort, uint16_t ipLength);

// The program's folder in the build tree, where the country files are generated.
std::wstring CountryFolder();

// What the view is given: the database file at databasePath, the build's country files, no
// adapter opened and no driver check.
ViewEnvironment TestViewEnvironment(const std::string& databasePath);

// A frame on traffic.db in a folder of its own, for a test suite to share.
class FrameInProcess
{
public:
    FrameInProcess();
    // Destroys the window and closes the database before the folder goes with its file.
    ~FrameInProcess();
    FrameInProcess(const FrameInProcess&) = delete;
    FrameInProcess& operator=(const FrameInProcess&) = delete;

    // Loads the frame and runs its initial update; with show it is also placed at a fixed spot
    // and shown without being activated. Then the waiting messages are handled. False when the
    // frame could not be loaded.
    bool Open(bool show);

    CMainFrame& Frame() { return *m_frame; }
    const TempFolder& Folder() const { return m_folder; }

private:
    TempFolder m_folder;
    std::unique_ptr<CMainFrame> m_frame;
};
