// Layout styles: computed styles with inheritance, font sizes and weights, lengths and magnification,
// and the sharing of box style records.
#include <climits>
#include <memory>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

// The fixture keeps two ways into the style code. Some tests hand a tuple and `fContext` straight
// to the resolving functions, so one rule can be checked with chosen numbers. Others write a
// declared style, hang an element on the tree, bind it to a block or inline, and read back the
// stored records. The test framework builds a new fixture object for every test, so a test may
// change `fContext` freely without affecting the next one.
class EditorStyleTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The context is filled from the editor, so the base class has to set the editor up first.
        // Tests overwrite single fields such as `fMag` or `fMinFontSize` afterwards; doing so
        // before this call would risk losing them.
        TPageEditor_LengthContext(&fEditor, &fContext);
    }
    // A block element in the float base of a new context; its block in `out_block`.
    tova_pix ContextBlockElement(tova_pix* out_block)
    {
        // The chain is built from the outside in: the context gives the float base its owner, and
        // the float base is in turn the parent of the block that `BlockElement` makes.
        const tova_pix base = TPageEditor_NewFloatBase(
            &fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true), 0x20);
        return BlockElement(TTree_Root(&fEditor.fTree), base, out_block);
    }
    // A new block under `parent` bound to a new element of the style, its box style applied.
    tova_pix StyledBlock(tova_pix parent_element, tova_pix parent, TElementStyleRef style)
    {
        // The element hangs under `parent_element` while the block hangs under `parent`: the two
        // trees are built separately, and the bind call is what ties the new pair together before
        // the box style is applied to it.
        const tova_pix element = Element(parent_element, style);
        const tova_pix block = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, 0x10);
        TPageEditor_BindElementBlock(&fEditor, element, TOVA_EDITOR_BIND_BLOCK, block, TEditorItem_NewInline(&fEditor));
        // `EXPECT_TRUE` is needed here rather than `ASSERT_TRUE`, which returns without a value
        // and so does not compile in a function returning a block. On a failure the block is still
        // returned and the test goes on.
        EXPECT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, element, TOVA_EDITOR_APPLY_BLOCK, block));
        return block;
    }
    // The computed style of a new inline element of the style.
    TEditorInlineStyle InlineStyleOf(TElementStyleRef style)
    {
        // The span is a direct child of the root, so its style is computed by the root variant and
        // no other styled element adds to it. The element's computed style comes first, then the
        // inline's style is derived for the bound item.
        const tova_pix span = Element(TTree_Root(&fEditor.fTree), style);
        EXPECT_TRUE(TPageEditor_ComputeRootStyle(&fEditor, span));
        const tova_pix inline_item = TEditorItem_NewInline(&fEditor);
        TPageEditor_BindElementInline(&fEditor, span, TOVA_EDITOR_BIND_INLINE, inline_item);
        EXPECT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, span, inline_item));
        TEditorInlineStyle s;
        // The record is copied out into a local, so the caller can compare it after further styles
        // have been stored and need not pair a locate with an unlocate.
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorInline>(inline_item).fInlineStyle, &s, TOVA_EDITOR_STYLEEX_INLINE);
        return s;
    }
    // A numeric tuple: integer px-like values, or a float of thousandths.
    static TStyleTuple Number(int32_t value, uint8_t unit, bool is_float = false, int32_t name = TOVA_STYLE_NAME_FONT_SIZE)
    {
        // Zeroing the tuple first leaves the payload words and flags that are not set below at
        // zero, so a row differs from another only in what it names.
        TStyleTuple t{};
        t.fName = uint8_t(name);
        // A float carries its value in thousandths in the same integer word: `Number(1500,
        // TOVA_STYLE_UNIT_EM, true)` is 1.5em, while `Number(12, TOVA_STYLE_UNIT_PT)` is a whole
        // 12pt.
        t.fType = is_float ? TOVA_STYLE_TUPLE_FLOAT : TOVA_STYLE_TUPLE_INTEGER;
        t.fEnum = TOVA_STYLE_ENUM_ANON;
        // The flag byte holds the unit alone. A test that needs another flag, such as the
        // inherited one, has to add it with an or, so that the unit is kept.
        t.fFlag = unit;
        TStyleTuple_SetWord(&t, 0, value);
        return t;
    }
    // A keyword lives in `fEnum` and leaves payload word 0 at zero. Resolving a size keyword
    // therefore has to change the type and write the word, which is why the size rows check both.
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

// One font size case: the tuple as written, the parent's font, and the type and word expected
// after resolving. A negative value in the first field of `fParent` is a size keyword, and -1 in
// its third or fourth field means that no em or ex size is known.
struct SizeRow {
    const char* fName;
    TStyleTuple fTuple;
    TPageEditorFontBasis fParent;
    int32_t fType, fValue;
};

