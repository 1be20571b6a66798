// Style application: lengths in pixels, font sizes and weights against the
// parent's font, computed element styles and the box styles of blocks.
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libtova/util/tova_www_neighbours.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace tova2;

namespace {

// Follows style application from declared properties to pixels, fonts and block records, on an
// editor with a zero-filled pane, an empty network document and a test font depot. Style builds
// declared styles in the store and Element hangs them on items; the tests then prepare, apply or
// reset them and read back the computed style, the block or its style records. Styles are counted
// by share: TearDown returns those in fRefs, and a test that makes elements must call
// ReleaseElements before it ends. Some tests skip the computing step and assign a declared style
// directly as the computed one.
class EditorStyleTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        ASSERT_TRUE(TPageEditor_InitItems(&fEditor));
        fEditor.fElementStyles = &fStyles;
        fEditor.fNetDoc = &fNetDoc;
        fPane = std::make_unique<TBrowserPane>();
        // Zeroing the whole pane turns every setting off, so a test sees just the flags it sets
        // itself. The cast to void* tells the compiler that overwriting the object's raw bytes is
        // intended.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        // The factors, 2 for the page and 3 for text, have no effect until a test sets the
        // matching flags in fFlagA.
        fPane->fSettings.fMag = 2 * TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = 3 * TOVA_MAG_ONE;
        fEditor.fPane = fPane.get();
        // Started last, because it is handed the pane with its settings already in place.
        fEditor.fPageDepot = fFonts.Start(fPane.get());
    }
    void TearDown() override
    {
        // The shares taken by Style go back first, while the store is still there. Computed styles
        // name fonts of the depot, so the depot stops after the store is finalized.
        for (tova_pix& ref : fRefs)
            TElementStyle_Release(&ref, &fStyles);
        TPageEditor_TidyItems(&fEditor);
        TElementStyleStore_Finalize(&fStyles);
        fFonts.Stop();
        Tova2MemoryTest::TearDown();
    }

    // Starts from a zero reference, lets body declare the properties inside the edit, and returns
    // the finished style. The share stays with fRefs: callers may use the reference but must not
    // release it.
    tova_pix Style(const std::function<void(TElementStyleEdit*)>& body)
    {
        tova_pix ref = 0;
        TElementStyleEdit edit{};
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &ref, tova_pix_nil));
        body(&edit);
        EXPECT_TRUE(TElementStyle_EndEdit(&edit));
        fRefs.push_back(ref);
        return ref;
    }

    // An ELEMENT under `parent` (or unlinked) with its own style.
    tova_pix Element(tova_pix own, tova_pix parent = tova_pix_nil)
    {
        const tova_pix element = TPageEditor_CreateElementItem(&fEditor, own, tova_pix_nil);
        // Chained behind the parent's last child, so siblings keep their order of creation. An
        // unlinked element has no parent to inherit from and resolves against the default font.
        if (parent != tova_pix_nil)
            TTree_ChainChildAfter(&fEditor.fTree, parent, TTree_LastChild(&fEditor.fTree, parent), element);
        fElements.push_back(element);
        return element;
    }

    // Returns a snapshot. The references in it are borrowed from the item and carry no share of
    // their own.
    TEditorElementItem ReadElement(tova_pix pix)
    {
        TEditorElementItem r;
        std::memcpy(&r, TTree_LockItem(&fEditor.fTree, pix), sizeof(r));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return r;
    }

    // The tuple goes in with just its name set and comes back with the property's type, unit and
    // value from the element's computed style.
    TStyleTuple Computed(tova_pix element, int32_t id)
    {
        TStyleTuple tuple{};
        tuple.fName = uint8_t(id);
        TElementStyle_FetchTuple(ReadElement(element).fComputedStyle, &fStyles, &tuple);
        return tuple;
    }

    // Returns the two shares an element can hold, the one taken at creation and the computed
    // style's. The fields are set to nil under the lock first, so that no item still names a style
    // whose last share has gone; the releases then work on local copies. Emptying the list keeps a
    // second call from releasing anything twice.
    void ReleaseElements()
    {
        for (tova_pix element : fElements) {
            auto* r = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
            tova_pix own = r->fStyle, computed = r->fComputedStyle;
            r->fStyle = r->fComputedStyle = tova_pix_nil;
            TTree_UnlockItem(&fEditor.fTree, element);
            TElementStyle_Release(&own, &fStyles);
            TElementStyle_Release(&computed, &fStyles);
        }
        fElements.clear();
    }

    TElementStyleStore fStyles{};
    TPageEditor fEditor{};
    TNetDoc fNetDoc{};
    std::unique_ptr<TBrowserPane> fPane;
    layout_depot_fonts::DepotFonts fFonts;
    std::vector<tova_pix> fRefs;
    std::vector<tova_pix> fElements;
};

