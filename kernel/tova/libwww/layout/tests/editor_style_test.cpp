// Layout styles: computed styles with inheritance, font sizes and weights, lengths and magnification,
// and the sharing of box style records.
#include <climits>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style.h"

namespace {

class EditorStyleTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        TPageEditor_LengthContext(&fEditor, &fContext);
    }
    // A numeric tuple: integer px-like values, or a float of thousandths.
    static TStyleTuple Number(int32_t value, uint8_t unit, bool is_float = false, int32_t name = TOVA_STYLE_NAME_FONT_SIZE)
    {
        TStyleTuple t{};
        t.fName = uint8_t(name);
        t.fType = is_float ? TOVA_STYLE_TUPLE_FLOAT : TOVA_STYLE_TUPLE_INTEGER;
        t.fEnum = TOVA_STYLE_ENUM_ANON;
        t.fFlag = unit;
        TStyleTuple_SetWord(&t, 0, value);
        return t;
    }
    static TStyleTuple Keyword(int32_t token, int32_t name = TOVA_STYLE_NAME_FONT_SIZE)
    {
        TStyleTuple t{};
        t.fName = uint8_t(name);
        t.fType = TOVA_STYLE_TUPLE_ENUM;
        t.fEnum = uint8_t(token);
        return t;
    }
    TPageEditorLengthContext fContext{};
};

struct SizeRow {
    const char* fName;
    TStyleTuple fTuple;
    TPageEditorFontBasis fParent;
    int32_t fType, fValue;
};

