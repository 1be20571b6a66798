// The colour-name and system-colour tables: names in any case, the handset's
// fixed system colours, and the one name the usual keyword list lacks.
#include <gtest/gtest.h>

#include <cstring>

#include "tova/libwww/css/tova_css_lex.h"

namespace {

TEST(CSSColorNames, NamesIgnoreCaseAndCarryTheirIdAndColour)
{
    // The ids count separately in each table, so 0 is both aliceblue and ActiveBorder.
    // "cornflower" and "CornflowerBlue" are two entries, which a lookup that stopped at a common
    // prefix would mix up.
    const struct {
        const char* fName;
        bool fSystem;
        int32_t fId;
        uint32_t fColor;
    } cases[] = {
        {"aliceblue", false, 0, 0xF0F8FF},      {"ALICEBLUE", false, 0, 0xF0F8FF},
        {"cornflower", false, 17, 0xC0F0E0},    {"CornflowerBlue", false, 18, 0x6495ED},
        {"yellowgreen", false, 141, 0x9ACD32},  {"ActiveBorder", true, 0, 0xC6C3C6},
        {"infobackground", true, 15, 0xFFFFE7}, {"WINDOWTEXT", true, 27, 0x000000},
    };
    for (const auto& c : cases) {
        const int32_t n = int32_t(strlen(c.fName));
        const TCSSColorKeyword* e = c.fSystem ? CSSSystemColor_Lookup(c.fName, n) : CSSColorName_Lookup(c.fName, n);
        // A fatal check, because the next lines read through the pointer.
        ASSERT_NE(e, nullptr) << c.fName;
        EXPECT_EQ(e->fToken.fID, c.fId) << c.fName;
        EXPECT_EQ(e->fColor, c.fColor) << c.fName;
    }
}

TEST(CSSColorNames, EachTableKnowsOnlyItsOwnNames)
{
    // "window" is a system colour and "red" a colour name; each is asked of the other table and
    // must be missed there.
    EXPECT_EQ(CSSColorName_Lookup("window", 6), nullptr);
    EXPECT_EQ(CSSSystemColor_Lookup("red", 3), nullptr);
    EXPECT_EQ(CSSColorName_Lookup("re", 2), nullptr) << "a prefix is no name";
    EXPECT_EQ(CSSColorName_Lookup("redx", 4), nullptr);
    // With length 3 only "red" is seen and found; with length 4 the same text is no name.
    EXPECT_NE(CSSColorName_Lookup("redx", 3), nullptr) << "the length given bounds the name";
}

}  // namespace
