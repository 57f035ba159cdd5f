// The rebar as the frame's top bar: its bands and rows, its place in the frame and the layout
// after its height changes, the band colours, the command update of what its bands hold, and the
// flat tool bars in its bands.
#include "RebarBar.h"

#include "BarTestFrame.h"
#include "FlatToolBar.h"
#include "StandardIds.h"
#include "UiTestSupport.h"
#include "WndProcHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr UINT kButtonId = 4242; // a plain control in a band, its command claimed by nobody

// Two tool bars, each in a band of its own row, and a push button in a third band.
class TestRebar : public CRebarBar
{
public:
    bool failBands = false;
    CFlatToolBar first;
    CFlatToolBar second;
    HWND button = nullptr;

    using CRebarBar::OnRebarResized;

protected:
    bool CreateBands() override
    {
        if (failBands)
            return false;
        for (CFlatToolBar* bar : {&first, &second})
        {
            if (!bar->CreateEx(m_hWnd, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE, fw::kBarAlignTop, {},
                               fw::kIdTopBar))
                return false;
            const UINT ids[] = {101, 102, 103};
            bar->SetButtons(ids, 3);
        }
        button = CreateWindowExW(0, L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                 40, 20, m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(kButtonId)),
                                 nullptr, nullptr);
        RECT item{};
        first.GetItemRect(0, item);
        return InsertBand(first, 100, item.bottom, 200, nullptr, -1, false) &&
               InsertBand(second, 100, item.bottom, 0, nullptr, -1, true) &&
               InsertBand(button, 40, 20, 0, L"Band", -1, false);
    }
};

// Records the band indexes that band information is written to.
class BandInfoWrites : public CWndProcHook
{
public:
    std::vector<WPARAM> indexes;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == RB_SETBANDINFOW)
            indexes.push_back(wParam);
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};

class Rebar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(frame.Make());
        ASSERT_TRUE(rebar.Create(frame,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                     WS_BORDER | RBS_BANDBORDERS | RBS_VARHEIGHT,
                                 fw::kBarAlignTop, fw::kIdTopBar));
        frame.RecalcLayout();
    }

    RECT RectInFrame(HWND child) const
    {
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    REBARBANDINFOW Band(int index, UINT mask) const
    {
        REBARBANDINFOW band{};
        band.cbSize = sizeof band;
        band.fMask = mask;
        rebar.Send(RB_GETBANDINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&band));
        return band;
    }

    BarTestFrame frame;
    TestRebar rebar;
};

TEST_F(Rebar, SitsAtTheFramesTopWithItsBandsInOrderTheSecondOnARowOfItsOwn)
{
    wchar_t name[64] = {};
    GetClassNameW(rebar, name, 64);
    EXPECT_EQ(std::wstring(name), L"ReBarWindow32");
    EXPECT_TRUE(rebar.GetBarStyle() & fw::kBarHideInPlace);
    ASSERT_EQ(rebar.Send(RB_GETBANDCOUNT), 3);
    EXPECT_EQ(Band(0, RBBIM_CHILD).hwndChild, rebar.first.GetHwnd());
    EXPECT_EQ(Band(1, RBBIM_CHILD).hwndChild, rebar.second.GetHwnd());
    EXPECT_FALSE(Band(0, RBBIM_STYLE).fStyle & RBBS_BREAK);
    EXPECT_TRUE(Band(1, RBBIM_STYLE).fStyle & RBBS_BREAK);
    EXPECT_EQ(rebar.Send(RB_GETROWCOUNT), 2);

    const RECT client = frame.GetClientRect();
    const RECT place = RectInFrame(rebar);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.right, client.right);
    EXPECT_GT(place.bottom, 0);
    EXPECT_EQ(frame.ViewRect().top, place.bottom);
    EXPECT_LT(RectInFrame(rebar.first).bottom, RectInFrame(rebar.second).bottom);

    // The bars in the bands belong to the frame, which the rebar's code recognises by its class;
    // the rebar, not the frame, places them, without borders of their own.
    for (CFlatToolBar* bar : {&rebar.first, &rebar.second})
    {
        EXPECT_TRUE(bar->m_bRebarChild);
        EXPECT_EQ(bar->GetOwner(), frame.GetHwnd());
        const RECT window = bar->GetWindowRect();
        const RECT inside = bar->GetClientRect();
        EXPECT_EQ(inside.right, window.right - window.left);
    }
}

