/*
 * Tests for fw::Window: how an object attaches to a window it creates or subclasses, how an
 * exception thrown in a handler is reported instead of leaving the window procedure, how the
 * current message nests across sends, and how a parent passes notifications, owner-draw messages
 * and control commands to the framework object of the child they concern. LoggingWindow records
 * each message and callback in order so the tests can compare sequences. The Windows fixture
 * installs RecordException as the exception reporter for each test and restores the previous
 * reporter afterwards. Reflection adds a parent with one framework child (id 9) and one plain
 * STATIC child (id 10).
 */
#include "Window.h"

#include "CurrentMessage.h"
#include "UnhandledException.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Private messages above WM_APP: kThrow makes OnMessage throw, and kNested makes it send kInner to
// nestedTarget from inside its own handling.
constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kNested = WM_APP + 2;
constexpr UINT kInner = WM_APP + 3;

// A window object that logs what reaches it: "pre" for PreSubclassWindow, then each message.
class LoggingWindow : public fw::Window
{
public:
    // Every message OnMessage received, in arrival order.
    std::vector<UINT> messages;
    bool preSubclassed = false;
    // True if any message was logged before PreSubclassWindow ran; the tests expect it to stay
    // false.
    bool messageBeforePreSubclass = false;
    // One entry per callback, such as "command 9/0", so a test can check both which handlers ran
    // and in what order.
    std::vector<std::string> handled;
    // The one reflected notification code OnReflectedNotify consumes, with the result it returns
    // for it; any other code goes on to the parent.
    LRESULT consumedNotifyResult = 0;
    UINT consumedNotifyCode = 0;
    // What DrawItem and MeasureItem return, that is, whether a reflected owner-draw message counts
    // as handled by the child.
    bool consumeDrawing = false;
    bool consumeCommands = false;
    // Window that kInner is sent to while kNested is handled; it must be set before kNested is
    // sent.
    HWND nestedTarget = nullptr;
    // The current message as seen inside kInner's handling and again after the nested send has
    // returned.
    UINT innerSeen = 0;
    UINT afterNested = 0;

protected:
    void PreSubclassWindow() override
    {
        // Any logged message here means the object saw traffic before it was attached.
        messageBeforePreSubclass = !messages.empty();
        preSubclassed = true;
    }

    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        // Logged first, so that kThrow is recorded even though its handler throws.
        messages.push_back(message);
        if (message == kThrow)
            throw std::runtime_error("handler failed");
        if (message == kNested)
        {
            // The nested send runs kInner's handler on the other object, which changes the current
            // message while it runs; reading it afterwards shows whether kNested came back.
            SendMessageW(nestedTarget, kInner, 0, 0);
            afterNested = fw::GetCurrentMessage().message;
            result = 1;
            return true;
        }
        if (message == kInner)
        {
            innerSeen = fw::GetCurrentMessage().message;
            result = 1;
            return true;
        }
        // Returning false leaves every other message to the window's default processing.
        return false;
    }

    bool OnNotify(NMHDR& header, LRESULT&) override
    {
        handled.push_back("notify " + std::to_string(header.code));
        // Never consumes, so the test sees each notification that reaches the parent without
        // stopping it.
        return false;
    }

    bool OnCommand(UINT id, UINT code, HWND) override
    {
        handled.push_back("command " + std::to_string(id) + "/" + std::to_string(code));
        return true;
    }

    bool OnDrawItem(UINT id, DRAWITEMSTRUCT&) override
    {
        handled.push_back("draw " + std::to_string(id));
        return true;
    }

    bool OnMeasureItem(UINT id, MEASUREITEMSTRUCT&) override
    {
        handled.push_back("measure " + std::to_string(id));
        return true;
    }

    bool OnReflectedNotify(NMHDR& header, LRESULT& result) override
    {
        handled.push_back("reflected notify " + std::to_string(header.code));
        // Only consumedNotifyCode is consumed; with code 78 against 77, false is returned and the
        // parent's OnNotify runs next.
        if (header.code != consumedNotifyCode)
            return false;
        result = consumedNotifyResult;
        return true;
    }

    bool OnReflectedCommand(UINT code) override
    {
        handled.push_back("reflected command " + std::to_string(code));
        return consumeCommands;
    }

    bool DrawItem(DRAWITEMSTRUCT&) override
    {
        handled.push_back("reflected draw");
        return consumeDrawing;
    }

    bool MeasureItem(MEASUREITEMSTRUCT& item) override
    {
        handled.push_back("reflected measure");
        // The height is written whether or not the message is consumed, so a value of 33 shows
        // that the child's MeasureItem ran.
        item.itemHeight = 33;
        return consumeDrawing;
    }
};

