#include "ErrorText.h"

#include "SystemHelpers.h"

#include <gtest/gtest.h>

TEST(FormatErrorText, ShowsTheMessageOrTheSystemsTextForTheCode)
{
    EXPECT_EQ(FormatErrorText(CTarnException("disk full", 112, true)),
              L"Application Error[ 112 ]:\ndisk full\n");
    // Without a message the system's text for the code follows, with no line break of ours.
    EXPECT_EQ(FormatErrorText(CTarnException("", 5, true)),
              L"Application Error[ 5 ]:\n" + GetSystemErrorText(5));
    EXPECT_EQ(FormatErrorText(CTarnException("", 0, true)), L"");
}

TEST(FormatErrorText, ShowsANegativeCodeWithItsSign)
{
    EXPECT_EQ(FormatErrorText(CTarnException("read error", -1, true)),
              L"Application Error[ -1 ]:\nread error\n");
}
