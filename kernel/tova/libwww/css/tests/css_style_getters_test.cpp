// Style names, initial values and the typed getters' defaults and rules.
#include <functional>
#include <string>
#include <vector>

#include "css_style_test_support.h"

namespace {

using Getter = std::function<int64_t(const TStyleReader*)>;

// The style, small-caps and weight bytes of the font key, as three digits.
int64_t FontKeyBytes(const TStyleReader* r)
{
    TFixedString family;
    TStyleFontKey key;
    // The null pointer says that the fraction is not wanted; only the key is used here.
    TStyleReader_Font(r, &family, &key, nullptr);
    // The digits stay readable while each part is below ten. Oblique, small-caps and weight 6 give
    // 2, 1 and 6, so 216; plain italic at the default weight gives 103.
    return key.fStyle * 100 + key.fSmallCaps * 10 + key.fWeight;
}

// The size of the font key.
int64_t FontSizeOf(const TStyleReader* r)
{
    TFixedString family;
    TStyleFontKey key;
    TStyleReader_Font(r, &family, &key, nullptr);
    return key.fSize;
}

// Adapts a getter that returns a value and writes a unit through a pointer, so that a row can
// check either of the two as a single number.
int64_t Unit(const std::function<int32_t(int32_t*)>& f, bool want_unit)
{
    // Starts at -1, so a getter that never writes the unit is noticed.
    int32_t unit = -1;
    // The call has to finish before the unit is read, which is why its result is kept in a
    // variable.
    const int32_t v = f(&unit);
    return want_unit ? unit : v;
}

// Reads through a style reference of zero, so the results are the getters' fallbacks. Results
// given through pointers are packed into one number by the lambdas, to fit the single expected
// column.
TEST_F(StyleStoreTest, GettersOfAStyleWithoutValues)
{
    struct Row {
        const char* name;
        Getter get;
        // Wide enough to hold a colour such as 0xFF000000 as a positive number, next to results of
        // -1.
        int64_t expected;
    } rows[] = {
        {"display", TStyleReader_Display, 62},
        {"float", TStyleReader_Float, 95},
        {"position", TStyleReader_Position, 133},
        {"background-attachment", TStyleReader_BackgroundAttachment, 122},
        {"background-color", [](auto r) { return TStyleReader_BackgroundColor(r); }, 0xFF000000},
        {"background-image", [](auto r) { return TStyleReader_BackgroundImage(r).fId; }, 0},
        {"background-position x", [](auto r) { return TStyleReader_BackgroundPosition(r, 0, nullptr); }, 0},
        {"background-position unit",
         [](auto r) { return Unit([r](int32_t* u) { return TStyleReader_BackgroundPosition(r, 1, u); }, true); },
         TOVA_STYLE_UNIT_PERCENT},
        {"background-repeat", TStyleReader_BackgroundRepeat, 112},
        {"border-collapse", TStyleReader_BorderCollapse, 126},
        {"box-sizing", [](auto r) { return TStyleReader_BoxSizing(r, 20); }, 20},
        {"caption-side", TStyleReader_CaptionSide, 151},
        {"clear", TStyleReader_Clear, 95},
        {"clip", [](auto r) {
             // The three arrays are there because the getter takes them; the row checks only the
             // returned 0, which reports that there is no rectangle.
             int32_t v[4], u[4];
             tova_bool a[4];
             return TStyleReader_Clip(r, v, u, a);
         }, 0},
        {"color", [](auto r) { return TStyleReader_Color(r); }, 0},
        {"content", [](auto r) { return TStyleReader_Content(r).fId; }, 0},
        {"cursor", TStyleReader_Cursor, 14},
        {"empty-cells", TStyleReader_EmptyCells, 127},
        {"height", [](auto r) { return TStyleReader_HeightValue(r, nullptr); }, -1},
        {"list-style-image", [](auto r) { return TStyleReader_ListStyleImage(r).fId; }, 0},
        {"list-style-position", TStyleReader_ListStylePosition, 105},
        {"list-style-type", TStyleReader_ListStyleType, 42},
        {"max-height", [](auto r) { return TStyleReader_MaxHeight(r, nullptr); }, 2147483647},
        {"max-width", [](auto r) { return TStyleReader_MaxWidth(r, nullptr); }, 2147483647},
        {"min-height", [](auto r) { return TStyleReader_MinHeight(r, nullptr); }, 0},
        {"min-width", [](auto r) { return TStyleReader_MinWidth(r, nullptr); }, 0},
        {"outline-color", [](auto r) {
             // Starts at 1 to prove that the getter writes it: keyword 207 with colour 0 packs to
             // 207000, while an untouched colour would give 207001.
             uint32_t c = 1;
             return TStyleReader_OutlineColor(r, &c) * 1000 + c;
         }, 207000},
        {"overflow", TStyleReader_Overflow, 159},
        {"table-layout", TStyleReader_TableLayout, 14},
        {"text-align", TStyleReader_TextAlign, 74},
        {"text-indent", [](auto r) { return TStyleReader_TextIndent(r, nullptr); }, 0},
        {"visibility", TStyleReader_Visibility, 159},
        {"white-space", TStyleReader_WhiteSpace, 96},
        {"width", [](auto r) { return TStyleReader_WidthValue(r, nullptr); }, -1},
        {"x-line-color", [](auto r) {
             // Left unset because only the return value is checked.
             uint32_t c;
             return TStyleReader_LineColor(r, &c);
         }, 0},
        {"z-index", [](auto r) {
             // Starts at 5 so that a missing write shows: 14 * 100 + 0 is 1400, while an untouched
             // value would give 1405.
             int32_t v = 5;
             return TStyleReader_ZIndex(r, &v) * 100 + v;
         }, 1400},
        {"marquee style", TStyleReader_MarqueeStyle, 122},
        {"marquee loop", TStyleReader_MarqueeLoop, 1},
        {"marquee direction", TStyleReader_MarqueeDirection, 119},
        {"marquee speed", TStyleReader_MarqueeSpeed, 20},
        {"access key", [](auto r) {
             TFixedString s;
             // The result 0 means that no access key was found; the string is not looked at.
             return TStyleReader_AccessKey(r, &s);
         }, 0},
        {"input format", [](auto r) { return TStyleReader_InputFormat(r).fId; }, 0},
        {"input required", TStyleReader_InputRequired, 95},
        {"get enum value", [](auto r) {
             int32_t v = 0;
             // Returns keyword 14 when nothing is set, the same keyword that the auto width row of
             // the next test stores. The number is ignored.
             return TStyleReader_GetEnumValue(r, TOVA_STYLE_NAME_LEFT, &v, nullptr);
         }, 14},
        {"vertical-align", [](auto r) {
             int32_t v;
             // Only the returned keyword is checked, not the number that goes with it.
             return TStyleReader_VerticalAlign(r, &v, nullptr);
         }, 15},
        {"cell vertical-align", TStyleReader_CellVerticalAlign, 207},
        {"horizontal offset", [](auto r) { return TStyleReader_HorizontalOffset(r, nullptr); }, 0},
        {"decoration", [](auto r) { return TStyleReader_DecorationFlags(r); }, 0},
        {"is inherit", [](auto r) { return TStyleReader_IsInherit(r, TOVA_STYLE_NAME_COLOR); }, 0},
        {"border widths", [](auto r) {
             int32_t w[4];
             // A scale of 256 leaves widths as they are. The sum is 0 because a side without a
             // border style has no width, even though the medium width is 3.
             TStyleReader_BorderWidths(r, w, 256);
             return w[0] + w[1] + w[2] + w[3];
         }, 0},
        {"border styles", [](auto r) {
             int32_t s[4];
             TStyleReader_BorderStyles(r, s);
             // Looks at the last side only, the left one, and expects the same keyword 95 that the
             // outline style row expects.
             return s[3];
         }, 95},
        {"outline style", TStyleReader_OutlineStyle, 95},
        {"direction", TStyleReader_Direction, 82},
        {"unicode-bidi", TStyleReader_UnicodeBidi, 96},
    };
    // A zero reference stands for a style with no declarations, so nothing has to be written or
    // released. One reader serves all the rows.
    const TElementStyleRef none = 0;
    ScopedReader r(&none, &fStore);
    for (const Row& row : rows) EXPECT_EQ(row.get(r.get()), row.expected) << row.name;

    TFixedString family;
    TStyleFontKey key;
    // Starts at 9 so that the 0 expected below must have been written by the getter.
    int32_t fraction = 9;
    TStyleReader_Font(r.get(), &family, &key, &fraction);
    // The size is the initial font-size value, -5, which the InitialValues test also expects from
    // the store.
    EXPECT_EQ(key.fSize, -5);
    EXPECT_EQ(key.fFour, 4);
    EXPECT_EQ(key.fWeight, 3);
    EXPECT_EQ(fraction, 0);
    int32_t pixels, num, den;
    // Without a declared line height the pixel result is -1 and the ratio 1000/1000 applies. The
    // integer line height row of the next test shows the reverse: pixels are set and the numerator
    // is -1.
    TStyleReader_LineHeight(r.get(), -1, &pixels, &num, &den);
    EXPECT_EQ(pixels, -1);
    EXPECT_EQ(num, 1000);
    EXPECT_EQ(den, 1000);
}

// Writes a small style per row and reads it back through one getter. The rows cover what a getter
// does beyond fetching a value: resolving colours, scaling, rounding, and letting one property
// depend on another.
TEST_F(StyleStoreTest, GettersApplyTheirRules)
{
    const int32_t collapse = TOVA_STYLE_ENUM_COLLAPSE;
    struct Row {
        const char* name;
        std::vector<StyleDecl> decls;
        // Passed on to Write and able to change the result: the same display keyword 167 makes the
        // marquee loop forever with origin 32, but only once with origin 128.
        uint8_t origin;
        Getter get;
        int64_t expected;
    } rows[] = {
        {"width 0px is 0", {Int(TOVA_STYLE_NAME_WIDTH, 0)}, 128,
         [](auto r) { return TStyleReader_WidthValue(r, nullptr); }, 0},
        {"width auto is -1", {Enum(TOVA_STYLE_NAME_WIDTH, 14)}, 128,
         [](auto r) { return TStyleReader_WidthValue(r, nullptr); }, -1},
        {"top width without top style is 0",
         {Int(TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 3), Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 131)}, 128,
         [](auto r) {
             int32_t w[4];
             TStyleReader_BorderWidths(r, w, 256);
             // The top has a width but no style, so it counts as 0. The left has a style but no
             // width, so it gets the medium width 3. Packed, 0 * 100 + 3 is 3.
             return w[0] * 100 + w[3];
         },
         3},
        {"scaled medium width", {Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 131)}, 128,
         [](auto r) {
             // The medium width 3 is scaled by 512/256 and becomes 6.
             int32_t w[4];
             TStyleReader_BorderWidths(r, w, 512);
             return w[3];
         },
         6},
        {"cell rules give inset 1", {}, 128,
         [](auto r) {
             int32_t w[4], s[4];
             TStyleReader_CellBorderWidths(r, 2 | 8, w, s);
             // The style is empty, so the borders come from the mask alone. The first side gets
             // width 1 and style 65 and the second stays 0: 1000 + 650 + 0 is 1650.
             return w[0] * 1000 + s[0] * 10 + w[1];
         },
         1650},
        {"marquee from element default loops forever", {Enum(TOVA_STYLE_NAME_DISPLAY, 167)}, 32,
         TStyleReader_MarqueeLoop, -1},
        {"sliding marquee loops once",
         {Enum(TOVA_STYLE_NAME_DISPLAY, 167), Enum(TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, TOVA_STYLE_ENUM_SLIDE)}, 32,
         TStyleReader_MarqueeLoop, 1},
        {"marquee display from a sheet", {Enum(TOVA_STYLE_NAME_DISPLAY, 167)}, 128, TStyleReader_MarqueeLoop, 1},
        {"infinite loop", {Enum(TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, TOVA_STYLE_ENUM_INFINITE)}, 128,
         TStyleReader_MarqueeLoop, -1},
        {"fast marquee", {Enum(TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, TOVA_STYLE_ENUM_FAST)}, 128,
         TStyleReader_MarqueeSpeed, 10},
        {"collapsing table shows empty cells",
         {Enum(TOVA_STYLE_NAME_BORDER_COLLAPSE, collapse), Enum(TOVA_STYLE_NAME_EMPTY_CELLS, 58)}, 128,
         TStyleReader_EmptyCells, 127},
        {"separate table hides empty cells", {Enum(TOVA_STYLE_NAME_EMPTY_CELLS, 58)}, 128, TStyleReader_EmptyCells,
         58},
        {"right gives a negative offset", {Enum(TOVA_STYLE_NAME_LEFT, 14), Int(TOVA_STYLE_NAME_RIGHT, 12)}, 128,
         [](auto r) { return TStyleReader_HorizontalOffset(r, nullptr); }, -12},
        {"cell vertical-align sub is baseline", {Enum(TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_SUB)}, 128,
         TStyleReader_CellVerticalAlign, 15},
        {"cell vertical-align text-top is baseline", {Enum(TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_TEXT_TOP)},
         128, TStyleReader_CellVerticalAlign, 15},
        {"cell vertical-align text-bottom is baseline",
         {Enum(TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_TEXT_BOTTOM)}, 128, TStyleReader_CellVerticalAlign, 15},
        {"cell vertical-align other is the default", {Enum(TOVA_STYLE_NAME_VERTICAL_ALIGN, 25)}, 128,
         TStyleReader_CellVerticalAlign, 85},
        {"named colour resolves", {Color(TOVA_STYLE_NAME_COLOR, 115, TOVA_STYLE_COLOR_HTML)}, 128,
         [](auto r) { return TStyleReader_Color(r); }, 0xFF0000},
        {"system colour resolves", {Color(TOVA_STYLE_NAME_COLOR, 15, TOVA_STYLE_COLOR_SYSTEM)}, 128,
         [](auto r) { return TStyleReader_Color(r); }, 0xFFFFE7},
        {"border colours follow the text colour", {Color(TOVA_STYLE_NAME_COLOR, 0x0000FF)}, 128,
         [](auto r) {
             uint32_t c[4];
             TStyleReader_BorderColors(r, c);
             // No border colour is declared, so the third side must return the text colour.
             return c[2];
         },
         0x0000FF},
        {"decoration or-s both words",
         {{TOVA_STYLE_NAME_TEXT_DECORATION, TOVA_STYLE_TUPLE_BITFLAG, 0, 207, 1},
          {TOVA_STYLE_NAME_X_TEXT_STATE, TOVA_STYLE_TUPLE_BITFLAG, 0, 207, 4}},
         128, [](auto r) { return TStyleReader_DecorationFlags(r); }, 5},
        {"float font size rounds", {{TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_FLOAT, 0, 207, 12500}}, 128,
         [](auto r) {
             TFixedString f;
             TStyleFontKey k;
             int32_t fraction;
             TStyleReader_Font(r, &f, &k, &fraction);
             // The stored 12500 is 12.5 in thousandths. The size rounds up to 13 while the
             // fraction keeps the exact 12500, which packs to 1312500. The two rows after this one
             // check 12499, which gives 12, and INT32_MAX, where adding 500 in 32 bits would
             // overflow.
             return k.fSize * 100000 + fraction;
         },
         1312500},
        {"float font size just under the half rounds down",
         {{TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_FLOAT, 0, 207, 12499}}, 128,
         FontSizeOf,
         12},
        {"the largest float font size rounds without overflow",
         {{TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_FLOAT, 0, 207, INT32_MAX}}, 128,
         FontSizeOf,
         2147484},
        {"font key of an oblique bold small-caps style",
         {Enum(TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_OBLIQUE), Enum(TOVA_STYLE_NAME_FONT_VARIANT, TOVA_STYLE_ENUM_SMALL_CAPS),
          Enum(TOVA_STYLE_NAME_FONT_WEIGHT, 6)},
         128,
         FontKeyBytes,
         216},
        {"font key of an italic style", {Enum(TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_ITALIC)}, 128,
         FontKeyBytes,
         103},
        {"a set marquee loop", {Int(TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, 4, TOVA_STYLE_UNIT_NONE)}, 128,
         TStyleReader_MarqueeLoop, 4},
        {"access key none", {Enum(TOVA_STYLE_NAME_WAP_ACCESSKEY, TOVA_STYLE_ENUM_NONE)}, 128,
         [](auto r) {
             TFixedString s;
             // An explicit none counts as found but yields no string, so the result is 1 * 10 + 0.
             // This tells it apart from a style without any access key, which returns 0.
             return TStyleReader_AccessKey(r, &s) * 10 + (s ? 1 : 0);
         },
         10},
        {"access key of another keyword", {Enum(TOVA_STYLE_NAME_WAP_ACCESSKEY, TOVA_STYLE_ENUM_AUTO)}, 128,
         [](auto r) {
             TFixedString s;
             // A keyword other than none is treated as if no access key were set.
             return int64_t(TStyleReader_AccessKey(r, &s));
         },
         0},
        {"found enum", {Enum(TOVA_STYLE_NAME_DISPLAY, 17)}, 128,
         [](auto r) {
             // Three outcomes stay distinct: the keyword when found, -1 if success is reported
             // without a write, and -2 when nothing is found.
             int32_t e = -1;
             return TStyleReader_FindEnum(r, TOVA_STYLE_NAME_DISPLAY, &e) ? e : -2;
         },
         17},
        {"missing enum", {Enum(TOVA_STYLE_NAME_FLOAT, 17)}, 128,
         [](auto r) {
             int32_t e = -1;
             // Only float is set, so the lookup of display must fail. Unlike TStyleReader_Display,
             // it does not fall back to the initial keyword 62.
             return TStyleReader_FindEnum(r, TOVA_STYLE_NAME_DISPLAY, &e) ? e : -2;
         },
         -2},
        {"integer line height", {Int(TOVA_STYLE_NAME_LINE_HEIGHT, 18)}, 128,
         [](auto r) {
             int32_t p, n, d;
             TStyleReader_LineHeight(r, 12, &p, &n, &d);
             // A height in pixels leaves the ratio unused, with -1 as its numerator: 18 * 100 - 1
             // is 1799. The 12 passed in does not affect it.
             return p * 100 + n;
         },
         1799},
    };
    for (const Row& row : rows) {
        // Starts at zero so that each row builds a fresh style and no declaration carries over
        // from the row before.
        TElementStyleRef ref = 0;
        ASSERT_TRUE(Write(&ref, row.decls, nullptr, row.origin)) << row.name;
        {
            // The inner block ends the reader before the reference is released, because the reader
            // works on the style behind it.
            ScopedReader r(&ref, &fStore);
            EXPECT_EQ(row.get(r.get()), row.expected) << row.name;
        }
        // Given back per row, since the fixture's store is shared by the whole loop.
        TElementStyleRef_Release(&ref, &fStore);
    }
}