// Descriptions RecordException collected; each SetUp clears it, so its size counts the exceptions
// of one test.
std::vector<std::wstring> g_reported;

void RecordException(std::exception_ptr error)
{
    // The test expects the exception's message text here, e.g. "handler failed" for the
    // runtime_error thrown on kThrow.
    g_reported.push_back(fw::DescribeException(error));
}

class Windows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips the whole test when there is no display, before any reporter is swapped.
        SKIP_WITHOUT_DISPLAY();
        g_reported.clear();
        // The previous reporter is kept so TearDown can put it back and no test leaves
        // RecordException installed.
        previousReporter = fw::SetExceptionReporter(RecordException);
    }

    void TearDown() override { fw::SetExceptionReporter(previousReporter); }

    bool CreateTopLevel(fw::Window& window)
    {
        // A popup window of the framework's default class, with no parent and no menu.
        return window.Create(0, fw::Window::DefaultClassName(), L"test", WS_POPUP,
                             {700, 0, 900, 200}, nullptr, nullptr);
    }

    fw::ExceptionReporter previousReporter = nullptr;
};

TEST_F(Windows, ASystemClassWindowIsAttachedBeforeItsFirstMessage)
{
    LoggingWindow parent;
    ASSERT_TRUE(CreateTopLevel(parent));
    EXPECT_TRUE(parent.preSubclassed);
    EXPECT_FALSE(parent.messageBeforePreSubclass);
    ASSERT_FALSE(parent.messages.empty());

    // A BUTTON child tests the system-class path: the object must be attached before the first
    // message, which must be WM_NCCREATE.
    LoggingWindow button;
    ASSERT_TRUE(button.CreateChild(L"BUTTON", BS_PUSHBUTTON, {0, 0, 50, 20}, parent, 7));
    EXPECT_EQ(fw::Window::FromHandle(button), &button);
    EXPECT_TRUE(button.preSubclassed);
    EXPECT_FALSE(button.messageBeforePreSubclass);
    ASSERT_FALSE(button.messages.empty());
    EXPECT_EQ(button.messages.front(), UINT(WM_NCCREATE));
    // The class's own procedure still runs behind ours.
    button.SetText(L"Go");
    EXPECT_EQ(button.GetText(), L"Go");
}

// An object that creates its child while its own window is being created.
class ParentMakingAChild : public LoggingWindow
{
public:
    // Created by OnCreate while the parent's own window is still being created.
    LoggingWindow child;

protected:
    bool OnCreate(const CREATESTRUCTW&) override
    {
        // m_hWnd already holds the parent's handle here, so the child can be made inside the
        // parent's creation; the test then checks that each handle maps to its own object.
        return child.CreateChild(L"STATIC", 0, {0, 0, 10, 10}, m_hWnd, 3);
    }
};

TEST_F(Windows, AWindowCreatedWhileAnotherIsBeingCreatedGetsItsOwnObject)
{
    ParentMakingAChild parent;
    ASSERT_TRUE(CreateTopLevel(parent));
    ASSERT_TRUE(parent.child.IsWindow());
    EXPECT_EQ(fw::Window::FromHandle(parent), &parent);
    EXPECT_EQ(fw::Window::FromHandle(parent.child), &parent.child);
    EXPECT_EQ(parent.child.GetParent(), parent.GetHwnd());
}

class FailingCreation : public LoggingWindow
{
protected:
    // Makes creation fail from inside OnCreate, so that Create returns false and the exception
    // goes to the reporter.
    bool OnCreate(const CREATESTRUCTW&) override { throw std::runtime_error("no resources"); }
};

TEST_F(Windows, AnExceptionInAHandlerIsReportedAndGoesNoFurther)
{
    LoggingWindow window;
    ASSERT_TRUE(CreateTopLevel(window));
    // The thrown message's send returns 0 and produces exactly one report; the handler's exception
    // never reaches the caller.
    EXPECT_EQ(window.Send(kThrow), 0);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(g_reported[0], L"handler failed");
    // The window still works.
    EXPECT_EQ(window.Send(kInner), 1);

    FailingCreation failing;
    EXPECT_FALSE(CreateTopLevel(failing));
    EXPECT_FALSE(failing.IsAttached());
    ASSERT_EQ(g_reported.size(), 2u);
    EXPECT_EQ(g_reported[1], L"no resources");
}

