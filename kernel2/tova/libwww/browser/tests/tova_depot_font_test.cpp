// The depot's fonts: the choice of a definition from the font table, one
// font per style and family, sizes, width tables and their measuring, and
// their release at tidy.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/browser/tova_page_depot.h"

using namespace browser_pane_test;

namespace {

// Three of the four entries of kDefs belong to this set and the last to set 1, so a case that asks
// for set 9 can get nothing but a fallback.
constexpr int32_t kSet = 4;
// The one slant that kDefs[0] takes. Style(12, 1) fits it and Style(12) does not, which keeps that
// entry out of the upright cases.
const uint8_t kItalicOnly[] = {1};

int16_t gBuiltinWidths[256];
int16_t gHostWidths[256];

// Set 4: a nameless one for italics only, Bar (10 to 20 px), a nameless
// built-in one for weights 6 to 8; then one of set 1; two fallbacks.
const TPageFontDef kDefs[] = {
    {kSet, nullptr, 0, 0, -1, 0, kItalicOnly, 1, 0, {0, 0, 0, 0}, nullptr},
    {kSet, "Bar", 10, 20, -1, 0, nullptr, 0, 0, {0, 0, 0, 0}, nullptr},
    {kSet, nullptr, 0, 0, 6, 8, nullptr, 0, 0xB01D, {9, 2, 11, 4}, gBuiltinWidths},
    {1, nullptr, 0, 0, -1, 0, nullptr, 0, 0, {0, 0, 0, 0}, nullptr},
};
// The set number of a fallback is not compared: both are found for set 4 and for set 9. The first
// takes 30 to 40 px at any weight, the second weights 2 to 3 at any size. The first is also the
// answer when neither fits, as for 25 px at weight 9.
const TPageFontDef kFallbacks[] = {
    {0, nullptr, 30, 40, -1, 0, nullptr, 0, 0, {0, 0, 0, 0}, nullptr},
    {0, nullptr, 0, 0, 2, 3, nullptr, 0, 0, {0, 0, 0, 0}, nullptr},
};
// The eight pixel sizes answer the symbolic sizes -1 to -8 in order, so -1 is 40, -4 is 18 and -8
// is 7.
const TPageFontTable kTable = {{40, 32, 24, 18, 16, 13, 10, 7}, kDefs, 4, kFallbacks, 2};

// Creating, measuring and releasing write here in call order. Reading metrics or widths leaves no
// entry, so the expected lists do not name those two steps.
struct HostLog {
    std::vector<std::string> fCalls;
    bool fGivesWidths = true;
};
HostLog gLog;

const TDepotFontProcs kHost = {
    [](TBrowserPane*, const TPageFontDef*, int32_t size, const char* family, int32_t length,
       const TElementFontStyle*, int32_t charset) -> uintptr_t {
        gLog.fCalls.push_back("create " + std::to_string(size) + " " + std::string(family ? family : "-", family ? size_t(length) : 1) +
                              " " + std::to_string(charset));
        // The entry is pushed before the handle is made, so the first font created after the log
        // is emptied gets 701. No handle is zero.
        return uintptr_t(700 + gLog.fCalls.size());
    },
    [](TBrowserPane*, uintptr_t, int32_t out[4]) {
        for (int32_t i = 0; i < 4; ++i) out[i] = 20 + i;
    },
    [](TBrowserPane*, uintptr_t, int16_t out[256]) -> tova_bool {
        // A refusal leaves the font without a width table, and its texts are then measured by the
        // next procedure.
        if (!gLog.fGivesWidths) return tova_false;
        for (int32_t i = 0; i < 256; ++i) out[i] = gHostWidths[i];
        return tova_true;
    },
    [](TBrowserPane*, uintptr_t, const char* text, int32_t length, int32_t) -> int32_t {
        // A hundred per byte is far from the table entries 5, 6 and 12, so a sum shows which
        // source gave each part.
        gLog.fCalls.push_back("measure " + std::string(text, size_t(length)));
        return 100 * length;
    },
    [](TBrowserPane*, uintptr_t font) { gLog.fCalls.push_back("release " + std::to_string(font)); },
};

// The defaults, upright at weight 3, fit neither nameless entry of set 4: one wants slant 1, the
// other weights 6 to 8.
TElementFontStyle Style(int32_t size, uint8_t slant = 0, uint8_t weight = 3)
{
    TElementFontStyle style{};
    style.fFontSize = size;
    style.fStyle = slant;
    style.fWeight = weight;
    return style;
}

class DepotFontTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        gLog = HostLog{};
        for (int32_t i = 0; i < 256; ++i) {
            // Entries below 0x80 and above it differ, so a width tells how many characters of each
            // kind were counted.
            gBuiltinWidths[i] = int16_t(i < 0x80 ? 5 : 12);
            // A width of -1 marks an entry for which the host must be asked. The built-in table
            // has no such mark, so a built-in font is measured without any host call.
            gHostWidths[i] = int16_t(i < 0x80 ? 6 : -1);
        }
        // Both pointers are global and outlive the test, so TearDown has to clear them again.
        gTova2FontTable = &kTable;
        gTova2DepotFonts = &kHost;
        fDepot = &fRoot->fPageDepot;
        ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
    }
    void TearDown() override
    {
        // Tidying releases host fonts through gTova2DepotFonts, so it must come before that
        // pointer is cleared. The depot lies inside fRoot, so the base class goes last.
        TPageDepot_Tidy(fDepot, tova_false);
        gTova2FontTable = nullptr;
        gTova2DepotFonts = nullptr;
        PaneTest::TearDown();
    }
    const TPageFontDef* Choose(const char* family, const TElementFontStyle& style, int32_t set = kSet)
    {
        return TPageDepot_ChooseFontDef(&kTable, nullptr, family, family ? int32_t(strlen(family)) : 0, &style, set);
    }
    // The result is a copy of the record, but its fWidths still points to the table the font owns.
    TPageFont Read(tova_pix pix)
    {
        TPageFont font{};
        EXPECT_TRUE(TPageDepot_ReadFont(fDepot, pix, &font));
        return font;
    }
    TPageDepot* fDepot = nullptr;
};