// Each relative size is worked out from the parent's font, and the result is a whole pixel count,
// a float of thousandths where a fraction remains, or a negative keyword where the parent's size
// can be stepped through the table.
TEST_F(EditorStyleTest, FontSizesResolveAgainstTheParentFont)
{
    // Fixing this one table entry makes the keyword rows independent of the pane's own sizes: 200%
    // of -4 is 2 x 16 = 32, and 1.5em of it is 24.
    fContext.fSizes[3] = 16;  // keyword -4
    // Some rows traced: the first has an em of 12 beside a size of 20, and the em wins, so 150%
    // gives 18. 1.5 x 13 = 19.5 has a fraction and stays a float of 19500. An unknown ex counts as
    // half the size, so 2ex of 12 is 2 x 6 = 12. 12pt is 12 x 96 / 72 = 16, and larger under 20 px
    // is 20 x 1.5 = 30.
    const SizeRow rows[] = {
        {"150% of a 12-px em", Number(150000, TOVA_STYLE_UNIT_PERCENT, true), {20, tova_false, 12, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 18},
        {"1.5em of 13: thousandths", Number(1500, TOVA_STYLE_UNIT_EM, true), {13, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_FLOAT, 19500},
        {"2ex of 12 without an ex size", Number(2000, TOVA_STYLE_UNIT_EX, true), {12, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 12},
        {"1em of a fixed-point 12.5", Number(1000, TOVA_STYLE_UNIT_EM, true), {12500, tova_true, -1, -1, 3},
         TOVA_STYLE_TUPLE_FLOAT, 12500},
        {"200% of keyword -4: twice its table size", Number(200000, TOVA_STYLE_UNIT_PERCENT, true),
         {-4, tova_false, -1, -1, 3}, TOVA_STYLE_TUPLE_INTEGER, 32},
        {"1.5em of keyword -4", Number(1500, TOVA_STYLE_UNIT_EM, true), {-4, tova_false, -1, -1, 3},
         TOVA_STYLE_TUPLE_INTEGER, 24},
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
        // The resolver rewrites the tuple in place, so each row works on a copy and the table
        // itself can stay const.
        TStyleTuple t = r.fTuple;
        TPageEditor_ResolveFontSize(&fContext, &r.fParent, &t);
        EXPECT_EQ(t.fType, r.fType);
        EXPECT_EQ(TStyleTuple_Word(&t, 0), r.fValue);
        // The unit must read as pixels for keyword results too. A reader therefore cannot tell a
        // keyword from a pixel size by the unit, only by the sign of the word.
        EXPECT_EQ(t.fFlag & TOVA_STYLE_UNITMASK, TOVA_STYLE_UNIT_PX);
    }
    // The pane's minimum clamps pixel sizes, not keywords.
    fContext.fMinFontSize = 10;
    // With -1 for both the em and the ex size, the basis has only its own 12 px to offer. The 6 px
    // below is absolute, so the parent does not enter into the result.
    const TPageEditorFontBasis twelve{12, tova_false, -1, -1, 3};
    TStyleTuple small = Number(6, TOVA_STYLE_UNIT_PX);
    TPageEditor_ResolveFontSize(&fContext, &twelve, &small);
    EXPECT_EQ(TStyleTuple_Word(&small, 0), 10);
    TStyleTuple keyword = Keyword(TOVA_STYLE_ENUM_X_SMALLER);
    const TPageEditorFontBasis tiny{-8, tova_false, -1, -1, 3};
    TPageEditor_ResolveFontSize(&fContext, &tiny, &keyword);
    // Keywords are negative numbers, so a plain comparison of the word with the minimum of 10
    // would turn -7 into 10. The clamp has to leave negative words alone.
    EXPECT_EQ(TStyleTuple_Word(&keyword, 0), -7);
}

// A relative weight is replaced by an absolute one, worked out from the parent's token. It has to
// end up absolute, because a child's own lighter or bolder is stepped from the result.
TEST_F(EditorStyleTest, FontWeightsStepFromTheParent)
{
    // The rows count on the weight tokens being consecutive, so that `w400 + 3` is the token of
    // 700 and `w900 - 1` that of 800. Renumbering the tokens would make the arithmetic here
    // meaningless.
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
    // Traced: lighter takes 700 down two steps to 500 but 300 only one step to 200, and bolder
    // takes 400 up two steps to 600. At the ends the weight stops at 100 and 900. Bold and normal
    // become 700 and 400 whatever the parent is.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TStyleTuple t = Keyword(r.fToken, TOVA_STYLE_NAME_FONT_WEIGHT);
        TPageEditor_ResolveFontWeight(r.fParent, &t);
        EXPECT_EQ(t.fEnum, r.fResult);
    }
}

// Absolute lengths are magnified and lose their fraction, while lengths taken from the font are
// not magnified again. Percentages of a box cannot be resolved yet, because the containing width
// is not known at this stage.
TEST_F(EditorStyleTest, LengthsBecomePixelsAndMagnificationNeverErasesThem)
{
    fContext.fMagFlags = 0x1;
    // The factor is in 256ths, so 384 is 1.5. It applies because the flag above is set.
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
    // Traced: 1 px becomes 1.5 and is cut to 1, and 10 px becomes 15. 2.5em of 10 gives 25 and not
    // 37, and the line height gives 10 x 150% = 15 and not 22, since the font size is taken as it
    // stands.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TStyleTuple t = r.fTuple;
        // The property's name goes in beside the tuple because it decides what a percentage means:
        // under width it is kept with its unit for layout, under line-height it is taken of the
        // font size at once.
        TPageEditor_ResolveLength(&fContext, &font, t.fName, &t);
        EXPECT_EQ(t.fFlag & TOVA_STYLE_UNITMASK, r.fUnit);
        EXPECT_EQ(TStyleTuple_Word(&t, 0), r.fValue);
    }
    // An inherited line height was magnified when the parent was computed.
    TStyleTuple inherited = Number(20, TOVA_STYLE_UNIT_PX, false, TOVA_STYLE_NAME_LINE_HEIGHT);
    // The flag is what separates the two cases: with it 20 stays 20, while a declared 20 px would
    // become 20 x 1.5 = 30. Dropping it would enlarge the line height once more at each level of
    // nesting.
    inherited.fFlag |= TOVA_STYLE_FLAG_INHERITED;
    TPageEditor_ResolveLength(&fContext, &font, TOVA_STYLE_NAME_LINE_HEIGHT, &inherited);
    EXPECT_EQ(TStyleTuple_Word(&inherited, 0), 20);
}

// The values of a pair and the sides of a clip count one by one, as other
// lengths; a percentage and an auto side stay as written.
TEST_F(EditorStyleTest, PairsAndClipSidesBecomePixelsOneByOne)
{
    // The context is as `SetUp` left it, with no magnification switched on by the test, so the
    // expected values below are plain unit conversions against a 10 px font.
    const TPageEditorFontBasis font{10, tova_false, -1, -1, 3};
    constexpr uint16_t kFloat = TOVA_STYLE_SCALARPAIR_FLOAT;
    TStyleTuple pair{};
    pair.fName = TOVA_STYLE_NAME_BACKGROUND_POSITION;
    pair.fType = TOVA_STYLE_TUPLE_SCALARPAIR;
    pair.fEnum = TOVA_STYLE_ENUM_ANON;
    // Both values are in thousandths, 50% and 2.5em, and each has its own unit and float bit. They
    // are kept in payload words 1 and 2, which is where the checks below look.
    TStyleTuple_SetPair(&pair, 50000, 2500, TOVA_STYLE_UNIT_PERCENT | kFloat, TOVA_STYLE_UNIT_EM | kFloat);
    TPageEditor_ResolveLength(&fContext, &font, pair.fName, &pair);
    EXPECT_EQ(TStyleTuple_PairFlag(&pair, 0), TOVA_STYLE_UNIT_PERCENT | kFloat);
    EXPECT_EQ(TStyleTuple_Word(&pair, 1), 50000);
    // The whole flag is compared, not only the unit: once 2.5 x 10 = 25 is stored as whole pixels
    // the float bit must go, or a reader would take the 25 for 0.025. The percentage keeps its
    // float bit because its word is still in thousandths.
    EXPECT_EQ(TStyleTuple_PairFlag(&pair, 1), TOVA_STYLE_UNIT_PX);
    EXPECT_EQ(TStyleTuple_Word(&pair, 2), 25);

    TStyleTuple clip{};
    clip.fName = TOVA_STYLE_NAME_CLIP;
    clip.fType = TOVA_STYLE_TUPLE_CLIPRECT;
    clip.fEnum = TOVA_STYLE_ENUM_ANON;
    // Each side has a flag byte of its own, so four units can be mixed in one clip. The last has
    // no float bit, so its 750 below is a whole number of points, unlike the 3000 and 7500.
    const uint8_t flags[4] = {TOVA_STYLE_UNIT_EX | kFloat, TOVA_STYLE_CLIP_AUTO, TOVA_STYLE_UNIT_PX | kFloat,
                              TOVA_STYLE_UNIT_PT};
    const int32_t values[4] = {3000, 0, 7500, 750};
    for (int32_t edge = 0; edge < 4; ++edge) {
        // The flags take the first four payload bytes and the values start at word 1. Writing a
        // value to word 0 would overwrite the flags.
        clip.fPayload[edge] = flags[edge];
        TStyleTuple_SetWord(&clip, 1 + edge, values[edge]);
    }
    TPageEditor_ResolveLength(&fContext, &font, clip.fName, &clip);
    const uint8_t units[4] = {TOVA_STYLE_UNIT_PX, TOVA_STYLE_CLIP_AUTO, TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PX};
    // The third side shows that a fraction is dropped and not rounded: 7.5 becomes 7.
    const int32_t pixels[4] = {15, 0, 7, 1000};  // 3ex of a 10 px font, auto, 7.5px, 750pt at 96 dpi
    for (int32_t edge = 0; edge < 4; ++edge) {
        SCOPED_TRACE(edge);
        EXPECT_EQ(TStyleTuple_EdgeFlag(&clip, edge), units[edge]);
        EXPECT_EQ(TStyleTuple_EdgeValue(&clip, edge), pixels[edge]);
    }
}

// The full path for an element with a styled parent: declared styles are written, the parent is
// computed, and the child's relative values come out absolute in its computed style, which is then
// shared with an identical sibling.
TEST_F(EditorStyleTest, AComputedStyleInheritsAndResolvesAgainstItsParent)
{
    // The parent: 12 px and bold; the child: 150% and lighter, with an em margin.
    const TElementStyleRef parent_style = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_400 + 3);
    });
    const TElementStyleRef child_style = Written([](TStyleWriter* w) {
        // Floats go into the writer in thousandths as well: 150000 is 150%, and 2000 further down
        // is 2em.
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 150000);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_LIGHTER);
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
    });

    const tova_pix parent = Element(TTree_Root(&fEditor.fTree), parent_style);
    // The parent has to be computed before the child, because the child's percentage and its
    // lighter weight are resolved against the parent's computed 12 px and 700.
    ASSERT_TRUE(TPageEditor_ComputeRootStyle(&fEditor, parent));
    tova_pix child = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_NewElementItem(&fEditor, parent, tova_pix_nil, &child_style, nullptr, &child));
    ASSERT_TRUE(TPageEditor_ComputeElementStyle(&fEditor, child));

    const TElementStyleRef computed = Get<TEditorElement>(child).fComputedStyle;
    TStyleReader r;
    // The reader works on the style in the depot's element style store. The tuple pointers it
    // hands out are used only until the reader is closed, so all checks on them come before the
    // close.
    TStyleReader_Open(&r, &computed, &fDepot.fElementStyle);
    const TStyleTuple* size = TStyleReader_FindTuple(&r, TOVA_STYLE_NAME_FONT_SIZE);
    ASSERT_NE(size, nullptr);
    // 150% of the parent's 12 px is 18, already stored as an absolute size, so nobody reading the
    // computed style needs to know the parent.
    EXPECT_EQ(TStyleTuple_Word(size, 0), 18);
    int32_t weight = 0;
    EXPECT_TRUE(TStyleReader_FindEnum(&r, TOVA_STYLE_NAME_FONT_WEIGHT, &weight));
    EXPECT_EQ(weight, TOVA_STYLE_ENUM_400 + 1);  // lighter under 700
    // The font size must be resolved before any em length: against the 18 px it gives 2 x 18 = 36,
    // whereas the parent's 12 px would give 24.
    const TStyleTuple* margin = TStyleReader_FindTuple(&r, TOVA_STYLE_NAME_MARGIN_LEFT);
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(TStyleTuple_Word(margin, 0), 36);  // 2em of the child's own 18 px
    TStyleReader_Close(&r);

    // A second child of the same styles shares the interned computed style.
    tova_pix twin = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_NewElementItem(&fEditor, parent, tova_pix_nil, &child_style, nullptr, &twin));
    ASSERT_TRUE(TPageEditor_ComputeElementStyle(&fEditor, twin));
    // Comparing the two references is enough to show the sharing: equal computed styles lead to
    // one entry in the store, not merely to equal contents.
    EXPECT_EQ(Get<TEditorElement>(twin).fComputedStyle, computed);
}