// Builds a tuple by hand, without the store. The unit and the flags share fFlag, so readers must
// mask the unit out. A float value is fixed point with 256 as one: 512 stands for 2.0 and 384 for
// 1.5.
TStyleTuple Length(int32_t id, int32_t type, int32_t unit, int32_t value, int32_t flags = 0)
{
    TStyleTuple t{};
    t.fName = uint8_t(id);
    t.fType = uint8_t(type);
    t.fFlag = uint8_t(unit | flags);
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.uObject.fInteger = value;
    return t;
}

TEST_F(EditorStyleTest, LengthsBecomePixelsOfTheFont)
{
    // The third metric is the em size and the fourth the ex height: 2em of font12 is 2 * 12 = 24
    // and 2ex is 2 * 5 = 10.
    const TEditorFontMetrics font12{10, 2, 12, 5};
    const TEditorFontMetrics font16{13, 3, 16, 8};
    // The tuple is both input and output; the other numbers are what it must hold afterwards.
    // Percentages differ by property: a line height is relative to the font, so 150% of 16 becomes
    // 24 pixels, whereas a width relates to the containing block and keeps its 50%. A line height
    // without a unit stays a factor, and the point width passes through unchanged.
    struct Case {
        TStyleTuple tuple;
        const TEditorFontMetrics* font;
        int32_t type, unit, value;
    } cases[] = {
        {Length(TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EM, 512), &font12,
         TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 24},
        {Length(TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EX, 512), &font12,
         TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 10},
        {Length(TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, 150), &font16,
         TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 24},
        {Length(TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, 384), &font16,
         TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, 384},
        {Length(TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, 50), &font16,
         TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, 50},
        {Length(TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PT, 7), &font16,
         TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PT, 7},
    };
    for (Case& c : cases) {
        TPageEditor_ResolveTupleLength(&fEditor, &c.tuple, c.font);
        EXPECT_EQ(c.tuple.fType, c.type) << int(c.tuple.fName);
        EXPECT_EQ(c.tuple.fFlag & TOVA_STYLE_UNITMASK, c.unit) << int(c.tuple.fName);
        EXPECT_EQ(c.tuple.uObject.fInteger, c.value) << int(c.tuple.fName);
    }
}

TEST_F(EditorStyleTest, MagnificationScalesOwnPixelsOnceAndTextScaleOnlyLineHeight)
{
    fPane->fSettings.fFlagA = TOVA_SETTINGS_MAG | TOVA_SETTINGS_TEXT_MAG;
    const TEditorFontMetrics font{10, 2, 12, 5};
    // Own pixels take the page factor, 10 * 2 = 20, and a line height the text factor as well, 10
    // * 2 * 3 = 60. A tuple marked as an inherited copy was already scaled on the parent and stays
    // at 10. Font size and text decoration are not scaled by this function.
    struct Case {
        TStyleTuple tuple;
        int32_t value;
    } cases[] = {
        {Length(TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 10), 20},
        {Length(TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 10,
                TOVA_STYLE_FLAG_INHERITED_COPY),
         10},
        {Length(TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 10), 60},
        {Length(TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 10), 10},
        {Length(TOVA_STYLE_NAME_TEXT_DECORATION, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 3), 3},
    };
    for (Case& c : cases) {
        TPageEditor_ResolveTupleLength(&fEditor, &c.tuple, &font);
        EXPECT_EQ(c.tuple.uObject.fInteger, c.value) << int(c.tuple.fName);
    }
}

