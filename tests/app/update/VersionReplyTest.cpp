// The update server's reply as the frame reads it: the XML document, the comparison of versions
// and the update dialog's text.
#include "VersionReply.h"

#include <gtest/gtest.h>

namespace
{
// The declaration every built reply starts with.
const char kDeclaration[] = "<?xml version=\"1.0\"?>\n";

// Builds an understood reply from the given version and changes, wrapped in the expected root,
// Version and Changes elements.
std::string Reply(const std::string& version, const std::string& changes)
{
    return kDeclaration + std::string("<Tollgate><Version>") + version + "</Version><Changes>" +
           changes + "</Changes></Tollgate>\n";
}
} // namespace

TEST(VersionReply, VersionsCompareTheirDottedPartsAsNumbers)
{
    // order is the expected sign of CompareVersions(a, b), and each case is also checked reversed
    // with the sign flipped. A missing part counts as 0, as in 2.9 against 2.9.0. Leading zeros
    // and trailing letters are ignored, and an empty string equals 0.0. Both parts of the last
    // pair exceed what a 64-bit integer holds, yet the larger one still wins.
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        int order;
    } cases[] = {
        {L"2.10.0", L"2.9.0", 1},
        {L"2.9.0", L"2.9.0", 0},
        {L"3.0", L"2.9.0", 1},
        {L"2.9.1", L"2.9.0", 1},
        {L"2.9", L"2.9.0", 0},
        {L"2.8.99", L"2.9.0", -1},
        {L"02.09.0", L"2.9", 0},
        {L"10.0", L"9.99", 1},
        {L"2.9.0beta", L"2.9.0", 0},
        {L"", L"0.0", 0},
        {L"123456789012345678901.0", L"99999999999999999999.0", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b);
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order);
    }
}

TEST(VersionReply, AnUnderstoodReplyGivesItsVersionAndChangesDecodedAsUtf8)
{
    // Whitespace around the version is trimmed, so " 2.9.1\n" becomes "2.9.1". The changes keep
    // their LF and tab and are decoded from UTF-8.
    const std::optional<VersionReply> reply =
        ParseVersionReply(Reply(" 2.9.1\n", "First\n\tSecond \xC3\x9Cn\xC3\xAF"
                                            "code \xE6\x9D\xB1"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->version, L"2.9.1");
    EXPECT_EQ(reply->changes, L"First\n\tSecond \u00dcn\u00efcode \u6771");
}

TEST(VersionReply, RepliesThatAreNotTheDocumentAreNotUnderstood)
{
    // Each case is refused: empty text, text that is not XML, an unclosed root, another root, a
    // missing Changes, a missing Version, and a version that is only whitespace.
    const char* cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?>\n<Tollgate><Version>2.9.1</Version>",
        "<?xml version=\"1.0\"?>\n<Other><Version>2.9.1</Version><Changes/></Other>",
        "<?xml version=\"1.0\"?>\n<Tollgate><Version>2.9.1</Version></Tollgate>",
        "<?xml version=\"1.0\"?>\n<Tollgate><Changes>x</Changes></Tollgate>",
        "<?xml version=\"1.0\"?>\n<Tollgate><Version> </Version><Changes>x</Changes></Tollgate>",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseVersionReply(text));
    }
}

TEST(VersionReply, ADocumentTypeOrEntityDeclarationIsRefusedBeforeParsing)
{
    // Wine's parser would expand an internal entity and ignore ProhibitDTD: only the refusal
    // keeps such a reply out, whatever it declares.
    const char* cases[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Tollgate [<!ENTITY x \"9.9.9\">]>\n"
        "<Tollgate><Version>&x;</Version><Changes>c</Changes></Tollgate>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Tollgate SYSTEM \"file:///C:/windows/win.ini\">\n"
        "<Tollgate><Version>9.9.9</Version><Changes>c</Changes></Tollgate>",
        "<?xml version=\"1.0\"?>\n<!doctype Tollgate>\n"
        "<Tollgate><Version>9.9.9</Version><Changes>c</Changes></Tollgate>",
        "<?xml version=\"1.0\"?>\n<Tollgate><Version>9.9.9</Version><Changes>"
        "<!ENTITY y SYSTEM \"http://127.0.0.1/\"></Changes></Tollgate>",
    };
    // Each case is refused: an internal entity, an external SYSTEM document type, a lowercase
    // doctype, and an ENTITY declaration inside an element.
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseVersionReply(text));
    }
}

TEST(VersionReply, TheDialogTextAnnouncesANewerVersionWithItsChangesOrSaysItIsTheLatest)
{
    // A newer version gives the announcement with its changes. Each line is stripped of
    // surrounding tabs, and LF and CRLF both become CRLF, so "First\n\tSecond\r\nThird\t" gives
    // three lines.
    EXPECT_EQ(FormatUpdateText({L"2.9.1", L"First\n\tSecond\r\nThird\t"}, L"2.9.0"),
              L"Tollgate 2.9.1 is available to download on our site.\r\n\r\nWhat's new:\r\n\r\n"
              L"First\r\nSecond\r\nThird");
    EXPECT_EQ(FormatUpdateText({L"2.10.0", L"x"}, L"2.9.0"),
              L"Tollgate 2.10.0 is available to download on our site.\r\n\r\nWhat's new:\r\n\r\nx");
    // An equal or older version gives the latest-version sentence and leaves the changes out.
    EXPECT_EQ(FormatUpdateText({L"2.9.0", L"x"}, L"2.9.0"), L"You are using the latest version.");
    EXPECT_EQ(FormatUpdateText({L"2.8.9", L"x"}, L"2.9.0"), L"You are using the latest version.");
}