// Box style records are counted and shared by content, and nil stands for the default record. A
// block without box styling therefore costs no record at all.
TEST_F(EditorStyleTest, EqualBoxRecordsAreSharedAndDefaultsStoreNothing)
{
    TEditorBlockBoxStyle box;
    tova_pix first = tova_pix_nil, second = tova_pix_nil;
    // Copying from nil yields the default record, which serves as the starting point. Filling in a
    // blank struct by hand could differ from the default in some field and would then be stored.
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &first, &box));
    EXPECT_EQ(first, tova_pix_nil);  // unchanged from the default
    // One changed field is enough to make the record differ from the default, so the next store
    // has to create an entry and set `first`.
    box.fPadding[TOVA_EDITOR_SIDE_LEFT] = 4;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &first, &box));
    ASSERT_NE(first, tova_pix_nil);
    EXPECT_EQ(TPageEditorStyleEx_RefCount(&fEditor.fStyleEx, first), 1);
    // The second field starts at nil and receives the same record, since the contents are equal.
    // Each field that holds the record accounts for one reference, hence the count of 2 below.
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &second, &box));
    EXPECT_EQ(second, first);
    EXPECT_EQ(TPageEditorStyleEx_RefCount(&fEditor.fStyleEx, first), 2);
}

// One declared style is applied twice, first to an inline element and then to a block, to show
// which parts reach the inline style in each case.
TEST_F(EditorStyleTest, InlineStylesTakeLineHeightsAlignmentAndEdges)
{
    // 12 px text with a line height of 150% and vertical-align 50%; a margin and a border.
    const TElementStyleRef style = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 150000);
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 50000);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 3);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_WHITE_SPACE, 0, TOVA_STYLE_ENUM_NOWRAP);
    });

    // As an inline element.
    TEditorInlineStyle s = InlineStyleOf(style);
    // 150% of the 12 px font is 18, and the vertical-align percentage is taken of that line
    // height, not of the font: 50% of 18 is 9.
    EXPECT_EQ(s.fLineHeight, 18);
    // The anonymous keyword tells a reader that the alignment is a length, to be found in
    // `fVerticalAlignLength`.
    EXPECT_EQ(s.fVerticalAlign, TOVA_STYLE_ENUM_ANON);
    EXPECT_EQ(s.fVerticalAlignLength, 9);
    EXPECT_EQ(s.fMargin[TOVA_EDITOR_SIDE_LEFT], 3);
    EXPECT_EQ(s.fWhiteSpace, TOVA_STYLE_ENUM_NOWRAP);

    // As a block's own inline: the text's style, not the box's edges.
    tova_pix block_owner = tova_pix_nil;
    const tova_pix base = TPageEditor_NewFloatBase(
        &fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true), 0x20);
    tova_pix block = tova_pix_nil;
    block_owner = BlockElement(TTree_Root(&fEditor.fTree), base, &block);
    // `BlockElement` has already made the element, so its declared style is exchanged afterwards.
    // The assignment goes through the store that owns the style, and the computed style has to be
    // worked out anew below for the change to show.
    Change<TEditorElement>(block_owner, [&](TEditorElement* e) {
        TElementStyleRef_Assign(&e->fDeclaredStyle, &style, &fDepot.fElementStyle);
    });
    ASSERT_TRUE(TPageEditor_ComputeRootStyle(&fEditor, block_owner));
    // A block has an inline of its own for its text. Styling that inline, and not a separately
    // bound one, is what makes the margin drop out in the checks below.
    const tova_pix own = Get<TEditorBlock>(block).fInline;
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, block_owner, own));
    // `s` is overwritten as a whole, so the zero margin checked next comes from this record and
    // not from the 3 px of the inline case above.
    TPageEditor_CopyStyleEx(&fEditor, Get<TEditorInline>(own).fInlineStyle, &s, TOVA_EDITOR_STYLEEX_INLINE);
    // The margin belongs to the block's box, so counting it in the text's style as well would
    // indent the text twice. White space and line height concern the text and are kept.
    EXPECT_EQ(s.fMargin[TOVA_EDITOR_SIDE_LEFT], 0);
    EXPECT_EQ(s.fWhiteSpace, TOVA_STYLE_ENUM_NOWRAP);
    EXPECT_EQ(s.fLineHeight, 18);

    // Without a page font a normal line height is left to the font that measures the text.
    const TElementStyleRef plain = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
    });
    s = InlineStyleOf(plain);
    // A negative line height means that none has been fixed, so code that uses the field has to
    // test for it before adding it to a position.
    EXPECT_EQ(s.fLineHeight, -1);
}

// A percentage of a tall line may be far past what 32 bits hold: it stops
// at the largest length, on its own side of the baseline, instead of
// wrapping round to a shift the other way.
TEST_F(EditorStyleTest, AHugeVerticalAlignPercentageStopsAtTheLargestLength)
{
    // Both signs are run because the limit is symmetrical: a negative shift must stop at the
    // negative of the largest length and not at the positive one.
    for (const int32_t sign : {1, -1}) {
        SCOPED_TRACE(sign);
        const TElementStyleRef style = Written([&](TStyleWriter* w) {
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
            // The line height is itself stored unchanged, so the overflow can arise only when the
            // percentage is multiplied by it. A product of this size needs more than 32 bits
            // before it is clamped.
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 9999999);
            TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON,
                                  sign * TOVA_CSS_LARGEST_NUMBER);
        });
        const TEditorInlineStyle s = InlineStyleOf(style);
        EXPECT_EQ(s.fLineHeight, 9999999);
        EXPECT_EQ(s.fVerticalAlignLength, sign * TOVA_CSS_LARGEST_NUMBER);
    }
}