TEST_F(DepotFontTest, FamilyListsAndFallbacksChooseInOrder)
{
    // Results are compared by address. At 12 px italic both kDefs[0] and kDefs[1] fit, and a
    // listed name beats table order: "Foo, Bar" skips the unknown Foo and takes Bar.
    const struct {
        const char* family;
        TElementFontStyle style;
        int32_t set;
        const TPageFontDef* want;
    } cases[] = {
        {"'Foo', Bar", Style(12, 1), kSet, &kDefs[1]},
        {" \"Bar\" ", Style(12, 1), kSet, &kDefs[1]},
        {"Foo, Bar", Style(20, 1), kSet, &kDefs[1]},
        {"Foo, Bar", Style(10, 1), kSet, &kDefs[1]},
        {"Foo, Bar", Style(21, 1), kSet, &kDefs[0]},   // Bar too small for it: the first fitting of the set
        {"Foo, Bar", Style(9, 1), kSet, &kDefs[0]},
        {"'Foo'", Style(12, 1), kSet, &kDefs[0]},
        {"Foo, \"Bar'", Style(12, 1), kSet, &kDefs[0]},  // unequal quotes stay on the name
        {"Bars", Style(12, 1), kSet, &kDefs[0]},
        {nullptr, Style(25, 0, 6), kSet, &kDefs[2]},
        {nullptr, Style(25, 0, 8), kSet, &kDefs[2]},
        {nullptr, Style(25, 0, 3), kSet, &kFallbacks[1]},
        {nullptr, Style(25, 0, 2), 9, &kFallbacks[1]},
        {nullptr, Style(35, 0, 5), 9, &kFallbacks[0]},
        {nullptr, Style(25, 0, 9), 9, &kFallbacks[0]},  // nothing fits: the default font
        {nullptr, Style(25, 0, 4), 9, &kFallbacks[0]},
        {"Bar", Style(12), 1, &kDefs[3]},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Choose(c.family, c.style, c.set), c.want) << (c.family ? c.family : "-") << " " << c.style.fFontSize;
}

