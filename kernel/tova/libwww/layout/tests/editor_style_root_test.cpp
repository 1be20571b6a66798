// Layout styles: the root block's records (no margins, the view's width, the
// canvas's background) and the pixel readers the box style steps read.
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class EditorStyleRootTest : public EditorPageTest {
protected:
    // The view's size is set once the base fixture is up, and before a test appends a root,
    // because the root block takes its width from the layout at that moment.
    void SetUp() override
    {
        EditorPageTest::SetUp();
        TPageLayout_SetHostSize(&fLayout, 240, 320);
    }
};

TEST_F(EditorStyleRootTest, TheRootBlockIsAsWideAsTheViewWithoutMarginsAndPaintsTheCanvas)
{
    const TElementStyleRef style = Written([](TStyleWriter* w) {
        TStyleWriter_SetColor(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x00336699);
    });
    // Appending the root with a style is enough to style its block: no style step is called by
    // hand before the width and the canvas are checked.
    const tova_pix root = TPageEditor_AppendRootElement(&fEditor, &style);
    ASSERT_NE(root, tova_pix_nil);
    const tova_pix block = Get<TEditorElement>(root).fBox;
    // Before any formatting the root already has the view's width.
    EXPECT_EQ(Get<TEditorBlock>(block).fSpecifiedWidth, 240);
    // The background ends up on the layout as the canvas's colour, with a flag beside it that
    // tells a set colour from none.
    EXPECT_TRUE(fLayout.fHasCanvasBackground);
    EXPECT_EQ(fLayout.fCanvasColor, 0x00336699u);

    // Margins something else left on the root block are dropped by its restyle.
    Change<TEditorBlock>(block, [](TEditorBlock* b) {
        // The sides get 7, 8, 9 and 10, all different from 0, so a side that the restyle skipped
        // would show, and its value would tell which one it was.
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = 7 + side;
    });
    ASSERT_TRUE(TPageEditor_ApplyRootBlockExStyle(&fEditor, root));
    for (int32_t side = 0; side < 4; ++side) EXPECT_EQ(Get<TEditorBlock>(block).fMargin[side], 0) << side;

    // A view that changed size: the box step takes the new width.
    TPageLayout_SetHostSize(&fLayout, 176, 208);
    // Margins and width belong to separate steps: the step above drops the margins, and this one
    // reads the layout's width as it is at the call, turning 240 into 176.
    ASSERT_TRUE(TPageEditor_ApplyRootBlockBoxStyle(&fEditor, root));
    EXPECT_EQ(Get<TEditorBlock>(block).fSpecifiedWidth, 176);
}

TEST_F(EditorStyleRootTest, RestylingTheRootRunsItsBlockSteps)
{
    const tova_pix root = TPageEditor_AppendRootElement(&fEditor, nullptr);
    ASSERT_NE(root, tova_pix_nil);
    const tova_pix block = Get<TEditorElement>(root).fBox;
    // Two things are made stale, a margin that belongs to one step and a width that belongs to the
    // other, so the single restyle call below passes only if it runs both.
    Change<TEditorBlock>(block, [](TEditorBlock* b) { b->fMargin[TOVA_EDITOR_SIDE_LEFT] = 5; });
    TPageLayout_SetHostSize(&fLayout, 200, 208);
    ASSERT_TRUE(TPageEditor_RestyleElementBox(&fEditor, root));
    EXPECT_EQ(Get<TEditorBlock>(block).fMargin[TOVA_EDITOR_SIDE_LEFT], 0);
    EXPECT_EQ(Get<TEditorBlock>(block).fSpecifiedWidth, 200);
}

TEST_F(EditorStyleRootTest, WithoutALayoutTheRootWidthWaitsForTheFormatter)
{
    // The layout is reachable from the editor and from the pane's page, so both pointers are
    // cleared, and before the append, which is when the width would be taken. The root block then
    // keeps -1, meaning that no width is specified.
    fEditor.fPageLayout = nullptr;
    fPane.fPage.fPageLayout = nullptr;
    const tova_pix root = TPageEditor_AppendRootElement(&fEditor, nullptr);
    ASSERT_NE(root, tova_pix_nil);
    EXPECT_EQ(Get<TEditorBlock>(Get<TEditorElement>(root).fBox).fSpecifiedWidth, -1);
}

// ---- Pixel readers --------------------------------------------------------------------------

struct ReaderRow {
    const char* fName;
    int32_t fType;  // 0 integer, 1 float, 2 keyword
    uint8_t fUnit;
    int32_t fValue;
    // "Nothing taken" differs by reader: the width reader answers -1, since 0 is a width in its
    // own right, while the indent and the sides answer 0.
    int32_t fWidth, fIndent, fSide, fResolvedSide;  // resolved against a base of 200
};