// Original procedure of the plain class; it answers kInner with 55 so the test can tell its result
// apart from the object's.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kInner)
        return 55;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Passes one message to the window's own procedure and reports what it returned.
class DefaultingWindow : public LoggingWindow
{
public:
    LRESULT fromDefault = 0;

protected:
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        messages.push_back(message);
        if (message != kInner)
            return false;
        // Default passes kInner on to the procedure the object replaced, here PlainProc; 55 + 1
        // gives the 56 the send returns.
        fromDefault = Default();
        result = fromDefault + 1;
        return true;
    }
};

TEST_F(Windows, SubclassingRoutesAWindowsMessagesThroughItsObjectAndBack)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PlainTestWindow";
    RegisterClassW(&windowClass);
    const HWND hwnd = CreateWindowExW(0, L"PlainTestWindow", nullptr, WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(hwnd);

    DefaultingWindow object;
    // Subclassing runs PreSubclassWindow just as creating a window does.
    ASSERT_TRUE(object.SubclassWindow(hwnd));
    EXPECT_TRUE(object.preSubclassed);
    EXPECT_EQ(SendMessageW(hwnd, kInner, 0, 0), 56);
    EXPECT_EQ(object.fromDefault, 55);

    // One object per window, one window per object.
    DefaultingWindow second;
    // The second object is refused because the window already has one, and the first is refused
    // because it is already attached.
    EXPECT_FALSE(second.SubclassWindow(hwnd));
    EXPECT_FALSE(object.SubclassWindow(GetDesktopWindow()));

    // Unsubclassing returns the handle, removes the handle-to-object mapping and puts PlainProc
    // back, so kInner answers 55 again.
    EXPECT_EQ(object.UnsubclassWindow(), hwnd);
    EXPECT_EQ(fw::Window::FromHandle(hwnd), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), PlainProc);
    EXPECT_EQ(SendMessageW(hwnd, kInner, 0, 0), 55);
    DestroyWindow(hwnd);
}

// The desktop window belongs to another process, so subclassing fails and the object holds no
// handle and no mapping.
TEST_F(Windows, AWindowOfAnotherProcessCannotBeSubclassed)
{
    LoggingWindow object;
    EXPECT_FALSE(object.SubclassWindow(GetDesktopWindow()));
    EXPECT_FALSE(object.IsAttached());
    EXPECT_EQ(object.GetHwnd(), nullptr);
    EXPECT_EQ(fw::Window::FromHandle(GetDesktopWindow()), nullptr);
}

class SelfDeletingWindow : public fw::Window
{
public:
    // m_deleted counts destructor runs, so the test can see that the object was deleted exactly
    // once.
    explicit SelfDeletingWindow(int& deleted) : m_deleted(deleted) {}
    ~SelfDeletingWindow() override { ++m_deleted; }

protected:
    // Deletes the object after its window has gone; the object must have been created with new.
    void PostNcDestroy() override { delete this; }

private:
    int& m_deleted;
};

TEST_F(Windows, AnObjectCanDeleteItselfOnceItsWindowIsGone)
{
    int deleted = 0;
    auto* window = new SelfDeletingWindow(deleted);
    ASSERT_TRUE(CreateTopLevel(*window));
    // The handle is copied before DestroyWindow, because the object no longer exists once the
    // window is destroyed.
    const HWND hwnd = *window;
    DestroyWindow(hwnd);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(fw::Window::FromHandle(hwnd), nullptr);
}