TEST_F(DepotFontTest, ExactMatchNeedsANamedDefinitionAndNoFallback)
{
    const TElementFontStyle style = Style(12, 1);
    // The flag asks for a definition that bears this very name. "Ba" is not taken as a start of
    // "Bar", and set 9 does not fall back.
    EXPECT_EQ(TPageDepot_MatchFontDef(&kTable, nullptr, tova_true, "Bar", 3, &style, kSet), &kDefs[1]);
    EXPECT_EQ(TPageDepot_MatchFontDef(&kTable, nullptr, tova_true, "Ba", 2, &style, kSet), nullptr);
    EXPECT_EQ(TPageDepot_MatchFontDef(&kTable, nullptr, tova_true, "Bar", 3, &style, 9), nullptr);
    // With the flag off the name no longer decides. The first entry that fits slant and size wins,
    // so kDefs[0] comes back although kDefs[1] is called Bar.
    EXPECT_EQ(TPageDepot_MatchFontDef(&kTable, nullptr, tova_false, "Bar", 3, &style, kSet), &kDefs[0]);
    // No table, or a table without fallbacks, has nothing to give.
    EXPECT_EQ(TPageDepot_MatchFontDef(nullptr, nullptr, tova_false, nullptr, 0, &style, kSet), nullptr);
    // Only the italic entry is counted in and there are no fallbacks, so an upright style finds
    // neither a match nor a default font.
    const TPageFontTable bare = {{}, kDefs, 1, kFallbacks, 0};
    const TElementFontStyle upright = Style(12);
    EXPECT_EQ(TPageDepot_ChooseFontDef(&bare, nullptr, nullptr, 0, &upright, kSet), nullptr);
    // An exact match without a name breaks the caller's contract: the result is null and one
    // assertion is raised.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TPageDepot_MatchFontDef(&kTable, nullptr, tova_true, nullptr, 0, &style, kSet), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(DepotFontTest, SymbolicSizesComeFromTheTableAndThePanesMagnifications)
{
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, nullptr, -8), 7);
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, nullptr, -1), 40);
    // A size of 0 becomes 1, so no font is asked for at zero pixels.
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, nullptr, 0), 1);
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, nullptr, 15), 15);
    // The factors are set while their flags are off, which shows that the flags decide. The
    // table's 18 stays 18, then becomes 36 with the page factor, 18 * 2 * 3 = 108 with both, and
    // 54 with the text factor alone.
    fRoot->fSettings.fMag = 2 * TOVA_MAG_ONE;
    fRoot->fSettings.fTextMag = 3 * TOVA_MAG_ONE;
    fRoot->fSettings.fFlagA &= ~(TOVA_SETTINGS_MAG | TOVA_SETTINGS_TEXT_MAG);
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, fRoot, -4), 18);
    fRoot->fSettings.fFlagA |= TOVA_SETTINGS_MAG;
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, fRoot, -4), 36);
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, fRoot, 18), 18);  // pixel sizes are the style's own
    fRoot->fSettings.fFlagA |= TOVA_SETTINGS_TEXT_MAG;
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, fRoot, -4), 108);
    fRoot->fSettings.fFlagA &= ~TOVA_SETTINGS_MAG;
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, fRoot, -4), 54);
    TovaExpectAsserts asserts;
    // -9 lies one past the eight sizes. It is held to the last of them, 7, and raises an
    // assertion.
    EXPECT_EQ(TPageDepot_FontPixelSize(&kTable, nullptr, -9), 7);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(DepotFontTest, EachStyleAndFamilyIsMadeOnce)
{
    const TFixedString bar = TPageDepot_InternString(fDepot, "Foo, Bar", 8);
    const TElementFontStyle italic = Style(12, 1);
    const tova_pix first = TPageDepot_GetFont(fDepot, bar, &italic, kSet);
    ASSERT_TRUE(first);
    EXPECT_EQ(TPageDepot_GetFont(fDepot, bar, &italic, kSet), first);
    EXPECT_EQ(TPageDepot_FindFont(fDepot, bar, &italic), first);
    // The three fields changed in turn are part of the key, so a font differing in one of them is
    // not found. FindFont only looks and makes nothing, as the log further down confirms.
    TElementFontStyle other = italic;
    other.fZero2 = 1;
    EXPECT_EQ(TPageDepot_FindFont(fDepot, bar, &other), tova_pix_nil);
    other = italic;
    other.fZero = 1;
    EXPECT_EQ(TPageDepot_FindFont(fDepot, bar, &other), tova_pix_nil);
    other = italic;
    other.fFour = 1;
    EXPECT_EQ(TPageDepot_FindFont(fDepot, bar, &other), tova_pix_nil);
    // The family is part of the key too: the same style without a family is another font.
    EXPECT_EQ(TPageDepot_FindFont(fDepot, tova_handle_nil, &italic), tova_pix_nil);
    const tova_pix plain = TPageDepot_GetFont(fDepot, tova_handle_nil, &italic, kSet);
    EXPECT_NE(plain, first);
    EXPECT_EQ(TPageDepot_GetFont(fDepot, tova_handle_nil, &italic, kSet), plain);
    // Four calls of GetFont gave two host fonts. The host gets the whole family list, not the name
    // that matched.
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"create 12 Foo, Bar 4", "create 12 - 4"}));

    const TPageFont font = Read(first);
    EXPECT_EQ(font.fFamily, bar);
    EXPECT_EQ(font.fFont, 701u);
    EXPECT_EQ(font.fMetrics[0], 20);
    EXPECT_EQ(font.fMetrics[3], 23);
    ASSERT_NE(font.fWidths, nullptr);
    EXPECT_EQ(font.fWidths[0x41], 6);
    EXPECT_EQ(font.fWidths[0x81], -1);
}