TEST_F(EditorStyleRootTest, PixelReadersTakePixelsAndLeaveTheRest)
{
    // Floats count in thousandths and integers in whole units. So 40750 is 40.75 pixels, cut to
    // 40; a float of 25000 is 25 percent, which is 50 of the base of 200; and an integer 10 is 10
    // percent, which is 20.
    const ReaderRow rows[] = {
        {"whole pixels", 0, TOVA_STYLE_UNIT_PX, 40, 40, 40, 40, 40},
        {"thousandths truncate", 1, TOVA_STYLE_UNIT_PX, 40750, 40, 40, 40, 40},
        {"a percentage", 1, TOVA_STYLE_UNIT_PERCENT, 25000, -1, 0, 0, 50},
        {"an integer percentage", 0, TOVA_STYLE_UNIT_PERCENT, 10, -1, 0, 0, 20},
        {"a keyword", 2, 0, TOVA_STYLE_ENUM_AUTO, -1, 0, 0, 0},
    };
    for (const ReaderRow& row : rows) {
        const TElementStyleRef style = Written([&](TStyleWriter* w) {
            // One value goes to four properties at once. The right margin (top + 1) and the left
            // padding (top + 3) are different sides, so a reader that mixed up its side index
            // would fail.
            for (int32_t name : {int32_t(TOVA_STYLE_NAME_WIDTH), int32_t(TOVA_STYLE_NAME_TEXT_INDENT),
                                 int32_t(TOVA_STYLE_NAME_MARGIN_TOP + 1), int32_t(TOVA_STYLE_NAME_PADDING_TOP + 3)}) {
                if (row.fType == 0) TStyleWriter_SetInteger(w, name, row.fUnit, TOVA_STYLE_ENUM_ANON, row.fValue);
                if (row.fType == 1) TStyleWriter_SetFloat(w, name, row.fUnit, TOVA_STYLE_ENUM_ANON, row.fValue);
                if (row.fType == 2) TStyleWriter_SetEnum(w, name, 0, row.fValue);
            }
        });
        TStyleReader r;
        TStyleReader_Open(&r, &style, &fDepot.fElementStyle);
        EXPECT_EQ(TStyleReader_PixelWidth(&r), row.fWidth) << row.fName;
        EXPECT_EQ(TStyleReader_PixelTextIndent(&r), row.fIndent) << row.fName;
        // The arrays start at 9, a value no row expects, so the zeros checked below prove that the
        // readers write all four sides, including those the style does not set.
        int32_t margin[4] = {9, 9, 9, 9}, padding[4] = {9, 9, 9, 9};
        TStyleReader_PixelSides(&r, margin, TOVA_STYLE_NAME_MARGIN_TOP);
        // Unlike PixelSides, this reader is given a base, so percentages give a length here where
        // the margin read above gives 0. Pixels come out the same from both.
        TStyleReader_ResolvedSides(&r, padding, 200, TOVA_STYLE_NAME_PADDING_TOP);
        EXPECT_EQ(margin[1], row.fSide) << row.fName;
        EXPECT_EQ(padding[3], row.fResolvedSide) << row.fName;
        for (int32_t side : {0, 2, 3}) EXPECT_EQ(margin[side], 0) << row.fName << " unset side " << side;
        for (int32_t side : {0, 1, 2}) EXPECT_EQ(padding[side], 0) << row.fName << " unset side " << side;
        TStyleReader_Close(&r);
    }
    // An em indent is pixels only once computed: read raw it is not taken.
    const TElementStyleRef em = Written([](TStyleWriter* w) {
        // 2000 is 2 em in thousandths. The answer must be 0, neither 2 nor 2000: the unit decides
        // whether the number is taken at all.
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_TEXT_INDENT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
    });
    // The same reader is opened on three styles in turn, and each is closed before the next is
    // opened.
    TStyleReader r;
    TStyleReader_Open(&r, &em, &fDepot.fElementStyle);
    EXPECT_EQ(TStyleReader_PixelTextIndent(&r), 0);
    TStyleReader_Close(&r);
    // An integer percentage counts in whole percents: 10% of 100000 is 10000.
    const TElementStyleRef tenth = Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_PADDING_TOP, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 10);
    });
    TStyleReader_Open(&r, &tenth, &fDepot.fElementStyle);
    int32_t wide[4] = {};
    // The large base sets the two scales apart: 10 read as thousandths of a percent would give 10
    // here instead of 10000.
    TStyleReader_ResolvedSides(&r, wide, 100000, TOVA_STYLE_NAME_PADDING_TOP);
    EXPECT_EQ(wide[0], 10000);
    TStyleReader_Close(&r);
    // A percentage of no known base is 0, not a fraction of nothing.
    const TElementStyleRef half = Written([](TStyleWriter* w) {
        TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 50000);
    });
    TStyleReader_Open(&r, &half, &fDepot.fElementStyle);
    int32_t sides[4] = {};
    // A base of -1 stands for one that is not known, so the 50 percent margin must come out as 0
    // and not as a negative length.
    TStyleReader_ResolvedSides(&r, sides, -1, TOVA_STYLE_NAME_MARGIN_TOP);
    EXPECT_EQ(sides[0], 0);
    TStyleReader_Close(&r);
}

}  // namespace
