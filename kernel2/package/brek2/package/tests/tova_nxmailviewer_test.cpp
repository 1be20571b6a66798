// The HTML-mail viewer's text measure: trailing blanks and full-width
// spaces go, double-byte characters are never cut.
#include "package/brek2/package/tova_nxmailviewer.h"

#include <cstring>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

TEST(NxMailViewerTrimmedLength, TheFinalRunOfWhiteSpaceIsLeftOut)
{
    struct Case {
        const char* text;
        int32_t length;
        int32_t trimmed;
    } cases[] = {
        {"abc\x81\x40\x81\x40", 7, 3},
        {"a b", 3, 3},
        {"a b \t\r\n", 7, 3},
        {"", 0, 0},
        {"   ", 3, 0},
        {"\x81\x40" "a", 3, 3},
        {"\x81\x40 \x81\x40", 5, 0},
        // The trail byte 0x40 of another character is no space.
        {"\x82\x40\x81\x40", 4, 2},
        // Nor is a lead 0x81 whose trail is another byte.
        {"a\x81\x41", 3, 3},
        // A half-width katakana is one byte.
        {"\xB1 ", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TNxMailViewer_TrimmedLength(c.text, c.length), c.trimmed);
    }
}

TEST(NxMailViewerTrimmedLength, ABrokenCharacterIsReportedAndSteppedOverByOneByte)
{
    TovaExpectAsserts asserts;
    EXPECT_EQ(TNxMailViewer_TrimmedLength("a \x81", 3), 3);
    EXPECT_EQ(TNxMailViewer_TrimmedLength("\x81 ", 2), 1);
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST(NxMailViewerTrimmedLength, NoTextIsAProgrammingError)
{
    TovaExpectAsserts asserts;
    EXPECT_EQ(TNxMailViewer_TrimmedLength(nullptr, 3), 0);
    EXPECT_EQ(TNxMailViewer_TrimmedLength("ab", -1), 0);
    EXPECT_EQ(asserts.Count(), 2);
}

}  // namespace
}  // namespace tova2