TEST_F(EditorStyleTest, FontSizesAndWeightsResolveAgainstTheParentFont)
{
    // The first field is the size word, either pixels or a negative size step; the second is the
    // size in pixels, which em and percentages use, the third the ex height and the last the
    // weight.
    const TEditorParentFont parent12{12, 12, 6, TOVA_STYLE_ENUM_400};
    const TEditorParentFont step{-5, 16, 8, TOVA_STYLE_ENUM_700};
    const TEditorParentFont light{-3, 24, 12, TOVA_STYLE_ENUM_300};
    // Sizes follow the parent: 2em of 12 is 24, 150% of 16 is 24, 150% of 12 is 18 and 2ex of 8 is
    // 16. Relative weights are not a fixed step: bolder turns 400 into 600 but 700 into 800, and
    // lighter turns 700 into 500 but 400 into 300.
    struct Case {
        TStyleTuple size;
        int32_t weight;
        const TEditorParentFont* parent;
        int32_t px, resolved_weight;
    } cases[] = {
        {Length(TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EM, 512), TOVA_STYLE_ENUM_BOLDER,
         &parent12, 24, TOVA_STYLE_ENUM_600},
        {Length(TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, 150),
         TOVA_STYLE_ENUM_LIGHTER, &step, 24, TOVA_STYLE_ENUM_500},
        {Length(TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PERCENT, 150),
         TOVA_STYLE_ENUM_LIGHTER, &parent12, 18, TOVA_STYLE_ENUM_300},
        {Length(TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PT, 144), TOVA_STYLE_ENUM_LIGHTER,
         &light, 144, TOVA_STYLE_ENUM_200},
        {Length(TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EX, 512), TOVA_STYLE_ENUM_BOLDER,
         &step, 16, TOVA_STYLE_ENUM_800},
    };
    for (const Case& c : cases) {
        const tova_pix ref = Style([&](TElementStyleEdit* e) {
            TElementStyle_PutTuple(e, &c.size);
            TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FONT_WEIGHT, 0, c.weight);
        });
        tova_pix copy_ref = ref;
        TElementStyleView copy;
        // Resolving writes into the tuples, so it works on a private copy and the shared style in
        // the store keeps its declared values.
        TElementStyle_OpenCopy(&copy, &copy_ref, &fStyles);
        // The returned weight tuple lies inside the copy and must be read before the copy is
        // freed.
        const TStyleTuple* weight = TPageEditor_ResolveFontSize(&fEditor, &copy, c.parent);
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->fEnum, c.resolved_weight) << c.size.uObject.fInteger;
        const TStyleTuple* size = TElementStyle_FindTuple(&copy, TOVA_STYLE_NAME_FONT_SIZE);
        EXPECT_EQ(size->fType, TOVA_STYLE_TUPLE_INTEGER);
        EXPECT_EQ(size->fFlag & TOVA_STYLE_UNITMASK, TOVA_STYLE_UNIT_PX);
        EXPECT_EQ(size->uObject.fInteger, c.px) << c.size.uObject.fInteger;
        // A copy is memory of its own and is freed directly, unlike a view, which is closed.
        tova2::tova_std_memory_free(copy.fItem);
    }
}

TEST_F(EditorStyleTest, LargerAndSmallerStepOrScaleBySizeWord)
{
    // A size word in pixels is scaled and cut to whole pixels: 16 * 384 / 256 = 24 and 16 * 170 /
    // 256 = 10.6, stored as 10. A negative word moves by one step and stays a step, except at -2,
    // where larger has no step left and scales the pixel size: 32 * 384 / 256 = 48.
    struct Case {
        int32_t keyword;
        TEditorParentFont parent;
        int32_t value;
    } cases[] = {
        {TOVA_STYLE_ENUM_LARGER, {16, 16, 8, 3}, 24},   // 384/256 of 16
        {TOVA_STYLE_ENUM_SMALLER, {16, 16, 8, 3}, 10},  // 170/256 of 16
        {TOVA_STYLE_ENUM_LARGER, {-5, 16, 8, 3}, -4},   // one step up
        {TOVA_STYLE_ENUM_SMALLER, {-5, 16, 8, 3}, -6},
        {TOVA_STYLE_ENUM_LARGER, {-2, 32, 16, 3}, 48},  // the largest step scales
    };
    for (const Case& c : cases) {
        tova_pix ref = Style([&](TElementStyleEdit* e) {
            TElementStyle_SetInteger(e, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_NONE, c.keyword, 0);
        });
        TElementStyleView copy;
        TElementStyle_OpenCopy(&copy, &ref, &fStyles);
        // Null means that the style declares no weight. The size is resolved all the same.
        EXPECT_EQ(TPageEditor_ResolveFontSize(&fEditor, &copy, &c.parent), nullptr);
        const TStyleTuple* size = TElementStyle_FindTuple(&copy, TOVA_STYLE_NAME_FONT_SIZE);
        // The keyword is replaced by the plain-number mark, so the result is not read as larger or
        // smaller again.
        EXPECT_EQ(size->fEnum, TOVA_STYLE_ENUM_ANON);
        EXPECT_EQ(size->uObject.fInteger, c.value) << c.keyword << " " << c.parent.fSizeWord;
        tova2::tova_std_memory_free(copy.fItem);
    }
}

