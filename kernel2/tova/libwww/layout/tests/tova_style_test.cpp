// Element styles: sharing and counts, the edit cycle, inheritance, the
// readers' defaults and the comparisons.
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_style.h"

#include "tova/libtova/testing/tova2_testing.h"

#include <climits>
#include <functional>

using namespace tova2;

namespace {

// Fixture for the style store. Tests name styles by tova_pix references: Edit builds or changes
// one, Read and Tuple look into it, and Release gives it back. The parser is otherwise empty and
// serves for its medium border width of 4.
class StyleTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fParser.fMediumWidth = 4;
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStore, &fParser, nullptr));
    }
    // The store is finalised before the base class closes down, and after each test has released
    // its own references.
    void TearDown() override
    {
        TElementStyleStore_Finalize(&fStore);
        Tova2MemoryTest::TearDown();
    }

    // Edits `ref` (with an optional parent) through `body`; the end's answer.
    bool Edit(tova_pix* ref, const std::function<void(TElementStyleEdit*)>& body, tova_pix parent = tova_pix_nil,
              uint32_t* out_flag = nullptr)
    {
        // The edit lives for this one call. If it cannot begin, body is not run and the answer is
        // false, the same answer as for an end that fails.
        TElementStyleEdit edit{};
        if (!TElementStyle_BeginEdit(&edit, &fStore, ref, parent))
            return false;
        body(&edit);
        // The flags are taken before the end, while the edit is still open.
        if (out_flag)
            *out_flag = edit.fFlag;
        // The end turns the tuple list into a stored style and may change *ref, which is why
        // callers pass a pointer.
        return TElementStyle_EndEdit(&edit) != 0;
    }

    // Reads through an open view of `ref`.
    template <typename Reader>
    auto Read(tova_pix ref, Reader reader)
    {
        // ref is a by-value parameter, so the view works on a local copy of the reference and the
        // caller's stays as it is.
        TElementStyleView view;
        TElementStyle_OpenView(&view, &ref, &fStore);
        // The result outlives the view, so a reader must return a value and not a pointer into the
        // style. It must return something, too, as a variable cannot be void; readers that fill
        // captured variables therefore return 0.
        auto result = reader(&view);
        TElementStyle_CloseView(&view);
        return result;
    }

    TStyleTuple Tuple(tova_pix ref, int32_t id)
    {
        // fName tells FetchTuple which property to look for. A property the style lacks comes back
        // with TOVA_STYLE_ENUM_ABSENT. The tuple is a copy, so a test may alter it without
        // touching the style.
        TStyleTuple tuple{};
        tuple.fName = uint8_t(id);
        TElementStyle_FetchTuple(ref, &fStore, &tuple);
        return tuple;
    }

    // Takes pointers because a release also sets the reference to nil.
    void Release(std::initializer_list<tova_pix*> refs)
    {
        for (tova_pix* ref : refs)
            TElementStyle_Release(ref, &fStore);
    }

    TCSSParser fParser{};
    TElementStyleStore fStore{};
};

// This and the next helper write the same two tuples in opposite order. The sharing tests rely on
// that, so a change to one must be made in the other.
auto SetColourThenWidth = [](TElementStyleEdit* e) {
    TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF0000);
    TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 120);
};
auto SetWidthThenColour = [](TElementStyleEdit* e) {
    TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 120);
    TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF0000);
};

TEST_F(StyleTest, EqualTuplesInEqualOrderShareOneStyleAnotherOrderGivesTwo)
{
    tova_pix a = 0, b = 0, c = 0;
    ASSERT_TRUE(Edit(&a, SetColourThenWidth));
    ASSERT_TRUE(Edit(&b, SetColourThenWidth));
    ASSERT_TRUE(Edit(&c, SetWidthThenColour));
    EXPECT_NE(a, tova_pix_nil);
    // Two separate edits with the same bytes give the same reference, and its count is 2.
    EXPECT_EQ(a, b);
    EXPECT_EQ(TElementStyle_RefCount(a, &fStore), 2);
    // The order of the tuples is part of a style's identity in the store, so c gets its own entry
    // with a count of 1.
    EXPECT_NE(a, c);
    EXPECT_EQ(TElementStyle_RefCount(c, &fStore), 1);
    // Equal values, whatever their order.
    EXPECT_TRUE(TElementStyle_Equal(a, c, &fStore));
    // Three edits made three counts, so three releases are needed, although a and b name the same
    // style.
    Release({&a, &b, &c});
    EXPECT_EQ(a, tova_pix_nil);
}

TEST_F(StyleTest, AnEmptyEditLeavesANilReferenceNilAndStoresNothing)
{
    tova_pix ref = tova_pix_nil;
    // The end must report success even though it has nothing to store; a nil reference and an
    // empty bag are the proper outcome, not a failure.
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit*) {}));
    EXPECT_EQ(ref, tova_pix_nil);
    EXPECT_TRUE(TVarBag_IsEmpty(&fStore.fBag));
}

