/*
 * Tests CWndProcHook chaining on a plain popup window whose own procedure answers a probe message
 * with 100. RecordingHook appends its letter to g_seen when the probe passes through it and hands
 * the message on through CWndProcHook::WindowProc, unless it consumes it and returns 7, so the
 * string Probe returns shows the order of calls and lastResult shows who answered. The tests
 * expect the last hook attached to see a message first, the window's procedure to be replaced by
 * SubclassDispatchProc while any hook is attached and restored when the last is gone, and the
 * registry to forget a window once no hook remains on it.
 */
#include "WndProcHook.h"

#include "CurrentMessage.h"
#include "UnhandledException.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace
{
constexpr UINT kProbe = WM_APP + 7;

// Who saw a message, in order: one letter per hook, "w" for the window's own procedure.
std::string g_seen;

LRESULT CALLBACK OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kProbe)
    {
        g_seen += 'w';
        // A distinct result, so lastResult shows whether the window's own procedure answered.
        return 100;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class RecordingHook : public CWndProcHook
{
public:
    explicit RecordingHook(char name, bool consume = false) : m_name(name), m_consume(consume) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe)
        {
            g_seen += m_name;
            // The message being processed is the one the hook sees.
            EXPECT_EQ(fw::GetCurrentMessage().message, kProbe);
            if (m_consume)
                return 7;
        }
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }

private:
    char m_name;
    bool m_consume;
};

class Hooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OwnProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"HookTestWindow";
        // The result is not checked: later tests fail to register again, but the class stays
        // registered from the first.
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(0, L"HookTestWindow", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(hwnd);
        g_seen.clear();
    }

    void TearDown() override
    {
        // Some tests destroy the window themselves, and one clears hwnd.
        if (hwnd && IsWindow(hwnd))
            DestroyWindow(hwnd);
    }

    // Sends the probe; returns who saw it.
    std::string Probe()
    {
        // Cleared here so that only this send is recorded.
        g_seen.clear();
        lastResult = SendMessageW(hwnd, kProbe, 0, 0);
        return g_seen;
    }

    WNDPROC Procedure() { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); }

    HWND hwnd = nullptr;
    LRESULT lastResult = 0;
};

TEST_F(Hooks, TheLatestHookSeesAMessageFirstAndTheWindowLast)
{
    RecordingHook a('a'), b('b'), c('c');
    ASSERT_TRUE(a.AttachTo(hwnd));
    ASSERT_TRUE(b.AttachTo(hwnd));
    ASSERT_TRUE(c.AttachTo(hwnd));
    EXPECT_EQ(Procedure(), SubclassDispatchProc);
    EXPECT_EQ(Probe(), "cbaw");
    EXPECT_EQ(lastResult, 100);
    // Each hook records the window's own procedure, not the previous hook's, as its previous
    // procedure.
    EXPECT_EQ(a.m_pfnPrevProc, OwnProc);
    EXPECT_EQ(c.m_pfnPrevProc, OwnProc);
}

TEST_F(Hooks, DetachingTheMiddleThenTheLastKeepsTheChainAndThenRestoresTheWindow)
{
    auto a = std::make_unique<RecordingHook>('a');
    auto b = std::make_unique<RecordingHook>('b');
    auto c = std::make_unique<RecordingHook>('c');
    a->AttachTo(hwnd);
    b->AttachTo(hwnd);
    c->AttachTo(hwnd);

    // Attaching to nullptr detaches, and a middle hook can leave without breaking the chain around
    // it.
    EXPECT_TRUE(b->AttachTo(nullptr));
    EXPECT_EQ(b->GetHookedWindow(), nullptr);
    EXPECT_EQ(Probe(), "caw");

    a->AttachTo(nullptr);
    EXPECT_EQ(Probe(), "cw");
    EXPECT_EQ(Procedure(), SubclassDispatchProc);

    c->AttachTo(nullptr);
    // Only when the last hook leaves does the window get its own procedure back.
    EXPECT_EQ(Procedure(), OwnProc);
    EXPECT_EQ(HookRegistry().Lookup(hwnd), nullptr);
    EXPECT_EQ(Probe(), "w");

    // Gone hooks leave the window as it is.
    a.reset();
    b.reset();
    c.reset();
    // Hooks already detached leave the window alone as they are destroyed.
    EXPECT_EQ(Procedure(), OwnProc);
    EXPECT_EQ(Probe(), "w");
}

