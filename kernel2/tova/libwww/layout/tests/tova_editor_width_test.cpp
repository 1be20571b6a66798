// Block widths at format time: the flow equation, the positioned equations,
// floats, fitting to a narrow screen and the delay of positioned boxes whose
// size depends on their containing block.
#include "tova/libwww/layout/tova_editor_width.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

using namespace tova2;

namespace {

using Body = std::function<void(TElementStyleEdit*)>;

// The ANON keyword marks the value as a plain number, so the property is read as a length in
// pixels and not as a keyword.
void Px(TElementStyleEdit* e, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(e, id, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, value);
}
// The value is in whole percent: 50 for the width of a box in the 300-pixel root comes out as 150.
void Percent(TElementStyleEdit* e, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(e, id, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, value);
}
// A keyword carries no unit, hence the 0. Auto is what hands a margin, a width or an offset over
// to the equation to solve.
void Auto(TElementStyleEdit* e, int32_t id) { TElementStyle_SetEnum(e, id, 0, TOVA_STYLE_ENUM_AUTO); }

// Holds one editor with a context, a float base and a root block 300 pixels wide, bound to a root
// element. A test hangs a styled box with its element below these, calls one of the format
// functions on the element and reads the solved numbers back from the tree.
class EditorWidthTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        TPageEditor_Setup(&fEditor, nullptr, nullptr);
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        // The refs that Style hands out belong to fStyles, so the editor has to look them up in
        // the same store.
        fEditor.fElementStyles = &fStyles;
        fContext = TPageEditor_AppendContext(&fEditor, tova_pix_nil, 0, 0);
        fEditor.fTopItem = fContext;
        const tova_pix base = TPageEditor_AppendFloatBase(&fEditor, fContext);
        fRoot = TPageEditor_AppendBlock(&fEditor, base, tova_pix_nil, 0x40);
        // The root is not formatted by these tests, so its width is written straight into the
        // record. The cases count on 300 as the width to share out.
        Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) {
            r->fContentWidth = 300;
            r->fWidth = 300;
        });
        // Needs fRoot to exist, because Element writes the link into the block as well. The nil
        // parent puts it directly under the tree's root.
        fRootElement = Element(tova_pix_nil, tova_pix_nil, fRoot, 0);
    }
    void TearDown() override
    {
        // The editor goes first, while the styles its elements refer to still exist. Then the refs
        // are released, and the store they live in is finalized last.
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        for (tova_pix& ref : fRefs)
            TElementStyle_Release(&ref, &fStyles);
        TElementStyleStore_Finalize(&fStyles);
        Tova2MemoryTest::TearDown();
    }

    // Copies the record out between lock and unlock. The result stays usable after the tree
    // changes but does not follow it, so a test has to read again after formatting.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }
    // Changes the record in place. The pointer given to the callback is good only until the
    // unlock, so a callback must not keep it.
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&fEditor.fTree, pix)));
        TTree_UnlockItem(&fEditor.fTree, pix);
    }
    // Builds a style from nothing and returns its ref. The edit holds the address of the local
    // ref, so the ref is read only after EndEdit; it also goes into fRefs, which is how TearDown
    // finds it for release.
    tova_pix Style(const Body& body)
    {
        tova_pix ref = 0;
        TElementStyleEdit edit{};
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &ref, tova_pix_nil));
        body(&edit);
        EXPECT_TRUE(TElementStyle_EndEdit(&edit));
        fRefs.push_back(ref);
        return ref;
    }
    // An element under the parent element bound to the box.
    tova_pix Element(tova_pix style, tova_pix parent, tova_pix box, int32_t kind)
    {
        const tova_pix element = TPageEditor_CreateElementItem(&fEditor, tova_pix_nil, style);
        const tova_pix under = parent == tova_pix_nil ? fEditor.fTree.fRootPix : parent;
        // Chained behind the last child, so elements stay in the order in which a test creates
        // them.
        TTree_ChainChildAfter(&fEditor.fTree, under, TTree_LastChild(&fEditor.fTree, under), element);
        // The link is made in both directions: the element names its box here and the block names
        // its element below. BlockOf depends on the first of the two.
        Edit<TEditorElementItem>(element, [&](TEditorElementItem* r) {
            r->fBox = box;
            r->fBindType = kind;
        });
        Edit<TEditorBlockItem>(box, [&](TEditorBlockItem* r) { r->fElement = element; });
        return element;
    }
    // A flow block under the root block styled by the body; its element.
    tova_pix FlowBlock(const Body& body)
    {
        // Kind 1 goes with the flow formatter in this file, while the float test binds with 4 and
        // the positioned tests with 5.
        const tova_pix block = TPageEditor_AppendBlock(&fEditor, fRoot, tova_pix_nil, 0x10);
        return Element(Style(body), fRootElement, block, 1);
    }
    // Goes through the element's fBox on each call, so calling it after a format gives the new
    // values.
    TEditorBlockItem BlockOf(tova_pix element) { return Read<TEditorBlockItem>(Read<TEditorElementItem>(element).fBox); }
    // The block holds only a ref to its box style. The style itself has to be copied out through
    // the editor before a field can be read.
    TEditorBlockBoxStyle BoxOf(const TEditorBlockItem& block)
    {
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, block.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        return box;
    }
    // Sets the styles along with the widths, because a border width without a style counts as
    // nothing; the last case of the flow test shows that.
    static void Borders(TElementStyleEdit* e, int32_t left, int32_t right)
    {
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        Px(e, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, left);
        Px(e, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, right);
    }

    TElementStyleStore fStyles;
    TPageEditor fEditor;
    tova_pix fContext = tova_pix_nil;
    tova_pix fRoot = tova_pix_nil;
    tova_pix fRootElement = tova_pix_nil;
    // Refs made by Style, one entry for each call, kept until TearDown releases them.
    std::vector<tova_pix> fRefs;
};

