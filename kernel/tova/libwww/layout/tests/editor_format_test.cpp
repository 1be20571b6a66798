// Formatting contexts: a parsed page formatted whole and in time slices, restarts by dirty
// marks at their restart points, and positioned boxes in their containing blocks.
#include "tova/libwww/layout/tests/editor_format_support.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"

namespace {

// A page of `paragraphs` one-line paragraphs, taller than the view.
std::string TallPage(int paragraphs)
{
    std::string page = "<html><body>";
    for (int i = 0; i < paragraphs; ++i) page += "<p>a paragraph of the tall page</p>";
    return page + "</body></html>";
}

TEST_F(EditorFormatTest, SlicesOfNoTimeGiveTheGeometryOfOneWholeFormat)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    const std::string whole = Geometry();
    EXPECT_NE(whole.find("P"), std::string::npos);
    EXPECT_GT(fLayout.fCanvasHeight, 40);

    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;  // every slice still handles one item
    EXPECT_GT(Slices(), 20);
    EXPECT_EQ(Geometry(), whole);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

// The end of the page while a walk stands between two slices does not count
// as formatted: the view would be finished before the rest of the page is
// laid out, and never drawn again (a deeply nested page lost its end).
TEST_F(EditorFormatTest, APageEndedBetweenSlicesIsFormattedOnlyOnceTheWalkHasCaughtUp)
{
    Lay(kPage);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    ASSERT_EQ(fEditor.fDirtyContexts, 0);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;  // every slice handles one item
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    TPageEditor_FinishPage(&fEditor);
    EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_GT(Slices(), 1);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

TEST_F(EditorFormatTest, DirtyContextsCountDownOnlyWhenAllTheirContentIsFormatted)
{
    Lay(kPage);
    Finish();
    EXPECT_GT(fEditor.fDirtyContexts, 0);
    fClass.fEditorMaxStayTimeFG = 0;
    int slices = 0;
    while (TPageEditor_FormatSlice(&fEditor) == 0) {
        ++slices;
        // The page counts as formatted only once nothing appended waits and the walk has ended.
        if (fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE) {
            EXPECT_EQ(fEditor.fDirtyContexts, 0);
            EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
        }
        ASSERT_LT(slices, 10000);
    }
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

TEST_F(EditorFormatTest, AMarkAheadOfTheWalkLeavesItAloneAndOneBehindRewindsIt)
{
    Lay(kPage);
    Finish();
    fClass.fEditorMaxStayTimeFG = 0;
    // Marks wait while a float sizes itself in slices: the walk goes on past it first.
    for (int i = 0; i < 12 || (fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS); ++i)
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    const tova_pix walked = StateOf(RootContext()).fWalk.fPix;
    ASSERT_NE(walked, tova_pix_nil);

    // The last paragraph lies ahead of the walk.
    tova_pix last_paragraph = tova_pix_nil;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH) last_paragraph = pix;
        return 0;
    });
    TPageEditor_MarkDirty(&fEditor, last_paragraph, 0);
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_DIRTY);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    // It went on from where it stood, and the mark is taken.
    const tova_pix root_block = Get<TEditorElement>(fEditor.fElementRoot).fBox;
    const tova_pix after = StateOf(RootContext()).fWalk.fPix;
    EXPECT_NE(after, root_block);
    EXPECT_NE(after, Get<TEditorContext>(RootContext()).fFloatBase);
    EXPECT_FALSE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_DIRTY);

    // The first paragraph lies behind it: the walk starts again there, not at the float base.
    const tova_pix first_paragraph = TPageEditor_WalkDown(&fEditor, root_block, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    while (fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_NE(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    TPageEditor_MarkDirty(&fEditor, first_paragraph, 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    // Its wrapping took the slice: the walk stands in it, to go on there.
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, first_paragraph);
    EXPECT_EQ(StateOf(RootContext()).fNextPixInParagraph, first_paragraph);
    EXPECT_EQ(Slices() > 1, true);
}

TEST_F(EditorFormatTest, AnInvalidatedContextStartsAgainAtItsFloatBase)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    fClass.fEditorMaxStayTimeFG = 0;
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    // The float base was entered: the walk stands at its principal block.
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, Get<TEditorElement>(fEditor.fElementRoot).fBox);
    EXPECT_FALSE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
}