// Checks the store's initial values directly, without a reader: first the names that have none,
// then the exact tuple for a choice of names, then a store with its own defaults.
TEST_F(StyleStoreTest, InitialValues)
{
    // These names have no initial value, so the call must return false; the tuple is not looked at
    // afterwards.
    for (int32_t name : {15, 7, 6, 80, 31, 98, 101, 104}) {
        TStyleTuple t;
        EXPECT_FALSE(TElementStyle_InitialValue(&fStore, name, &t)) << ElementStyle_NameText(name);
    }
    struct Row {
        int32_t name;
        // For values that are not keywords the enum column is 207, and the value is in the word.
        int32_t type, style_enum, word;
    } rows[] = {
        {TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_INTEGER, 207, -5},
        {TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_TUPLE_ENUM, 62, 0},
        {TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_TUPLE_INTEGER, 207, 3},
        {TOVA_STYLE_NAME_OPACITY, TOVA_STYLE_TUPLE_INTEGER, 207, 1},
        {TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_TUPLE_COLOR, 207, int32_t(0xFF000000u)},
        {TOVA_STYLE_NAME_X_LINE_COLOR, TOVA_STYLE_TUPLE_COLOR, 95, 0},
        {TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_TUPLE_INTEGER, 207, 0},
    };
    for (const Row& row : rows) {
        TStyleTuple t;
        ASSERT_TRUE(TElementStyle_InitialValue(&fStore, row.name, &t)) << ElementStyle_NameText(row.name);
        EXPECT_EQ(t.fName, row.name);
        EXPECT_EQ(t.fType, row.type) << ElementStyle_NameText(row.name);
        EXPECT_EQ(t.fEnum, row.style_enum) << ElementStyle_NameText(row.name);
        // A tuple of 4 bytes or less has no word after its head, so the word column is compared
        // only for longer ones.
        if (TStyleTuple_Size(&t) > 4) {
            EXPECT_EQ(TStyleTuple_Word(&t, 0), row.word) << ElementStyle_NameText(row.name);
        }
    }
    TStyleTuple pos;
    ASSERT_TRUE(TElementStyle_InitialValue(&fStore, TOVA_STYLE_NAME_BACKGROUND_POSITION, &pos));
    // 12 is 8 + 4, and the low three bits, 4, are the unit that the shorthand test prints as a
    // percent sign. Both halves must carry it.
    EXPECT_EQ(TStyleTuple_PairFlag(&pos, 0), 12);
    EXPECT_EQ(TStyleTuple_PairFlag(&pos, 1), 12);

    // The page's own defaults record decides the font size.
    TElementStyleDefaults defaults;
    // Works on a copy, so the changed font size reaches only the store made below.
    ElementStyle_CopyDefaults(&defaults);
    defaults.fFontSize = 16;
    TElementStyleStore page;
    // The defaults are handed over by pointer, so they are declared ahead of the store and stay
    // alive until it has been finalized.
    ASSERT_TRUE(ElementStyle_InitializeStore(&page, nullptr, &defaults));
    TStyleTuple t;
    ASSERT_TRUE(TElementStyle_InitialValue(&page, TOVA_STYLE_NAME_FONT_SIZE, &t));
    // The result is 16 where the fixture's store gives -5, so the value is taken from the store's
    // defaults and not from a fixed table.
    EXPECT_EQ(TStyleTuple_Word(&t, 0), 16);
    // This store is local to the test, so the test has to finalize it itself.
    ElementStyle_FinalizeStore(&page);
}