// Margins, borders, paddings and width have to add up to the parent's 300. Auto parts take up the
// rest; where nothing is auto the right margin gives way, even below zero: 300 - 350 = -50.
TEST_F(EditorWidthTest, TheFlowEquationSharesTheParentWidth)
{
    struct Case {
        const char* name;
        Body body;
        int32_t left, width, right;
    } cases[] = {
        {"centred",
         [](TElementStyleEdit* e) {
             // Borders take 2 and paddings 8, so 300 - 2 - 8 - 200 leaves 90, or 45 for each
             // margin.
             Borders(e, 1, 1);
             Px(e, TOVA_STYLE_NAME_PADDING_LEFT, 4);
             Px(e, TOVA_STYLE_NAME_PADDING_RIGHT, 4);
             Px(e, TOVA_STYLE_NAME_WIDTH, 200);
             Auto(e, TOVA_STYLE_NAME_MARGIN_LEFT);
             Auto(e, TOVA_STYLE_NAME_MARGIN_RIGHT);
         },
         45, 200, 45},
        {"centred, odd rest",
         [](TElementStyleEdit* e) {
             // The rest is 300 - 2 - 8 - 201 = 89. The left margin gets the half rounded down, 44,
             // and the odd pixel goes to the right, 45.
             Borders(e, 1, 1);
             Px(e, TOVA_STYLE_NAME_PADDING_LEFT, 4);
             Px(e, TOVA_STYLE_NAME_PADDING_RIGHT, 4);
             Px(e, TOVA_STYLE_NAME_WIDTH, 201);
             Auto(e, TOVA_STYLE_NAME_MARGIN_LEFT);
             Auto(e, TOVA_STYLE_NAME_MARGIN_RIGHT);
         },
         44, 201, 45},
        {"auto width and left margin",
         [](TElementStyleEdit* e) {
             // With the width auto as well, the auto margin becomes 0 and the width takes the
             // rest: 300 - 10 = 290.
             Auto(e, TOVA_STYLE_NAME_MARGIN_LEFT);
             Px(e, TOVA_STYLE_NAME_MARGIN_RIGHT, 10);
         },
         0, 290, 10},
        {"over-constrained", [](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_WIDTH, 250), Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 30); },
         30, 250, 20},
        {"over-constrained, negative", [](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_WIDTH, 350); }, 0, 350, -50},
        {"only the right margin auto",
         [](TElementStyleEdit* e) {
             // The only auto part takes the whole rest: 300 - 20 - 100 = 180.
             Px(e, TOVA_STYLE_NAME_WIDTH, 100);
             Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 20);
             Auto(e, TOVA_STYLE_NAME_MARGIN_RIGHT);
         },
         20, 100, 180},
        {"percentages", [](TElementStyleEdit* e) { Percent(e, TOVA_STYLE_NAME_WIDTH, 50), Percent(e, TOVA_STYLE_NAME_MARGIN_LEFT, 10); },
         30, 150, 120},
        {"borders without a style", [](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 9); }, 0, 300, 0},
    };
    for (const Case& c : cases) {
        // A new block for each case, so no solved value carries over. Earlier blocks stay in the
        // root, but they do not affect the widths of later ones.
        const tova_pix element = FlowBlock(c.body);
        ASSERT_TRUE(TPageEditor_FormatFlowBlockStyle(&fEditor, element));
        const TEditorBlockItem b = BlockOf(element);
        EXPECT_EQ(b.fMarginLeft, c.left) << c.name;
        EXPECT_EQ(b.fContentWidth, c.width) << c.name;
        EXPECT_EQ(b.fMarginRight, c.right) << c.name;
        // Under a parent of known width even an auto width is solved at once, so the block is not
        // flagged as sized by its content and has no limit, which reads as INT_MAX.
        EXPECT_FALSE(b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
        EXPECT_EQ(TPageEditor_BlockWidthLimit(&fEditor, Read<TEditorElementItem>(element).fBox), INT_MAX);
    }
}

