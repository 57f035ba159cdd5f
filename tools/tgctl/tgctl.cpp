// tgctl: the command-line remote for Tollgate's main window that scripts/run and the black-box
// test of the program use under Wine. Exit code 0 means done, 1 that it did not happen in time
// or failed, 2 a usage error or no such window.
#include "Handle.h"
#include "PngFile.h"
#include "TopWindow.h"
#include "WindowShot.h"

#include <cstdio>
#include <cwchar>
#include <exception>
#include <string>

namespace
{
constexpr DWORD kDefaultWaitMs = 30000;
constexpr DWORD kDefaultCloseMs = 60000;
constexpr DWORD kDefaultKillMs = 10000;

enum ExitCode
{
    kDone = 0,
    kNotDone = 1,
    kUsage = 2,
};

int Usage()
{
    std::fputs("usage: tgctl COMMAND ...\n"
               "  wait TITLE [MS]        wait for a top-level window titled TITLE, print its "
               "handle\n"
               "  close WINDOW [MS]      post WM_CLOSE, wait for the window's process to end\n"
               "  shot WINDOW FILE.png   save what the screen shows of the window\n"
               "  command WINDOW ID      post WM_COMMAND with the command id ID, as a menu does\n"
               "  minimize WINDOW        minimise the window\n"
               "  hide WINDOW            hide the window\n"
               "  state WINDOW           print visible, iconic, zoomed, foreground, show, normal\n"
               "  hold FILE              keep FILE open, shared with no one, until input ends\n"
               "  kill WINDOW [MS]       print \"ready\"; at the first input, end the window's\n"
               "                         process with TerminateProcess, print \"killed\"\n"
               "WINDOW is the window's exact title.\n",
               stderr);
    return kUsage;
}

// The optional time-out argument in milliseconds; fallback when it is absent.
bool ParseMs(int argc, wchar_t** argv, int index, DWORD fallback, DWORD& ms)
{
    if (argc <= index)
    {
        ms = fallback;
        return true;
    }
    wchar_t* end = nullptr;
    ms = std::wcstoul(argv[index], &end, 10);
    return end != argv[index] && *end == L'\0';
}

int Wait(int argc, wchar_t** argv)
{
    DWORD ms = 0;
    if (argc > 4 || !ParseMs(argc, argv, 3, kDefaultWaitMs, ms))
        return Usage();
    const HWND window = WaitForTopWindow(argv[2], ms);
    if (!window)
    {
        std::fprintf(stderr, "tgctl: no window \"%ls\" within %lu ms\n", argv[2], ms);
        return kNotDone;
    }
    std::printf("0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return kDone;
}

int Close(HWND window, int argc, wchar_t** argv)
{
    DWORD ms = 0;
    if (argc > 4 || !ParseMs(argc, argv, 3, kDefaultCloseMs, ms))
        return Usage();
    switch (CloseAndWait(window, ms))
    {
    case CloseOutcome::kEnded:
        return kDone;
    case CloseOutcome::kStillRunning:
        std::fprintf(stderr, "tgctl: the program still runs %lu ms after WM_CLOSE\n", ms);
        return kNotDone;
    default:
        std::fputs("tgctl: cannot close the window or wait for its process\n", stderr);
        return kUsage;
    }
}

int Shot(HWND window, int argc, wchar_t** argv)
{
    if (argc != 4)
        return Usage();
    RgbPicture picture;
    if (!ShootWindow(window, picture))
    {
        std::fputs("tgctl: the window is not on the screen\n", stderr);
        return kNotDone;
    }
    if (!WritePngFile(argv[3], picture))
    {
        std::fprintf(stderr, "tgctl: cannot write %ls\n", argv[3]);
        return kNotDone;
    }
    return kDone;
}

// Posts the command as the window's menu or accelerator would; returns at once, so that a
// command that opens a modal dialog does not hold the caller.
int Command(HWND window, int argc, wchar_t** argv)
{
    if (argc != 4)
        return Usage();
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(argv[3], &end, 10);
    if (end == argv[3] || *end != L'\0' || id == 0 || id > 0xFFFF)
        return Usage();
    if (!PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0))
    {
        std::fprintf(stderr, "tgctl: cannot post to the window (error %lu)\n", GetLastError());
        return kNotDone;
    }
    return kDone;
}

// Holds the file open with no sharing, as a program that has it open for itself does, so that
// others fail to read, copy or rename it; "held" on standard output says so. Ends at the end of
// standard input, which the caller closes (or which closes with the caller).
int Hold(int argc, wchar_t** argv)
{
    if (argc != 3)
        return Usage();
    const fw::Handle file(CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        std::fprintf(stderr, "tgctl: cannot open %ls (error %lu)\n", argv[2], GetLastError());
        return kNotDone;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0)
    {
    }
    return kDone;
}

// Ends the window's process by force at a moment its caller chooses: the process is opened
// first, "ready" on standard output says so, and the kill follows the first input, so that the
// moment is the caller's to within a few milliseconds rather than a Wine start-up's. An input that
// ends without a byte ends this command without a kill.
int Kill(HWND window, int argc, wchar_t** argv)
{
    DWORD ms = 0;
    if (argc > 4 || !ParseMs(argc, argv, 3, kDefaultKillMs, ms))
        return Usage();
    const fw::Handle process = OpenWindowProcess(window, PROCESS_TERMINATE | SYNCHRONIZE);
    if (!process)
    {
        std::fprintf(stderr, "tgctl: cannot open the window's process (error %lu)\n",
                     GetLastError());
        return kNotDone;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char byte = 0;
    DWORD read = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) || read == 0)
        return kNotDone;
    if (!TerminateAndWait(process.Get(), ms))
    {
        std::fprintf(stderr, "tgctl: the process is not gone %lu ms after TerminateProcess\n", ms);
        return kNotDone;
    }
    std::printf("killed\n");
    return kDone;
}

int Run(int argc, wchar_t** argv)
{
    if (argc < 3)
        return Usage();
    const std::wstring command = argv[1];
    if (command == L"wait")
        return Wait(argc, argv);
    if (command == L"hold")
        return Hold(argc, argv);

    const HWND window = FindTopWindow(argv[2]);
    if (!window)
    {
        std::fprintf(stderr, "tgctl: no window \"%ls\"\n", argv[2]);
        return kUsage;
    }
    if (command == L"close")
        return Close(window, argc, argv);
    if (command == L"shot")
        return Shot(window, argc, argv);
    if (command == L"kill")
        return Kill(window, argc, argv);
    if (command == L"command")
        return Command(window, argc, argv);
    if (argc != 3)
        return Usage();
    if (command == L"minimize" || command == L"hide")
    {
        ShowWindow(window, command == L"hide" ? SW_HIDE : SW_MINIMIZE);
        return kDone;
    }
    if (command == L"state")
    {
        std::printf("%s\n", DescribeState(window).c_str());
        return kDone;
    }
    return Usage();
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    try
    {
        const int result = Run(argc, argv);
        std::fflush(stdout);
        return result;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "tgctl: %s\n", error.what());
        return kNotDone;
    }
}