TEST_F(StyleTest, SettingAPropertyToItsValueKeepsTheStyleAndItsCount)
{
    tova_pix a = 0;
    ASSERT_TRUE(Edit(&a, SetColourThenWidth));
    const tova_pix first = a;
    // Writes the colour the style already has, so the list is byte for byte the same at the end.
    ASSERT_TRUE(Edit(&a, [](TElementStyleEdit* e) {
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF0000);
    }));
    EXPECT_EQ(a, first);
    // A count of 2 would mean that the edit took a new reference without giving up the old one.
    EXPECT_EQ(TElementStyle_RefCount(a, &fStore), 1);
    Release({&a});
}

TEST_F(StyleTest, ASetOfAFixedTupleReturnsNilAndKeepsTheValue)
{
    tova_pix ref = 0;
    // A value that is not null, so that the check for nullptr also shows that the second set was
    // really reached.
    TStyleTuple* again = reinterpret_cast<TStyleTuple*>(1);
    ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) {
        // The first set marks the tuple as fixed. The ASSERT returns from the lambda only, leaving
        // again at its marker value.
        ASSERT_NE(TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_FLAG_FIXED, TOVA_STYLE_ENUM_NONE),
                  nullptr);
        // The set is refused and gives nullptr instead of a tuple, so a caller that fills in the
        // returned tuple has to check it first. Display stays none.
        again = TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
    }));
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Read(ref, TElementStyle_Display), TOVA_STYLE_ENUM_NONE);
    Release({&ref});
}

TEST_F(StyleTest, OnlyFontPropertiesRaiseTheFontChangedFlag)
{
    struct Case {
        int32_t id;
        bool raised;
    } cases[] = {{TOVA_STYLE_NAME_FONT_FAMILY, false}, {TOVA_STYLE_NAME_FONT_SIZE, true},
                 {TOVA_STYLE_NAME_FONT_WEIGHT, true},  {TOVA_STYLE_NAME_FONT_HEIGHT, true},
                 {TOVA_STYLE_NAME_HEIGHT, false},      {TOVA_STYLE_NAME_COLOR, false}};
    for (const Case& c : cases) {
        tova_pix ref = 0;
        uint32_t flag = 0;
        // The value 3 has no meaning here; what counts is the id. Font family does not raise the
        // flag although it is a font property, and font height does while plain height does not.
        ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) { TElementStyle_SetEnum(e, c.id, 0, 3); }, tova_pix_nil,
                         &flag));
        EXPECT_EQ((flag & TOVA_STYLE_EDIT_FONT_CHANGED) != 0, c.raised) << c.id;
        Release({&ref});
    }
}

TEST_F(StyleTest, InheritAllCopiesInheritedPropertiesAndAPercentageArrivesAsInheritPx)
{
    tova_pix parent = 0, child = 0;
    // The parent mixes the cases: an inherited percentage that is fixed, an inherited colour, and
    // a width that does not inherit.
    ASSERT_TRUE(Edit(&parent, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PERCENT | TOVA_STYLE_FLAG_FIXED,
                                 TOVA_STYLE_ENUM_ANON, 150);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x123456);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 50);
    }));
    // InheritAll reads from the parent given when the edit began, so the parent must be passed
    // here and not to the call.
    ASSERT_TRUE(Edit(&child, [](TElementStyleEdit* e) { TElementStyle_InheritAll(e); }, parent));
    const TStyleTuple size = Tuple(child, TOVA_STYLE_NAME_FONT_SIZE);
    EXPECT_EQ(size.fEnum, TOVA_STYLE_ENUM_INHERIT);
    // Only the unit changes on the way: 150 percent in the parent arrives as 150 with the pixel
    // unit. The number is not computed anew.
    EXPECT_EQ(size.fFlag & TOVA_STYLE_UNITMASK, TOVA_STYLE_UNIT_PX);
    // Both flags are masked and compared at once: the copy mark must be there, and the parent's
    // fixed mark must be gone so that the child can set its own size.
    EXPECT_EQ(size.fFlag & (TOVA_STYLE_FLAG_FIXED | TOVA_STYLE_FLAG_INHERITED_COPY), TOVA_STYLE_FLAG_INHERITED_COPY);
    EXPECT_EQ(size.uObject.fInteger, 150);
    EXPECT_EQ(Read(child, TElementStyle_Color), 0x123456u);
    EXPECT_EQ(Tuple(child, TOVA_STYLE_NAME_WIDTH).fEnum, TOVA_STYLE_ENUM_ABSENT);  // not inherited
    Release({&parent, &child});
}

