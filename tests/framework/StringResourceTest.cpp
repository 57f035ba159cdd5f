/*
 * Checks fw::LoadStringResource against the test resources. Short strings and a 600-character
 * string load whole. An id missing from its block, or with no block at all, gives an empty string.
 */
#include "StringResource.h"

#include "FrameTestIds.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(StringResource, ReadsStringsOfAnyLengthAndGivesNothingForMissingOnes)
{
    std::wstring alphabet;
    // The letters a to z repeated up to 600 characters; the IDS_LONG resource must hold the same
    // text.
    for (int i = 0; i < 600; ++i)
        alphabet += wchar_t(L'a' + i % 26);
    struct Case
    {
        UINT id;
        std::wstring expected;
    };
    const Case cases[] = {
        {IDS_APP_TITLE, L"Frame Test"},
        {IDS_PRESENT, L"present"},
        {IDR_TESTFRAME, L"Frame Test Title\n\nFTest"},
        {IDS_LONG, alphabet},
        {IDS_ABSENT_IN_BLOCK, L""},
        {IDS_ABSENT_BLOCK, L""},
    };
    for (const Case& c : cases)
    {
        // Tagging each failure with its id shows which case failed.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fw::LoadStringResource(c.id), c.expected);
    }
}
} // namespace