// When the parent's own width depends on its content there is nothing to share out. The child then
// gets an upper limit instead of a width.
TEST_F(EditorWidthTest, InsideAContentWidthParentTheLimitIsPassedDown)
{
    Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH; });
    ASSERT_TRUE(TPageEditor_SetBlockWidthLimit(&fEditor, fRoot, 280));
    const tova_pix element = FlowBlock([](TElementStyleEdit* e) {
        Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 10);
        Px(e, TOVA_STYLE_NAME_PADDING_RIGHT, 5);
        Auto(e, TOVA_STYLE_NAME_MARGIN_RIGHT);
    });
    ASSERT_TRUE(TPageEditor_FormatFlowBlockStyle(&fEditor, element));
    const TEditorBlockItem b = BlockOf(element);
    EXPECT_TRUE(b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    // The width stays open as -1, and the auto margin counts as 0 because there is no rest to give
    // it.
    EXPECT_EQ(b.fContentWidth, -1);
    EXPECT_EQ(b.fMarginRight, 0);
    // The parent's limit less the child's own edges: 280 - 10 - 5 = 265.
    EXPECT_EQ(TPageEditor_BlockWidthLimit(&fEditor, Read<TEditorElementItem>(element).fBox), 280 - 10 - 5);
}

// Solves two margins, a size and two offsets so that they fill 300 pixels. In "all given" the
// given margins of 5 are dropped: the near one becomes 0 and the far one takes 300 - 100 - 10 - 20
// = 170. In these cases the result depends on the containing block exactly when the far offset is
// given.
TEST_F(EditorWidthTest, ThePositionedEquationsSolveOneAxis)
{
    struct Case {
        const char* name;
        // near margin, far margin, size, near offset, far offset; -1 auto
        int32_t in[5];
        int32_t out[5];
        bool depends;
    } cases[] = {
        {"centred", {0, 0, 100, -1, -1}, {0, 0, 100, 100, 100}, false},
        {"all given", {5, 5, 100, 10, 20}, {0, 170, 100, 10, 20}, true},
        {"all given, auto margins", {-1, -1, 100, 10, 20}, {85, 85, 100, 10, 20}, true},
        {"hangs from its far side", {0, 0, -1, -1, 10}, {0, 0, -1, 0, 10}, true},
        {"from content", {-1, 0, -1, -1, -1}, {0, 0, -1, 0, 0}, false},
        {"only near auto", {0, 0, 100, -1, 50}, {0, 0, 100, 150, 50}, true},
        {"only far auto", {0, 0, 100, 30, -1}, {0, 0, 100, 30, 170}, false},
        {"only size auto", {10, 0, -1, 30, 50}, {10, 0, 210, 30, 50}, true},
        {"too wide to centre", {0, 0, 400, -1, -1}, {0, 0, 400, 0, 0}, false},
    };
    for (const Case& c : cases) {
        TStyleTuple t[5];
        for (int i = 0; i < 5; ++i) {
            t[i] = TStyleTuple{};
            // A negative input stands for auto, so a case cannot give a negative length. The
            // integer is set to -1 even then, which is why a size left unsolved, as in "hangs from
            // its far side", still reads -1 afterwards.
            t[i].fType = c.in[i] < 0 ? TOVA_STYLE_TUPLE_ENUM : TOVA_STYLE_TUPLE_INTEGER;
            t[i].fEnum = c.in[i] < 0 ? TOVA_STYLE_ENUM_AUTO : TOVA_STYLE_ENUM_ANON;
            t[i].uObject.fInteger = c.in[i];
        }
        // The equation only points at the tuples, in the order of the case table. The solver
        // writes its results through these pointers, so they are read back from t.
        TEditorPositionEquation eq{&t[0], &t[1], &t[2], &t[3], &t[4], 0};
        TPageEditor_SolvePositionEquation(300, 300, &eq);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(t[i].uObject.fInteger, c.out[i]) << c.name << " part " << i;
        EXPECT_EQ(eq.fDepends != 0, c.depends) << c.name;
    }
}