TEST_F(StyleTest, MergeTakesTheParentsTupleForInheritAndWritesTheRest)
{
    tova_pix parent = 0, own = 0, computed = 0;
    ASSERT_TRUE(Edit(&parent, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 7);
    }));
    // own holds an inherit keyword with the number 0, so a merge that copied it as it stands would
    // give 0 and not 7.
    ASSERT_TRUE(Edit(&own, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_TOP, 0, TOVA_STYLE_ENUM_INHERIT, 0);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
    }));
    // Merge goes through the tuples of own: for margin-top it takes the parent's 7, and the block
    // display it writes as it is.
    ASSERT_TRUE(Edit(&computed, [&](TElementStyleEdit* e) { TElementStyle_Merge(e, own); }, parent));
    EXPECT_EQ(Tuple(computed, TOVA_STYLE_NAME_MARGIN_TOP).uObject.fInteger, 7);
    EXPECT_EQ(Read(computed, TElementStyle_Display), TOVA_STYLE_ENUM_BLOCK);
    Release({&parent, &own, &computed});
}

TEST_F(StyleTest, Ids7And39ShareAMaskBitAndTheWalkStillFindsNoBorderColour)
{
    tova_pix ref = 0;
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x00AA00);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_FONT_HEIGHT, 0, TOVA_STYLE_ENUM_ANON, 12);
    }));
    uint32_t colours[4] = {};
    Read(ref, [&](const TElementStyleView* v) {
        // The mask has 32 bits, so an id is reduced to its low five bits: 39 - 32 = 7. The bit is
        // set here although no border colour was. A set bit therefore means that the property may
        // be present, and the tuple list has to be walked to know.
        EXPECT_NE(v->fMask & (1u << TOVA_STYLE_NAME_BORDER_TOP_COLOR), 0u);
        TElementStyle_BorderColors(v, colours);
        return 0;
    });
    // The walk finds no border colour, so all four sides fall back on the text colour.
    for (uint32_t colour : colours)
        EXPECT_EQ(colour, 0x00AA00u);
    // With the store's flag the defaults record gives the colour instead.
    fStore.fFlag = TOVA_STYLE_STORE_BORDER_COLOR_DEFAULT;
    // The flag is read from the store, so the same style gives another answer without an edit; the
    // default colour is 0.
    Read(ref, [&](const TElementStyleView* v) { TElementStyle_BorderColors(v, colours); return 0; });
    EXPECT_EQ(colours[0], 0u);
    Release({&ref});
}

TEST_F(StyleTest, BorderWidthsOfSidesWithoutAVisibleStyleAreZero)
{
    tova_pix ref = 0;
    // All sides get a width of 9, and the styles are solid, hidden, dashed and none at all, so any
    // difference in the result comes from the style.
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        for (int32_t side = 0; side < 4; ++side)
            TElementStyle_SetInteger(e, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, 0, TOVA_STYLE_ENUM_ANON, 9);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_TOP_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, 0, TOVA_STYLE_ENUM_HIDDEN);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, 0, TOVA_STYLE_ENUM_DASHED);
    }));
    int32_t widths[4] = {};
    Read(ref, [&](const TElementStyleView* v) { TElementStyle_BorderWidths(v, widths); return 0; });
    EXPECT_EQ(widths[0], 9);
    // Hidden counts as no border, the same as a missing style.
    EXPECT_EQ(widths[1], 0);
    EXPECT_EQ(widths[2], 9);
    EXPECT_EQ(widths[3], 0);  // no style: the default none
    // The opposite case: a side with a visible style but no width.
    tova_pix solid = 0;
    ASSERT_TRUE(Edit(&solid, [](TElementStyleEdit* e) {
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
    }));
    Read(solid, [&](const TElementStyleView* v) { TElementStyle_BorderWidths(v, widths); return 0; });
    EXPECT_EQ(widths[3], 4);  // the parser's medium width
    Release({&ref, &solid});
}

TEST_F(StyleTest, ReleasingTheLastReferenceLetsAnEqualStyleBeStoredAnew)
{
    tova_pix a = 0, b = 0;
    ASSERT_TRUE(Edit(&a, SetColourThenWidth));
    Release({&a});
    // The style leaves the bag with its last reference, so the next equal edit has to store it
    // again.
    EXPECT_TRUE(TVarBag_IsEmpty(&fStore.fBag));
    ASSERT_TRUE(Edit(&b, SetColourThenWidth));
    // The count starts over at 1; nothing of the released style is left in it.
    EXPECT_EQ(TElementStyle_RefCount(b, &fStore), 1);
    tova_pix c = 0;
    // Assign makes c a second owner of the same style, which is why c needs a release of its own
    // below.
    TElementStyle_Assign(&c, b, &fStore);
    EXPECT_EQ(TElementStyle_RefCount(b, &fStore), 2);
    Release({&b, &c});
    EXPECT_TRUE(TVarBag_IsEmpty(&fStore.fBag));
}