TEST_F(EditorStyleTest, APreparedStyleInheritsAndResolvesAgainstTheParentsFont)
{
    const tova_pix root = TPageEditor_CreateRootItem(&fEditor);
    TTree_SetRoot(&fEditor.fTree, root);
    const tova_pix outer_style = Style([](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 12);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_TEXT_INDENT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 10);
    });
    const tova_pix inner_style = Style([](TElementStyleEdit* e) {
        // 512 and 256 are 2em and 1em. The size refers to the parent's font, the margin to the
        // element's own.
        TElementStyle_SetFloat(e, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 512);
        TElementStyle_SetFloat(e, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 256);
    });
    // Page magnification alone; the text factor of 3 stays off.
    fPane->fSettings.fFlagA = TOVA_SETTINGS_MAG;
    const tova_pix outer = Element(outer_style, root);
    const tova_pix inner = Element(inner_style, outer);
    // The outer element has to come first: the inner one inherits from its computed style and
    // takes its font as the base.
    ASSERT_TRUE(TPageEditor_PrepareElementStyle(&fEditor, outer));
    ASSERT_TRUE(TPageEditor_PrepareElementStyle(&fEditor, inner));
    EXPECT_EQ(Computed(outer, TOVA_STYLE_NAME_FONT_SIZE).uObject.fInteger, 24);  // magnified
    EXPECT_EQ(Computed(outer, TOVA_STYLE_NAME_TEXT_INDENT).uObject.fInteger, 20);
    EXPECT_EQ(Computed(inner, TOVA_STYLE_NAME_FONT_SIZE).uObject.fInteger, 48);  // 2em of 24
    // 1em of the element's own 48 pixels, not of the parent's 24.
    EXPECT_EQ(Computed(inner, TOVA_STYLE_NAME_MARGIN_LEFT).uObject.fInteger, 48);
    EXPECT_EQ(Computed(inner, TOVA_STYLE_NAME_TEXT_INDENT).uObject.fInteger, 20);  // not magnified twice
    TElementStyleView view;
    tova_pix computed = ReadElement(inner).fComputedStyle;
    TElementStyle_OpenView(&view, &computed, &fStyles);
    TPageFont font{};
    // The font is looked up through the computed style, which shows that the depot received the
    // resolved size and not the declared 2em.
    EXPECT_TRUE(TPageDepot_ReadFont(fEditor.fPageDepot, view.fFont, &font));
    TElementStyle_CloseView(&view);
    EXPECT_EQ(font.fMetrics[2], 48);
    // Without the network document nothing is computed.
    fEditor.fNetDoc = nullptr;
    // Fails although the element still has a computed style from the earlier call.
    EXPECT_FALSE(TPageEditor_PrepareElementStyle(&fEditor, inner));
    ReleaseElements();
}

