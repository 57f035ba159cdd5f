/*
 * Checks FormatByteCount against a table of byte counts, views and expected texts. View 0 prints
 * plain bytes in spaced groups of three. Views 1 to 3 divide by 1024 once per step and print three
 * decimals with a unit: 1536 in view 1 gives 1.500 Kb.
 */
#include "ByteCount.h"

#include <gtest/gtest.h>

TEST(FormatByteCount, ShowsTheUnitWithThreeDecimalsAndGroupsIntegerDigitsByThree)
{
    struct Case
    {
        double bytes;
        int view;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, 0, L"0"},
        {100, 0, L"100"},
        {999, 0, L"999"},
        {1000, 0, L"1 000"},
        {1234567, 0, L"1 234 567"},
        {1536, 1, L"1.500 Kb"},
        {0, 1, L"0.000 Kb"},
        {1073741824, 2, L"1 024.000 Mb"},
        {0, 3, L"0.000 Gb"},
        {5.0 * 1024 * 1024 * 1024 * 1024, 3, L"5 120.000 Gb"},
        {1234567, 7, L"1 234 567"}, // an unknown unit counts bytes
        {-1000, 0, L"-1 000"},      // a sign stays in front of the first group
        {-100, 0, L"-100"},
    };
    for (const Case& c : cases)
    {
        // Names the failing case by its byte count and view, because the loop gives no index of
        // its own.
        SCOPED_TRACE(testing::Message() << c.bytes << " in view " << c.view);
        EXPECT_EQ(FormatByteCount(c.bytes, c.view), c.expected);
    }
}