// Needs no fixture, because these lookups take nothing but a number.
TEST(StyleNames, TextsAndKeywords)
{
    EXPECT_STREQ(ElementStyle_NameText(TOVA_STYLE_NAME_MARGIN_TOP), "margin-top");
    EXPECT_STREQ(ElementStyle_NameText(TOVA_STYLE_NAME_WAP_INPUT_REQUIRED), "wap-input-required");
    // Name 107 has a text although it lies beyond the 104 names whose table entries are checked
    // below.
    EXPECT_STREQ(ElementStyle_NameText(107), "resolution-height");
    EXPECT_STREQ(ElementStyle_NameConstant(TOVA_STYLE_NAME_MARGIN_TOP), "MARGIN_TOP");
    // The constant keeps a leading underscore, while the text of the similar name above has no
    // leading dash.
    EXPECT_STREQ(ElementStyle_NameConstant(TOVA_STYLE_NAME_WAP_INPUT_FORMAT), "_WAP_INPUT_FORMAT");
    // A name without a constant gives an empty string, not null, so callers can print the result
    // directly.
    EXPECT_STREQ(ElementStyle_NameConstant(104), "");
    EXPECT_STREQ(ElementStyle_EnumText(TOVA_STYLE_ENUM_VISIBLE), "visible");
    EXPECT_STREQ(ElementStyle_EnumText(206), "160x240");
    EXPECT_STREQ(CSSKeyword_OfStyleEnum(16), "bidi-override");
    // The same holds for style enums without a CSS keyword. 207 is the number that tuples carry
    // when their value is not a keyword.
    EXPECT_STREQ(CSSKeyword_OfStyleEnum(31), "");
    EXPECT_STREQ(CSSKeyword_OfStyleEnum(207), "");
    // Covers names 0 to 103. The range check relies on the tuple type constants being numbered in
    // sequence from ENUM to SCALARPAIR, so a type added outside that range would fail here.
    for (int32_t name = 0; name < 104; ++name) {
        const TStyleNameInfo& info = cTova_Style_NameInfo[name];
        EXPECT_TRUE(info.fType >= TOVA_STYLE_TUPLE_ENUM && info.fType <= TOVA_STYLE_TUPLE_SCALARPAIR) << name;
    }
    // The colour name and its value are looked up with the same index, so the two tables have to
    // stay in step.
    EXPECT_STREQ(ElementStyle_HTMLColorName(17), "cornflower");
    EXPECT_EQ(ElementStyle_HTMLColorValue(17), 0xC0F0E0u);
}

}  // namespace