// A hostile page's nest of stacking contexts, far deeper than a small stack
// holds one frame a level, is marked, reset, formatted and measured to its
// deepest context.
TEST_F(EditorFormatTest, ContextsNestedFarDeeperThanAPageNeedsAreWalkedWithoutRunningTheStackOut)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    const std::string whole = Geometry();
    const int32_t width = fLayout.fCanvasWidth, height = fLayout.fCanvasHeight;
    const tova_pix block = Get<TEditorElement>(fEditor.fElementRoot).fBox;
    tova_pix context = RootContext();
    for (int32_t i = 0; i < 8000; ++i) {
        context = TPageEditor_NewBlockContext(&fEditor, context, 1, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true, block);
        ASSERT_NE(context, tova_pix_nil) << i;
    }
    // At the bottom of the nest, a relative inline's area reaching below the page.
    const tova_pix inline_context = TPageEditor_NewInlineContext(&fEditor, context, 0, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil,
                                                                 tova_true, block, TEditorItem_NewInline(&fEditor));
    ASSERT_NE(inline_context, tova_pix_nil);
    Change<TEditorInlineContext>(inline_context, [&](TEditorInlineContext* c) { c->fArea = TRect{0, height, 10, 30}; });
    fLayout.fFlags |= TOVA_LAYOUT_CANVAS_PENDING;
    OnSmallStack([&] {
        TPageEditor_InvalidateContextTree(&fEditor, RootContext());
        EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
        TPageEditor_ResetContextStates(&fEditor, RootContext());
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));
    });
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fLayout.fCanvasWidth, width);
    EXPECT_EQ(fLayout.fCanvasHeight, height + 30);
}

// A walk that stood halfway and appended content still waiting: after the
// reset the state holds no item, the waiting count is given back, and the
// next slice starts again at the float base and formats the page whole.
TEST_F(EditorFormatTest, AResetContextForgetsItsWalkAndFormatsAgainFromItsFloatBase)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    const std::string whole = Geometry();
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;
    for (int i = 0; i < 8; ++i) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_NE(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    TPageEditor_MarkAppendDirty(&fEditor, Get<TEditorElement>(fEditor.fElementRoot).fBox);
    ASSERT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_APPENDED);
    const int32_t waiting = fEditor.fDirtyContexts;

    TPageEditor_ResetFormatContexts(&fEditor, RootContext());
    const TPageEditorFormatCtx reset = StateOf(RootContext());
    EXPECT_EQ(reset.fWalk.fPix, tova_pix_nil);
    EXPECT_EQ(reset.fNextPixInParagraph, tova_pix_nil);
    EXPECT_EQ(reset.fFlag, uint32_t(TOVA_EDITOR_FORMATCTX_NEEDFORMAT));
    EXPECT_EQ(fEditor.fDirtyContexts, waiting - 1);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, Get<TEditorElement>(fEditor.fElementRoot).fBox);
    fClass.fEditorMaxStayTimeFG = -1;
    Slices();
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
}

TEST_F(EditorFormatTest, AFixedBoxNeverWidensTheCanvas)
{
    Lay("<html><body><p>short</p><header>fixed</header></body></html>");
    Finish();
    // The fixed box is far wider than the view.
    tova_pix fixed_block = tova_pix_nil;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
            Get<TEditorBlock>(pix).fBlockType == 0x18 && !fixed_block)
            fixed_block = pix;
        return 0;
    });
    ASSERT_NE(fixed_block, tova_pix_nil);
    Restyle(Get<TEditorBlock>(fixed_block).fElement,
            {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_FIXED}},
            {{TOVA_STYLE_NAME_WIDTH, 1000}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Get<TEditorBlock>(fixed_block).fWidth, 1000);
    EXPECT_LE(fLayout.fCanvasWidth, fLayout.fViewWidth);
    EXPECT_EQ(fLayout.fFixedPosLayers, 1);
}

TEST_F(EditorFormatTest, AWidthPassOfNoTimeStillHandlesOneItemPerCall)
{
    Lay("<html><body><div><aside>one two three</aside>text</div></body></html>");
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    TTreeTraverse walk{tova_pix_nil, 0, 0};
    int32_t calls = 0;
    while (TPageEditor_SizeSubtree(&fEditor, &walk, base, 0) == 0) {
        EXPECT_NE(walk.fPix, tova_pix_nil);  // it stands where the next call goes on
        ASSERT_LT(++calls, 100);
    }
    // Enter and leave the float base, its block and its paragraph: one step each.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(walk.fPix, tova_pix_nil);
    int32_t minimum = 0, maximum = 0;
    ASSERT_TRUE(TPageEditor_FloatWidths(&fEditor, base, &minimum, &maximum));
    EXPECT_EQ(minimum, 40);   // "three"
    EXPECT_EQ(maximum, 104);  // the whole text
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & 0x80);

    // Laid out in three lines, the content measures the same again.
    StyleWidth(TTree_FirstChild(&fEditor.fTree, base), 40);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    ASSERT_EQ(Get<TEditorParagraph>(Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0)).fHeight, 30);
    walk = {tova_pix_nil, 0, 0};
    EXPECT_EQ(TPageEditor_SizeSubtree(&fEditor, &walk, base, -1), 1);
    ASSERT_TRUE(TPageEditor_FloatWidths(&fEditor, base, &minimum, &maximum));
    EXPECT_EQ(minimum, 40);
    EXPECT_EQ(maximum, 104);
}

