// The application's start-up and its About command.
#include "TallyApp.h"

#include "DlgAbout.h"
#include "CmdUI.h"
#include "ErrorText.h"
#include "Folders.h"
#include "MessageBox.h"
#include "OldDatabaseMove.h"
#include "ProcessGlobals.h"
#include "Profile.h"
#include "Settings.h"
#include "StringResource.h"
#include "TarnException.h"
#include "UnhandledException.h"
#include "resource.h"

#include <winsock2.h>
#include <commctrl.h>
#include <ole2.h>

namespace
{
// A window that does not answer within this many milliseconds is skipped, so looking through every
// top-level window cannot hold start-up for long.
constexpr DWORD kInstanceQueryTimeoutMs = 200;
const wchar_t kMaker[] = L"Varnholt";
const wchar_t kTitle[] = L"Tollgate 2.9.0";

// What reaches a window procedure uncaught: the program's own errors show their text as the error
// routine formats it.
void ReportUnhandled(std::exception_ptr error)
{
    // Rethrowing the stored exception is how its type is tested: the program's own error type is
    // matched first, anything else falls to the generic description.
    try
    {
        std::rethrow_exception(error);
    }
    catch (const CTarnException& failure)
    {
        // An error of the program's own type that asks not to be displayed is dropped without a
        // message.
        if (failure.ShouldDisplay())
            fw::ShowMessageBox(FormatErrorText(failure), MB_OK | MB_ICONERROR);
    }
    catch (...)
    {
        fw::ShowMessageBox(fw::DescribeException(std::current_exception()), MB_OK | MB_ICONERROR);
    }
}
} // namespace

BOOL CALLBACK FindPreviousInstanceProc(HWND hwnd, LPARAM found)
{
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG gives up at once on a hung window; a failed or timed-out send leaves that
    // window out and the enumeration goes on.
    if (!SendMessageTimeoutW(hwnd, g_InstanceMessage, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                             kInstanceQueryTimeoutMs, &answer))
        return TRUE;
    // Only a window that answers with the message's own number counts, so a window that merely
    // ignores the message is passed over.
    if (answer != g_InstanceMessage)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
}

CTallyApp::CTallyApp() = default;

void CTallyApp::ActivatePreviousInstance()
{
    HWND found = nullptr;
    EnumWindows(FindPreviousInstanceProc, reinterpret_cast<LPARAM>(&found));
    if (!found)
        return;
    SetForegroundWindow(found);
    ShowWindow(found, SW_RESTORE);
}

bool CTallyApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, 0xFF};
    InitCommonControlsEx(&controls);
    LoadLibraryW(L"riched20.dll"); // the rich-edit classes, for dialogs that may use them
    fw::SetExceptionReporter(ReportUnhandled);

    // A failure here or in WSAStartup ends start-up; m_bOleStarted is set only after success, so
    // ExitInstance uninitialises OLE only when it began.
    if (FAILED(OleInitialize(nullptr)))
    {
        fw::ShowMessageBox(fw::LoadStringResource(IDS_OLE_INIT_FAILED), MB_OK);
        return false;
    }
    m_bOleStarted = true;
    WSADATA sockets;
    if (WSAStartup(MAKEWORD(2, 2), &sockets) != 0)
    {
        fw::ShowMessageBox(fw::LoadStringResource(IDS_SOCKETS_INIT_FAILED), MB_OK);
        return false;
    }

    // The profile key must be set before ApplyStoredPlacement reads the stored window placement
    // from it.
    fw::SetRegistryKey(kMaker, GetAppName());

    g_hInstanceMutex.Reset(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
    // GetLastError is read straight after CreateMutexW; either code means a mutex of that name
    // exists already, so another copy runs.
    const DWORD created = GetLastError();
    if (created == ERROR_ALREADY_EXISTS || created == ERROR_ACCESS_DENIED)
    {
        ActivatePreviousInstance();
        return false;
    }

    // Runs before the frame and the document are created.
    MoveOldDatabase(GetModuleFolder(), GetDatabasePath());

    m_frame = std::make_unique<CMainFrame>();
    if (!m_frame->LoadFrame(IDR_MAINFRAME))
        return false;
    // The frame becomes the main frame only once it has loaded.
    SetMainFrame(m_frame.get());
    if (!m_document.OnNewDocument())
        return false;
    m_frame->InitialUpdateFrame();

    ApplyStoredPlacement();
    // Applied after the stored placement has shown the frame; G_Hide chooses hiding over
    // minimising.
    if (g_Settings.G_Minimize)
        m_frame->ShowWindow(g_Settings.G_Hide ? SW_HIDE : SW_MINIMIZE);
    m_frame->SetText(kTitle);
    return true;
}

void CTallyApp::ApplyStoredPlacement()
{
    std::vector<BYTE> stored;
    int show = SW_SHOW;
    WINDOWPLACEMENT placement{};
    // A stored value of any other size is ignored, leaving the default placement and SW_SHOW.
    if (fw::GetProfileBinary(L"Main", L"Window", stored) && stored.size() == sizeof placement)
    {
        memcpy(&placement, stored.data(), sizeof placement);
        placement = CMainFrame::RestorablePlacement(placement);
        // The length field is set again after RestorablePlacement, since SetWindowPlacement needs
        // it to hold the record's size.
        placement.length = sizeof placement;
        // Only a maximised state survives: a stored SW_SHOWMAXIMIZED shows the frame maximised,
        // while a stored minimised state ends as a plain SW_SHOW.
        if (placement.showCmd == SW_SHOWMAXIMIZED)
            show = SW_SHOWMAXIMIZED;
        // Placed while hidden; shown below as the start-up options say.
        placement.showCmd = SW_HIDE;
        SetWindowPlacement(*m_frame, &placement);
    }
    m_frame->ShowWindow(show);
    m_frame->UpdateWindow();
}

int CTallyApp::ExitInstance()
{
    // The main frame is unregistered before it is destroyed, and OLE is shut down only after the
    // window is gone.
    SetMainFrame(nullptr);
    m_frame.reset();
    if (m_bOleStarted)
        OleUninitialize();
    return fw::Application::ExitInstance();
}

void CTallyApp::OnAppAbout()
{
    CDlgAbout about;
    about.DoModal();
}

bool CTallyApp::OnCommand(UINT id)
{
    if (id == ID_APP_ABOUT)
    {
        OnAppAbout();
        return true;
    }
    return fw::Application::OnCommand(id);
}

bool CTallyApp::OnUpdateCommand(fw::CmdUI& ui)
{
    // The About command is always claimed here, without further checks.
    if (ui.GetId() == ID_APP_ABOUT)
        return true;
    return fw::Application::OnUpdateCommand(ui);
}