// Follows colours from a span to the spans inside it: a background is not inherited but remains
// known as the backdrop, and decoration lines continue through the children in the parent's colour
// unless a child names a line colour.
TEST_F(EditorStyleTest, InlineBoxStylesCarryBackgroundsOutlinesAndInheritedLineColours)
{
    // An underlined, overlined span on green; within it one span with a line colour of its own, one without.
    const TElementStyleRef outer_style = Written([](TStyleWriter* w) {
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF0000);
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x00FF00);
        TStyleWriter_SetBitFlags(w, TOVA_STYLE_NAME_TEXT_DECORATION, 0,
                                 TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_OVERLINE, tova_true);
    });
    const TElementStyleRef lined_style = Written([](TStyleWriter* w) {
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_X_LINE_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x0000FF);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_OUTLINE_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        // A width without a style counts for nothing, so this style names both. The plain style
        // below gives the same 2 px without an outline style and must end up with 0.
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 2);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_VISIBILITY, 0, TOVA_STYLE_ENUM_HIDDEN);
    });
    const TElementStyleRef plain_style = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 2);
    });
    const tova_pix outer = Element(TTree_Root(&fEditor.fTree), outer_style);
    const tova_pix lined = Element(outer, lined_style);
    const tova_pix plain = Element(outer, plain_style);
    // A styled inline's results are spread over two places: the underline colour is in the inline
    // item, while the overline and line-through colours are in its box record. Both are copied
    // here so that they can be compared side by side.
    struct Made {
        tova_pix fInline;
        TEditorInline fItem;
        TEditorInlineBoxStyle fBox;
    };
    // Must be called for the outer span first: the inner calls need its inline as the parent, and
    // their inherited colours are taken from what was computed for it.
    auto make = [&](tova_pix element, tova_pix parent_inline) {
        EXPECT_TRUE(TPageEditor_ComputeRootStyle(&fEditor, element));
        // A nil parent makes a free-standing inline. The test relies on `tova_pix_nil` counting as
        // false.
        const tova_pix item = parent_inline ? TPageEditor_NewInline(&fEditor, parent_inline, tova_pix_nil)
                                            : TEditorItem_NewInline(&fEditor);
        TPageEditor_BindElementInline(&fEditor, element, TOVA_EDITOR_BIND_INLINE, item);
        EXPECT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, element, item));
        // The item is read only after its style has been computed, because that step sets the
        // decoration, the colours and the box record in it.
        Made m{item, Get<TEditorInline>(item), {}};
        EXPECT_NE(m.fItem.fInlineBoxStyle, tova_pix_nil);
        TPageEditor_CopyStyleEx(&fEditor, m.fItem.fInlineBoxStyle, &m.fBox, TOVA_EDITOR_STYLEEX_INLINEBOX);
        return m;
    };
    const Made o = make(outer, tova_pix_nil);
    EXPECT_EQ(o.fBox.fBack.fColor, 0x00FF00u);
    // The backdrop is the colour the text is drawn on, here the span's own background. It is kept
    // apart from `fBack.fColor` so that a child with a transparent background can still tell what
    // lies behind it.
    EXPECT_EQ(o.fBox.fBackdropColor, 0x00FF00u);
    // No line colour is declared, so the lines take the text colour, red. Line-through was not
    // asked for and its colour stays transparent.
    EXPECT_EQ(o.fItem.fUnderlineColor, 0xFF0000u);
    EXPECT_EQ(o.fBox.fOverlineColor, 0xFF0000u);
    EXPECT_EQ(o.fBox.fLineThroughColor, TOVA_STYLE_COLOR_TRANSPARENT);
    EXPECT_EQ(o.fBox.fVisibility, TOVA_STYLE_ENUM_VISIBLE);

    const Made l = make(lined, o.fInline);
    // The inner span declares no decoration itself, so both lines come from the outer one. Its own
    // line colour then recolours them to blue, although the outer span keeps drawing its part in
    // red.
    EXPECT_EQ(l.fItem.fTextDecor & 0x7u, uint32_t(TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_OVERLINE));
    EXPECT_EQ(l.fItem.fUnderlineColor, 0x0000FFu);
    EXPECT_EQ(l.fBox.fOverlineColor, 0x0000FFu);
    EXPECT_EQ(l.fBox.fBack.fColor, TOVA_STYLE_COLOR_TRANSPARENT);
    EXPECT_EQ(l.fBox.fBackdropColor, 0x00FF00u);  // the colour behind its text is its parent's
    EXPECT_EQ(l.fBox.fOutlineStyle, TOVA_STYLE_ENUM_SOLID);
    EXPECT_EQ(l.fBox.fOutlineWidth, 2);
    EXPECT_EQ(l.fBox.fVisibility, TOVA_STYLE_ENUM_HIDDEN);

    // Without a line colour the inherited lines keep the parent's; an outline of no style has no width.
    const Made p = make(plain, o.fInline);
    EXPECT_EQ(p.fItem.fUnderlineColor, 0xFF0000u);
    EXPECT_EQ(p.fBox.fOverlineColor, 0xFF0000u);
    EXPECT_EQ(p.fBox.fOutlineWidth, 0);
}

// The focus state the depot sets through the layout's event tree shows as the
// focused-link bit on the element's inline and the inlines inside it, goes
// with the state, and survives a restyle.
TEST_F(EditorStyleTest, AFocusedElementsTextIsMarkedFocusedThroughItsInlines)
{
    // An empty style keeps declared decorations out of the test, so a focused bit on either inline
    // can come only from the element state.
    const TElementStyleRef style = Written([](TStyleWriter*) {});
    const tova_pix link = Element(TTree_Root(&fEditor.fTree), style);
    const tova_pix inner = Element(link, style);
    EXPECT_TRUE(TPageEditor_ComputeRootStyle(&fEditor, link));
    EXPECT_TRUE(TPageEditor_ComputeRootStyle(&fEditor, inner));
    const tova_pix link_inline = TEditorItem_NewInline(&fEditor);
    TPageEditor_BindElementInline(&fEditor, link, TOVA_EDITOR_BIND_INLINE, link_inline);
    // The inner inline is made inside the link's inline, mirroring the nesting of the elements.
    // This nesting is what lets one state change on the link reach both.
    const tova_pix inner_inline = TPageEditor_NewInline(&fEditor, link_inline, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, inner, TOVA_EDITOR_BIND_INLINE, inner_inline);
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, link, link_inline));
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, inner, inner_inline));
    // The item is fetched again on every call, since the state changes and restyles below modify
    // it. A copy taken once would keep showing the old bits.
    auto focused = [&](tova_pix item) { return (Get<TEditorInline>(item).fTextDecor & TOVA_STYLE_TEXTDECOR_FOCUSED) != 0; };

    // The event tree is read from the editor only after it has been bound, and the state calls
    // below go through its function pointers with `fUser` as their first argument.
    ASSERT_TRUE(TPageEditor_BindEventTree(&fEditor, nullptr));
    const TPageEventTree* tree = fEditor.fEventTree;
    ASSERT_TRUE(tree->fState && tree->fSetState);
    // Focus and hover are set together to show that the state is a set of bits: both must be read
    // back, and the extra hover bit must not hide the focus.
    tree->fSetState(tree->fUser, link, TOVA_ELEMENTSTATE_FOCUS | TOVA_ELEMENTSTATE_HOVER);
    EXPECT_EQ(tree->fState(tree->fUser, link), TOVA_ELEMENTSTATE_FOCUS | TOVA_ELEMENTSTATE_HOVER);
    // No style is computed between the state change and these checks, so setting the state has to
    // update the inlines by itself.
    EXPECT_TRUE(focused(link_inline));
    EXPECT_TRUE(focused(inner_inline));
    // The inner element has no focus of its own; the bit is found by way of the link around it.
    // The same answer keeps the mark through a restyle.
    EXPECT_TRUE(TPageEditor_ElementDecorationFlags(&fEditor, inner, 0, tova_false) & TOVA_STYLE_TEXTDECOR_FOCUSED);

    // A restyle while focused keeps the mark, down to the inner inline.
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, link, link_inline));
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, inner, inner_inline));
    EXPECT_TRUE(focused(link_inline));
    EXPECT_TRUE(focused(inner_inline));

    // Hover alone leaves the mark off.
    tree->fSetState(tree->fUser, link, TOVA_ELEMENTSTATE_HOVER);
    EXPECT_FALSE(focused(link_inline));
    EXPECT_FALSE(focused(inner_inline));

    TPageEditor_UnbindEventTree(&fEditor, nullptr);
}