TEST_F(EditorFormatTest, APageWithoutContextsIsIdleOnceItIsFinished)
{
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    Finish();
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
}

// What a slice answers before it formats anything, and what it leaves
// unformatted: formatting blocked, a suspended window, a window without
// progressive display while the page still arrives, a pane that shows nothing.
TEST_F(EditorFormatTest, ASliceFormatsNothingWhileItsWindowOrPaneHoldsFormattingBack)
{
    Lay(kPage);
    TBrowserWindow window{};
    fPane.fWindow = &window;
    const int32_t waiting = fEditor.fDirtyContexts;
    ASSERT_GT(waiting, 0);
    struct Row {
        const char* fName;
        uint32_t fEditorFlag, fWindowFlags;
        bool fWithoutContent;
        int32_t fAnswer;
    } const rows[] = {
        {"formatting blocked", TOVA_EDITOR_FORMAT_BLOCKED, 0, false, 0},
        {"suspended window", 0, kBrowserWindow_Suspended, false, 1},
        {"no progressive display", 0, kBrowserWindow_NoProgressiveDisplay, false, 0},
        {"pane without content", 0, 0, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fEditor.fEditorFlag |= row.fEditorFlag;
        window.fWindowFlags = row.fWindowFlags;
        fPane.fHasContent = row.fWithoutContent ? 0 : 1;
        EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), row.fAnswer);
        EXPECT_EQ(fEditor.fDirtyContexts, waiting);
        EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
        fEditor.fEditorFlag &= ~row.fEditorFlag;
    }
    // Without progressive display the finished page is formatted whole in
    // one slice, whatever the time slice.
    window.fWindowFlags = kBrowserWindow_NoProgressiveDisplay;
    fPane.fHasContent = 1;
    fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 0;
    Finish();
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    const std::string sliced = Geometry();
    fPane.fWindow = nullptr;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Geometry(), sliced);
}

// A slice that runs out of memory ends every walk, counts the page as
// formatted as far as it got, and formats it again only once it is marked.
TEST_F(EditorFormatTest, ASliceThatRunsOutOfMemoryLeavesThePageAsFarAsItGotUntilItIsMarkedAgain)
{
    // The second page fails while its table is sized in slices.
    for (const char* page : {kPage, "<html><body><table><tr><td>one cell</td><td>two</td></tr></table></body></html>"}) {
    SCOPED_TRACE(page);
    fPage.Clear();
    TPageEditor_Finalize(&fEditor);
    ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    ASSERT_NO_FATAL_FAILURE(LayFormatted(page));
    const std::string whole = Geometry();
    bool failed_once = false;
    for (int n = 1; n < 400 && !failed_once; ++n) {
        SCOPED_TRACE(n);
        TPageEditor_InvalidateContextTree(&fEditor, RootContext());
        fEditor.fEditorFlag &= ~uint32_t(TOVA_EDITOR_FORMATAPPENDEDDONE);
        const int32_t answer = RunFailingAt(n, [&] { return TPageEditor_FormatSlice(&fEditor); }, &failed_once);
        if (!failed_once) {
            Slices();
            continue;
        }
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
        EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
        EXPECT_EQ(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
        EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS);
        EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);  // nothing marked: idle
        TPageEditor_InvalidateContextTree(&fEditor, RootContext());
        Slices();
        EXPECT_EQ(Geometry(), whole);
    }
    EXPECT_TRUE(failed_once);
    }
}

// A paragraph whose wrap runs out of memory keeps the lines made before, and
// the blocks above it reach down to them: a page that filled the memory in
// its one long paragraph was drawn blank.
TEST_F(EditorFormatTest, LinesWrappedBeforeTheMemoryRanOutReachTheBlocksAboveTheirParagraph)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 40; ++i) page += "<a href=\"/p\">link number</a><br>";
    page += "</body></html>";
    const auto first_paragraph = [&] {
        return TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
        });
    };
    ASSERT_NO_FATAL_FAILURE(LayFormatted(page));
    const int32_t whole = Get<TEditorParagraph>(first_paragraph()).fHeight;
    bool cut = false;
    for (int n = 1; n < 3000 && !cut; ++n) {
        SCOPED_TRACE(n);
        StartAgain();
        Lay(page);
        Finish();
        bool failed = false;
        const tova_bool formatted = RunFailingAt(n, [&] { return TPageEditor_FormatAll(&fEditor); }, &failed);
        ASSERT_TRUE(failed) << "the page formatted whole before any failure came";
        const tova_pix paragraph = first_paragraph();
        if (!paragraph) continue;
        const TEditorParagraph p = Get<TEditorParagraph>(paragraph);
        // Only a wrap cut after some of its lines is looked at.
        if (p.fY == INT_MIN || p.fHeight < 24 || p.fHeight >= whole) continue;
        cut = true;
        EXPECT_FALSE(formatted);  // the page still ends as one that ran out of memory
        int32_t bottom = p.fY + p.fHeight;
        for (tova_pix block = TTree_Parent(&fEditor.fTree, paragraph);
             TPageEditor_ItemTypeID(&fEditor, block) == TOVA_EDITOR_TYPEID_BLOCK;
             block = TTree_Parent(&fEditor.fTree, block)) {
            const TEditorBlock b = Get<TEditorBlock>(block);
            EXPECT_GE(b.fHeight, bottom);
            bottom = b.fY + b.fHeight;
        }
    }
    EXPECT_TRUE(cut);
}