TEST_F(EditorStyleTest, BlocksTakeBoxStylesAndOnlyRelativeOnesTheirOffsets)
{
    const tova_pix own = Style([](TElementStyleEdit* e) {
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_CLEAR, 0, TOVA_STYLE_ENUM_BOTH);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_TEXT_ALIGN, 0, TOVA_STYLE_ENUM_CENTER);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_LEFT, 0, TOVA_STYLE_ENUM_ANON, 5);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_TOP, 0, TOVA_STYLE_ENUM_ANON, 3);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x00FF00);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 50);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 7);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_PADDING_LEFT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 9);
    });
    // The same style is applied both ways: a positioned block drops the declared clear, an
    // ordinary block keeps it.
    struct Case {
        bool positioned;
        int32_t clear;
    } cases[] = {{false, TOVA_STYLE_ENUM_BOTH}, {true, TOVA_STYLE_ENUM_NONE}};
    for (const Case& c : cases) {
        // A fresh pair for each round, so that the second cannot pass on values left by the first.
        const tova_pix element = Element(own);
        const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
        auto* e = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
        e->fBox = block;
        // The declared style serves as the computed one, without resolving. The assignment takes a
        // further share, which ReleaseElements returns.
        TElementStyle_Assign(&e->fComputedStyle, own, &fStyles);
        TTree_UnlockItem(&fEditor.fTree, element);
        ASSERT_TRUE(c.positioned ? TPageEditor_ApplyPositionedBlockStyle(&fEditor, element)
                                 : TPageEditor_ApplyBlockStyle(&fEditor, element));
        TEditorBlockItem b;
        std::memcpy(&b, TTree_LockItem(&fEditor.fTree, block), sizeof(b));
        TTree_UnlockItem(&fEditor.fTree, block);
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, b.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        EXPECT_EQ(box.fClear, c.clear);
        EXPECT_EQ(box.fTextAlign, TOVA_STYLE_ENUM_CENTER);
        TEditorBlockExStyle ex;
        TPageEditor_CopyStyleEx(&fEditor, b.fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
        EXPECT_EQ(ex.fBack.fBackgroundColor, 0x00FF00u);
        // The offsets come with the relative flag only.
        TElementStyleView view;
        tova_pix style = own;
        TElementStyle_OpenView(&view, &style, &fStyles);
        for (uint32_t flag : {0u, uint32_t(TOVA_EDITOR_BLOCK_RELATIVE)}) {
            auto* r = static_cast<TEditorBlockItem*>(TTree_LockItem(&fEditor.fTree, block));
            // Overwrites the whole flag word, including bits the apply call may have set.
            r->fBlockFlag = flag;
            TTree_UnlockItem(&fEditor.fTree, block);
            ASSERT_TRUE(TPageEditor_FillBlockExOffsets(&fEditor, block, block, &view, &ex));
            EXPECT_EQ(ex.fOffsetLeft, flag ? 5 : 0);
            EXPECT_EQ(ex.fOffsetTop, flag ? 3 : 0);
        }
        TElementStyle_CloseView(&view);
        // A reset drops percentages.
        ASSERT_TRUE(TPageEditor_ResetBlockStyle(&fEditor, element));
        std::memcpy(&b, TTree_LockItem(&fEditor.fTree, block), sizeof(b));
        TTree_UnlockItem(&fEditor.fTree, block);
        // The reset has no base for percentages, so the width of 50% and the padding of 9% become
        // 0, while the margin of 7 pixels is kept. The height was not declared and stays at the
        // unset -1.
        EXPECT_EQ(b.fContentWidth, 0);
        EXPECT_EQ(b.fMarginTop, 7);
        TPageEditor_CopyStyleEx(&fEditor, b.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        EXPECT_EQ(box.fPadding[TOVA_STYLE_LEFT], 0);
        EXPECT_EQ(box.fHeight, -1);
    }
    ReleaseElements();
}

TEST_F(EditorStyleTest, AResetGivesAPixelWidthItsValue)
{
    const tova_pix own = Style([](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 120);
        // The two widths end up in different places: the width in the block record itself, the
        // maximum in its box style record.
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MAX_WIDTH, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 80);
    });
    const tova_pix element = Element(own);
    const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
    auto* e = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
    e->fBox = block;
    TElementStyle_Assign(&e->fComputedStyle, own, &fStyles);
    TTree_UnlockItem(&fEditor.fTree, element);
    ASSERT_TRUE(TPageEditor_ResetBlockStyle(&fEditor, element));
    TEditorBlockItem b;
    std::memcpy(&b, TTree_LockItem(&fEditor.fTree, block), sizeof(b));
    TTree_UnlockItem(&fEditor.fTree, block);
    EXPECT_EQ(b.fContentWidth, 120);
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, b.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    EXPECT_EQ(box.fMaxWidth, 80);  // raw: the percentage waits for format time
    ReleaseElements();
}