TEST_F(DepotFontTest, BuiltInFontsCopyTheirDefinitionAndHostSizesAreScaled)
{
    // Weight 7 fits the built-in entry, whose handle, metrics and widths are taken over without a
    // host call.
    const TElementFontStyle heavy = Style(25, 0, 7);
    const TPageFont builtin = Read(TPageDepot_GetFont(fDepot, tova_handle_nil, &heavy, kSet));
    EXPECT_EQ(builtin.fFont, 0xB01Du);
    EXPECT_EQ(builtin.fMetrics[2], 11);
    ASSERT_NE(builtin.fWidths, nullptr);
    // The font has its own copy of the widths, so the table can be freed with the font and the
    // definition's array stays untouched.
    EXPECT_NE(builtin.fWidths, gBuiltinWidths);
    EXPECT_EQ(builtin.fWidths[0xFF], 12);
    EXPECT_TRUE(gLog.fCalls.empty());

    fRoot->fSettings.fMag = 2 * TOVA_MAG_ONE;
    fRoot->fSettings.fFlagA |= TOVA_SETTINGS_MAG;
    // The host gets the final pixel size: -4 is 18 in the table and 36 after doubling, while 0
    // becomes 1 and is not doubled.
    const TElementFontStyle step = Style(-4, 1), zero = Style(0, 1);
    gLog.fGivesWidths = false;
    const TPageFont scaled = Read(TPageDepot_GetFont(fDepot, tova_handle_nil, &step, kSet));
    EXPECT_EQ(scaled.fWidths, nullptr);
    TPageDepot_GetFont(fDepot, tova_handle_nil, &zero, kSet);
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"create 36 - 4", "create 1 - 4"}));
}