TEST_F(StyleTest, ReadersGiveTheDefaultsOfAnEmptyStyle)
{
    struct Case {
        const char* name;
        // The 64-bit result holds -1, INT_MAX and the unsigned colour 0xFF000000 alike, so one
        // table can compare them all without a change of sign.
        std::function<int64_t(const TElementStyleView*)> read;
        int64_t expected;
    } cases[] = {
        {"display", TElementStyle_Display, TOVA_STYLE_ENUM_INLINE},
        {"float", TElementStyle_Float, TOVA_STYLE_ENUM_NONE},
        {"position", TElementStyle_Position, TOVA_STYLE_ENUM_STATIC},
        {"cell vertical-align", TElementStyle_CellVerticalAlign, TOVA_STYLE_ENUM_ANON},
        {"background", TElementStyle_BackgroundColor, 0xFF000000u},
        {"repeat", TElementStyle_BackgroundRepeat, TOVA_STYLE_ENUM_REPEAT},
        {"width", [](auto v) { return TElementStyle_Width(v, nullptr); }, -1},
        {"max-width", [](auto v) { return TElementStyle_MaxWidth(v, nullptr); }, INT_MAX},
        {"min-height", [](auto v) { return TElementStyle_MinHeight(v, nullptr); }, 0},
        {"list position", TElementStyle_ListStylePosition, TOVA_STYLE_ENUM_OUTSIDE},
        {"list type", TElementStyle_ListStyleType, TOVA_STYLE_ENUM_DISC},
        {"overflow", TElementStyle_Overflow, TOVA_STYLE_ENUM_VISIBLE},
        {"marquee loop", TElementStyle_MarqueeLoop, 1},
        {"marquee direction", TElementStyle_MarqueeDirection, TOVA_STYLE_ENUM_RTL},
        {"marquee speed", TElementStyle_MarqueeSpeed, 6},
        {"empty-cells", TElementStyle_EmptyCells, TOVA_STYLE_ENUM_SHOW},
        {"caption-side", TElementStyle_CaptionSide, TOVA_STYLE_ENUM_TOP},
    };
    // Reading through a nil reference is allowed and gives the defaults. A missing width reads as
    // -1, a missing maximum as INT_MAX and a missing minimum as 0, so the two limits do not
    // restrict anything.
    for (const Case& c : cases)
        EXPECT_EQ(Read(tova_pix_nil, c.read), c.expected) << c.name;
    int32_t x = 0, y = 0;
    // Border spacing has two results and does not fit the table, so it is read by itself.
    Read(tova_pix_nil, [&](const TElementStyleView* v) { TElementStyle_BorderSpacing(v, &x, &y); return 0; });
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
}

TEST_F(StyleTest, KeywordsThatStandForNoValueReadAsAbsent)
{
    tova_pix ref = 0;
    // These keywords are stored as real tuples; it is the readers that turn them into the answer
    // for no value, or into a number.
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, 0, TOVA_STYLE_ENUM_AUTO, 0);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MAX_HEIGHT, 0, TOVA_STYLE_ENUM_NONE, 0);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, 0, TOVA_STYLE_ENUM_INFINITE, 0);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, 0, TOVA_STYLE_ENUM_SLOW);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_COLLAPSE, 0, TOVA_STYLE_ENUM_COLLAPSE);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_EMPTY_CELLS, 0, TOVA_STYLE_ENUM_HIDE);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, TOVA_STYLE_ENUM_TEXT_TOP);
        // The handle 77 is there to be ignored: with the keyword none the reader must answer 0.
        TElementStyle_SetURL(e, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, TOVA_STYLE_ENUM_NONE, 77);
    }));
    Read(ref, [](const TElementStyleView* v) {
        EXPECT_EQ(TElementStyle_Width(v, nullptr), -1);
        EXPECT_EQ(TElementStyle_MaxHeight(v, nullptr), INT_MAX);
        EXPECT_EQ(TElementStyle_MarqueeLoop(v), -1);
        // The keyword slow reads as 12, against 6 for a style without a speed.
        EXPECT_EQ(TElementStyle_MarqueeSpeed(v), 12);
        // The style says hide, but with collapsed borders the reader answers show.
        EXPECT_EQ(TElementStyle_EmptyCells(v), TOVA_STYLE_ENUM_SHOW);
        // A cell does not know text-top, so it reads as middle.
        EXPECT_EQ(TElementStyle_CellVerticalAlign(v), TOVA_STYLE_ENUM_MIDDLE);
        EXPECT_EQ(TElementStyle_BackgroundImage(v), 0u);
        // Both start at 1 so that the zeros must come from the reader: collapsed borders have no
        // spacing, against the usual 2.
        int32_t x = 1, y = 1;
        TElementStyle_BorderSpacing(v, &x, &y);
        EXPECT_EQ(x + y, 0);
        return 0;
    });
    Release({&ref});
}