// What follows the slices that formatted a page: the scroll bars it needs,
// the position the view was to take, the view kept inside the canvas; a
// suspended window leaves all of it for later.
TEST_F(EditorFormatTest, SlicesThatFormatAPageUpdateItsBarsAndTakeThePendingPosition)
{
    const std::string tall = TallPage(30);
    Lay(tall);
    Finish();
    TPageLayout_SetPendingScroll(&fLayout, 0, -1, 50, -1);
    Slices();
    EXPECT_GT(fLayout.fCanvasHeight, fLayout.fViewHeight);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_EQ(fLayout.fScrollY, 50);

    // An idle slice brings a view past the end back and shows the bars again.
    fLayout.fScrollY = 100000;
    fLayout.fFlags &= ~uint32_t(TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    EXPECT_EQ(fLayout.fScrollY, fLayout.fCanvasHeight - fLayout.fViewHeight);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);

    // Bars shown that the page no longer needs are hidden by an idle slice.
    const int32_t canvas = fLayout.fCanvasHeight;
    fLayout.fCanvasHeight = fLayout.fViewHeight;
    fLayout.fScrollY = 0;
    ASSERT_TRUE(TPageLayout_ScrollbarsStale(&fLayout));
    fEditor.fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE;
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    fLayout.fCanvasHeight = canvas;

    TBrowserWindow window{};
    window.fWindowFlags = kBrowserWindow_Suspended;
    fPane.fWindow = &window;
    fLayout.fFlags &= ~uint32_t(TOVA_LAYOUT_VBAR_SHOWN);
    TPageLayout_SetPendingScroll(&fLayout, 0, -1, 20, -1);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_NE(fLayout.fScrollY, 20);
    fPane.fWindow = nullptr;
}

// A position the view is to take waits while the canvas is too short to
// show it and the page still formats; it is taken once the canvas shows it.
TEST_F(EditorFormatTest, APendingPositionWaitsForTheCanvasThatShowsIt)
{
    const std::string tall = TallPage(40);
    Lay(tall);
    Finish();
    fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 0;  // one item a slice: the canvas grows slowly
    TPageLayout_SetPendingScroll(&fLayout, 0, -1, 200, -1);
    bool waited = false;
    for (int n = 0; n < 100000 && TPageEditor_FormatSlice(&fEditor) == 0; ++n) {
        if (fLayout.fCanvasHeight > 0 && fLayout.fCanvasHeight - fLayout.fViewHeight < 200) {
            EXPECT_EQ(fLayout.fScrollY, 0);
            EXPECT_TRUE(fLayout.fPendingSet & 0x1);
            waited = true;
        }
    }
    EXPECT_TRUE(waited);
    ASSERT_GE(fLayout.fCanvasHeight - fLayout.fViewHeight, 200);
    EXPECT_EQ(fLayout.fScrollY, 200);
    EXPECT_FALSE(fLayout.fPendingSet & 0x1);
}