TEST_F(EditorStyleTest, FontSizesResolveAgainstTheParentFont)
{
    fContext.fSizes[3] = 16;  // keyword -4
    const SizeRow rows[] = {
        {"150% of a 12-px em", Number(150000, TOVA_STYLE_UNIT_PERCENT, true), {20, tova_false, 12, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 18},
        {"1.5em of 13: thousandths", Number(1500, TOVA_STYLE_UNIT_EM, true), {13, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_FLOAT, 19500},
        {"2ex of 12 without an ex size", Number(2000, TOVA_STYLE_UNIT_EX, true), {12, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 12},
        {"1em of a fixed-point 12.5", Number(1000, TOVA_STYLE_UNIT_EM, true), {12500, tova_true, -1, -1, 3},
         TOVA_STYLE_TUPLE_FLOAT, 12500},
        {"12pt at 96 dpi", Number(12, TOVA_STYLE_UNIT_PT), {12, tova_false, -1, -1, 3}, TOVA_STYLE_TUPLE_INTEGER, 16},
        {"larger under keyword -5", Keyword(TOVA_STYLE_ENUM_LARGER), {-5, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, -4},
        {"larger under 20 px: the store's ratio", Keyword(TOVA_STYLE_ENUM_LARGER), {20, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 30},
        {"smaller under keyword -8: by ratio", Keyword(TOVA_STYLE_ENUM_SMALLER), {-8, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 5},
        {"x-smaller under -8", Keyword(TOVA_STYLE_ENUM_X_SMALLER), {-8, tova_false, -1, -1, 3}, TOVA_STYLE_TUPLE_INTEGER,
         -7},
        {"x-larger under -8", Keyword(TOVA_STYLE_ENUM_X_LARGER), {-8, tova_false, -1, -1, 3}, TOVA_STYLE_TUPLE_INTEGER, -6},
        {"x-larger under -1", Keyword(TOVA_STYLE_ENUM_X_LARGER), {-1, tova_false, -1, -1, 3}, TOVA_STYLE_TUPLE_INTEGER, -1},
        {"x-larger under 15 px: keyword -4 up", Keyword(TOVA_STYLE_ENUM_X_LARGER), {15, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, -3},
    };
    for (const SizeRow& r : rows) {
        SCOPED_TRACE(r.fName);
        TStyleTuple t = r.fTuple;
        TPageEditor_ResolveFontSize(&fContext, &r.fParent, &t);
        EXPECT_EQ(t.fType, r.fType);
        EXPECT_EQ(TStyleTuple_Word(&t, 0), r.fValue);
        EXPECT_EQ(t.fFlag & TOVA_STYLE_UNITMASK, TOVA_STYLE_UNIT_PX);
    }
    // The pane's minimum clamps pixel sizes, not keywords.
    fContext.fMinFontSize = 10;
    const TPageEditorFontBasis twelve{12, tova_false, -1, -1, 3};
    TStyleTuple small = Number(6, TOVA_STYLE_UNIT_PX);
    TPageEditor_ResolveFontSize(&fContext, &twelve, &small);
    EXPECT_EQ(TStyleTuple_Word(&small, 0), 10);
    TStyleTuple keyword = Keyword(TOVA_STYLE_ENUM_X_SMALLER);
    const TPageEditorFontBasis tiny{-8, tova_false, -1, -1, 3};
    TPageEditor_ResolveFontSize(&fContext, &tiny, &keyword);
    EXPECT_EQ(TStyleTuple_Word(&keyword, 0), -7);
}

TEST_F(EditorStyleTest, FontWeightsStepFromTheParent)
{
    constexpr int32_t w100 = TOVA_STYLE_ENUM_100, w400 = TOVA_STYLE_ENUM_400, w900 = TOVA_STYLE_ENUM_900;
    struct Row {
        const char* fName;
        int32_t fToken, fParent, fResult;
    } rows[] = {
        {"lighter under 700", TOVA_STYLE_ENUM_LIGHTER, w400 + 3, w400 + 1},
        {"lighter under 300", TOVA_STYLE_ENUM_LIGHTER, w400 - 1, w400 - 2},
        {"lighter under 100", TOVA_STYLE_ENUM_LIGHTER, w100, w100},
        {"bolder under 400", TOVA_STYLE_ENUM_BOLDER, w400, w400 + 2},
        {"bolder under 800", TOVA_STYLE_ENUM_BOLDER, w900 - 1, w900},
        {"bolder under 900", TOVA_STYLE_ENUM_BOLDER, w900, w900},
        {"bold", TOVA_STYLE_ENUM_BOLD, w100, w400 + 3},
        {"normal", TOVA_STYLE_ENUM_NORMAL, w900, w400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TStyleTuple t = Keyword(r.fToken, TOVA_STYLE_NAME_FONT_WEIGHT);
        TPageEditor_ResolveFontWeight(r.fParent, &t);
        EXPECT_EQ(t.fEnum, r.fResult);
    }
}

TEST_F(EditorStyleTest, LengthsBecomePixelsAndMagnificationNeverErasesThem)
{
    fContext.fMagFlags = 0x1;
    fContext.fMag = 384;
    const TPageEditorFontBasis font{10, tova_false, -1, -1, 3};
    struct Row {
        const char* fName;
        TStyleTuple fTuple;
        int32_t fUnit, fValue;
    } rows[] = {
        {"1px magnified 1.5 stays 1", Number(1, TOVA_STYLE_UNIT_PX, false, TOVA_STYLE_NAME_MARGIN_LEFT), 0, 1},
        {"10px magnified 1.5", Number(10, TOVA_STYLE_UNIT_PX, false, TOVA_STYLE_NAME_WIDTH), 0, 15},
        {"2.5em of 10", Number(2500, TOVA_STYLE_UNIT_EM, true, TOVA_STYLE_NAME_PADDING_TOP), 0, 25},
        {"a percentage of a box stays", Number(50000, TOVA_STYLE_UNIT_PERCENT, true, TOVA_STYLE_NAME_WIDTH),
         TOVA_STYLE_UNIT_PERCENT, 50000},
        {"a line-height percentage of the font", Number(150000, TOVA_STYLE_UNIT_PERCENT, true, TOVA_STYLE_NAME_LINE_HEIGHT),
         0, 15},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TStyleTuple t = r.fTuple;
        TPageEditor_ResolveLength(&fContext, &font, t.fName, &t);
        EXPECT_EQ(t.fFlag & TOVA_STYLE_UNITMASK, r.fUnit);
        EXPECT_EQ(TStyleTuple_Word(&t, 0), r.fValue);
    }
    // An inherited line height was magnified when the parent was computed.
    TStyleTuple inherited = Number(20, TOVA_STYLE_UNIT_PX, false, TOVA_STYLE_NAME_LINE_HEIGHT);
    inherited.fFlag |= TOVA_STYLE_FLAG_INHERITED;
    TPageEditor_ResolveLength(&fContext, &font, TOVA_STYLE_NAME_LINE_HEIGHT, &inherited);
    EXPECT_EQ(TStyleTuple_Word(&inherited, 0), 20);
}

TEST_F(EditorStyleTest, AComputedStyleInheritsAndResolvesAgainstItsParent)
{
    // The parent: 12 px and bold; the child: 150% and lighter, with an em margin.
    TElementStyleRef parent_style = 0, child_style = 0;
    const TElementStyleRef no_parent = 0;
    TStyleWriter w;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &parent_style, &no_parent, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_SetInteger(&w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
    TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_400 + 3);
    ASSERT_TRUE(TStyleWriter_End(&w));
    fStyles.push_back(parent_style);
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &child_style, &no_parent, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_SetFloat(&w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 150000);
    TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_LIGHTER);
    TStyleWriter_SetFloat(&w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
    ASSERT_TRUE(TStyleWriter_End(&w));
    fStyles.push_back(child_style);

    const tova_pix parent = Element(TTree_Root(&fEditor.fTree), parent_style);
    ASSERT_TRUE(TPageEditor_ComputeRootElementStyle(&fEditor, parent));
    tova_pix child = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_NewElementItem(&fEditor, parent, tova_pix_nil, &child_style, nullptr, &child));
    ASSERT_TRUE(TPageEditor_ComputeElementStyle(&fEditor, child));

    const TElementStyleRef computed = Get<TEditorElement>(child).fComputedStyle;
    TStyleReader r;
    TStyleReader_Open(&r, &computed, &fDepot.fElementStyle);
    const TStyleTuple* size = TStyleReader_FindTuple(&r, TOVA_STYLE_NAME_FONT_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(TStyleTuple_Word(size, 0), 18);
    int32_t weight = 0;
    EXPECT_TRUE(TStyleReader_FindEnum(&r, TOVA_STYLE_NAME_FONT_WEIGHT, &weight));
    EXPECT_EQ(weight, TOVA_STYLE_ENUM_400 + 1);  // lighter under 700
    const TStyleTuple* margin = TStyleReader_FindTuple(&r, TOVA_STYLE_NAME_MARGIN_LEFT);
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(TStyleTuple_Word(margin, 0), 36);  // 2em of the child's own 18 px
    TStyleReader_Close(&r);

    // A second child of the same styles shares the interned computed style.
    tova_pix twin = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_NewElementItem(&fEditor, parent, tova_pix_nil, &child_style, nullptr, &twin));
    ASSERT_TRUE(TPageEditor_ComputeElementStyle(&fEditor, twin));
    EXPECT_EQ(Get<TEditorElement>(twin).fComputedStyle, computed);
}

TEST_F(EditorStyleTest, EqualBoxRecordsAreSharedAndDefaultsStoreNothing)
{
    TEditorBlockBoxStyle box;
    tova_pix first = tova_pix_nil, second = tova_pix_nil;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &first, &box));
    EXPECT_EQ(first, tova_pix_nil);  // unchanged from the default
    box.fPadding[TOVA_EDITOR_SIDE_LEFT] = 4;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &first, &box));
    ASSERT_NE(first, tova_pix_nil);
    EXPECT_EQ(TPageEditorStyleEx_RefCount(&fEditor.fStyleEx, first), 1);
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &second, &box));
    EXPECT_EQ(second, first);
    EXPECT_EQ(TPageEditorStyleEx_RefCount(&fEditor.fStyleEx, first), 2);
}

}  // namespace