// The room is what the wanted content leaves of the available width. Borders are served first,
// then paddings, then margins. With 100 wanted of 100 the borders still keep one pixel each, and
// the content drops to 98.
TEST_F(EditorWidthTest, FittingSharesTheRoomAmongTheEdges)
{
    struct Case {
        int32_t available, wanted, content;
        int32_t borders[2], paddings[2], margins[2];
    } cases[] = {
        {100, 90, 90, {5, 5}, {0, 0}, {0, 0}},
        {100, 100, 98, {1, 1}, {0, 0}, {0, 0}},
        {100, 70, 70, {10, 10}, {5, 5}, {0, 0}},  // room 30: borders kept, paddings share 10
        {100, 60, 60, {10, 10}, {5, 5}, {3, 7}},  // room 40: margins share the last 10
    };
    for (const Case& c : cases) {
        // Indices 3 and 1 are the left and right edges. The arrays are filled anew for each case
        // because the call shrinks them in place.
        int32_t borders[4] = {0, 10, 0, 10};
        int32_t paddings[4] = {0, 5, 0, 5};
        int32_t margins[4] = {0, 3, 0, 3};
        // Paddings of 30 ask for more than the 10 pixels left after the borders, 100 - 70 - 20, so
        // they come down to 5 each.
        if (c.wanted == 70) {
            paddings[1] = 30;
            paddings[3] = 30;
        }
        // Borders and paddings use 30 of the 40 pixels. The last 10 are split in the proportion 15
        // to 30, giving 3 on the left and 7 on the right.
        if (c.wanted == 60) {
            margins[1] = 30;
            margins[3] = 15;
        }
        EXPECT_EQ(TPageEditor_ShrinkEdges(&fEditor, c.available, c.wanted, INT_MAX, borders, paddings, margins),
                  c.content)
            << c.wanted;
        EXPECT_EQ(borders[3], c.borders[0]) << c.wanted;
        EXPECT_EQ(borders[1], c.borders[1]) << c.wanted;
        EXPECT_EQ(paddings[3], c.paddings[0]) << c.wanted;
        EXPECT_EQ(paddings[1], c.paddings[1]) << c.wanted;
        EXPECT_EQ(margins[3], c.margins[0]) << c.wanted;
        EXPECT_EQ(margins[1], c.margins[1]) << c.wanted;
    }
}

TEST_F(EditorWidthTest, AnAutoWidthFloatIsShrunkToItsContent)
{
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, fRoot, tova_pix_nil, 0x11);
    const tova_pix element = Element(Style([](TElementStyleEdit* e) {
                                         Percent(e, TOVA_STYLE_NAME_HEIGHT, 50);
                                         Auto(e, TOVA_STYLE_NAME_MARGIN_LEFT);
                                     }),
                                     fRootElement, block, 4);
    ASSERT_TRUE(TPageEditor_FormatFloatBlockStyle(&fEditor, element));
    const TEditorBlockItem b = BlockOf(element);
    // The width starts at 0 together with the content-width flag, since the content has not been
    // laid out yet. The limit checked below, the root's 300, bounds what it may grow to.
    EXPECT_EQ(b.fContentWidth, 0);
    EXPECT_TRUE(b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    // An auto margin on a float counts as 0; it does not take up a rest as it would in the flow
    // equation.
    EXPECT_EQ(b.fMarginLeft, 0);
    EXPECT_EQ(BoxOf(b).fHeight, 50) << "a float's percentage height stays the number";
    EXPECT_EQ(TPageEditor_BlockWidthLimit(&fEditor, block), 300);
}