// A slice with time left goes on to the next context that needs it. The
// search for the next context goes on from the last one, through its
// children, its siblings and those of the contexts around it: whatever
// order the contexts stand in (boxes side by side, each with boxes of its
// own, stacked below the page, among it and above it by their z-index, or
// inside a relative inline that became a stacking context), the slice
// formats every one that needs it.
TEST_F(EditorFormatTest, ASliceWithTimeLeftFormatsEveryContextThatNeedsIt)
{
    // A nav has no z-index; a section stacks above the page, an article
    // below it, and a main is a relative block above both; an em is a
    // relative inline.
    const DocumentStyles absolute = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK},
                                     {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}};
    fOwnSheet["section"] = fOwnSheet["article"] = absolute;
    fOwnSheet["main"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    fOwnSheet["em"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    fOwnLengths["section"] = {{TOVA_STYLE_NAME_Z_INDEX, 2}, {TOVA_STYLE_NAME_LEFT, 100}};
    fOwnLengths["article"] = {{TOVA_STYLE_NAME_Z_INDEX, -1}, {TOVA_STYLE_NAME_LEFT, 60}};
    fOwnLengths["main"] = {{TOVA_STYLE_NAME_Z_INDEX, 3}};
    const struct {
        const char* fBody;
        const char* fContexts;  // the context tree it makes, in the order the search goes
        bool fInlineStacks = false;  // the em is given a z-index once laid out, as a script would
    } pages[] = {
        {"<p>first</p><nav>placed</nav><p>last</p>", "CONTEXT(CONTEXT)"},
        {"<nav>a<nav>b</nav></nav><section>c<nav>d</nav></section><article>e<nav>f</nav></article>",
         "CONTEXT(CONTEXT(CONTEXT),CONTEXT,CONTEXT,CONTEXT(CONTEXT))"},
        {"<article>e<nav>f</nav></article><section>c<nav>d</nav></section><nav>a<nav>b</nav></nav>",
         "CONTEXT(CONTEXT(CONTEXT),CONTEXT,CONTEXT,CONTEXT(CONTEXT))"},
        {"<section>c<article>e</article><nav>d</nav></section><main>m<section>s</section><nav>n</nav></main>"
         "<nav>a</nav>",
         "CONTEXT(CONTEXT,CONTEXT(CONTEXT,CONTEXT),BLOCKCONTEXT(CONTEXT,CONTEXT))"},
        {"<main>m<article>e<nav>f</nav></article></main><nav>a</nav><section>c<section>s<nav>d</nav></section></section>",
         "CONTEXT(CONTEXT,CONTEXT(CONTEXT(CONTEXT)),BLOCKCONTEXT(CONTEXT(CONTEXT)))"},
        // Stacking, the relative inline gathers the box inside it.
        {"<nav>a</nav><p>x<em>y<nav>z</nav></em></p><nav>w</nav>", "CONTEXT(CONTEXT,CONTEXT,INLINECONTEXT(CONTEXT))", true},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.fBody);
        StartAgain();
        Lay(std::string("<html><body>") + page.fBody + "</body></html>");
        Finish();
        if (page.fInlineStacks) {
            const tova_pix em = Get<TEditorInlineContext>(Nth(TOVA_EDITOR_TYPEID_INLINECONTEXT, 0)).fCtx.fElement;
            Restyle(em, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}},
                    {{TOVA_STYLE_NAME_Z_INDEX, 1}});
            ASSERT_TRUE(TPageEditor_RestyleZOrder(&fEditor, em, tova_false));
        }
        ASSERT_EQ(Contexts(RootContext()), page.fContexts);
        std::vector<tova_pix> contexts;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_CONTEXT) contexts.push_back(pix);
            return 0;
        });
        ASSERT_GE(contexts.size(), 2u);
        fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 100000;
        EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
        const std::string sliced = Geometry();
        for (tova_pix context : contexts) {
            EXPECT_EQ(StateOf(context).fWalk.fPix, tova_pix_nil);
            EXPECT_FALSE(StateOf(context).fFlag & (TOVA_EDITOR_FORMATCTX_APPENDED | TOVA_EDITOR_FORMATCTX_NEEDFORMAT));
        }
        EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
        EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
        TPageEditor_InvalidateContextTree(&fEditor, RootContext());
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        EXPECT_EQ(Geometry(), sliced);
    }
}

// A relative inline's context goes into the stacking context its inline
// ancestors give: one of an integer z-index holds the relative inlines
// inside it, so that a later sibling of a higher z-index paints over the
// whole of it; one of z-index auto holds none.
TEST_F(EditorFormatTest, ARelativeInlineStacksInsideTheRelativeInlineAroundIt)
{
    const DocumentStyles relative = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE},
                                     {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    fOwnSheet["b"] = fOwnSheet["i"] = fOwnSheet["em"] = fOwnSheet["span"] = relative;
    fOwnLengths["b"] = {{TOVA_STYLE_NAME_Z_INDEX, 0}};
    fOwnLengths["i"] = {{TOVA_STYLE_NAME_Z_INDEX, 5}};
    fOwnLengths["em"] = {{TOVA_STYLE_NAME_Z_INDEX, 1}};
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    fOwnLengths["section"] = {{TOVA_STYLE_NAME_Z_INDEX, 2}};
    const struct {
        const char* fBody;
        const char* fContexts;
    } pages[] = {
        {"<section><p>x<i>y</i></p></section><p><em>z</em></p>", "CONTEXT(INLINECONTEXT,BLOCKCONTEXT(INLINECONTEXT))"},
        {"<p><b>x<i>y</i></b><em>z</em></p>", "CONTEXT(INLINECONTEXT(INLINECONTEXT),INLINECONTEXT)"},
        {"<p><b>x<span>s<i>y</i></span></b><em>z</em></p>",
         "CONTEXT(INLINECONTEXT(INLINECONTEXT,INLINECONTEXT),INLINECONTEXT)"},
        {"<p><span>x<i>y</i></span><em>z</em></p>", "CONTEXT(INLINECONTEXT,INLINECONTEXT,INLINECONTEXT)"},
        {"<p><i>y</i>x<b>w</b></p>", "CONTEXT(INLINECONTEXT,INLINECONTEXT)"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.fBody);
        StartAgain();
        Lay(std::string("<html><body>") + page.fBody + "</body></html>");
        EXPECT_EQ(Contexts(fEditor.fContextRoot), page.fContexts);
    }
}


