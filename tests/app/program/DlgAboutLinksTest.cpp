// The About box's two links as the user meets them: the hand over their text, and a click on
// either opening its address through the shell seam (never a real browser or mail program).
#include "DlgAbout.h"

#include "HyperlinkStatic.h"
#include "ShellOpen.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::wstring> g_linksOpened;

bool RecordLink(const std::wstring& target)
{
    g_linksOpened.push_back(target);
    return true;
}

TEST(DlgAboutLinks, TheLinksShowTheHandAndAClickOpensTheSiteOrAMailToSupport)
{
    SKIP_WITHOUT_DISPLAY();
    const fw::ShellOpenHandler previous = fw::SetShellOpenHandler(RecordLink);
    g_linksOpened.clear();
    CDlgAbout about;
    // Never shown, so that its end costs no wait for a window manager: the links make their
    // font as their first paint would.
    ASSERT_TRUE(about.Create(nullptr));

    for (int id : {IDC_ABOUT_WEBSITE, IDC_ABOUT_EMAIL})
    {
        SCOPED_TRACE(id);
        auto* link = dynamic_cast<CHyperlinkStatic*>(fw::Window::FromHandle(about.GetDlgItem(id)));
        ASSERT_NE(link, nullptr);
        link->CreateLinkFont();
        link->Send(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)); // the hover starts
        link->Send(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
        link->Send(WM_MOUSELEAVE);
        link->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        link->Send(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    EXPECT_EQ(g_linksOpened, (std::vector<std::wstring>{L"https://tollgate.example/",
                                                        L"mailto:support@tollgate.example"}));
    about.DestroyWindow();
    fw::SetShellOpenHandler(previous);
}
} // namespace
