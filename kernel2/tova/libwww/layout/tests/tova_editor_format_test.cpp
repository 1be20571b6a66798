// The formatting pass: the incremental step and its restart point, the
// budgeted run that resumes, the full pass, the document extent and the page
// position of items.
#include "tova/libwww/layout/tova_editor_format.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_format_neighbours.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libtova/i18n/tova_i18n.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tova2;

namespace {

// Builds the smallest page a pass can walk, by hand and without a parser: context, float base,
// root block. Tests hang their blocks under fRoot, run one entry point of the pass and read the
// item records back. The editor sits inside the pane, so the pane has to outlive every call made
// through E().
class EditorFormatTest : public Tova2MemoryTest {
public:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fPane = std::make_unique<TBrowserPane>();
        // Every field not set below reads as zero or null. Tests that need a depot, a document or
        // preferences put them in themselves.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fPane->fDisplay.fVisibleWidth = 240;
        fPane->fDisplay.fVisibleHeight = 320;
        std::memset(&fContent, 0, sizeof fContent);
        fPane->fContent = &fContent;
        TPageLayout_Setup(&fPane->fPageLayout, nullptr, fPane.get());
        ASSERT_TRUE(TPageLayout_Start(&fPane->fPageLayout));
        E()->fPageDepot = nullptr;
        // The parent has to exist before its child, so the order is fixed: context, then float
        // base, then root block. The context also becomes the top item, which is where the step
        // and the full pass look for the page.
        fContext = TPageEditor_AppendContext(E(), tova_pix_nil, 0, 0);
        E()->fTopItem = fContext;
        fBase = TPageEditor_AppendFloatBase(E(), fContext);
        fRoot = TPageEditor_AppendBlock(E(), fBase, tova_pix_nil, 0x40);
    }
    void TearDown() override
    {
        // The layout is torn down while the pane still exists; fPane itself is released only with
        // the fixture, after this method.
        TPageLayout_Teardown(&fPane->fPageLayout);
        fPane->fContent = nullptr;
        Tova2MemoryTest::TearDown();
    }
    TPageEditor* E() { return &fPane->fPageLayout.fEditor; }
    TPageLayout& L() { return fPane->fPageLayout; }

    // Returns a copy taken between lock and unlock. It does not follow later changes, so tests
    // read again after each pass. Nothing checks that Record matches the item at pix; the caller
    // must name the right type.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&E()->fTree, pix), sizeof(Record));
        TTree_UnlockItem(&E()->fTree, pix);
        return record;
    }
    // The pointer given to the callable is good only until the unlock, so it must not be kept. As
    // in Read(), the caller vouches for the record type.
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&E()->fTree, pix)));
        TTree_UnlockItem(&E()->fTree, pix);
    }
    // A flow block of a fixed height under the parent.
    tova_pix Block(tova_pix parent, int32_t height, uint32_t type = 0x10)
    {
        // The type decides how the pass treats the block. Tests here use 0x10 for flow, 0x11 for
        // floated blocks, 0x70 for the content of a cell and 0x18 inside the float base of a
        // further context.
        const tova_pix block = TPageEditor_AppendBlock(E(), parent, tova_pix_nil, type);
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(E(), tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        // A height of -1 leaves the height to the content: the paragraph test passes -1 and ends
        // with a block 64 high.
        box.fHeight = height;
        tova_pix ref = tova_pix_nil;
        TPageEditor_StoreStyleEx(E(), &ref, &box);
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
            r->fBoxStyle = ref;
            // A width no pass would arrive at by itself on a 240-pixel page. A test that still
            // finds 100 knows the pass kept the block's width, and one that finds 240 knows it
            // took the parent's.
            r->fContentWidth = 100;
        });
        return block;
    }
    // Sets by hand the bit the pass leaves on a block it has been through, so that a
    // half-formatted page can be made without running the pass.
    void Entered(tova_pix block)
    {
        Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fBlockFlag |= 0x40; });
    }

    std::unique_ptr<TBrowserPane> fPane;
    TContent fContent;
    tova_pix fContext = tova_pix_nil;
    tova_pix fBase = tova_pix_nil;
    tova_pix fRoot = tova_pix_nil;
    // A member because the editor stores only its address; the test that hands it over clears the
    // pointer again at its end.
    TPageEditorPref fPref{};
};