TEST_F(Rebar, AHeightChangeLaysTheFrameOutAtOnce)
{
    const int before = RectInFrame(rebar).bottom;
    // Moving the third band onto a row of its own adds a row: the rebar grows, and the view below
    // it moves down without waiting for any posted message.
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE;
    band.fStyle = RBBS_BREAK;
    rebar.Send(RB_SETBANDINFOW, 2, reinterpret_cast<LPARAM>(&band));
    const int after = RectInFrame(rebar).bottom;
    EXPECT_GT(after, before);
    EXPECT_EQ(frame.ViewRect().top, after);

    MSG waiting;
    EXPECT_FALSE(PeekMessageW(&waiting, frame, WM_SIZE, WM_SIZE, PM_NOREMOVE));
}

TEST_F(Rebar, TheColoursGoToEveryBandAndNoFurther)
{
    BandInfoWrites writes;
    ASSERT_TRUE(writes.AttachTo(rebar));
    rebar.SetColors(RGB(1, 2, 3), RGB(200, 201, 202));
    writes.AttachTo(nullptr);
    EXPECT_EQ(writes.indexes, (std::vector<WPARAM>{0, 1, 2}));
    const REBARBANDINFOW last = Band(2, RBBIM_COLORS);
    EXPECT_EQ(last.clrFore, RGB(1, 2, 3));
    EXPECT_EQ(last.clrBack, RGB(200, 201, 202));
}

TEST_F(Rebar, TheUpdatePassDisablesAControlWithoutHandlerButNeverABarInABand)
{
    frame.claimsEveryCommand = false;
    frame.Show();
    frame.Send(fw::kWmIdleUpdateCmdUI);
    EXPECT_FALSE(IsWindowEnabled(rebar.button));
    EXPECT_TRUE(IsWindowEnabled(rebar.first));
    EXPECT_TRUE(IsWindowEnabled(rebar.second));
    // The bars update their own buttons: these commands have no handler.
    EXPECT_FALSE(rebar.first.Send(TB_GETSTATE, 101) & TBSTATE_ENABLED);
}

TEST(RebarCreation, BandsThatCannotBeMadeFailTheRebar)
{
    SKIP_WITHOUT_DISPLAY();
    BarTestFrame frame;
    ASSERT_TRUE(frame.Make());
    TestRebar rebar;
    rebar.failBands = true;
    EXPECT_FALSE(rebar.Create(frame, WS_CHILD | WS_VISIBLE, fw::kBarAlignTop, fw::kIdTopBar));
    EXPECT_FALSE(rebar.IsWindow());
    EXPECT_TRUE(frame.GetControlBars().empty());
}

TEST(RebarResize, AParentThatIsNoFrameIsToldItsClientSize)
{
    SKIP_WITHOUT_DISPLAY();
    class SizeRecorder : public TestHost
    {
    public:
        std::vector<std::pair<WPARAM, LPARAM>> sizes;

    protected:
        bool OnSize(UINT type, int cx, int cy) override
        {
            sizes.emplace_back(type, MAKELPARAM(cx, cy));
            return true;
        }
    };
    SizeRecorder host;
    TestRebar rebar;
    ASSERT_TRUE(
        rebar.Create(host, WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT, fw::kBarAlignTop, fw::kIdTopBar));
    host.sizes.clear();
    rebar.OnRebarResized(rebar.GetWindowRect());
    const RECT client = host.GetClientRect();
    ASSERT_EQ(host.sizes.size(), 1u);
    EXPECT_EQ(host.sizes[0].first, WPARAM(SIZE_RESTORED));
    EXPECT_EQ(host.sizes[0].second, MAKELPARAM(client.right, client.bottom));
}
} // namespace
