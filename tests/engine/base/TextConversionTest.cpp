/*
 * Checks that ToUtf8 and FromUtf8 round-trip text beyond ASCII, including a character outside the
 * Basic Multilingual Plane. They stop at the first NUL, map empty to empty, and replace malformed
 * UTF-8 with U+FFFD.
 */
#include "TextConversion.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextConversion, RoundTripsTextOutsideAscii)
{
    const std::wstring text = L"Trafic r\u00e9seau \u2014 \u6771\u4eac \U0001F600";
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "Trafic r\xc3\xa9seau \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80");
    EXPECT_EQ(FromUtf8(utf8), text);
}

TEST(TextConversion, StopsAtTheFirstNul)
{
    EXPECT_EQ(ToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(FromUtf8(std::string("ab\0cd", 5)), L"ab");
}

TEST(TextConversion, EmptyTextGivesEmptyText)
{
    EXPECT_EQ(ToUtf8(L""), "");
    EXPECT_EQ(FromUtf8(""), L"");
}

TEST(TextConversion, MalformedUtf8IsReplacedNotRejected)
{
    EXPECT_EQ(FromUtf8("a\xff" "b"), L"a\ufffd" L"b");
    // A three-byte sequence cut after two bytes becomes a single replacement character, not two.
    EXPECT_EQ(FromUtf8("\xe2\x80"), L"\ufffd");
}
} // namespace