// A step that had work returns 0, even when it finishes the page; a step with nothing left returns
// 1. Three blocks of 50 give the document height of 150.
TEST_F(EditorFormatTest, AFinishedDocumentIsMarkedDoneOnce)
{
    for (int i = 0; i < 3; ++i)
        (void)Block(fRoot, 50);
    E()->fEditorFlag |= TOVA_EDITOR_FLAG_APPENDED | TOVA_EDITOR_FLAG_DOCUMENT_END;
    // The counter may already be above zero, so the test compares the difference.
    const int32_t loads = TPageDepot_StandInImageLoads();
    E()->fPageDepot = &fPane->fPageDepot;
    EXPECT_EQ(TPageEditor_FormatStep(E()), 0);
    EXPECT_TRUE(E()->fEditorFlag & TOVA_EDITOR_FLAG_FORMAT_DONE);
    EXPECT_EQ(E()->fAppendedFormatTrav.fPix, tova_pix_nil);
    EXPECT_EQ(L().fDocHeight, 150);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TPageEditor_FormatStep(E()), 1);
    EXPECT_EQ(TPageDepot_StandInImageLoads() - loads, 1) << "the images in view were asked for once";
    // A layout request formats the page again.
    E()->fFormatLimitY = 10;
    // The limit is itself the pending request: INT_MAX means none, and a smaller value is the
    // position from which the page is out of date. It overrides the done mark, and the step that
    // takes it puts INT_MAX back.
    EXPECT_EQ(TPageEditor_FormatStep(E()), 0);
    EXPECT_EQ(E()->fFormatLimitY, INT_MAX);
}