// A picture in a focused link takes the link's marked bit with its style and
// draws its ring while the bit lasts: kept while the link is focused, also
// where the page's rules show the focus (no kernel focus bit), and gone with it.
TEST_F(EditorStyleTest, APictureInAFocusedLinkKeepsItsRingOnlyWhileFocused)
{
    // Both bits are masked together at the end, because either of them left behind would keep the
    // ring on the picture after the focus has gone.
    constexpr uint32_t kMarks = TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED;
    for (const uint32_t text_state : {0u, uint32_t(TOVA_STYLE_TEXTDECOR_MARKED)}) {
        SCOPED_TRACE(text_state);
        const TElementStyleRef link_style = Written([&](TStyleWriter* w) {
            // On the first pass the link declares no text state at all, and on the second its
            // style carries the marked bit itself. The picture has to behave the same in both
            // cases.
            if (text_state)
                (void)TStyleWriter_SetBitFlagWord(w, TOVA_STYLE_NAME_X_TEXT_STATE, TOVA_STYLE_ORIGIN_CODE,
                                                  TOVA_STYLE_ENUM_ANON, text_state);
        });
        const TElementStyleRef style = Written([](TStyleWriter*) {});
        const tova_pix link = Element(TTree_Root(&fEditor.fTree), link_style);
        const tova_pix picture = Element(link, style);
        const tova_pix link_inline = TEditorItem_NewInline(&fEditor);
        TPageEditor_BindElementInline(&fEditor, link, TOVA_EDITOR_BIND_INLINE, link_inline);
        // The picture's inline sits inside the link's inline, so the state set on the link has a
        // path down to it. No state is ever set on the picture element.
        const tova_pix picture_inline = TPageEditor_NewInline(&fEditor, link_inline, tova_pix_nil);
        TPageEditor_BindElementInline(&fEditor, picture, TOVA_EDITOR_BIND_INLINE, picture_inline);
        ASSERT_TRUE(TPageEditor_BindEventTree(&fEditor, nullptr));
        const TPageEventTree* tree = fEditor.fEventTree;
        // What the focus restyle leaves on the picture's inline.
        (void)TPageEditor_ElementDecorationFlags(&fEditor, picture, TOVA_STYLE_TEXTDECOR_MARKED, tova_true);
        tree->fSetState(tree->fUser, link, TOVA_ELEMENTSTATE_FOCUS);
        EXPECT_TRUE(Get<TEditorInline>(picture_inline).fTextDecor & TOVA_STYLE_TEXTDECOR_MARKED);
        tree->fSetState(tree->fUser, link, 0);
        // The mark put there by hand must go as well, also on the pass where the link's own style
        // asks for it.
        EXPECT_EQ(Get<TEditorInline>(picture_inline).fTextDecor & kMarks, 0u);
        // The loop binds the tree again on its next pass, so each pass ends by releasing its own
        // binding.
        TPageEditor_UnbindEventTree(&fEditor, nullptr);
    }
}

// ---- Block widths --------------------------------------------------------------------------------

TPageEditorBoxDesc Box(int32_t width, int32_t margin_left, int32_t margin_right, int32_t padding_left = 0,
                       int32_t border_left = 0, bool border_box = false)
{
    // Slots that are not set stay zero, so the box has no right padding or border, and whatever is
    // given for the left side is all that is subtracted from the width.
    TPageEditorBoxDesc d{};
    auto px = [](int32_t v) { return TPageEditorBoxValue{v, TOVA_STYLE_UNIT_PX, 0, 0, 0}; };
    // Only the width and the margins can be auto, written as -1. Padding and border go through
    // `px` directly, where a -1 would be taken as a length and not as auto.
    auto value = [&](int32_t v) { return v == -1 ? TPageEditorBoxValue{-1, TOVA_STYLE_UNIT_PX, 1, 0, 0} : px(v); };
    d.fSlot[TOVA_EDITOR_BOXDESC_WIDTH] = value(width);
    d.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_LEFT] = value(margin_left);
    d.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_RIGHT] = value(margin_right);
    d.fSlot[TOVA_EDITOR_BOXDESC_PADDING + TOVA_EDITOR_SIDE_LEFT] = px(padding_left);
    d.fSlot[TOVA_EDITOR_BOXDESC_BORDER + TOVA_EDITOR_SIDE_LEFT] = px(border_left);
    d.fBorderBox = border_box ? tova_true : tova_false;
    return d;
}

// Width, paddings, borders and margins must add up to the container's 300. The rows show who takes
// the remainder: an auto width first, then auto margins, then the side chosen by the alignment.
TEST_F(EditorStyleTest, BlockWidthsFillTheirContainer)
{
    // Traced: 200 centred leaves 100, or 50 a side; 400 is too wide, so the right margin becomes
    // 300 - 400 = -100. Auto margins around 101 share 199 as 99 and 100, the odd pixel going
    // right. An auto width is 300 - 10 - 2 = 288. The border box of 100 has 100 - 12 = 88 inside,
    // while its margins are still worked out from 100.
    struct Row {
        const char* fName;
        TPageEditorBoxDesc fBox;
        int32_t fAlign, fWidth, fLeft, fRight;
        bool fWasAuto;
    } rows[] = {
        {"x_center", Box(200, 0, 0), TOVA_STYLE_ENUM_X_CENTER, 200, 50, 50, false},
        {"left by the store's default", Box(200, 0, 0), TOVA_STYLE_ENUM_LEFT, 200, 0, 100, false},
        {"x_right", Box(200, 0, 0), TOVA_STYLE_ENUM_X_RIGHT, 200, 100, 0, false},
        {"over-constrained aligns left", Box(400, 0, 0), TOVA_STYLE_ENUM_X_CENTER, 400, 0, -100, false},
        {"auto margins around 101", Box(101, -1, -1), TOVA_STYLE_ENUM_LEFT, 101, 99, 100, false},
        {"auto width inside padding and border", Box(-1, 0, 0, 10, 2), TOVA_STYLE_ENUM_LEFT, 288, 0, 0, true},
        {"auto width, auto margins become 0", Box(-1, -1, 20), TOVA_STYLE_ENUM_LEFT, 280, 0, 20, true},
        {"one auto margin", Box(100, -1, 50), TOVA_STYLE_ENUM_LEFT, 100, 150, 50, false},
        {"border box", Box(100, 0, 0, 10, 2, true), TOVA_STYLE_ENUM_X_CENTER, 88, 100, 100, false},
        {"margins wider than the box", Box(-1, 200, 200), TOVA_STYLE_ENUM_LEFT, 0, 200, 200, true},
        // Lengths near the largest: sums stop at the largest instead of wrapping round.
        {"huge width and margins", Box(INT32_MAX, INT32_MAX, INT32_MAX), TOVA_STYLE_ENUM_LEFT, INT32_MAX, INT32_MAX,
         -INT32_MAX, false},
        {"auto width beside huge margins", Box(-1, INT32_MAX, INT32_MAX), TOVA_STYLE_ENUM_LEFT, 0, INT32_MAX,
         INT32_MAX, true},
        {"auto width inside huge padding and border", Box(-1, 0, 0, INT32_MAX, INT32_MAX), TOVA_STYLE_ENUM_LEFT, 0, 0,
         0, true},
        {"border box of huge padding and border", Box(100, 0, 0, INT32_MAX, INT32_MAX, true),
         TOVA_STYLE_ENUM_X_CENTER, 0, 100, 100, false},
    };
    // The reference is not const because the call writes the used margins back into the row's box,
    // from where the next two checks read them.
    for (Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // Starts out false, so the rows that expect true prove that the call reports an auto
        // width, which can no longer be seen from the returned number.
        tova_bool was_auto = tova_false;
        EXPECT_EQ(TPageEditor_ResolveBlockWidth(&fEditor, 300, r.fAlign, &r.fBox, &was_auto), r.fWidth);
        EXPECT_EQ(r.fBox.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_LEFT].fValue, r.fLeft);
        EXPECT_EQ(r.fBox.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_RIGHT].fValue, r.fRight);
        EXPECT_EQ(bool(was_auto), r.fWasAuto);
    }
}