TEST_F(StyleTest, LineHeightReadsPixelsOrAPercentage)
{
    // One of px and percent is set and the other is -1. A number without a unit is stored in
    // 256ths: 384 / 256 = 1.5 gives 150 percent. For -385 the exact result is about -150.4, and it
    // is cut towards zero to -150.
    struct Case {
        int32_t type, unit, e, value;
        int32_t px, percent;
        size_t asserts;
    } cases[] = {
        {TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 18, 18, -1, 0},
        {TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, TOVA_STYLE_ENUM_ANON, 384, -1, 150, 0},
        {TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, TOVA_STYLE_ENUM_ANON, -385, -1, -150, 0},
        {TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_NORMAL, 0, -1, 100, 0},
        {TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_LARGE, 0, -1, 100, 1},
        {TOVA_STYLE_TUPLE_COLOR, 0, TOVA_STYLE_ENUM_ANON, 3, -1, 100, 1},
    };
    for (const Case& c : cases) {
        tova_pix ref = 0;
        ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) {
            TStyleTuple* t = TElementStyle_SetTuple(e, TOVA_STYLE_NAME_LINE_HEIGHT, c.type, c.unit, c.e);
            // An enum tuple has no room for a value behind its head, so nothing may be written to
            // uObject in that case.
            if (c.type != TOVA_STYLE_TUPLE_ENUM)
                t->uObject.fInteger = c.value;
        }));
        // Created after the edit, so only asserts from the reader are counted. The last two cases,
        // a keyword that does not fit and a colour tuple, must fall back on 100 percent with one
        // assert each.
        TovaExpectAsserts asserts;
        int32_t px = 0, percent = 0;
        Read(ref, [&](const TElementStyleView* v) { TElementStyle_LineHeight(v, &px, &percent); return 0; });
        EXPECT_EQ(px, c.px) << c.value;
        EXPECT_EQ(percent, c.percent) << c.value;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.value;
        Release({&ref});
    }
}

TEST_F(StyleTest, FontStyleTakesSizeWeightStyleAndFamily)
{
    tova_pix ref = 0;
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_FONT_SIZE, 0, TOVA_STYLE_ENUM_ANON, 14);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_BOLD);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FONT_STYLE, 0, TOVA_STYLE_ENUM_OBLIQUE);
        // For the style the family is just a number, so 55 needs no real string behind it.
        TElementStyle_SetString(e, TOVA_STYLE_NAME_FONT_FAMILY, 0, TOVA_STYLE_ENUM_ANON, 55);
    }));
    uint32_t family = 0;
    TElementFontStyle font{};
    Read(ref, [&](const TElementStyleView* v) { TElementStyle_FontStyle(v, &family, &font); return 0; });
    EXPECT_EQ(family, 55u);
    EXPECT_EQ(font.fFontSize, 14);
    // The keyword bold is turned into the numeric weight 700, and without a weight the default is
    // 400.
    EXPECT_EQ(font.fWeight, TOVA_STYLE_ENUM_700);
    EXPECT_EQ(font.fStyle, 2);
    EXPECT_EQ(font.fFour, 4);
    // Fills the same variables again, so the old 55 and 14 must be overwritten by the defaults.
    TElementStyle_DefaultFontStyle(&fStore, &family, &font);
    EXPECT_EQ(family, 0u);
    EXPECT_EQ(font.fFontSize, -5);
    EXPECT_EQ(font.fWeight, TOVA_STYLE_ENUM_400);
    EXPECT_EQ(font.fStyle, 0);
    Release({&ref});
}

TEST_F(StyleTest, LayoutDiffersLooksAtLayoutPropertiesFromBothSides)
{
    tova_pix coloured = 0, wide = 0, wide_coloured = 0;
    ASSERT_TRUE(Edit(&coloured, [](TElementStyleEdit* e) {
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF);
    }));
    ASSERT_TRUE(Edit(&wide, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, 0, TOVA_STYLE_ENUM_ANON, 10);
    }));
    ASSERT_TRUE(Edit(&wide_coloured, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, 0, TOVA_STYLE_ENUM_ANON, 10);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF);
    }));
    // Colour does not affect layout, so for this question the coloured style is no different from
    // nil.
    EXPECT_FALSE(TElementStyle_LayoutDiffers(coloured, tova_pix_nil, &fStore));
    EXPECT_TRUE(TElementStyle_LayoutDiffers(coloured, wide, &fStore));  // only b has the width
    // Both have the width 10 and differ in colour alone: layout is the same, yet the full
    // comparison below tells them apart.
    EXPECT_FALSE(TElementStyle_LayoutDiffers(wide, wide_coloured, &fStore));
    EXPECT_FALSE(TElementStyle_Equal(wide, wide_coloured, &fStore));
    // Two nil references are equal; no style has to exist for the comparison.
    EXPECT_TRUE(TElementStyle_Equal(tova_pix_nil, tova_pix_nil, &fStore));
    Release({&coloured, &wide, &wide_coloured});
}