// The older handsets schedule a re-format by a full request bit: it
// restarts the walk at the root content once completion was reported, the
// slice is chosen by the page's laid-out height, and a range pass drops a
// request made while it ran. The newer keep the page position instead.
TEST_F(EditorFormatTest, OlderHandsetsScheduleByARequestBit)
{
    // The page is 150 high and the view 320, so the end of the page is in view while position 1000
    // is not. The two ways of choosing the slice therefore give different answers.
    for (int i = 0; i < 3; ++i)
        (void)Block(fRoot, 50);
    E()->fPageDepot = &fPane->fPageDepot;
    // With 1000 a step gets through the whole small page; with 0 it stops after an item and leaves
    // fAppendedFormatTrav set. That shows which of the two values the step took.
    fPref.fEditorMaxStayTimeFG = 1000;  // word 8: the view reaches the page's end
    fPref.fEditorMaxStayTimeBG = 0;     // word 9: it does not
    E()->fPref = &fPref;
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older" : "newer");
        E()->fRules = older ? TOVA_EDITOR_RULE_REQUEST_BITS : 0u;
        // Assigned, not or-ed in, so the done mark of the round before is dropped and both rounds
        // start alike.
        E()->fEditorFlag = TOVA_EDITOR_FLAG_APPENDED | TOVA_EDITOR_FLAG_DOCUMENT_END;
        // The bound turns a walk that never ends into a failed assertion below instead of a
        // hanging test.
        for (int step = 0; step < 20 && !(E()->fEditorFlag & TOVA_EDITOR_FLAG_FORMAT_DONE); ++step)
            (void)TPageEditor_FormatStep(E());
        ASSERT_TRUE(E()->fEditorFlag & TOVA_EDITOR_FLAG_FORMAT_DONE);
        ASSERT_EQ(TPageEditor_FormatStep(E()), 1);
        // Out of date from far below the view's end.
        TPageEditor_RequestFormatFrom(E(), 1000);
        // The request is held in one of two places: newer rules store the position 1000 in the
        // limit, older rules leave the limit at INT_MAX and set the bit. After the next step both
        // places are empty under either rule.
        EXPECT_EQ(E()->fFormatLimitY, older ? INT_MAX : 1000);
        EXPECT_EQ((E()->fEditorFlag & TOVA_EDITOR_FLAG_FULL_REQUEST) != 0, older);
        EXPECT_EQ(TPageEditor_FormatStep(E()), 0);
        EXPECT_FALSE(E()->fEditorFlag & TOVA_EDITOR_FLAG_FULL_REQUEST);
        EXPECT_EQ(E()->fFormatLimitY, INT_MAX);
        // The page (150 high) ends inside the 320-pixel view: the older take
        // word 8 and finish at once; the newer compare with position 1000.
        EXPECT_EQ(E()->fAppendedFormatTrav.fPix == tova_pix_nil, older);
        // Runs the rest of the newer walk to its end, so the request below meets an idle page in
        // both rounds.
        for (int step = 0; step < 20 && E()->fAppendedFormatTrav.fPix != tova_pix_nil; ++step)
            (void)TPageEditor_FormatStep(E());
        // A request made while a range pass runs: the older drop it.
        TPageEditor_RequestFormatFrom(E(), 0);
        TEditorFormatRequest request{};
        // The subtree pass runs between the request and the step that would serve it. Under the
        // older rules the bit is gone afterwards and the step finds nothing to do (1); under the
        // newer the position 0 survives and the step works (0).
        ASSERT_TRUE(TPageEditor_FormatSubtree(E(), fBase, &request));
        EXPECT_EQ(TPageEditor_FormatStep(E()), older ? 1 : 0);
        for (int step = 0; step < 20 && E()->fAppendedFormatTrav.fPix != tova_pix_nil; ++step)
            (void)TPageEditor_FormatStep(E());
    }
    E()->fRules = 0;
    E()->fPref = nullptr;
}

TEST_F(EditorFormatTest, TheStepWaitsForWhatItNeeds)
{
    // Each case changes one thing in the state set at the top of the loop. The setups capture
    // nothing, so they convert to plain function pointers and get the fixture as an argument.
    struct Case {
        const char* name;
        void (*setup)(EditorFormatTest*);
        int32_t result;
    } cases[] = {
        {"nothing appended", [](EditorFormatTest*) {}, 0},
        {"no content", [](EditorFormatTest* t) { t->fPane->fContent = nullptr; }, 1},
        {"no top item", [](EditorFormatTest* t) { t->E()->fTopItem = tova_pix_nil; }, 0},
        {"a frame set's page", [](EditorFormatTest* t) { t->E()->fTopItem = t->fBase; }, 1},
        {"done", [](EditorFormatTest* t) { t->E()->fEditorFlag |= TOVA_EDITOR_FLAG_FORMAT_DONE; }, 1},
    };
    for (const Case& c : cases) {
        // No case sets the appended flag, yet three of them expect 1: missing content, a top item
        // that is no context and the done mark decide the result even when nothing was appended.
        E()->fEditorFlag = 0;
        E()->fTopItem = fContext;
        fPane->fContent = &fContent;
        c.setup(this);
        EXPECT_EQ(TPageEditor_FormatStep(E()), c.result) << c.name;
    }
    fPane->fContent = &fContent;
    E()->fTopItem = fContext;
}

