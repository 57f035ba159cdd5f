/*
 * Checks that fw::ShowMessageBox gives whatever handler is installed the main frame as owner, the
 * application title as caption and MB_OK as the default type. The fixture swaps in a recorder for
 * the real message box and restores the previous handler in TearDown.
 */
#include "MessageBox.h"

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ShownBox
{
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    int shown = 0;
};

ShownBox g_box;

// Records the arguments and counts the calls. It returns IDNO so a test can see that the handler's
// result comes back to the caller.
int RecordBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    g_box = {owner, text, caption, type, g_box.shown + 1};
    return IDNO;
}

class MessageBoxes : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        g_box = {};
        // SetMessageBoxHandler returns the handler it replaced, which is kept so TearDown can put
        // it back.
        previous = fw::SetMessageBoxHandler(RecordBox);
    }

    void TearDown() override
    {
        // Checking the returned handler proves that no test left some other handler installed.
        EXPECT_EQ(fw::SetMessageBoxHandler(previous), RecordBox);
        FrameFixture::TearDown();
    }

    fw::MessageBoxHandler previous = nullptr;
};

TEST_F(MessageBoxes, CarryTheApplicationsNameAndBelongToTheMainFrame)
{
    EXPECT_EQ(fw::ShowMessageBox(L"Enter an integer."), IDNO);
    EXPECT_EQ(g_box.shown, 1);
    EXPECT_EQ(g_box.owner, frame.GetHwnd());
    EXPECT_EQ(g_box.text, L"Enter an integer.");
    // The caption is the application title from the test resources, not a caption passed by the
    // caller.
    EXPECT_EQ(g_box.caption, L"Frame Test");
    EXPECT_EQ(g_box.type, UINT(MB_OK));

    fw::ShowMessageBox(L"Sure?", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(g_box.type, UINT(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(MessageBoxes, WithoutAMainFrameHaveNoOwner)
{
    // Without a main frame the box still gets the application caption; only the owner is empty.
    app.SetMainFrame(nullptr);
    fw::ShowMessageBox(L"text");
    EXPECT_EQ(g_box.owner, nullptr);
    EXPECT_EQ(g_box.caption, L"Frame Test");
}
} // namespace
