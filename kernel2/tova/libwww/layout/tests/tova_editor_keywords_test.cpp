// The keyword look-ups: each finds its own table's names, case ignored, and
// nothing of another table.
#include "tova/libwww/layout/tova_editor_keywords.h"

#include <gtest/gtest.h>

#include <string>

using namespace tova2;

namespace {

// Walks a table of six look-ups, giving each one a name that it must find in whatever case it is
// written and one that it must answer with null.
TEST(EditorKeywordsTest, EachLookupFindsOnlyItsOwnNames)
{
    using Lookup = const tova2::TToken* (*)(const char*, int32_t);
    struct Case {
        Lookup lookup;
        const char* found;
        const char* other;
    } cases[] = {
        {TPageEditor_LookupFontDescriptor, "Font-Family", "media"},
        {TPageEditor_LookupAtRule, "FONT-FACE", "rgb"},
        {TPageEditor_LookupUnit, "kHz", "inherit"},
        {TPageEditor_LookupSystemColour, "buttonface", "red"},
        {TPageEditor_LookupFunction, "RGB", "px"},
        {TPageEditor_LookupValueKeyword, "Inherit", "charset"},
    };
    for (const Case& c : cases) {
        const tova2::TToken* token = c.lookup(c.found, int32_t(std::string(c.found).size()));
        ASSERT_NE(token, nullptr) << c.found;
        // The length is passed separately from the text, and the token must cover all of it:
        // matching just the Font of Font-Family, 4 of 11 characters, would fail here.
        EXPECT_EQ(token->fLength, int32_t(std::string(c.found).size())) << c.found;
        EXPECT_EQ(c.lookup(c.other, int32_t(std::string(c.other).size())), nullptr) << c.other;
    }
}

}  // namespace