TEST_F(EditorFormatTest, ABudgetedRunResumesWhereItStopped)
{
    std::vector<tova_pix> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(Block(fRoot, 10 * (i + 1)));
    // The walk begins by entering the float base (direction 0). This record carries the position
    // from one run to the next, and a nil fPix means the walk is over.
    TEditorFormatTrav trav{fBase, 0, 0};
    TEditorFormatRequest request{};
    request.fMode = 1;
    int runs = 0;
    while (trav.fPix != tova_pix_nil && runs < 50) {
        // A budget of 0 is spent at once, so each run handles one item and returns. The float
        // base, the root and four blocks need more than four runs.
        ASSERT_TRUE(TPageEditor_FormatRun(E(), &trav, &request, 0));
        ++runs;
    }
    EXPECT_GT(runs, 4) << "a spent budget stops after each item";
    // Heights of 10, 20, 30 and 40 put the blocks at 0, 10, 30 and 60 and make the root 100 high,
    // the same as an uninterrupted pass would. A block entered twice or skipped at a restart would
    // shift the ones after it.
    int32_t y = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto b = Read<TEditorBlockItem>(blocks[i]);
        EXPECT_EQ(b.fY, y) << i;
        EXPECT_TRUE(b.fBlockFlag & 0x40);
        y += 10 * int32_t(i + 1);
    }
    EXPECT_EQ(Read<TEditorBlockItem>(fRoot).fHeight, 100);
}

TEST_F(EditorFormatTest, TheFullPassLaysOutTheWholePage)
{
    // The canvas width is what the root block takes as its content width, and with it the document
    // width.
    L().fCanvasWidth = 240;
    const tova_pix a = Block(fRoot, 30);
    const tova_pix b = Block(fRoot, 40);
    // The margin below the last block counts in the document: 30 + 40 + 5 = 75.
    Edit<TEditorBlockItem>(b, [](TEditorBlockItem* r) { r->fMarginBottom = 5; });
    TEditorFormatRequest request{};
    request.fMode = 1;
    // Mode 1 succeeds without touching the page, so a true result alone does not mean that the
    // page was laid out.
    ASSERT_TRUE(TPageEditor_FormatAll(E(), &request));
    EXPECT_FALSE(Read<TEditorBlockItem>(a).fBlockFlag & 0x40) << "mode 1 leaves a page to the steps";
    request.fMode = 0;
    ASSERT_TRUE(TPageEditor_FormatAll(E(), &request));
    EXPECT_EQ(Read<TEditorBlockItem>(fRoot).fContentWidth, 240);
    EXPECT_EQ(Read<TEditorBlockItem>(b).fY, 30);
    EXPECT_EQ(L().fDocHeight, 75);
    EXPECT_EQ(L().fDocWidth, 240);
    E()->fTopItem = tova_pix_nil;
    // A page without a top item is no failure; there is just nothing to lay out.
    EXPECT_TRUE(TPageEditor_FormatAll(E(), &request));
    E()->fTopItem = fContext;
    // The pass stays inside the page's float base.
    const tova_pix other = TPageEditor_AppendFloatBase(E(), TPageEditor_AppendContext(E(), fContext, 1, 0));
    const tova_pix outside = Block(other, 10, 0x18);
    ASSERT_TRUE(TPageEditor_FormatAll(E(), &request));
    EXPECT_FALSE(Read<TEditorBlockItem>(outside).fBlockFlag & 0x40);
}

TEST_F(EditorFormatTest, ARestartPointLiesOutsideTablesAndFloats)
{
    const tova_pix done = Block(fRoot, 10);
    Entered(fRoot);
    Entered(done);
    // Every block has been entered, so there is nowhere to restart.
    EXPECT_EQ(TPageEditor_FindRestartPoint(E()), tova_pix_nil);
    const tova_pix holder = Block(fRoot, 10);
    Entered(holder);
    const tova_pix table = TPageEditor_AppendTable(E(), holder, tova_pix_nil);
    const tova_pix row = TPageEditor_AppendRow(E(), TPageEditor_AppendTBody(E(), table, tova_pix_nil), tova_pix_nil);
    const tova_pix cell = TPageEditor_AppendCell(E(), row, tova_pix_nil);
    const tova_pix cell_block = Block(cell, 10, 0x70);
    // The first block not yet entered is in the cell, but a table cannot be taken up in its
    // middle. The answer moves out to the block holding the table, even though that one is already
    // marked as entered.
    EXPECT_EQ(TPageEditor_FindRestartPoint(E()), holder) << "the table's parent";
    Entered(cell_block);
    const tova_pix last = Block(fRoot, 10);
    // With the cell's block entered too, the next open block stands outside any table and is
    // returned itself.
    EXPECT_EQ(TPageEditor_FindRestartPoint(E()), last);
}