// Resetting the context states gives back a table being sized in slices and
// keeps the marks, so that the context is formatted again.
TEST_F(EditorFormatTest, AResetOfTheContextStatesGivesBackATableBeingSized)
{
    Lay("<html><body><table><tr><td>one cell</td><td>two cells</td></tr></table></body></html>");
    Finish();
    fClass.fEditorMaxStayTimeFG = 0;
    for (int i = 0; i < 1000 && !(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS); ++i)
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS);
    ASSERT_NE(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
    TPageEditor_MarkDirty(&fEditor, Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0), 0);
    TPageEditor_ResetContextStates(&fEditor, RootContext());
    EXPECT_EQ(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS);
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_DIRTY);
    fClass.fEditorMaxStayTimeFG = 100000;
    Slices();
    EXPECT_NE(Geometry().find("P"), std::string::npos);
}

TEST_F(EditorFormatTest, APositionedBoxSolvesItsEquationsInItsContainingBlock)
{
    Lay("<html><body><div>text<nav>positioned words</nav></div></body></html>");
    Finish();
    const tova_pix nav = FirstBlock(0x18);
    ASSERT_NE(nav, tova_pix_nil);
    const tova_pix element = Get<TEditorBlock>(nav).fElement;
    const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
    const tova_pix containing = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    ASSERT_NE(containing, tova_pix_nil);
    const int32_t positioned = TOVA_STYLE_NAME_POSITION, display = TOVA_STYLE_NAME_DISPLAY;

    // left 10 and width 100: right is what is left over.
    Restyle(element, {{display, TOVA_STYLE_ENUM_BLOCK}, {positioned, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_LEFT, 10}, {TOVA_STYLE_NAME_WIDTH, 100}, {TOVA_STYLE_NAME_TOP, 5}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const int32_t W = Get<TEditorBlock>(containing).fWidth;
    ASSERT_GT(W, 100);
    EXPECT_EQ(Get<TEditorBlock>(nav).fWidth, 100);
    const auto inside = PagePosition(containing);
    EXPECT_EQ(PagePosition(nav), std::make_pair(inside.first + 10, inside.second + 5));
    EXPECT_FALSE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING);

    // Both sides auto with a width: centred in the containing block.
    Restyle(element, {{display, TOVA_STYLE_ENUM_BLOCK}, {positioned, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_WIDTH, 100}, {TOVA_STYLE_NAME_TOP, 0}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(PagePosition(nav).first, inside.first + (W - 100) / 2);

    // Anchored at the bottom: it stands its own height above the containing
    // block's bottom, which for the block that spans the pane is the view's,
    // however short the page.
    Restyle(element, {{display, TOVA_STYLE_ENUM_BLOCK}, {positioned, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_LEFT, 0}, {TOVA_STYLE_NAME_BOTTOM, 3}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const TEditorBlock box = Get<TEditorBlock>(nav);
    EXPECT_GT(box.fHeight, 0);
    ASSERT_EQ(Get<TEditorBlock>(containing).fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK, TOVA_EDITOR_BOX_DISPLAY_ROOT);
    ASSERT_GT(fLayout.fViewHeight, Get<TEditorBlock>(containing).fHeight);
    EXPECT_EQ(PagePosition(nav).second + box.fHeight, inside.second + fLayout.fViewHeight - 3);
    // Its automatic width shrank to its content's widest line.
    int32_t widest = 0;
    TPageEditor_WalkDown(&fEditor, nav, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH)
            (void)TPageEditor_MeasureParagraphWidths(&fEditor, pix, nullptr, nullptr, &widest, nullptr);
        return 0;
    });
    EXPECT_GT(widest, 0);
    EXPECT_EQ(box.fWidth, widest);
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_SIZESITSELF);
}

// A positioned box's percentage text-indent is of its containing block, as
// its other percentages are, not of its own width.
TEST_F(EditorFormatTest, APositionedBoxsPercentageIndentIsOfItsContainingBlock)
{
    Lay("<html><body><div>text<nav>positioned words</nav></div></body></html>");
    Finish();
    const tova_pix nav = FirstBlock(0x18);
    ASSERT_NE(nav, tova_pix_nil);
    const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
    const tova_pix containing = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    ASSERT_NE(containing, tova_pix_nil);
    SetComputedStyle(Get<TEditorBlock>(nav).fElement, Written([](TStyleWriter* w) {
                         TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
                         TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_POSITION, 0, TOVA_STYLE_ENUM_ABSOLUTE);
                         TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 100);
                         TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_TEXT_INDENT, TOVA_STYLE_UNIT_PERCENT,
                                               TOVA_STYLE_ENUM_ANON, 10000);
                     }));
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const int32_t W = Get<TEditorBlock>(containing).fWidth;
    ASSERT_GT(W, 100);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(&fEditor, nav);
    EXPECT_EQ(box->fTextIndent, W / 10);
    TPageEditor_UnlocateBlockBoxStyle(&fEditor, nav);
}