TEST_F(EditorStyleTest, RootReplacedAndOuterBlocksDropTheirMargins)
{
    // Margins and width are deliberately not declared here, so whatever the blocks hold afterwards
    // comes from the apply and reset calls.
    const tova_pix own = Style([](TElementStyleEdit* e) {
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x112233);
        TElementStyle_SetURL(e, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, TOVA_STYLE_ENUM_ANON, 41);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_CLEAR, 0, TOVA_STYLE_ENUM_LEFT);
    });
    // 8 and 33 are marks: each of the calls under test has to overwrite them.
    auto block_with_margins = [&] {
        const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
        auto* r = static_cast<TEditorBlockItem*>(TTree_LockItem(&fEditor.fTree, block));
        r->fMarginTop = r->fMarginRight = r->fMarginBottom = r->fMarginLeft = 8;
        r->fContentWidth = 33;
        TTree_UnlockItem(&fEditor.fTree, block);
        return block;
    };
    // Takes a share for the computed style, so the element has to come from Element, which lists
    // it for ReleaseElements.
    auto bind = [&](tova_pix element, tova_pix box) {
        auto* e = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
        e->fBox = box;
        TElementStyle_Assign(&e->fComputedStyle, own, &fStyles);
        TTree_UnlockItem(&fEditor.fTree, element);
    };
    auto block_of = [&](tova_pix pix) {
        TEditorBlockItem b;
        std::memcpy(&b, TTree_LockItem(&fEditor.fTree, pix), sizeof(b));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return b;
    };
    // The root block: the layout's width and the background with the image.
    TPageLayout layout{};
    // The root block's width comes from the layout's canvas, not from the style or the 33 it held.
    layout.fCanvasWidth = 240;
    fEditor.fPageLayout = &layout;
    const tova_pix root_element = Element(own);
    const tova_pix root_block = block_with_margins();
    bind(root_element, root_block);
    ASSERT_TRUE(TPageEditor_ApplyRootBlockStyle(&fEditor, root_element));
    TEditorBlockItem b = block_of(root_block);
    EXPECT_EQ(b.fContentWidth, 240);
    EXPECT_EQ(b.fMarginTop + b.fMarginRight + b.fMarginBottom + b.fMarginLeft, 0);
    // The declared clear is ignored for the root: its box style stays nil, which reads as the
    // defaults.
    EXPECT_EQ(b.fBoxStyle, tova_pix_nil);
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(&fEditor, b.fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    EXPECT_EQ(ex.fBack.fBackgroundColor, 0x112233u);
    EXPECT_EQ(ex.fBack.fBackgroundImage, 41u);
    // A replaced block: the grandparent of the inline's paragraph item.
    const tova_pix block = block_with_margins();
    const tova_pix paragraph = TPageEditor_CreateParagraphItem(&fEditor, tova_pix_nil);
    const tova_pix inline_item = TPageEditor_CreateInlineItem(&fEditor);
    const tova_pix image = TPageEditor_CreateImageItem(&fEditor, inline_item, 0);
    TTree_ChainChildAfter(&fEditor.fTree, block, tova_pix_nil, paragraph);
    TTree_ChainChildAfter(&fEditor.fTree, paragraph, tova_pix_nil, image);
    auto* i = static_cast<TEditorInlineItem*>(TTree_LockItem(&fEditor.fTree, inline_item));
    // Completes the path the call follows: from the element's box to the inline item, through
    // fParaItem to the image, then up by way of the paragraph to the block whose margins must go.
    i->fParaItem = image;
    TTree_UnlockItem(&fEditor.fTree, inline_item);
    const tova_pix replaced = Element(own);
    bind(replaced, inline_item);
    ASSERT_TRUE(TPageEditor_ApplyReplacedBlockStyle(&fEditor, replaced));
    b = block_of(block);
    EXPECT_EQ(b.fBlockFlag, TOVA_EDITOR_BLOCK_AUTOWIDTH | 0x2u);
    // -1 goes together with the auto-width flag: the width is left open rather than set to zero.
    EXPECT_EQ(b.fContentWidth, -1);
    EXPECT_EQ(b.fMarginLeft, 0);
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, b.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // Unlike the root block, the replaced one does take the declared clear.
    EXPECT_EQ(box.fClear, TOVA_STYLE_ENUM_LEFT);
    // The outer block of a float: the first child of the nearest float base.
    const tova_pix base = TPageEditor_CreateFloatBaseItem(&fEditor, tova_pix_nil);
    const tova_pix outer = block_with_margins();
    // The element is bound to the table, two levels below the base. The call has to climb from
    // there, and it changes the outer block, not the table.
    const tova_pix table = TPageEditor_CreateTableItem(&fEditor);
    TTree_ChainChildAfter(&fEditor.fTree, base, tova_pix_nil, outer);
    TTree_ChainChildAfter(&fEditor.fTree, outer, tova_pix_nil, table);
    const tova_pix table_element = Element(own);
    bind(table_element, table);
    ASSERT_TRUE(TPageEditor_ResetOuterBlock(&fEditor, table_element));
    b = block_of(outer);
    EXPECT_EQ(b.fContentWidth, -1);
    EXPECT_EQ(b.fBlockFlag, TOVA_EDITOR_BLOCK_AUTOWIDTH);
    EXPECT_EQ(b.fMarginBottom, 0);
    ReleaseElements();
}

