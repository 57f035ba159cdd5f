/*
 * Checks that a WaitCursor shows the system wait cursor while it is in scope and restores the
 * previous cursor when it leaves.
 */
#include "WaitCursor.h"

#include <gtest/gtest.h>

namespace
{
TEST(WaitCursor, ShowsTheHourGlassForItsScopeAndPutsThePreviousCursorBack)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    {
        fw::WaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), arrow);
}
} // namespace