// Spacing is granted in a fixed order, borders before paddings before margins, and the first kind
// that does not fit shares what is left. Kinds after it get nothing.
TEST_F(EditorStyleTest, CompactingShrinksBordersThenPaddingsThenMargins)
{
    // Traced with 100 px in all: a width of 80 leaves 20, whole borders take 4, and the paddings
    // share 16 as 8 and 8 with no margins left. A width of 70 leaves 30, and after 4 and 8 the
    // margins share 18 as 9 and 9. A width of 50 leaves 50, so 18 px of spacing fits untouched.
    // Two lengths of the largest value must not wrap when added, and still give 5 and 5.
    struct Row {
        const char* fName;
        int32_t fWanted, fAllowed;
        int32_t fBorders[2], fPaddings[2], fMargins[2];
        int32_t fWidth;
        int32_t fNewBorders[2], fNewPaddings[2], fNewMargins[2];
    } rows[] = {
        {"borders 10 and 10 into 10", 90, 20, {10, 10}, {0, 0}, {0, 0}, 90, {5, 5}, {0, 0}, {0, 0}},
        {"paddings after whole borders", 80, 30, {2, 2}, {10, 10}, {4, 4}, 80, {2, 2}, {8, 8}, {0, 0}},
        {"margins last", 70, 40, {2, 2}, {4, 4}, {20, 20}, 70, {2, 2}, {4, 4}, {9, 9}},
        {"nothing to shrink", 50, 20, {2, 2}, {3, 3}, {4, 4}, 50, {2, 2}, {3, 3}, {4, 4}},
        {"borders of the largest length", 90, 20, {INT32_MAX, INT32_MAX}, {0, 0}, {0, 0}, 90, {5, 5}, {0, 0}, {0, 0}},
        {"paddings of the largest length", 90, 20, {0, 0}, {INT32_MAX, INT32_MAX}, {9, 9}, 90, {0, 0}, {5, 5}, {0, 0}},
        {"margins of the largest length", 90, 20, {0, 0}, {0, 0}, {INT32_MAX, INT32_MAX}, 90, {0, 0}, {0, 0}, {5, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // A row's pairs name the left value first, but the four-sided arrays hold the right side
        // at index 1 and the left at index 3. The other two sides are zero, as only the horizontal
        // spacing is shrunk.
        int32_t borders[4] = {0, r.fBorders[1], 0, r.fBorders[0]};
        int32_t paddings[4] = {0, r.fPaddings[1], 0, r.fPaddings[0]};
        int32_t margins[4] = {0, r.fMargins[1], 0, r.fMargins[0]};
        // With the third argument false the wanted width is returned unchanged in every row; it is
        // the spacing that gives way.
        EXPECT_EQ(TPageEditor_ShrinkBoxSpacing(&fEditor, 100, tova_false, r.fWanted, r.fAllowed, borders, paddings, margins),
                  r.fWidth);
        EXPECT_EQ(borders[TOVA_EDITOR_SIDE_LEFT], r.fNewBorders[0]);
        EXPECT_EQ(borders[TOVA_EDITOR_SIDE_RIGHT], r.fNewBorders[1]);
        EXPECT_EQ(paddings[TOVA_EDITOR_SIDE_LEFT], r.fNewPaddings[0]);
        EXPECT_EQ(paddings[TOVA_EDITOR_SIDE_RIGHT], r.fNewPaddings[1]);
        EXPECT_EQ(margins[TOVA_EDITOR_SIDE_LEFT], r.fNewMargins[0]);
        EXPECT_EQ(margins[TOVA_EDITOR_SIDE_RIGHT], r.fNewMargins[1]);
    }
}

// With the browser's switch on, a box that had to shrink keeps only its
// borders at the sides; one that fitted keeps all its spacing.
TEST_F(EditorStyleTest, CompactingWithTheBrowsersSwitchDropsTheSideSpacingOfABoxItShrank)
{
    // With the third argument true the spacing is held to `fAllowed`, and the width is what
    // remains of 100. Borders of 3 and 3 are cut to share 4, giving 96. In the third row 4 + 8 +
    // 10 = 22 exceeds 20, so paddings and margins go and 100 - 4 = 96 is left. In the last row 6 +
    // 8 + 10 = 24 fits within 40, leaving 76.
    struct Row {
        const char* fName;
        int32_t fWanted, fAllowed;
        int32_t fBorder;  // each side, with paddings of 4 and margins of 5
        int32_t fWidth;
        int32_t fNewBorder, fNewPadding, fNewMargin;  // each side
    } rows[] = {
        {"borders shrunk", 90, 4, 3, 96, 2, 0, 0},
        {"paddings shrunk", 80, 10, 2, 96, 2, 0, 0},
        {"margins shrunk", 70, 20, 2, 96, 2, 0, 0},
        {"nothing shrunk", 50, 40, 3, 76, 3, 4, 5},
    };
    auto browser = std::make_unique<TBrowser>();
    browser->fCompactDropsSideSpacing = tova_true;
    // The editor holds only a plain pointer to the browser, which is owned by this function. The
    // old word is kept so that it can be put back before the browser is destroyed.
    void* const held = fEditor.fBrowserWord;
    fEditor.fBrowserWord = browser.get();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        int32_t borders[4] = {0, r.fBorder, 0, r.fBorder};
        int32_t paddings[4] = {0, 4, 0, 4};
        int32_t margins[4] = {0, 5, 0, 5};
        // The arrays are changed in place and are therefore declared inside the loop; otherwise a
        // row would start from the shrunken values of the row before.
        EXPECT_EQ(TPageEditor_ShrinkBoxSpacing(&fEditor, 100, tova_true, r.fWanted, r.fAllowed, borders, paddings, margins),
                  r.fWidth);
        for (const int32_t side : {TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT}) {
            EXPECT_EQ(borders[side], r.fNewBorder) << side;
            EXPECT_EQ(paddings[side], r.fNewPadding) << side;
            EXPECT_EQ(margins[side], r.fNewMargin) << side;
        }
    }
    // Must run before the function ends, or the editor would be torn down with a pointer to a
    // destroyed browser. The loop uses only `EXPECT` checks, which do not return early, so this
    // line is reached even when a row fails.
    fEditor.fBrowserWord = held;
}

// In these modes a given size becomes a lower bound: the size itself turns to -1 for auto, so
// content may grow past it, and the former value moves to the minimum if the mode keeps it.
TEST_F(EditorStyleTest, WidthAndHeightModesTurnSizesIntoMinimums)
{
    int32_t width = 80, min_width = 0, max_width = 500;
    TPageEditor_ApplyWidthMode(1, &width, &min_width, &max_width);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(min_width, 80);
    // The old maximum of 500 has to be lifted too, as it would otherwise still stop the box from
    // growing. `INT_MAX` stands for no maximum.
    EXPECT_EQ(max_width, INT_MAX);
    // Modes 1, 2 and 3 all make the height auto and differ only in the minimum. Mode 1 here drops
    // the height altogether, whereas the width mode 1 above kept it as a minimum.
    struct Row {
        const char* fName;
        int32_t fMode;
        bool fImage;
        int32_t fHeight, fMin;
    } rows[] = {
        {"mode 2 keeps a minimum", 2, false, -1, 50},
        {"mode 1 drops it", 1, false, -1, 0},
        {"mode 3 with an image keeps it", 3, true, -1, 50},
        {"mode 3 without one drops it", 3, false, -1, 0},
        {"mode 0 leaves it", 0, false, 50, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // All three values are changed in place, so they are set afresh for each row.
        int32_t h = 50, n = 0, x = INT_MAX;
        TPageEditor_ApplyHeightMode(r.fMode, r.fImage ? tova_true : tova_false, &h, &n, &x);
        EXPECT_EQ(h, r.fHeight);
        EXPECT_EQ(n, r.fMin);
    }
}

// Covers the way from a declared style to a placed block: lengths are resolved, the remaining room
// is shared by the parent's alignment, and the results are split between the block item and its
// box record.
TEST_F(EditorStyleTest, ABlockTakesItsWidthAndMarginsFromItsStyle)
{
    // A 300-px parent block centring its children, and a 200-px child with a border.
    const tova_pix base = TPageEditor_NewFloatBase(
        &fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true), 0x20);
    tova_pix parent = tova_pix_nil;
    const tova_pix parent_element = BlockElement(TTree_Root(&fEditor.fTree), base, &parent);
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // The centring is stored in the parent's box record, since it is the parent's alignment, not
    // the child's, that places a child narrower than its container.
    box.fTextAlign = TOVA_STYLE_ENUM_X_CENTER;
    tova_pix field = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
    Change<TEditorBlock>(parent, [&](TEditorBlock* b) {
        // The handle is copied without taking another reference, so from here on the block holds
        // the one reference that storing the record created.
        b->fBoxStyle = field;
        // The width is set by hand because no layout runs in this test. It is the 300 px that both
        // the centring and the percentage margin are measured against.
        b->fSpecifiedWidth = 300;
    });

    const TElementStyleRef style = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 190);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 5);
        // The border needs this style to have any width. With it the child measures 190 + 5 + 5 =
        // 200, counting the right padding, which leaves 100 to be shared as 50 and 50.
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_PADDING_RIGHT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 5);
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 10000);
    });
    const tova_pix element = Element(parent_element, style);
    const tova_pix block = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, 0x10);
    TPageEditor_BindElementBlock(&fEditor, element, TOVA_EDITOR_BIND_BLOCK, block, TEditorItem_NewInline(&fEditor));
    ASSERT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, element, TOVA_EDITOR_APPLY_BLOCK, block));

    // Margins and width are read from the block item, while borders and padding have to be looked
    // up in the box record further down.
    const TEditorBlock b = Get<TEditorBlock>(block);
    EXPECT_EQ(b.fSpecifiedWidth, 190);
    EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_LEFT], 50);
    EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_RIGHT], 50);
    EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_TOP], 30);  // 10% of the parent's width
    // The record is shared storage, so the pointer is used only between this call and the matching
    // unlocate.
    const TEditorBlockBoxStyle* stored = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
    EXPECT_EQ(stored->fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 5);
    EXPECT_EQ(stored->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT], 0);  // no border style: none
    EXPECT_EQ(stored->fPadding[TOVA_EDITOR_SIDE_RIGHT], 5);
    TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
}