TEST_F(Hooks, AConsumedMessageGoesNoFurther)
{
    RecordingHook a('a'), b('b', true), c('c');
    a.AttachTo(hwnd);
    b.AttachTo(hwnd);
    c.AttachTo(hwnd);
    // b consumes the probe, so neither a nor the window sees it and b's 7 is the result.
    EXPECT_EQ(Probe(), "cb");
    EXPECT_EQ(lastResult, 7);
}

TEST_F(Hooks, AHookMovesToTheWindowItIsAttachedToLast)
{
    const HWND other = CreateWindowExW(0, L"HookTestWindow", nullptr, WS_POPUP, 0, 0, 10, 10,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    RecordingHook a('a');
    a.AttachTo(hwnd);
    a.AttachTo(other);
    // Attaching to another window first detaches from hwnd, which gets its own procedure back.
    EXPECT_EQ(Procedure(), OwnProc);
    EXPECT_EQ(a.GetHookedWindow(), other);
    EXPECT_EQ(Probe(), "w");
    g_seen.clear();
    SendMessageW(other, kProbe, 0, 0);
    EXPECT_EQ(g_seen, "aw");
    DestroyWindow(other);
}

TEST_F(Hooks, DestroyingTheWindowLetsGoOfEveryHook)
{
    auto a = std::make_unique<RecordingHook>('a');
    auto b = std::make_unique<RecordingHook>('b');
    a->AttachTo(hwnd);
    b->AttachTo(hwnd);
    // The window goes first while both hooks are still attached; the hooks must not hold on to it.
    DestroyWindow(hwnd);
    EXPECT_EQ(a->GetHookedWindow(), nullptr);
    EXPECT_EQ(b->GetHookedWindow(), nullptr);
    EXPECT_EQ(HookRegistry().Lookup(hwnd), nullptr);
    a.reset();
    b.reset();
    EXPECT_EQ(HookRegistry().Lookup(hwnd), nullptr);
    // Already destroyed, so TearDown skips it.
    hwnd = nullptr;
}

class ThrowingHook : public CWndProcHook
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe)
            throw std::runtime_error("hook failed");
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};

int g_reports = 0;

TEST_F(Hooks, AnExceptionFromAHookIsReportedAndGoesNoFurther)
{
    const fw::ExceptionReporter previous =
        fw::SetExceptionReporter([](std::exception_ptr) { ++g_reports; });
    g_reports = 0;
    ThrowingHook hook;
    hook.AttachTo(hwnd);
    // The throw stops the message before the window sees it, and the send returns 0.
    EXPECT_EQ(Probe(), "");
    EXPECT_EQ(lastResult, 0);
    EXPECT_EQ(g_reports, 1);
    fw::SetExceptionReporter(previous);
}

// A window whose procedure cannot be replaced is not hooked, and says so.
TEST_F(Hooks, AttachingFailsAndRecordsNothingWhenTheProcedureCannotBeReplaced)
{
    const HWND gone = CreateWindowExW(0, L"HookTestWindow", nullptr, WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The handle is kept after destruction, to attach to.
    DestroyWindow(gone);
    struct Case
    {
        const char* name;
        HWND target;
    };
    // The desktop window belongs to another process.
    const Case cases[] = {{"a destroyed window", gone},
                          {"another process's window", GetDesktopWindow()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHook hook('h');
        EXPECT_FALSE(hook.AttachTo(c.target));
        EXPECT_EQ(hook.GetHookedWindow(), nullptr);
        // A failed attach leaves the previous procedure unset.
        EXPECT_EQ(hook.m_pfnPrevProc, nullptr);
        EXPECT_EQ(HookRegistry().Lookup(c.target), nullptr);
    }
    // A hook that failed there still hooks a window it can.
    RecordingHook hook('h');
    // The same hook fails on the destroyed window, then attaches to a live one.
    EXPECT_FALSE(hook.AttachTo(gone));
    EXPECT_TRUE(hook.AttachTo(hwnd));
    EXPECT_EQ(Probe(), "hw");
}
} // namespace