TEST_F(EditorFormatTest, APositionedBoxWithoutOffsetsStandsWhereItsMarkIs)
{
    // On the second line of its paragraph, where its mark stands: after "more".
    EXPECT_EQ(StaticPlace("<html><body><div>text<br>more<nav>positioned</nav></div></body></html>"),
              std::make_pair(32, 10));
}

// A mark in the middle of a line gives its box the place after the words before it.
TEST_F(EditorFormatTest, APositionedBoxWithoutOffsetsInTheMiddleOfALineStandsAfterTheWordsBeforeIt)
{
    EXPECT_EQ(StaticPlace("<html><body><div>ab<nav>positioned</nav>cd</div></body></html>"), std::make_pair(16, 0));
}

// The space that ends a line is trimmed from it: a positioned box whose mark
// stood after that space stands where the line's words end.
TEST_F(EditorFormatTest, APositionedBoxAfterATrimmedSpaceStandsWhereTheLinesWordsEnd)
{
    EXPECT_EQ(StaticPlace("<html><body><div>aaaa <nav>positioned</nav><br>bbbb</div></body></html>"),
              std::make_pair(32, 0));
    // At the end of the paragraph, after an inline closed after the space.
    StartAgain();
    EXPECT_EQ(StaticPlace("<html><body><div><span>aaaa </span><nav>positioned</nav></div></body></html>"),
              std::make_pair(32, 0));
}

// So does the end edge of an inline box closed after it: its background stops at the words.
TEST_F(EditorFormatTest, AnInlineClosedAfterATrimmedSpaceEndsWhereTheLinesWordsEnd)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><div><span>aaaa </span><br>bbbb</div></body></html>"));
    const tova_pix close = Nth(TOVA_EDITOR_TYPEID_CLOSEINLINE, 0);
    ASSERT_NE(close, tova_pix_nil);
    EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fX, 32) << Geometry();
    const tova_pix open = Nth(TOVA_EDITOR_TYPEID_OPENINLINE, 0);
    ASSERT_NE(open, tova_pix_nil);
    EXPECT_EQ(Get<TEditorOpenInline>(open).fBackgroundEnd, 32);
}