TEST_F(StyleTest, ChangeTupleAnswersWhetherLayoutMustRunAgain)
{
    tova_pix ref = 0;
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_TOP, 0, TOVA_STYLE_ENUM_ANON, 10);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 1);
    }));
    TStyleTuple top = Tuple(ref, TOVA_STYLE_NAME_TOP);
    TStyleTuple colour = Tuple(ref, TOVA_STYLE_NAME_COLOR);
    // The style has no width yet, so this tuple is put together by hand; name, type and enum must
    // be filled in before it is passed on.
    TStyleTuple width{};
    width.fName = TOVA_STYLE_NAME_WIDTH;
    width.fType = TOVA_STYLE_TUPLE_INTEGER;
    width.fEnum = TOVA_STYLE_ENUM_ANON;
    std::vector<int> answers;
    ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) {
        answers.push_back(TElementStyle_ChangeTuple(e, &top));  // same bytes
        // The tuple passed is the test's copy, so altering it changes nothing in the style until
        // the next ChangeTuple.
        top.uObject.fInteger = 20;
        answers.push_back(TElementStyle_ChangeTuple(e, &top));
        colour.uObject.fColor = 2;
        answers.push_back(TElementStyle_ChangeTuple(e, &colour));  // no layout property
        answers.push_back(TElementStyle_ChangeTuple(e, &width));   // new
    }));
    // In turn: same bytes give 0, top from 10 to 20 gives 1, a new colour 0, and a width that was
    // not there 1.
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Tuple(ref, TOVA_STYLE_NAME_TOP).uObject.fInteger, 20);
    // An answer of 0 does not mean that nothing was written: the colour did change, it just needs
    // no new layout.
    EXPECT_EQ(Read(ref, TElementStyle_Color), 2u);
    Release({&ref});
}

TEST_F(StyleTest, AFullBufferRefusesNewTuples)
{
    tova_pix ref = 0;
    int written = 0;
    ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) {
        // Repeated ids would be rewritten in place: append raw tuples of
        // distinct names until the room check refuses.
        for (int32_t id = 0; id < 255; ++id)
            if (TElementStyle_SetTuple(e, id, TOVA_STYLE_TUPLE_CLIPRECT, 0, TOVA_STYLE_ENUM_ANON))
                ++written;
        // Each set must leave 4 bytes free for the end tuple, or closing the list would run past
        // the buffer.
        EXPECT_LE(e->fBuffer->fLength + 4 + TOVA_STYLE_HEADER_BYTES, TOVA_STYLE_EDIT_BUFFER_BYTES);
    }));
    // A clip rectangle tuple takes 28 bytes, so (4096 - 28) / 28 = 145 of them fit. The other ids
    // of the loop are refused with nullptr, and the edit can still be ended.
    EXPECT_EQ(written, (4096 - 28) / 28);
    Release({&ref});
}

TEST_F(StyleTest, AStyleThatCannotBeStoredIsReportedAndTheReferenceKeepsItsStyle)
{
    tova_pix ref = 0;
    ASSERT_TRUE(Edit(&ref, SetColourThenWidth));
    const tova_pix before = ref;
    Tova2FailEachAllocation(
        [&] {
            // Each attempt edits the same reference, so a failure that damaged it would also spoil
            // the attempts that follow.
            return Edit(&ref, [](TElementStyleEdit* e) {
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
            });
        },
        [&] {
            // After a failure the caller still owns its old style with a count of 1, neither
            // replaced nor released.
            EXPECT_EQ(ref, before);
            EXPECT_EQ(TElementStyle_RefCount(ref, &fStore), 1);
        });
    // The attempt that succeeds must have moved the reference to the changed style.
    EXPECT_EQ(Read(ref, TElementStyle_Display), TOVA_STYLE_ENUM_BLOCK);
    Release({&ref});
}