TEST_F(EditorStyleTest, FourLengthsTakePlainValuesAndPercentagesOfTheBase)
{
    const tova_pix ref = Style([](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 3);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 10);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_BOTTOM, 0, TOVA_STYLE_ENUM_AUTO, 0);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 25);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 64);
    });
    tova_pix style = ref;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &style, &fStyles);
    // The -1 entries show that all four values are written, and the 99 behind them that nothing is
    // written past the fourth.
    int32_t plain[5] = {-1, -1, -1, -1, 99};
    int32_t of_base[5] = {-1, -1, -1, -1, 99};
    // Takes the name of the first of four properties and fills them in the order top, right,
    // bottom, left. Without a base, percentages give 0, as auto does.
    TPageEditor_ReadFourLengths(&view, plain, TOVA_STYLE_NAME_MARGIN_TOP);
    // With a base of 200, 10% gives 20 and 25% gives 50. The pixel value stays 3, and auto is 0
    // here too.
    TPageEditor_ReadFourLengthsPct(&view, of_base, 200, TOVA_STYLE_NAME_MARGIN_TOP);
    EXPECT_EQ(TPageEditor_StyleWidthPx(&view), 64);
    TElementStyle_CloseView(&view);
    EXPECT_EQ(std::vector<int32_t>(plain, plain + 5), (std::vector<int32_t>{3, 0, 0, 0, 99}));
    EXPECT_EQ(std::vector<int32_t>(of_base, of_base + 5), (std::vector<int32_t>{3, 20, 0, 50, 99}));
}

TEST_F(EditorStyleTest, DefaultRecordsHoldTheUnsetValues)
{
    TEditorBlockExStyle ex;
    // A nil reference stands for exactly these values, and a record equal to them is stored as
    // nil. Changing a default therefore changes every item whose reference is nil.
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    EXPECT_EQ(ex.fBack.fBackgroundPositionUnit[TOVA_STYLE_X], TOVA_STYLE_UNIT_PERCENT);
    EXPECT_EQ(ex.fBack.fBackgroundPositionUnit[TOVA_STYLE_Y], TOVA_STYLE_UNIT_PERCENT);
    EXPECT_EQ(ex.fBack.fBackgroundRepeat, TOVA_STYLE_ENUM_REPEAT);
    EXPECT_EQ(ex.fBack.fBackgroundColor, TOVA_STYLE_NO_COLOR);
    EXPECT_EQ(ex.fBack.fBorderStyle[TOVA_STYLE_LEFT], TOVA_STYLE_ENUM_NONE);
    TEditorInlineStyle in;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &in, TOVA_EDITOR_STYLEEX_INLINE);
    // -1 marks an undeclared size, so that a declared 0 remains distinct from it.
    EXPECT_EQ(in.fWidth, -1);
    EXPECT_EQ(in.fHeight, -1);
    EXPECT_EQ(in.fVerticalAlignEnum, TOVA_STYLE_ENUM_BASELINE);
    EXPECT_EQ(in.fDirection, TOVA_STYLE_ENUM_LTR);
    TEditorInlineBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
    EXPECT_EQ(box.fOverlineColor, TOVA_STYLE_NO_COLOR);
    EXPECT_EQ(box.fVisibility, TOVA_STYLE_ENUM_VISIBLE);
}