// In compact mode a block too wide for its 100 px room gives up its side
// borders, then paddings, then margins; one that fits keeps them.
TEST_F(EditorStyleTest, InCompactModeABlockTooWideForItsRoomShrinksItsSideSpacing)
{
    tova_pix parent = tova_pix_nil;
    const tova_pix parent_element = ContextBlockElement(&parent);
    // The room comes from the parent's specified width, set directly as no layout is run.
    Change<TEditorBlock>(parent, [&](TEditorBlock* b) { b->fSpecifiedWidth = 100; });
    // Traced: 90 px leaves 10 for borders of 10 and 10, so each gets 5. With an auto width,
    // paddings of 30 and 30 may take no more than half of the 100, so each becomes 25 and the
    // width is the other 50. A width of 50 leaves 50, and borders totalling 20 fit unchanged.
    struct Row {
        const char* fName;
        uint32_t fOptions;
        int32_t fWidth;  // -1: auto
        int32_t fBorder, fPadding, fMargin;  // each side, px
        int32_t fNewWidth, fNewBorder, fNewPadding, fNewMargin;
    } rows[] = {
        {"borders 10 and 10 round 90", TOVA_PANE_FIT_TO_WIDTH, 90, 10, 0, 0, 90, 5, 0, 0},
        {"without compact mode they stay", 0, 90, 10, 0, 0, 90, 10, 0, 0},
        {"a block that fits keeps its borders", TOVA_PANE_FIT_TO_WIDTH, 50, 10, 0, 0, 50, 10, 0, 0},
        {"an auto width keeps half its room", TOVA_PANE_FIT_TO_WIDTH, -1, 0, 30, 0, 50, 0, 25, 0},
        {"margins after whole paddings", TOVA_PANE_FIT_TO_WIDTH, 90, 0, 2, 10, 90, 0, 2, 6},
        {"borders of the largest length", TOVA_PANE_FIT_TO_WIDTH, 90, INT32_MAX, 0, 0, 90, 5, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // The option has to be set before the block is styled, because applying the box style is
        // the step that does the shrinking.
        fPane.fOptionWords[0] = r.fOptions;
        const TElementStyleRef style = Written([&](TStyleWriter* w) {
            // For an auto width the property is not written at all, since -1 is only this table's
            // sign for it and would otherwise be stored as a length.
            if (r.fWidth >= 0) TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, r.fWidth);
            for (const int32_t name : {TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH})
                TStyleWriter_SetInteger(w, name, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, r.fBorder);
            // Without a style the border widths would count as 0 and the border rows would have
            // nothing to shrink.
            for (const int32_t name : {TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE})
                TStyleWriter_SetEnum(w, name, 0, TOVA_STYLE_ENUM_SOLID);
            for (const int32_t name : {TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_NAME_PADDING_RIGHT})
                TStyleWriter_SetInteger(w, name, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, r.fPadding);
            for (const int32_t name : {TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_NAME_MARGIN_RIGHT})
                TStyleWriter_SetInteger(w, name, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, r.fMargin);
        });
        const tova_pix block = StyledBlock(parent_element, parent, style);
        const TEditorBlock b = Get<TEditorBlock>(block);
        EXPECT_EQ(b.fSpecifiedWidth, r.fNewWidth);
        EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_LEFT], r.fNewMargin);
        const TEditorBlockBoxStyle* stored = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
        for (const int32_t side : {TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT}) {
            EXPECT_EQ(stored->fBorderWidth[side], r.fNewBorder) << side;
            EXPECT_EQ(stored->fPadding[side], r.fNewPadding) << side;
        }
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
    }
    // Switches compact mode off again, so that whatever still runs on this pane sees the plain
    // setting.
    fPane.fOptionWords[0] = 0;
}