TEST_F(StyleTest, ACopyViewInternsItsFontAndAnEqualResultIsShared)
{
    tova_pix a = 0, b = 0;
    ASSERT_TRUE(Edit(&a, SetColourThenWidth));
    ASSERT_TRUE(Edit(&b, SetColourThenWidth));
    // At the start both share one style with a count of 2. The first round moves a to a new style
    // with the font; the second finds that style and moves b to it as well, so the count is 2
    // again.
    for (tova_pix* ref : {&a, &b}) {
        TElementStyleView copy;
        TElementStyle_OpenCopy(&copy, ref, &fStore);
        // The font lies beside the tuples but belongs to the style's identity; CloseCopy stores it
        // and updates the reference.
        copy.fFont = 9;
        EXPECT_TRUE(TElementStyle_CloseCopy(&copy));
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(TElementStyle_RefCount(a, &fStore), 2);
    EXPECT_EQ(Read(a, [](const TElementStyleView* v) { return v->fFont; }), 9u);
    // A nil style with a font becomes an empty style that carries it.
    tova_pix empty = 0;
    TElementStyleView copy;
    TElementStyle_OpenCopy(&copy, &empty, &fStore);
    copy.fFont = 3;
    EXPECT_TRUE(TElementStyle_CloseCopy(&copy));
    // Without the font an empty style would stay nil, as in the empty edit test.
    EXPECT_NE(empty, tova_pix_nil);
    Release({&a, &b, &empty});
}

TEST_F(StyleTest, EachTupleTypeTakesItsSizeInTheList)
{
    // Indexed by tuple type. The last entry, 28 for the clip rectangle, is also the size that the
    // full buffer test counts with.
    const int32_t sizes[] = {0, 4, 8, 8, 8, 8, 8, 8, 8, 16, 16, 28};
    for (int32_t type = TOVA_STYLE_TUPLE_ENUM; type <= TOVA_STYLE_TUPLE_CLIPRECT; ++type) {
        tova_pix ref = 0;
        int32_t grown = -1;
        ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) {
            // The length is taken just before and just after one set, so whatever the buffer
            // already holds does not count.
            const int32_t before = e->fBuffer->fLength;
            TElementStyle_SetTuple(e, TOVA_STYLE_NAME_CLIP, type, 0, TOVA_STYLE_ENUM_ANON);
            grown = e->fBuffer->fLength - before;
        }));
        EXPECT_EQ(grown, sizes[type]) << type;
        // The end tuple follows the tuple, so a reader walks past it.
        EXPECT_EQ(Read(ref, [](const TElementStyleView* v) {
                      return TElementStyle_FindTuple(v, TOVA_STYLE_NAME_COLOR) == nullptr;
                  }),
                  true);
        Release({&ref});
    }
}

TEST_F(StyleTest, BitflagsAreAddedAndTakenAway)
{
    tova_pix ref = 0;
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        // The bits go from underline to underline with blink, and then to blink alone: taking one
        // bit away leaves the others.
        TElementStyle_SetBitflag(e, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE, tova_true);
        TElementStyle_SetBitflag(e, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, tova_true);
        TElementStyle_SetBitflag(e, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE, tova_false);
        TElementStyle_SetBitflag(e, TOVA_STYLE_NAME_Z_INDEX, 0, TOVA_STYLE_TEXTDECOR_BLINK, tova_false);
    }));
    EXPECT_EQ(Read(ref, TElementStyle_TextDecoration), TOVA_STYLE_TEXTDECOR_BLINK);
    EXPECT_EQ(Read(ref, TElementStyle_ZIndex), 0);  // a new tuple switched off holds no bits
    TovaExpectAsserts asserts;
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        // Adds to a bitflag tuple that a former edit stored. This is proper use, so the assert
        // count must still be 0.
        TElementStyle_SetBitflag(e, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_OVERLINE, tova_true);
    }));
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_OUTLINE_COLOR, 0, TOVA_STYLE_ENUM_ANON, 5);
        // The outline colour already has a colour tuple, and flag bits cannot be added to it, so
        // the type check must raise the assert.
        TElementStyle_SetBitflag(e, TOVA_STYLE_NAME_OUTLINE_COLOR, 0, 1, tova_true);
    }));
    EXPECT_TRUE(asserts.Saw("tuple->fType == TOVA_STYLE_TUPLE_BITFLAG"));
    Release({&ref});
}

TEST_F(StyleTest, AnEmptyStyleWithAFontIsOneStyleHoweverItIsStored)
{
    tova_pix a = 0;
    TElementStyleView copy;
    TElementStyle_OpenCopy(&copy, &a, &fStore);
    // The reference was nil, so the font is all that this style carries.
    copy.fFont = 3;
    ASSERT_TRUE(TElementStyle_CloseCopy(&copy));
    // An edit that changes nothing interns the same empty list with the font.
    tova_pix b = 0;
    TElementStyle_Assign(&b, a, &fStore);
    // For a nil reference such an edit leaves nil, but here the font has to be carried through the
    // edit, or b would end up on another style than a.
    ASSERT_TRUE(Edit(&b, [](TElementStyleEdit*) {}));
    EXPECT_EQ(a, b);
    // The edit must give back as many references as it takes, so a and b are still the only two.
    EXPECT_EQ(TElementStyle_RefCount(a, &fStore), 2);
    Release({&a, &b});
}