TEST_F(DepotFontTest, WidthsComeFromTheTableAndTheHostForMarkedEntries)
{
    const TElementFontStyle italic = Style(12, 1);
    const tova_pix font = TPageDepot_GetFont(fDepot, tova_handle_nil, &italic, kSet);
    gLog.fCalls.clear();
    const TCharSetInfo* sjis = CharSetInfo_IDToInfo(tova2::TOVA_CHARSET_SHIFT_JIS);
    ASSERT_NE(sjis->fMasks, nullptr);
    // The text below is written as two literals because "b" is a hexadecimal digit and would
    // otherwise be read as part of the escape before it.
    const TPageMultiByteRule rule{tova_true, sjis->fMasks, nullptr, nullptr};
    // "a", a double-byte character whose lead entry asks the host, "b".
    const char text[] = "a\x82\xA0" "b";
    // The entries of "a" and "b" give 6 each. The entry of 0x82 is -1, so the host measures the
    // pair and answers 100 * 2.
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, font, text, 4, tova2::TOVA_CHARSET_SHIFT_JIS, &rule), 6 + 200 + 6);
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"measure \x82\xA0"}));

    const TElementFontStyle heavy = Style(25, 0, 7);
    const tova_pix builtin = TPageDepot_GetFont(fDepot, tova_handle_nil, &heavy, kSet);
    gLog.fCalls.clear();
    // A pair counts once, by the entry of its lead byte, which gives 22. Without a rule each byte
    // counts by itself and the sum is 34.
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, text, 4, tova2::TOVA_CHARSET_SHIFT_JIS, &rule), 5 + 12 + 5);
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, text, 4, tova2::TOVA_CHARSET_SHIFT_JIS, nullptr), 5 + 24 + 5);
    // A lead byte at the very end has no partner and counts as a single byte.
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, "\x82", 1, tova2::TOVA_CHARSET_SHIFT_JIS, &rule), 12);
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, text, 0, tova2::TOVA_CHARSET_SHIFT_JIS, &rule), 0);
    // Without the high-lead rule, a byte below 0x80 may start a pair.
    const uint32_t any[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    const TPageMultiByteRule pairs{tova_false, any, nullptr, nullptr};
    // These masks let any byte lead, so "ab" is one pair of width 5 and "c" is left over. With the
    // high-lead rule the same text is three single bytes, 15.
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, "abc", 3, kSet, &pairs), 5 + 5);
    const TPageMultiByteRule high{tova_true, any, nullptr, nullptr};
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, "abc", 3, kSet, &high), 15);
    EXPECT_TRUE(gLog.fCalls.empty());

    // A font without table: the host measures the whole text.
    gLog.fGivesWidths = false;
    // The size differs from the 12 px font above, which would be found again with its table. The
    // refusal is set first because the widths are read when the font is made.
    const TElementFontStyle bare = Style(14, 1);
    const tova_pix untabled = TPageDepot_GetFont(fDepot, tova_handle_nil, &bare, kSet);
    gLog.fCalls.clear();
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, untabled, "abc", 3, kSet, &rule), 300);
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"measure abc"}));
}

// The character-length procedure: 3 for "x", -2 (skip) for "s", 0 for "z".
int32_t Lengths(const uint8_t* text, int32_t, void*)
{
    return text[0] == 'x' ? 3 : text[0] == 's' ? -2 : text[0] == 'z' ? 0 : 1;
}

TEST_F(DepotFontTest, TheCharacterLengthProcedureCutsSkipsAndStops)
{
    const TElementFontStyle heavy = Style(25, 0, 7);
    const tova_pix builtin = TPageDepot_GetFont(fDepot, tova_handle_nil, &heavy, kSet);
    const TPageMultiByteRule rule{tova_false, nullptr, Lengths, nullptr};
    // "xyy" counts once, "a" once, "sq" is skipped without width, and the last "a" counts once:
    // 15.
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, "xyyasqa", 7, kSet, &rule), 5 + 5 + 5);
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, "ax", 2, kSet, &rule), 5 + 5);  // cut at the end
    TovaExpectAsserts asserts;
    // A length of 0 would never move on. The measuring stops with an assertion and gives 0 for the
    // whole text, not the 5 of the "a" before it.
    EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, "azz", 3, kSet, &rule), 0);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(DepotFontTest, TidyReleasesHostFontsAndTheirTables)
{
    const TElementFontStyle italic = Style(12, 1), heavy = Style(25, 0, 7);
    const tova_pix made = TPageDepot_GetFont(fDepot, tova_handle_nil, &italic, kSet);
    TPageDepot_GetFont(fDepot, tova_handle_nil, &heavy, kSet);
    // The handle is read before tidying, since the record is gone afterwards.
    const uintptr_t host_font = Read(made).fFont;
    gLog.fCalls.clear();
    TPageDepot_Tidy(fDepot, tova_true);
    // Only the host's font is released. The built-in handle came from the definition, so the host
    // hears nothing of it.
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"release " + std::to_string(host_font)}));
    // The depot is set up again so that there is a tree to search and TearDown has something to
    // tidy.
    ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_true));
    EXPECT_EQ(TPageDepot_FindFont(fDepot, tova_handle_nil, &italic), tova_pix_nil);
}

