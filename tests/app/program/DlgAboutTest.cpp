// The About box, made modeless so that no test waits on its modal loop.
#include "DlgAbout.h"

#include "ShellOpen.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Targets that reached the shell seam, in the order they arrived; SetUp clears it so each test
// sees only its own clicks.
std::vector<std::wstring> g_opened;

// Takes the place of the shell handler: it records the target and reports success, so nothing is
// really opened.
bool RecordOpen(const std::wstring& target)
{
    g_opened.push_back(target);
    return true;
}

// One box for the suite: destroying a window that had the focus costs Wine ~2 s without a
// window manager.
class DlgAbout : public ::testing::Test
{
protected:
    // Without DISPLAY no box is made and s_about stays null, so SetUp skips each test before its
    // ASSERT_NE. The handler is swapped before the box exists, so no click can reach the real
    // shell.
    static void SetUpTestSuite()
    {
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            return;
        s_previous = fw::SetShellOpenHandler(RecordOpen);
        s_about = new CDlgAbout;
        ASSERT_TRUE(s_about->Create(nullptr));
        SetWindowPos(*s_about, nullptr, 20, 560, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        PumpMessages();
    }
    static void TearDownTestSuite()
    {
        // Deleting null does nothing, so this also holds when SetUpTestSuite returned early; the
        // handler is then set back to s_previous, which stays null in that case.
        delete s_about;
        s_about = nullptr;
        fw::SetShellOpenHandler(s_previous);
    }
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_NE(s_about, nullptr);
        g_opened.clear();
    }

    HWND Item(int id) { return GetDlgItem(*s_about, id); }

    static CDlgAbout* s_about;
    static fw::ShellOpenHandler s_previous;
};

CDlgAbout* DlgAbout::s_about = nullptr;
fw::ShellOpenHandler DlgAbout::s_previous = nullptr;
} // namespace

TEST_F(DlgAbout, ShowsTheBoldTitleWithVersionAndTheTwoLinks)
{
    EXPECT_EQ(fw::Window(Item(IDC_ABOUT_TITLE)).GetText(), L"Tollgate 2.9.0");
    LOGFONTW title{}, dialog{};
    GetObjectW(HFONT(SendMessageW(Item(IDC_ABOUT_TITLE), WM_GETFONT, 0, 0)), sizeof title, &title);
    GetObjectW(s_about->GetFont(), sizeof dialog, &dialog);
    EXPECT_EQ(title.lfWeight, FW_BOLD);
    // The title's font is two units taller than the dialog's; abs is taken because lfHeight may be
    // negative (character height) or positive (cell height).
    EXPECT_EQ(std::abs(title.lfHeight), std::abs(dialog.lfHeight) + 2);
    EXPECT_NE(SendMessageW(Item(IDC_ABOUT_ICON), STM_GETICON, 0, 0), 0);

    // The links stand on white, like the box.
    const HDC dc = GetDC(Item(IDC_ABOUT_WEBSITE));
    // Asks the box for the brush it hands its static controls, as the link does before it paints.
    const auto brush = HBRUSH(
        SendMessageW(*s_about, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(Item(IDC_ABOUT_WEBSITE))));
    LOGBRUSH colour{};
    GetObjectW(brush, sizeof colour, &colour);
    EXPECT_EQ(colour.lbColor, RGB(255, 255, 255));
    ReleaseDC(Item(IDC_ABOUT_WEBSITE), dc);

    // Each address fits its control in the control's own font: none is cut at the left.
    for (const int id : {IDC_ABOUT_WEBSITE, IDC_ABOUT_EMAIL})
    {
        const HWND link = Item(id);
        const std::wstring text = fw::Window(link).GetText();
        SCOPED_TRACE(testing::Message() << text);
        const HDC linkDc = GetDC(link);
        // The width is measured in the link's own font, selected into its DC and put back before
        // release, since the dialog font would give another width.
        const HGDIOBJ old = SelectObject(linkDc, HFONT(SendMessageW(link, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(linkDc, text.c_str(), int(text.size()), &extent);
        SelectObject(linkDc, old);
        ReleaseDC(link, linkDc);
        RECT client{};
        GetClientRect(link, &client);
        EXPECT_GT(extent.cx, 0);
        // The client rectangle starts at zero, so its right edge is the width the text must fit
        // in.
        EXPECT_LE(extent.cx, client.right);
    }
    EXPECT_TRUE(SaveScreenshot(*s_about, L"about-box"));
}

TEST_F(DlgAbout, TheLinksOpenTheWebSiteAndAMailToTheSupportAddress)
{
    // The clicks come as STN_CLICKED notifications sent straight to the box, with no mouse
    // messages, and must open the two targets in the order sent.
    SendMessageW(*s_about, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_WEBSITE, STN_CLICKED),
                 LPARAM(Item(IDC_ABOUT_WEBSITE)));
    SendMessageW(*s_about, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_EMAIL, STN_CLICKED),
                 LPARAM(Item(IDC_ABOUT_EMAIL)));
    EXPECT_EQ(g_opened, (std::vector<std::wstring>{L"https://tollgate.example/",
                                                   L"mailto:support@tollgate.example"}));
}