TEST_F(EditorFormatTest, ABlockOfType0xB0PutsItsFloatBaseFarRight)
{
    const tova_pix block = Block(fBase, 10, 0xB0);
    TEditorFormatRequest request{};
    TEditorFormatTrav trav{};
    // Starts as 1 so that the check below proves the call wrote it.
    tova_bool moved = 1;
    ASSERT_TRUE(TPageEditor_FormatEnterBlock(E(), block, &request, &trav, &moved));
    EXPECT_EQ(Read<TEditorFloatBaseItem>(fBase).fX, 32767);
    EXPECT_FALSE(moved);
}

TEST_F(EditorFormatTest, PagePositionsAddTheOffsetsUpToTheContext)
{
    // Each level gets its own decimal place, so a level left out or added twice shows up in the
    // digits: 1 + 10 + 100 = 111 and 2 + 20 + 200 = 222.
    Edit<TEditorContextItem>(fContext, [](TEditorContextItem* r) {
        r->fX = 1;
        r->fY = 2;
    });
    Edit<TEditorFloatBaseItem>(fBase, [](TEditorFloatBaseItem* r) {
        r->fX = 10;
        r->fY = 20;
    });
    const tova_pix block = Block(fRoot, 10);
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) {
        r->fX = 100;
        r->fY = 200;
    });
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_EQ(TPageEditor_ItemPagePosition(E(), block, &x, &y), 0);
    EXPECT_EQ(x, 111);
    EXPECT_EQ(y, 222);
    x = y = 0;
    // This one stops at the float base, so only the block's own 100 is added. Either axis may be
    // null when the caller does not want it.
    TPageEditor_OffsetToFloatBase(E(), block, &x, nullptr);
    EXPECT_EQ(x, 100);
    y = 0;
    EXPECT_EQ(TPageEditor_ItemPageAxisPosition(E(), block, nullptr, &y), 0);
    EXPECT_EQ(y, 222);
    // A fixed float base stands at the scroll position.
    Edit<TEditorFloatBaseItem>(fBase, [](TEditorFloatBaseItem* r) { r->fFlag = TOVA_EDITOR_FLOATBASE_FIXED; });
    L().fScrollY = 50;
    x = y = 0;
    EXPECT_EQ(TPageEditor_ItemPagePosition(E(), block, &x, &y), 1);
    // The scroll position takes the place of the context's offset: its 2 is not in the sum, which
    // is 270. The result 1 tells the caller that the item is fixed.
    EXPECT_EQ(y, 200 + 20 + 50);
}