TEST_F(EditorStyleTest, SpacingLimitsBoundABlocksMarginsAndPaddingsUnderThePanesOptions)
{
    const tova_pix base = TPageEditor_NewFloatBase(
        &fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true), 0x20);
    tova_pix parent = tova_pix_nil;
    const tova_pix parent_element = BlockElement(TTree_Root(&fEditor.fTree), base, &parent);
    // The 300 px are what the auto width of the child is taken from; the `width` column below is
    // 300 less its margins and its left padding.
    Change<TEditorBlock>(parent, [&](TEditorBlock* b) { b->fSpecifiedWidth = 300; });
    // margin-left 20 under a limit of 8, margin-right -5, padding-top 12 and padding-left 6 without limits.
    const TElementStyleRef style = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 20);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 8);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, -5);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_PADDING_TOP, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 6);
    });
    struct Row {
        uint32_t options;
        int32_t margin_left, margin_right, padding_top, padding_left, width;
    };
    // Traced: without limits the width is 300 - 20 + 5 - 6 = 279. The horizontal option cuts 20 to
    // its limit of 8, lifts -5 to 0, and treats the padding that has no limit as limited to 0,
    // giving 300 - 8 = 292. The vertical option takes only the top padding to 0, so the width is
    // 279 again.
    const Row rows[] = {
        {0, 20, -5, 12, 6, 279},
        {TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL, 8, 0, 12, 0, 292},
        {TOVA_EDITOR_OPTION_LIMIT_VERTICAL, 20, -5, 0, 6, 279},
    };
    for (const Row& row : rows) {
        // The limits are in the second option word; compact mode is in the first, so the two can
        // be tested apart.
        fPane.fOptionWords[1] = row.options;
        const tova_pix element = Element(parent_element, style);
        const tova_pix block = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, 0x10);
        TPageEditor_BindElementBlock(&fEditor, element, TOVA_EDITOR_BIND_BLOCK, block, TEditorItem_NewInline(&fEditor));
        ASSERT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, element, TOVA_EDITOR_APPLY_BLOCK, block));
        const TEditorBlock b = Get<TEditorBlock>(block);
        EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_LEFT], row.margin_left) << row.options;
        EXPECT_EQ(b.fMargin[TOVA_EDITOR_SIDE_RIGHT], row.margin_right) << row.options;
        EXPECT_EQ(b.fSpecifiedWidth, row.width) << row.options;
        const TEditorBlockBoxStyle* stored = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
        EXPECT_EQ(stored->fPadding[TOVA_EDITOR_SIDE_TOP], row.padding_top) << row.options;
        EXPECT_EQ(stored->fPadding[TOVA_EDITOR_SIDE_LEFT], row.padding_left) << row.options;
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
    }

    // A list item's start margin, held to 8, still leaves its outside marker room in its 10 px font.
    struct Marker {
        int32_t type, position, margin_left;
    } const markers[] = {
        {TOVA_STYLE_ENUM_DISC, TOVA_STYLE_ENUM_OUTSIDE, 10},
        {TOVA_STYLE_ENUM_DECIMAL, TOVA_STYLE_ENUM_OUTSIDE, 25},
        {TOVA_STYLE_ENUM_NONE, TOVA_STYLE_ENUM_OUTSIDE, 8},  // half an em is within the limit
        {TOVA_STYLE_ENUM_DECIMAL, TOVA_STYLE_ENUM_INSIDE, 8},
    };
    fPane.fOptionWords[1] = TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL;
    for (const Marker& m : markers) {
        const TElementStyleRef item_style = Written([&](TStyleWriter* w) {
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 10);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 20);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 8);
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_LIST_STYLE_TYPE, 0, m.type);
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_LIST_STYLE_POSITION, 0, m.position);
        });
        const tova_pix element = Element(parent_element, item_style);
        const tova_pix block = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, 0x10);
        TPageEditor_BindElementBlock(&fEditor, element, TOVA_EDITOR_BIND_BLOCK, block, TEditorItem_NewInline(&fEditor));
        // The flag has to be on the block before the box style is applied, since that is when the
        // marker's room is added to the limit.
        Change<TEditorBlock>(block, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_LISTITEM; });
        ASSERT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, element, TOVA_EDITOR_APPLY_BLOCK, block));
        EXPECT_EQ(Get<TEditorBlock>(block).fMargin[TOVA_EDITOR_SIDE_LEFT], m.margin_left) << m.type << " " << m.position;
    }
    fPane.fOptionWords[1] = 0;
}

}  // namespace

namespace {

// What a block's painting reads: its background, border colours and
// overflow in the block's extension record; a block that declares none of
// them keeps no record of its own and paints nothing.
TEST_F(EditorStyleTest, ABlocksExtensionRecordCarriesItsBackgroundBordersAndOverflow)
{
    // The parent gets no styling of its own, so any colour or flag found on the children comes
    // from their own declarations or the defaults.
    tova_pix parent = tova_pix_nil;
    const tova_pix parent_element = ContextBlockElement(&parent);
    const TElementStyleRef painted_style = Written([](TStyleWriter* w) {
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x000080);
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFFFFCC);
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BORDER_TOP_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xFF0000);
        // Only the top border is given a style and a colour. The left one is left out on purpose,
        // to show what colour an undeclared side falls back to.
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_BORDER_TOP_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_BACKGROUND_REPEAT, 0, TOVA_STYLE_ENUM_REPEAT_X);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_OVERFLOW, 0, TOVA_STYLE_ENUM_HIDDEN);
    });
    const TElementStyleRef plain_style = Written([](TStyleWriter*) {});
    const tova_pix painted = StyledBlock(parent_element, parent, painted_style);
    const tova_pix plain = StyledBlock(parent_element, parent, plain_style);

    const TEditorBlock p = Get<TEditorBlock>(painted);
    ASSERT_NE(p.fExStyle, tova_pix_nil);
    // Hidden overflow is recorded twice: as this flag on the block, which can be tested without
    // opening the record, and as the keyword in the record itself. A change to one has to keep the
    // other in step.
    EXPECT_TRUE(p.fBlockFlag & TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
    // Clip and background image each have a flag of their own, and neither may be set by a plain
    // background colour or by the overflow.
    EXPECT_FALSE(p.fBlockFlag & (TOVA_EDITOR_BLOCK_HAS_CLIP | TOVA_EDITOR_BLOCK_HAS_BGIMAGE));
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(&fEditor, painted);
    EXPECT_EQ(ex->fBack.fColor, 0xFFFFCCu);
    EXPECT_EQ(ex->fBack.fRepeat, TOVA_STYLE_ENUM_REPEAT_X);
    EXPECT_EQ(ex->fBack.fImage, tova_pix_nil);
    EXPECT_EQ(ex->fBack.fBorderColor[TOVA_EDITOR_SIDE_TOP], 0xFF0000u);
    EXPECT_EQ(ex->fBack.fBorderColor[TOVA_EDITOR_SIDE_LEFT], 0x000080u);  // unset: the text colour
    EXPECT_EQ(ex->fBack.fBorderStyle[TOVA_EDITOR_SIDE_TOP], TOVA_STYLE_ENUM_SOLID);
    EXPECT_EQ(ex->fOverflow, TOVA_STYLE_ENUM_HIDDEN);
    EXPECT_EQ(ex->fVisibility, TOVA_STYLE_ENUM_VISIBLE);
    TPageEditor_UnlocateBlockExStyle(&fEditor, painted);

    const TEditorBlock q = Get<TEditorBlock>(plain);
    EXPECT_FALSE(q.fBlockFlag & TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
    // Locating works for a block that declares nothing as well: a usable record with default
    // values comes back, so painting code reads the same fields for every block and simply finds a
    // transparent background.
    const TEditorBlockExStyle* none = TPageEditor_LocateBlockExStyle(&fEditor, plain);
    EXPECT_EQ(none->fBack.fColor, TOVA_STYLE_COLOR_TRANSPARENT);
    TPageEditor_UnlocateBlockExStyle(&fEditor, plain);
}

}  // namespace

namespace {

// A solid border of no width given is medium: 4 pixels, magnified with the
// pane's page when its first factor applies.
TEST_F(EditorStyleTest, AMediumBorderIsMagnifiedWithThePage)
{
    tova_pix parent = tova_pix_nil;
    const tova_pix parent_element = ContextBlockElement(&parent);
    Change<TEditorBlock>(parent, [&](TEditorBlock* b) { b->fSpecifiedWidth = 300; });
    const TElementStyleRef style = Written([](TStyleWriter* w) {
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
    });
    // Traced: the factor is in 256ths, so 512 doubles the 4 px to 8. Without the flag the factor
    // is ignored, and a factor of 0 leaves the 4 px as they are and does not wipe out the border.
    // The flag 0x2 does not switch on the first factor.
    const struct {
        uint32_t flags;
        int32_t factor, width;
    } rows[] = {{0, 512, 4}, {0x1, 512, 8}, {0x1, 0, 4}, {0x2, 512, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.flags << " " << row.factor);
        // Both settings belong to the pane's page and are set before the block is styled, as the
        // border width is worked out and stored at that moment. Each row makes a new block and
        // does not reuse one with a stored width.
        fPane.fPage.fMagFlags = row.flags;
        fPane.fPage.fMagFactor[0] = row.factor;
        const tova_pix block = StyledBlock(parent_element, parent, style);
        const TEditorBlockBoxStyle* stored = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
        EXPECT_EQ(stored->fBorderWidth[TOVA_EDITOR_SIDE_LEFT], row.width);
        // The medium width applies only to a side that has a border style; the right side has
        // none, so it stays 0 under every setting.
        EXPECT_EQ(stored->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT], 0);
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
    }
    // Clearing the flags is enough: as the first row shows, a factor left at 512 has no effect
    // without them.
    fPane.fPage.fMagFlags = 0;
}

}  // namespace