TEST_F(Windows, DestroyingTheObjectDestroysItsWindow)
{
    HWND hwnd = nullptr;
    {
        LoggingWindow window;
        ASSERT_TRUE(CreateTopLevel(window));
        // The handle is kept after the object's scope ends, so the test can check that the window
        // died along with it.
        hwnd = window;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(fw::Window::FromHandle(hwnd), nullptr);
}

TEST_F(Windows, TheCurrentMessageIsTheInnermostOneAndComesBackAfterwards)
{
    LoggingWindow outer;
    LoggingWindow inner;
    ASSERT_TRUE(CreateTopLevel(outer));
    ASSERT_TRUE(CreateTopLevel(inner));
    outer.nestedTarget = inner;
    outer.Send(kNested);
    EXPECT_EQ(inner.innerSeen, kInner);
    EXPECT_EQ(outer.afterNested, kNested);
    // Once every handler has returned, no message is current and its number reads 0.
    EXPECT_EQ(fw::GetCurrentMessage().message, 0u);
}

class Reflection : public Windows
{
protected:
    void SetUp() override
    {
        Windows::SetUp();
        // IsSkipped keeps a skipped test from creating windows when there is no display.
        if (IsSkipped())
            return;
        ASSERT_TRUE(CreateTopLevel(parent));
        ASSERT_TRUE(child.CreateChild(L"STATIC", 0, {0, 0, 10, 10}, parent, 9));
        // A child window with no framework object; its id of 10 travels in the HMENU argument.
        plain = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(10), GetModuleHandleW(nullptr), nullptr);
    }

    LRESULT Notify(HWND from, UINT code)
    {
        // The header names the sending control by handle and by its dialog id, as a real control's
        // notification would.
        NMHDR header{from, UINT_PTR(GetDlgCtrlID(from)), code};
        return parent.Send(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    LoggingWindow parent;
    LoggingWindow child;
    HWND plain = nullptr;
};

TEST_F(Reflection, ANotificationTheChildConsumesNeverReachesTheParent)
{
    child.consumedNotifyCode = 77;
    child.consumedNotifyResult = 42;
    // Code 77 is consumed by the child and returns 42 without reaching the parent; 78 is rejected
    // and reaches the parent's OnNotify; 79 from the plain window goes only to the parent.
    EXPECT_EQ(Notify(child, 77), 42);
    EXPECT_EQ(Notify(child, 78), 0);
    Notify(plain, 79);
    EXPECT_EQ(child.handled,
              (std::vector<std::string>{"reflected notify 77", "reflected notify 78"}));
    EXPECT_EQ(parent.handled, (std::vector<std::string>{"notify 78", "notify 79"}));
}

TEST_F(Reflection, OwnerDrawingGoesToTheChildByWindowAndByControlId)
{
    // The draw is matched to the child through hwndItem; the measure carries no window handle and
    // is matched through CtlID 9.
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_STATIC;
    draw.CtlID = 9;
    draw.hwndItem = child;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTVIEW;
    measure.CtlID = 9;
    measure.itemID = UINT(-1);

    // Not consumed: the parent's own handlers see it as well.
    EXPECT_EQ(parent.Send(WM_DRAWITEM, 9, reinterpret_cast<LPARAM>(&draw)), TRUE);
    EXPECT_EQ(parent.Send(WM_MEASUREITEM, 9, reinterpret_cast<LPARAM>(&measure)), TRUE);
    child.consumeDrawing = true;
    EXPECT_EQ(parent.Send(WM_DRAWITEM, 9, reinterpret_cast<LPARAM>(&draw)), TRUE);
    // Reset to 0 so that the 33 read afterwards comes from the child's MeasureItem.
    measure.itemHeight = 0;
    EXPECT_EQ(parent.Send(WM_MEASUREITEM, 9, reinterpret_cast<LPARAM>(&measure)), TRUE);
    EXPECT_EQ(measure.itemHeight, 33u);

    // A menu item is the parent's alone.
    draw.CtlType = ODT_MENU;
    // An ODT_MENU draw is never offered to a child, so it adds only "draw 0" to the parent's log.
    parent.Send(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));

    EXPECT_EQ(child.handled, (std::vector<std::string>{"reflected draw", "reflected measure",
                                                       "reflected draw", "reflected measure"}));
    EXPECT_EQ(parent.handled, (std::vector<std::string>{"draw 9", "measure 9", "draw 0"}));
}

TEST_F(Reflection, ControlCommandsAreOfferedToTheControlAndMenuCommandsAreNot)
{
    child.consumeCommands = true;
    // With lParam naming a framework child, OnReflectedCommand gets the code (STN_CLICKED is 0),
    // and because the child consumes it the parent's OnCommand never sees it.
    parent.Send(WM_COMMAND, MAKEWPARAM(9, STN_CLICKED), reinterpret_cast<LPARAM>(child.GetHwnd()));
    parent.Send(WM_COMMAND, MAKEWPARAM(10, STN_CLICKED), reinterpret_cast<LPARAM>(plain));
    // lParam 0 marks a menu or accelerator command, so id 9 goes to the parent alone even though
    // it matches the child's id.
    parent.Send(WM_COMMAND, MAKEWPARAM(9, 0), 0);
    EXPECT_EQ(child.handled, (std::vector<std::string>{"reflected command 0"}));
    EXPECT_EQ(parent.handled, (std::vector<std::string>{"command 10/0", "command 9/0"}));
}
} // namespace