TEST_F(EditorFormatTest, AnAbsoluteBoxWaitsForItsContainingBlockToBeLeftTwice)
{
    // Makes the root the containing block, the one whose leaving starts the delayed boxes.
    Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fBlockFlag |= TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE; });
    (void)Block(fRoot, 30);
    const tova_pix abs_base = TPageEditor_AppendFloatBase(E(), TPageEditor_AppendContext(E(), fContext, 1, 0));
    Edit<TEditorFloatBaseItem>(abs_base, [](TEditorFloatBaseItem* r) {
        r->fFlag = uint32_t(TOVA_EDITOR_FLOATBASE_ABSOLUTE) | uint32_t(TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT);
    });
    const tova_pix abs_block = Block(abs_base, 10, 0x18);
    // The mark the first visit of the delayed box left on its containing block.
    const tova_pix mark = TPageEditor_AppendAbsoluteMark(E(), fRoot, TTree_FirstChild(&E()->fTree, fRoot));
    Edit<TEditorAbsoluteMarkItem>(mark, [&](TEditorAbsoluteMarkItem* r) { r->fBlock = abs_block; });
    TEditorFormatRequest request{};
    // Direction 1 with fPix at the root is the state of a walk about to leave the root block.
    TEditorFormatTrav trav{fRoot, 1, 1};
    tova_bool moved = 0;

    // Leaving the block with a mark in it uses up the mark, sets 0x800 for the delayed phase and
    // points the walk at the box the mark names. A true moved tells the caller to go on from trav
    // instead of the next item in the tree.
    ASSERT_TRUE(TPageEditor_FormatLeaveBlock(E(), fRoot, &trav, &moved));
    EXPECT_TRUE(moved);
    EXPECT_EQ(trav.fPix, abs_block) << "the delayed box is entered now";
    EXPECT_EQ(trav.fDirection, 0);
    EXPECT_TRUE(Read<TEditorBlockItem>(fRoot).fBlockFlag & 0x800);
    EXPECT_NE(TPageEditor_ItemTypeID(E(), TTree_FirstChild(&E()->fTree, fRoot)),
              uint32_t(TOVA_EDITOR_TYPEID_ABSOLUTEMARK));

    tova_bool skip = 1;
    ASSERT_TRUE(TPageEditor_FormatEnterFloatBase(E(), abs_base, &request, &skip));
    EXPECT_TRUE(Read<TEditorFloatBaseItem>(abs_base).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT)
        << "entered in the delayed phase it stays delayed";
    // Only leaving the float base ends the delay. With the last mark gone the walk returns to the
    // containing block, which is then left for the second time.
    ASSERT_TRUE(TPageEditor_FormatLeaveFloatBase(E(), abs_base, &request, 1, &trav));
    EXPECT_FALSE(Read<TEditorFloatBaseItem>(abs_base).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT);
    EXPECT_EQ(trav.fPix, fRoot) << "no more marks: the containing block is left again";
    EXPECT_EQ(trav.fDirection, 1);

    // No mark is left, so the phase bit is cleared and the walk goes on in its usual order. Were
    // the bit to stay, the next pass would begin in the delayed phase.
    ASSERT_TRUE(TPageEditor_FormatLeaveBlock(E(), fRoot, &trav, &moved));
    EXPECT_FALSE(moved);
    EXPECT_FALSE(Read<TEditorBlockItem>(fRoot).fBlockFlag & 0x800);
}

TEST_F(EditorFormatTest, AFullPassOutOfMemoryFailsAndHoldsNothing)
{
    for (int i = 0; i < 3; ++i)
        (void)Block(fRoot, 20);
    const int runs = Tova2FailEachAllocation(
        [&] {
            // Made inside the callable, so no attempt sees what a failed one left in the request.
            TEditorFormatRequest request{};
            return bool(TPageEditor_FormatAll(E(), &request));
        },
        nullptr);
    EXPECT_GE(runs, 0);
    TEditorFormatRequest request{};
    // After the failed attempts the same page must still format completely: 3 * 20 = 60.
    ASSERT_TRUE(TPageEditor_FormatAll(E(), &request));
    EXPECT_EQ(L().fDocHeight, 60);
}