TEST_F(DepotFontTest, NoMemoryGivesNoFontOrAFontWithoutTable)
{
    const TElementFontStyle italic = Style(12, 1);
    int32_t without_table = 0;
    tova_pix made = tova_pix_nil;
    // A font made under a failed allocation is dropped again, so that the
    // next run makes it anew.
    auto drop = [&] {
        if (made) {
            // The table is a separate block known only through the record, so it is freed before
            // the node goes.
            tova2::tova_std_memory_free(Read(made).fWidths);
            TTree_Remove(&fDepot->fTree, made);
        }
        made = tova_pix_nil;
    };
    // A failed try must leave no node under fFontRoot. A try may also succeed without its width
    // table, and those are counted.
    Tova2FailEachAllocation(
        [&] {
            made = TPageDepot_GetFont(fDepot, tova_handle_nil, &italic, kSet);
            return made != tova_pix_nil;
        },
        [&] { EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fFontRoot), tova_pix_nil); },
        [&] {
            if (!Read(made).fWidths)
                ++without_table;
            drop();
        });
    drop();
    EXPECT_GE(without_table, 1);
}

}  // namespace

namespace {

TEST_F(DepotFontTest, EachCharacterSetStepsByItsOwnRule)
{
    const TElementFontStyle heavy = Style(25, 0, 7);
    const tova_pix builtin = TPageDepot_GetFont(fDepot, tova_handle_nil, &heavy, kSet);
    // The widths count characters, not bytes: the three bytes of the UTF-8 character add 12 once.
    // The two-byte sets need strings with an explicit length because their text contains zero
    // bytes; two characters give 10, where four single bytes would give 20.
    const struct {
        int32_t fSet;
        std::string fText;
        int32_t fWidth;  // ASCII entries 5, the others 12
    } cases[] = {
        {tova2::TOVA_CHARSET_US_ASCII, "ab", 10},
        {tova2::TOVA_CHARSET_ISO_8859_1, "\xE9\xE9", 24},
        {tova2::TOVA_CHARSET_SHIFT_JIS, "a\x82\xA0" "b", 22},
        {tova2::TOVA_CHARSET_SHIFT_JIS, "\x82\xA0\x82\xA2", 24},
        {tova2::TOVA_CHARSET_EUC_JP, "a\xA4\xA2" "b", 22},
        {tova2::TOVA_CHARSET_UTF_8, "a\xE3\x81\x82" "b", 22},
        {tova2::TOVA_CHARSET_UTF_16BE, std::string("\0a\0b", 4), 10},
        {tova2::TOVA_CHARSET_UCS_2, std::string("\0a\0b", 4), 10},
        {tova2::TOVA_CHARSET_US_ASCII, "\xE9" "a", 17},  // a set of single bytes measures every byte
    };
    for (const auto& c : cases) {
        TPageMultiByteRule rule;
        TPageDepot_CharSetRule(c.fSet, &rule);
        EXPECT_EQ(TPageDepot_FontTextWidth(fDepot, builtin, c.fText.data(), int32_t(c.fText.size()), c.fSet, &rule),
                  c.fWidth)
            << c.fSet << " " << c.fText;
    }
    EXPECT_TRUE(gLog.fCalls.empty());
}

}  // namespace
