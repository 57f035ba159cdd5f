/*
 * Checks that CTarnException keeps a narrow message as wide text, together with its error code and
 * display flag as given, including an empty message.
 */
#include "TarnException.h"

#include <gtest/gtest.h>

namespace
{
TEST(TarnException, KeepsMessageCodeAndDisplayFlag)
{
    const CTarnException error("No such device", 5, true);
    EXPECT_EQ(error.GetMessage(), L"No such device");
    EXPECT_EQ(error.GetCode(), 5);
    EXPECT_TRUE(error.ShouldDisplay());
}

TEST(TarnException, EmptyMessageGivesEmptyText)
{
    const CTarnException error("", ERROR_ACCESS_DENIED, false);
    EXPECT_EQ(error.GetMessage(), L"");
    EXPECT_EQ(error.GetCode(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(error.ShouldDisplay());
}

} // namespace