TEST_F(EditorFormatTest, AParagraphWrappedALineAtATimeIsResumedByTheNextRuns)
{
    // A 16-pixel font gives each byte 8 pixels: "aa bb cc dd" makes four
    // lines 24 pixels wide.
    const tova_pix inline_pix = TPageEditor_NewChildInline(E(), tova_pix_nil, tova_pix_nil);
    TElementFontStyle font_request{};
    font_request.fFontSize = 16;
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(E(), tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
    layout_depot_fonts::DepotFonts fonts;
    E()->fPageDepot = fonts.Start(fPane.get());
    style.fFontHandle = TPageDepot_GetFont(E()->fPageDepot, tova_handle_nil, &font_request, 0);
    style.fLineHeight = 16;
    style.fAscent = 12;
    style.fDescent = 4;
    style.fVerticalAlignEnum = TOVA_STYLE_ENUM_BASELINE;
    tova_pix style_ref = tova_pix_nil;
    TPageEditor_StoreStyleEx(E(), &style_ref, &style);
    Edit<TEditorInlineItem>(inline_pix, [&](TEditorInlineItem* r) { r->fStyle = style_ref; });
    const tova_pix block = Block(fRoot, -1);
    Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
        r->fInline = inline_pix;
        // Room for three bytes of 8 pixels, so each line holds one word and its space.
        r->fContentWidth = 24;
    });
    const tova_pix para = TPageEditor_AppendParagraph(E(), block, tova_pix_nil);
    Edit<TEditorParagraphItem>(para, [](TEditorParagraphItem* r) {
        r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
        // No real width, so the 24 checked at the end can only have come from the pass.
        r->fWidth = -1;
    });
    const std::string text = "aa bb cc dd";
    ASSERT_NE(TPageEditor_AppendText(E(), para, tova_pix_nil, 0, inline_pix, 0, int32_t(text.size())), tova_pix_nil);
    // Lives on the stack, so the editor's pointer to it has to be cleared before the test returns.
    TEditorDocument document{};
    document.fCharSet = tova2::TOVA_CHARSET_US_ASCII;
    document.fText = tova2::tova_std_vhandle_alloc(int32_t(text.size()) + 1);
    ASSERT_TRUE(document.fText);
    std::memcpy(tova2::tova_std_vhandle_lock(document.fText), text.c_str(), text.size() + 1);
    tova2::tova_std_vhandle_unlock(document.fText);
    E()->fDocument = &document;

    TEditorFormatTrav trav{fBase, 0, 0};
    TEditorFormatRequest request{};
    request.fMode = 1;
    int runs = 0;
    bool resumed = false;
    while (trav.fPix != tova_pix_nil && runs < 50) {
        ASSERT_TRUE(TPageEditor_FormatRun(E(), &trav, &request, 0));
        ++runs;
        // Set between two runs only while the paragraph is broken off after a line. The
        // paragraph's 0x1 bit must wait for the last line, or the next run would take the
        // paragraph as finished.
        if (E()->fNextPixInParagraph != tova_pix_nil) {
            resumed = true;
            EXPECT_FALSE(Read<TEditorParagraphItem>(para).fParaFlag & 0x1) << "not formatted while resumed";
        }
    }
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(Read<TEditorParagraphItem>(para).fParaFlag & 0x1);
    // Four lines of the style's line height, 4 * 16.
    EXPECT_EQ(Read<TEditorParagraphItem>(para).fHeight, 64) << "four lines";
    EXPECT_EQ(Read<TEditorParagraphItem>(para).fWidth, 24) << "placed in its block once";
    EXPECT_EQ(Read<TEditorBlockItem>(block).fHeight, 64);
    E()->fDocument = nullptr;
    tova2::tova_std_vhandle_free(document.fText);
    E()->fPageDepot = nullptr;
    fonts.Stop();
}

