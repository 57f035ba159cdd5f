// The application object: initialises the platform services, sets up the registry profile, keeps
// the program to one copy per user, moves an older installation's database into the data folder,
// creates the main window with its view and applies the stored placement and start-up options.
#pragma once

#include "Application.h"
#include "MainFrame.h"
#include "TallyDoc.h"

#include <windows.h>

#include <memory>

class CTallyApp : public fw::Application
{
public:
    CTallyApp();

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnCommand(UINT id) override;
    bool OnUpdateCommand(fw::CmdUI& ui) override;

    CMainFrame* GetFrame() const { return m_frame.get(); }

private:
    // Another copy runs: brings its main window forward, restored.
    static void ActivatePreviousInstance();
    void ApplyStoredPlacement();
    void OnAppAbout();

    std::unique_ptr<CMainFrame> m_frame;
    CTallyDoc m_document;
    bool m_bOleStarted = false;
};

// Enumeration callback: the top-level window that answers the single-instance message with its
// own number is the running copy's main frame; it is stored in *found (an HWND).
BOOL CALLBACK FindPreviousInstanceProc(HWND hwnd, LPARAM found);