TEST_F(EditorFormatTest, AContainingBlockFormattedAgainFormatsTheBoxesThatDependOnItAfterIt)
{
    Lay("<html><body><div>text<nav>positioned</nav></div></body></html>");
    Finish();
    const tova_pix nav = FirstBlock(0x18);
    ASSERT_NE(nav, tova_pix_nil);
    Restyle(Get<TEditorBlock>(nav).fElement,
            {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_LEFT, 10}, {TOVA_STYLE_NAME_RIGHT, 10}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING);
    const tova_pix context = Get<TEditorFloatBase>(base).fContext;
    EXPECT_FALSE(StateOf(context).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    // The root context formatted again leaves the containing block: the
    // positioned box's context needs format, and the slices do it.
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    Change<TEditorContext>(context, [](TEditorContext* c) { c->fFormatCtx.fFlag &= ~TOVA_EDITOR_FORMATCTX_NEEDFORMAT; });
    fClass.fEditorMaxStayTimeFG = 0;
    while (StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT || StateOf(RootContext()).fWalk.fPix)
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_TRUE(StateOf(context).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    Slices();
    EXPECT_FALSE(StateOf(context).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    const tova_pix containing = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    EXPECT_EQ(Get<TEditorBlock>(nav).fWidth, Get<TEditorBlock>(containing).fWidth - 20);
}

TEST_F(EditorFormatTest, AMarkRestartsAtTheBoxAroundTheEarliestUnformattedItem)
{
    Lay("<html><body><p>first words</p><div>left<aside>floating words here</aside>and text beside it</div>"
        "<p>a last paragraph</p></body></html>");
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const std::string whole = Geometry();
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), tova_pix_nil);

    // A paragraph of the flow restarts at itself.
    tova_pix last = tova_pix_nil;
    for (int n = 0; Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, n); ++n) last = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, n);
    ASSERT_NE(last, tova_pix_nil);
    TPageEditor_MarkDirty(&fEditor, last, 0);
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), last);

    // A paragraph inside a float restarts at the float, which sizes itself by its content.
    const tova_pix float_base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(float_base, tova_pix_nil);
    const tova_pix in_float = TPageEditor_WalkDown(&fEditor, float_base, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    TPageEditor_MarkDirty(&fEditor, in_float, 0);
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), float_base);

    // The walk starts there, the float bands keep only the floats before it,
    // and the page comes out as formatted whole.
    // The float measures its content first, a step a slice.
    fClass.fEditorMaxStayTimeFG = 0;
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, float_base);
    EXPECT_EQ(StateOf(RootContext()).fTopTablePix, float_base);
    const int slices = Slices();
    EXPECT_EQ(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
    EXPECT_EQ(Geometry(), whole);
    // Far fewer steps than the whole page takes with the same change.
    TPageEditor_MarkDirty(&fEditor, in_float, 0);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    EXPECT_LT(slices, Slices());
    EXPECT_EQ(Geometry(), whole);

    // Content that comes into the float while it measures is measured with it.
    TPageEditor_MarkDirty(&fEditor, in_float, 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_EQ(StateOf(RootContext()).fTopTablePix, float_base);
    TPageEditor_MarkAppendDirty(&fEditor, in_float);
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE);
    Slices();
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);

    // A block marked itself restarts at itself.
    const tova_pix div = TTree_Parent(&fEditor.fTree, float_base);
    TPageEditor_MarkDirty(&fEditor, div, 0);
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), div);
    Slices();
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), tova_pix_nil);
    EXPECT_EQ(Geometry(), whole);
}

TEST_F(EditorFormatTest, ContentAppendedBehindARunningWalkIsFormatted)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><p>one</p><p>two</p><p>three</p></body></html>"));
    const std::string whole = Geometry();
    // The walk stands past the first paragraph when the first one changes
    // and something is appended: the walk goes back to it.
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;
    const tova_pix first = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix third = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 2);
    while (StateOf(RootContext()).fWalk.fPix != third) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    Change<TEditorParagraph>(first, [](TEditorParagraph* p) { p->fParaFlag &= ~TOVA_EDITOR_PARA_WRAPPED; });
    TPageEditor_MarkAppendDirty(&fEditor, first);
    // What was only appended does not rewind a running walk: it goes on to
    // its end, and the next search takes it back to what it did not reach.
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_NE(StateOf(RootContext()).fWalk.fPix, first);
    while (StateOf(RootContext()).fWalk.fPix) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, first);
    Slices();
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
}

}  // namespace


// Each kind of table has its box sized by one step only: the block of a
// floated or inline table by the table's entry step, that of a positioned
// table by its positioned computation on entry, never its wrapper.
TEST(EditorEntryRowTest, EachTableKindIsSizedByOneStep)
{
    using Box = TPageEditorEntryBox;
    const struct {
        const char* fName;
        int32_t fBlockType, fBoxCode;
        Box fBox;
    } rows[] = {
        {"an inline table's block", 32, TOVA_EDITOR_BIND_INLINETABLE, Box::kTableStep},
        {"a table floated left", 17, TOVA_EDITOR_BIND_FLOATTABLE, Box::kTableStep},
        {"a table floated right", 18, TOVA_EDITOR_BIND_FLOATTABLE, Box::kTableStep},
        {"an absolute table's block", 24, TOVA_EDITOR_BIND_POSITIONEDTABLE, Box::kPositionedTable},
        {"a fixed table's block", 28, TOVA_EDITOR_BIND_POSITIONEDTABLE, Box::kPositionedTable},
        {"the wrapper of a positioned table", 96, TOVA_EDITOR_BIND_POSITIONEDTABLE, Box::kNone},
        {"the wrapper of a floated table", 96, TOVA_EDITOR_BIND_FLOATTABLE, Box::kNone},
        {"the wrapper of a table in the flow", 96, TOVA_EDITOR_BIND_TABLE, Box::kNone},
        {"an absolute block", 24, TOVA_EDITOR_BIND_POSITIONEDBLOCK, Box::kPositioned},
        {"a floated block", 17, TOVA_EDITOR_BIND_FLOATBLOCK, Box::kFloatWidth},
        {"an inline block", 32, TOVA_EDITOR_BIND_INLINEBLOCK, Box::kFloatWidth},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(int(TPageEditor_EntryBoxOf(row.fBlockType, row.fBoxCode)), int(row.fBox));
    }
}