TEST_F(EditorFormatTest, EnteringABlockResolvesItsWidthByItsKind)
{
    // Set by hand because the test enters single blocks and never formats the root.
    Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fContentWidth = 240; });
    // Links block and element both ways. The kind is stored in the element, so the pass can find
    // it only through the block's fElement.
    const auto bound = [&](uint32_t type, int32_t kind) {
        const tova_pix block = Block(fRoot, 10, type);
        const tova_pix element = TPageEditor_CreateElementItem(E(), tova_pix_nil, tova_pix_nil);
        TTree_ChainChildAfter(&E()->fTree, E()->fTree.fRootPix, tova_pix_nil, element);
        Edit<TEditorElementItem>(element, [&](TEditorElementItem* r) {
            r->fBox = block;
            r->fBindType = kind;
        });
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) { r->fElement = element; });
        return block;
    };
    TEditorFormatRequest request{};
    TEditorFormatTrav trav{};
    tova_bool moved = 0;
    // Flow blocks take the parent's width; block-level replaced items keep
    // theirs.
    struct Case {
        int32_t kind, width;
    } cases[] = {{1, 240}, {11, 100}, {24, 100}, {28, 100}, {32, 100}};
    for (const Case& c : cases) {
        const tova_pix block = bound(0x10, c.kind);
        ASSERT_TRUE(TPageEditor_FormatEnterBlock(E(), block, &request, &trav, &moved));
        EXPECT_EQ(Read<TEditorBlockItem>(block).fContentWidth, c.width) << c.kind;
    }
    // A floated block of kind 4 is shrunk to its content; another kind is
    // reported and only placed.
    const tova_pix floated = bound(0x11, 4);
    ASSERT_TRUE(TPageEditor_FormatEnterBlock(E(), floated, &request, &trav, &moved));
    EXPECT_TRUE(Read<TEditorBlockItem>(floated).fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    // On entry nothing of the content has been measured, so the width starts from 0 and not from
    // the 100 that Block() stored.
    EXPECT_EQ(Read<TEditorBlockItem>(floated).fContentWidth, 0);
    const tova_pix odd = bound(0x11, 7);
    // Has to exist before the call, so that it can record the assertion the unknown kind raises.
    TovaExpectAsserts asserts;
    ASSERT_TRUE(TPageEditor_FormatEnterBlock(E(), odd, &request, &trav, &moved));
    EXPECT_TRUE(asserts.Saw("tova_false"));
    EXPECT_EQ(Read<TEditorBlockItem>(odd).fContentWidth, 100);
}

TEST_F(EditorFormatTest, ATableIsLaidOutByItsOwnTwoPasses)
{
    const tova_pix holder = Block(fRoot, 10);
    const tova_pix table = TPageEditor_AppendTable(E(), holder, tova_pix_nil);
    const tova_pix row = TPageEditor_AppendRow(E(), TPageEditor_AppendTBody(E(), table, tova_pix_nil), tova_pix_nil);
    std::vector<tova_pix> cells;
    for (int i = 0; i < 2; ++i) {
        const tova_pix cell = TPageEditor_AppendCell(E(), row, tova_pix_nil);
        Edit<TEditorCellItem>(cell, [&](TEditorCellItem* r) { r->fLastWords[0] = 40 + i; });
        // Each cell has a float base of its own with the content block inside, which is why the
        // check at the end climbs two parents to get from the block to the cell.
        cells.push_back(Block(TPageEditor_AppendFloatBase(E(), cell), -1, 0x70));
    }
    const tova_pix after = Block(fRoot, 5);
    // Set beforehand so that its absence after the pass shows that finishing the table cleared it.
    E()->fEditorFlag |= TOVA_EDITOR_FLAG_CELL_PENDING;
    TEditorFormatRequest request{};
    ASSERT_TRUE(TPageEditor_FormatAll(E(), &request));
    for (const tova_pix cell_block : cells)
        EXPECT_TRUE(Read<TEditorBlockItem>(cell_block).fBlockFlag & 0x40);
    EXPECT_TRUE(Read<TEditorBlockItem>(after).fBlockFlag & 0x40) << "the pass goes on after the table";
    EXPECT_EQ(E()->fTablePass[2], -1) << "the table words are reset when the table is done";
    EXPECT_FALSE(E()->fEditorFlag & TOVA_EDITOR_FLAG_CELL_PENDING);
    // The cell's content height: its block's bottom.
    EXPECT_EQ(Read<TEditorCellItem>(TTree_Parent(&E()->fTree, TTree_Parent(&E()->fTree, cells[1]))).fContentHeight,
              Read<TEditorBlockItem>(cells[1]).fY + Read<TEditorBlockItem>(cells[1]).fHeight);
}

}  // namespace