TEST_F(EditorWidthTest, APercentageDelaysAnAbsoluteBoxOnce)
{
    const tova_pix base = TPageEditor_AppendFloatBase(&fEditor, TPageEditor_AppendContext(&fEditor, fContext, 1, 0));
    // Assigns the whole flag word, so the delayed-format bit is known to be clear before the first
    // visit.
    Edit<TEditorFloatBaseItem>(base, [](TEditorFloatBaseItem* r) { r->fFlag = TOVA_EDITOR_FLOATBASE_ABSOLUTE; });
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, base, tova_pix_nil, 0x18);
    const tova_pix element = Element(Style([](TElementStyleEdit* e) {
                                         Percent(e, TOVA_STYLE_NAME_WIDTH, 50);
                                         Px(e, TOVA_STYLE_NAME_LEFT, 7);
                                     }),
                                     fRootElement, block, 5);
    // The percentage needs the containing block's size, so this visit only marks the float base as
    // delayed. The call still succeeds, and the block's width stays 0.
    ASSERT_TRUE(TPageEditor_FormatPositionedBlockStyle(&fEditor, element));
    EXPECT_TRUE(Read<TEditorFloatBaseItem>(base).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT);
    EXPECT_EQ(BlockOf(element).fContentWidth, 0) << "not formatted on the first visit";
    // The mark left by the first visit lets this one go through: 50 percent of 300 is 150. The
    // solved left offset is stored in the float base, not in the block.
    ASSERT_TRUE(TPageEditor_FormatPositionedBlockStyle(&fEditor, element));
    const TEditorBlockItem b = BlockOf(element);
    EXPECT_EQ(b.fContentWidth, 150);
    EXPECT_EQ(Read<TEditorFloatBaseItem>(base).fX, 7);
    EXPECT_FALSE(b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
}

TEST_F(EditorWidthTest, AWidthAboveMaxWidthIsSolvedAgain)
{
    const tova_pix base = TPageEditor_AppendFloatBase(&fEditor, TPageEditor_AppendContext(&fEditor, fContext, 1, 0));
    Edit<TEditorFloatBaseItem>(base, [](TEditorFloatBaseItem* r) {
        r->fFlag = TOVA_EDITOR_FLOATBASE_ABSOLUTE;
        // A marker value: with left and right both auto the formatter must leave x alone, and -1
        // would show any write to it.
        r->fX = -1;
    });
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, base, tova_pix_nil, 0x18);
    const tova_pix element = Element(Style([](TElementStyleEdit* e) {
                                         // The axis is first solved with 100. That is above the
                                         // maximum of 80, so it is solved a second time with 80 as
                                         // the width.
                                         Px(e, TOVA_STYLE_NAME_WIDTH, 100);
                                         Px(e, TOVA_STYLE_NAME_MAX_WIDTH, 80);
                                     }),
                                     fRootElement, block, 5);
    ASSERT_TRUE(TPageEditor_FormatPositionedBlockStyle(&fEditor, element));
    EXPECT_EQ(BlockOf(element).fContentWidth, 80) << "max-width solves the axis again";
    EXPECT_EQ(Read<TEditorFloatBaseItem>(base).fX, -1) << "left and right auto keep the float base's x";
    EXPECT_FALSE(Read<TEditorFloatBaseItem>(base).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT);
}

TEST_F(EditorWidthTest, WithoutMemoryForTheLimitTheBlockFailsAndHoldsNothing)
{
    // Only a block inside a content-width parent has a limit to store, and storing the limit is
    // what needs memory here.
    Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH; });
    ASSERT_TRUE(TPageEditor_SetBlockWidthLimit(&fEditor, fRoot, 280));
    const tova_pix element = FlowBlock([](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 10); });
    // The same block is formatted again and again while allocations fail. The plain call
    // afterwards must still succeed and give 280 - 10 = 270, so a failed attempt may leave nothing
    // behind that spoils a later one.
    Tova2FailEachAllocation([&] { return bool(TPageEditor_FormatFlowBlockStyle(&fEditor, element)); }, nullptr);
    ASSERT_TRUE(TPageEditor_FormatFlowBlockStyle(&fEditor, element));
    EXPECT_EQ(TPageEditor_BlockWidthLimit(&fEditor, Read<TEditorElementItem>(element).fBox), 270);
}

}  // namespace