TEST_F(StyleTest, GivenBorderColoursReplaceTheTextColourSideBySide)
{
    tova_pix ref = 0;
    ASSERT_TRUE(Edit(&ref, [](TElementStyleEdit* e) {
        // The text colour fills the sides without a colour of their own. In the order top, right,
        // bottom, left the result is 0x0F, 0x22, 0x0F, 0x44.
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x0F);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x22);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_BORDER_LEFT_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x44);
    }));
    uint32_t colours[4] = {};
    Read(ref, [&](const TElementStyleView* v) { TElementStyle_BorderColors(v, colours); return 0; });
    EXPECT_EQ(colours[0], 0x0Fu);
    EXPECT_EQ(colours[1], 0x22u);
    EXPECT_EQ(colours[2], 0x0Fu);
    EXPECT_EQ(colours[3], 0x44u);
    Release({&ref});
}

TEST_F(StyleTest, PropertyAndVerticalAlignReadValuesWithTheirUnits)
{
    // The first four values of a case go into the tuple, the next three are what VerticalAlign
    // must answer, and the last is the number of asserts it raises.
    struct Case {
        int32_t type, unit, e, value;
        int32_t read_enum, read_value, read_unit;
        size_t asserts;
    } cases[] = {
        {TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 30, TOVA_STYLE_ENUM_ANON, 30,
         TOVA_STYLE_UNIT_PERCENT, 0},
        {TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, -4, TOVA_STYLE_ENUM_ANON, -4,
         TOVA_STYLE_UNIT_PX, 0},
        {TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 256, TOVA_STYLE_ENUM_ANON, 256,
         TOVA_STYLE_UNIT_EM, 1},
        {TOVA_STYLE_TUPLE_ENUM, TOVA_STYLE_UNIT_NONE, TOVA_STYLE_ENUM_SUPER, 0, TOVA_STYLE_ENUM_SUPER, 0, 0, 0},
    };
    for (const Case& c : cases) {
        tova_pix ref = 0;
        ASSERT_TRUE(Edit(&ref, [&](TElementStyleEdit* e) {
            TStyleTuple* t = TElementStyle_SetTuple(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, c.type, c.unit, c.e);
            if (c.type != TOVA_STYLE_TUPLE_ENUM)
                t->uObject.fInteger = c.value;
        }));
        TovaExpectAsserts asserts;
        // All start at -1, which no case expects, so an output that was not written is noticed.
        int32_t e = -1, value = -1, unit = -1;
        Read(ref, [&](const TElementStyleView* v) { TElementStyle_VerticalAlign(v, &e, &value, &unit); return 0; });
        EXPECT_EQ(e, c.read_enum) << c.value;
        EXPECT_EQ(value, c.read_value) << c.value;
        EXPECT_EQ(unit, c.read_unit) << c.value;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.value;
        int32_t pe = -1, pvalue = -1, punit = -1;
        // Property answers true when the style has the tuple, and hands out the enum and unit as
        // they were stored.
        EXPECT_TRUE(Read(ref, [&](const TElementStyleView* v) {
            return TElementStyle_Property(v, TOVA_STYLE_NAME_VERTICAL_ALIGN, &pe, &pvalue, &punit);
        }));
        EXPECT_EQ(pe, c.e);
        EXPECT_EQ(punit, c.unit);
        EXPECT_FALSE(Read(ref, [&](const TElementStyleView* v) {
            return TElementStyle_Property(v, TOVA_STYLE_NAME_TOP, &pe, &pvalue, &punit);
        }));
        // For a missing property the answer is false, yet the enum is still written, as auto, over
        // the value from the call before.
        EXPECT_EQ(pe, TOVA_STYLE_ENUM_AUTO);
        Release({&ref});
    }
}

TEST_F(StyleTest, TheCopiedDefaultsCarryTheFontStepRatios)
{
    // A local record, so the display changed further down affects the second store only and not
    // the fixture's.
    TElementStyleDefaults defaults{};
    TElementStyle_CopyDefaults(&defaults);
    EXPECT_EQ(defaults.fFontSize, -5);
    EXPECT_EQ(defaults.fLargerRatio[0], 150);
    EXPECT_EQ(defaults.fLargerRatio[1], 100);
    EXPECT_EQ(defaults.fSmallerRatio[0], 100);
    EXPECT_EQ(defaults.fSmallerRatio[1], 150);
    EXPECT_EQ(defaults.fWord22, 71u);
    // A store made with the browser's own record reads through it.
    defaults.fDisplay = TOVA_STYLE_ENUM_BLOCK;
    TElementStyleStore store{};
    // This store has no parser, which is enough here as only a default from the record is read.
    ASSERT_TRUE(TElementStyleStore_Initialize(&store, nullptr, &defaults));
    tova_pix none = tova_pix_nil;
    TElementStyleView view;
    // The Read helper is bound to the fixture's store, so the view on this one is opened and
    // closed by hand, and closed before the store is finalised.
    TElementStyle_OpenView(&view, &none, &store);
    EXPECT_EQ(TElementStyle_Display(&view), TOVA_STYLE_ENUM_BLOCK);
    TElementStyle_CloseView(&view);
    TElementStyleStore_Finalize(&store);
}

}  // namespace