TEST_F(EditorStyleTest, AnElementWithoutStylesGetsAComputedStyleThatCarriesTheDefaultFont)
{
    const tova_pix element = Element(tova_pix_nil);
    ASSERT_TRUE(TPageEditor_PrepareElementStyle(&fEditor, element));
    tova_pix computed = ReadElement(element).fComputedStyle;
    // Even with nothing declared and no parent, a style is made, because the font is reached
    // through it. Its property mask below is empty.
    ASSERT_NE(computed, tova_pix_nil);
    TElementStyleView view;
    TElementStyle_OpenView(&view, &computed, &fStyles);
    TPageFont font{};
    EXPECT_TRUE(TPageDepot_ReadFont(fEditor.fPageDepot, view.fFont, &font));
    EXPECT_EQ(view.fMask, 0u);
    TElementStyle_CloseView(&view);
    // The size is held as the step -5, which stands for the 16-pixel default, and not as a pixel
    // count.
    EXPECT_EQ(font.fStyle.fFontSize, -5);
    ReleaseElements();
}

TEST_F(EditorStyleTest, ARecomputedStyleResolvesAgainstItsOwnFont)
{
    const tova_pix own = Style([](TElementStyleEdit* e) {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 10);
        TElementStyle_SetFloat(e, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 256);
    });
    fPane->fSettings.fFlagA = TOVA_SETTINGS_MAG;
    const tova_pix element = Element(own);
    ASSERT_TRUE(TPageEditor_RecomputeElementStyle(&fEditor, element));
    // 10 pixels magnified by 2. The margin of 1em is then taken from this 20 and not scaled again,
    // which would give 40; the default font would give 16.
    EXPECT_EQ(Computed(element, TOVA_STYLE_NAME_FONT_SIZE).uObject.fInteger, 20);
    EXPECT_EQ(Computed(element, TOVA_STYLE_NAME_MARGIN_LEFT).uObject.fInteger, 20);
    fEditor.fNetDoc = nullptr;
    EXPECT_FALSE(TPageEditor_RecomputeElementStyle(&fEditor, element));
    ReleaseElements();
}

TEST_F(EditorStyleTest, APreparationWithoutMemoryFailsAndLeavesNoShareBehind)
{
    const tova_pix own = Style([](TElementStyleEdit* e) {
        // A length in em makes the run go through font and length resolution, so that failures can
        // strike there as well.
        TElementStyle_SetFloat(e, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 512);
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x10);
    });
    const tova_pix element = Element(own);
    // Each failed run frees the element's computed style, so that the next
    // run starts from the state the first one met.
    auto drop_computed = [&] {
        auto* r = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
        tova_pix computed = r->fComputedStyle;
        r->fComputedStyle = tova_pix_nil;
        // Cleared and unlocked before the release, so that the item does not name a style that may
        // just have been freed.
        TTree_UnlockItem(&fEditor.fTree, element);
        TElementStyle_Release(&computed, &fStyles);
    };
    // A failed run leaves no style or the interned one without a font.
    auto no_font = [&] {
        tova_pix computed = ReadElement(element).fComputedStyle;
        TElementStyleView view;
        TElementStyle_OpenView(&view, &computed, &fStyles);
        EXPECT_EQ(view.fFont, 0u);
        TElementStyle_CloseView(&view);
    };
    // A count above zero shows that at least one try really failed. Without that, a function that
    // allocated nothing would pass unnoticed.
    EXPECT_GT(Tova2FailEachAllocation([&] { return TPageEditor_PrepareElementStyle(&fEditor, element) != 0; },
                                      no_font, drop_computed),
              0);
    EXPECT_EQ(Computed(element, TOVA_STYLE_NAME_MARGIN_TOP).uObject.fInteger, 32);  // 2em of the 16-pixel default
    // One share is held by fRefs and one by the element. A failed try that kept a share would push
    // the count above 2.
    EXPECT_EQ(TElementStyle_RefCount(own, &fStyles), 2);
    ReleaseElements();
}

}  // namespace
