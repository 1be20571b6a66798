// Browser panes: limits, the tree walk, reset and disposal, scales and titles.
#include <cstring>
#include <string>

#include "tova/libwww/browser/tests/browser_pane_test_support.h"

using namespace browser_pane_test;

namespace {

// The fixture adds nothing to PaneTest but a suite name, and FrameSetTest below builds on it. The
// tests work on fRoot, the root pane of fWindow, and grow the tree with Child, which returns null
// when a pane is refused.
class BrowserPaneTest : public PaneTest {};

TEST_F(BrowserPaneTest, TheEleventhPaneInTheBrowserIsRefused)
{
    TBrowserWindow* other = NewWindow();
    ASSERT_NE(other, nullptr);
    // Two root panes and seven children make nine, so the check for one more still passes. The
    // child made under fRoot is the tenth, and after it both windows are refused: the count runs
    // over the browser's panes, not over one window's.
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(Child(other->fRootPane), nullptr);
    EXPECT_TRUE(TBrowserPane_CanAddPanes(fRoot, 1));
    ASSERT_NE(Child(fRoot), nullptr);
    EXPECT_FALSE(TBrowserPane_CanAddPanes(fRoot, 1));
    EXPECT_FALSE(TBrowserPane_CanAddPanes(other->fRootPane, 1));
}

TEST_F(BrowserPaneTest, TheThirtyThirdPaneOfAWindowIsRefused)
{
    // The browser's limit would stop the loop at the tenth pane, so it is raised out of the way
    // and the window's own limit is the one met. The root and 31 children make 32.
    fPaneClass.fLimit = 100;
    for (int i = 0; i < 31; ++i)
        ASSERT_NE(Child(fRoot), nullptr);
    EXPECT_EQ(fWindow->fPaneCount, 32);
    EXPECT_FALSE(TBrowserPane_CanAddPanes(fRoot, 1));
    // Asking for no panes passes even at the limit, so the check compares the count after the
    // addition and does not just ask whether the window is full.
    EXPECT_TRUE(TBrowserPane_CanAddPanes(fRoot, 0));
    EXPECT_EQ(Child(fRoot), nullptr);
}

TEST_F(BrowserPaneTest, APaneAtDepthElevenIsRefused)
{
    TBrowserPane* pane = fRoot;
    // The root has depth 1, so eight rounds of making a child of the last child end at depth 9,
    // where one more level is still allowed.
    for (int depth = 1; depth < 9; ++depth)
        pane = Child(pane);
    ASSERT_EQ(pane->fDepth, 9);
    EXPECT_TRUE(TBrowserPane_CanAddPanes(pane, 1));
    pane = Child(pane);
    EXPECT_EQ(pane->fDepth, 10);
    EXPECT_FALSE(TBrowserPane_CanAddPanes(pane, 1));
}

TEST_F(BrowserPaneTest, TheWalkSeesEachPaneDownThenUpAndEndsBackAtTheStart)
{
    TBrowserPane* a = Child(fRoot);
    TBrowserPane* a1 = Child(a);
    TBrowserPane* b = Child(fRoot);
    // Each pane comes twice, on the way down before its children and on the way up after them. A
    // leaf such as a1 gives both steps in a row, so four panes take eight steps.
    const std::pair<TBrowserPane*, int32_t> expected[] = {
        {fRoot, TOVA_DOWN}, {a, TOVA_DOWN}, {a1, TOVA_DOWN}, {a1, TOVA_UP},
        {a, TOVA_UP},       {b, TOVA_DOWN}, {b, TOVA_UP},    {fRoot, TOVA_UP},
    };
    TPaneWalk walk;
    TPaneWalk_Begin(&walk, fRoot, TOVA_DOWN);
    for (const auto& [pane, direction] : expected) {
        // IsBack turns true after the step that hands out the root on the way up, not while that
        // step is still next. A loop that tests it before each step therefore still gets to handle
        // the start pane's upward step.
        EXPECT_FALSE(TPaneWalk_IsBack(&walk, fRoot, TOVA_UP));
        TBrowserPane* at;
        int32_t dir;
        TPaneWalk_Step(&walk, &at, &dir);
        EXPECT_EQ(at, pane);
        EXPECT_EQ(dir, direction);
    }
    EXPECT_TRUE(TPaneWalk_IsBack(&walk, fRoot, TOVA_UP));
}

TEST_F(BrowserPaneTest, AWalkFromALeafAndASkippedSubtree)
{
    TBrowserPane* a = Child(fRoot);
    TBrowserPane* a1 = Child(a);
    TPaneWalk walk;
    TBrowserPane* at;
    int32_t dir;
    // The walk is bounded by its start pane, not by the root: from the leaf a1 it gives down and
    // up and is back, without going on to the parent a.
    TPaneWalk_Begin(&walk, a1, TOVA_DOWN);
    TPaneWalk_Step(&walk, &at, &dir);
    EXPECT_TRUE(at == a1 && dir == TOVA_DOWN);
    TPaneWalk_Step(&walk, &at, &dir);
    EXPECT_TRUE(at == a1 && dir == TOVA_UP);
    EXPECT_TRUE(TPaneWalk_IsBack(&walk, a1, TOVA_UP));

    TPaneWalk_Begin(&walk, a, TOVA_DOWN);
    TPaneWalk_Step(&walk, &at, &dir);
    // Skipping is asked for after the downward step of a, and the next step is then the upward one
    // of the same pane, so a1 is not visited.
    TPaneWalk_SkipChildren(&walk);
    TPaneWalk_Step(&walk, &at, &dir);
    EXPECT_TRUE(at == a && dir == TOVA_UP);
    EXPECT_TRUE(TPaneWalk_IsBack(&walk, a, TOVA_UP));
}

TEST_F(BrowserPaneTest, PreallocatedRecordsAreReusedAndOthersComeFromTheHeap)
{
    TBrowserPane* made[5];
    for (TBrowserPane*& p : made)
        p = Child(fRoot);
    // The root took the first record.
    EXPECT_EQ(made[0], &fPreallocated[1]);
    EXPECT_EQ(made[2], &fPreallocated[3]);
    // The root and three children fill the preallocated records, indexes 0 to 3. The fourth child
    // must therefore lie outside the array, on either side of it.
    EXPECT_TRUE(made[3] < fPreallocated || made[3] >= fPreallocated + TOVA_PANE_PREALLOCATED);
    // A reset for new content takes away the sub-panes but leaves the root its record. Record 1 is
    // then the first one marked free, and the next child gets it again.
    TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_NEW_CONTENT);
    EXPECT_EQ(fPreallocated[1].fPaneFlag, uint32_t(TOVA_PANE_FREE));
    EXPECT_EQ(Child(fRoot), &fPreallocated[1]);
    EXPECT_EQ(fPreallocated[1].fPaneFlag, uint32_t(TOVA_PANE_DONE));
}

TEST_F(BrowserPaneTest, TheClassesOwnAllocatorGetsZeroedRecords)
{
    // The counter is static because a lambda without captures, as a function pointer needs, can't
    // reach a local variable. It is set to zero again at each run, since its initializer takes
    // effect once per process.
    static int frees = 0;
    frees = 0;
    fPaneClass.fAlloc = [](int32_t size) -> void* {
        void* block = tova2::tova_std_memory_alloc(size);
        // The block is filled with a pattern that is not zero, so a field the pane code failed to
        // clear would show up below as a pointer that isn't null.
        if (block)
            std::memset(block, 0xA5, size_t(size));
        return block;
    };
    fPaneClass.fFree = [](void* record) {
        ++frees;
        tova2::tova_std_memory_free(record);
    };
    // Three children use up the preallocated records, so the next child is the first that goes
    // through fAlloc.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Child(fRoot), nullptr);
    TBrowserPane* own = Child(fRoot);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->fFirstChild, nullptr);
    EXPECT_EQ(own->fTitle, nullptr);
    EXPECT_EQ(own->fPaneFlag, uint32_t(TOVA_PANE_DONE));
    TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_NEW_CONTENT);
    // Four children are deleted but one record comes back through fFree: the preallocated ones are
    // marked free in place and must not reach the class's allocator.
    EXPECT_EQ(frees, 1);
}

TEST_F(BrowserPaneTest, ANewSubPaneInheritsNoScriptAndTheSettings)
{
    // The two inherited values come from different places: the no-script flag from the parent
    // pane, the magnification from the window's settings.
    fRoot->fPaneFlag |= TOVA_PANE_NOSCRIPT;
    fWindow->fSettings.fMag = 77;
    TBrowserPane* sub = Child(fRoot);
    EXPECT_TRUE(sub->fPaneFlag & TOVA_PANE_NOSCRIPT);
    EXPECT_EQ(sub->fSettings.fMag, 77);
    EXPECT_EQ(sub->fWindowHandle, fRoot->fWindowHandle);
}

TEST_F(BrowserPaneTest, ScalesNeverShrinkALengthToNothing)
{
    // A factor of 256 leaves a length as it is, so 512 turns 3 into 6. With 64, a length of 1
    // would come to a quarter and is raised to 1, while 0 stays 0. With 128, -3 gives -1.5, cut
    // towards zero to -1. The last row would overflow 32 bits and is held at the largest value.
    struct {
        int32_t mag, length, scaled;
    } cases[] = {{64, 1, 1}, {64, 0, 0}, {512, 3, 6}, {128, -3, -1}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        fRoot->fSettings.fMag = c.mag;
        fRoot->fSettings.fTextMag = c.mag;
        EXPECT_EQ(TBrowserPane_MagScale(fRoot, c.length), c.scaled) << c.mag << " " << c.length;
        EXPECT_EQ(TBrowserPane_TextMagScale(fRoot, c.length), c.scaled);
    }
}

TEST_F(BrowserPaneTest, TheCharacterSetOfAPaneWithoutAParserIsNone)
{
    EXPECT_EQ(TBrowserPane_DocCharSet(fRoot, 0), -1);
    // The parser field is set by hand, with no parser started, and is put back to none at the end,
    // before the fixture takes the pane down.
    fRoot->fDocChain.fParser = TOVA_PARSER_HTML;
    fRoot->fDocChain.fCharSet = 3;
    fRoot->fDocChain.fInternalCharSet = 8;
    EXPECT_EQ(TBrowserPane_DocCharSet(fRoot, 0), 3);
    EXPECT_EQ(TBrowserPane_DocCharSet(fRoot, 1), 8);
    TovaExpectAsserts asserts;
    // The second argument picks the character set, 0 for fCharSet and 1 for fInternalCharSet.
    // Another value is a caller's mistake: it raises an assert, which the object above expects and
    // counts, and gives -1.
    EXPECT_EQ(TBrowserPane_DocCharSet(fRoot, 2), -1);
    EXPECT_EQ(asserts.Count(), 1u);
    fRoot->fDocChain.fParser = TOVA_PARSER_NONE;
}

TEST_F(BrowserPaneTest, ATitleIsKeptOnlyWhenGiven)
{
    TBrowserPane_SetTitle(fRoot, "Hello", 0);
    ASSERT_NE(fRoot->fTitle, nullptr);
    EXPECT_STREQ(fRoot->fTitle, "Hello");
    // A null title drops the one kept before and leaves a null handle rather than an empty string.
    TBrowserPane_SetTitle(fRoot, nullptr, 0);
    EXPECT_EQ(fRoot->fTitle, nullptr);
}

TEST_F(BrowserPaneTest, AnInlineFrameIsTheLastChildAndMarksItsParent)
{
    TBrowserPane* first = Child(fRoot);
    const int32_t rect[4] = {1, 2, 3, 4};
    TBrowserPane* frame = TBrowserPane_AddInlineFrame(fRoot, rect, 55, 66);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(first->fNext, frame);
    EXPECT_TRUE(fRoot->fPaneFlag & TOVA_PANE_IFRAME_PARENT);
    EXPECT_EQ(frame->fPaneFlag & (TOVA_PANE_IFRAMEROOT | TOVA_PANE_NEWFRAME),
              uint32_t(TOVA_PANE_IFRAMEROOT | TOVA_PANE_NEWFRAME));
    // The frame has the window handle passed in, unlike a pane made with Child, which shares its
    // parent's.
    EXPECT_EQ(frame->fWindowHandle, 55u);
    EXPECT_EQ(frame->fFrameRect[3], 4);
    int32_t m1, m2, scrolling;
    TBrowserPane_GetFrameMargins(frame, &m1, &m2, &scrolling);
    // Margins that were not given read as -1, which keeps them apart from a margin of zero.
    EXPECT_TRUE(m1 == -1 && m2 == -1 && scrolling == 0);
}

TEST_F(BrowserPaneTest, ClearingForANewContentRefocusesThePaneAndRecordsTheFrameIndex)
{
    // The tree is the root, the frame set, its two panes and a child of the second, five panes in
    // all. Clearing the second takes its child with it, which leaves four, and the index recorded
    // in the set is 1 because counting starts at 0.
    TBrowserPane* set = Child(fRoot, TOVA_PANE_FRAMESET);
    Child(set);
    TBrowserPane* second = Child(set);
    Child(second);
    fWindow->fFocusedPane = nullptr;
    TBrowserPane_DeleteTree(second, TOVA_PANE_RESET_NEW_CONTENT);
    EXPECT_EQ(fWindow->fFocusedPane, second);
    EXPECT_EQ(set->fFrameFocusIndex, 1);
    EXPECT_EQ(second->fFirstChild, nullptr);
    EXPECT_EQ(fWindow->fPaneCount, 4);
}

TEST_F(BrowserPaneTest, DeletingAPaneClearsOnlyTheWindowReferencesToIt)
{
    TBrowserPane* gone = Child(fRoot);
    TBrowserPane* kept = Child(fRoot);
    fWindow->fPaneRef[0] = gone;
    fWindow->fPaneRef[1] = kept;
    fWindow->fSelectionPane = gone;
    fWindow->fFocusedPane = kept;
    // The pane is taken out of its parent's list by hand before it is deleted, so that the root's
    // children don't lead to a deleted record.
    fRoot->fFirstChild = kept;
    TBrowserPane_DeleteTree(gone, TOVA_PANE_RESET_DELETE);
    EXPECT_EQ(fWindow->fPaneRef[0], nullptr);
    EXPECT_EQ(fWindow->fPaneRef[1], kept);
    EXPECT_EQ(fWindow->fSelectionPane, nullptr);
    EXPECT_EQ(fWindow->fFocusedPane, kept);
}

TEST_F(BrowserPaneTest, OnlyDocumentsTheirParserCallsFocusableTakeTheFocus)
{
    // The two HTML parsers go by the document's focusable flag, and TOVA_PARSER_OTHER needs no
    // flag. The mode selector and a pane without a parser are refused even with it, and so is a
    // nested frame set, whatever its parser.
    struct {
        int32_t parser;
        uint32_t doc_flags, pane_flags;
        bool focusable;
    } cases[] = {
        {TOVA_PARSER_HTML, TOVA_DOC_FOCUSABLE, 0, true},       {TOVA_PARSER_HTML, 0, 0, false},
        {TOVA_PARSER_SMALLHTML, 0, 0, false},                  {TOVA_PARSER_SMALLHTML, TOVA_DOC_FOCUSABLE, 0, true},
        {TOVA_PARSER_OTHER, 0, 0, true},                       {TOVA_PARSER_MODE_SELECTOR, TOVA_DOC_FOCUSABLE, 0, false},
        {TOVA_PARSER_NONE, TOVA_DOC_FOCUSABLE, 0, false},      {TOVA_PARSER_OTHER, 0, TOVA_PANE_FRAMESET_NEST, false},
    };
    TBrowserPane* pane = Child(fRoot);
    EXPECT_FALSE(TBrowserPane_IsFocusable(pane));
    Show(pane);
    for (const auto& c : cases) {
        pane->fDocChain.fParser = c.parser;
        pane->fDocChain.fDocFlags = c.doc_flags;
        // The frame set bits of the row before are cleared before this row's are set. The line
        // after the loop does the same for the last row, so the pane is not torn down as a frame
        // set it never was.
        pane->fPaneFlag = (pane->fPaneFlag & ~TOVA_PANE_FRAMESETS) | c.pane_flags;
        EXPECT_EQ(TBrowserPane_IsFocusable(pane) != 0, c.focusable) << c.parser << " " << c.doc_flags;
    }
    pane->fPaneFlag &= ~TOVA_PANE_FRAMESETS;
}

// Fixture with a frame set pane of two columns and one row below the root, holding the focus.
// TBrowserPane_MakeFrames reads these fields, passes them to the host as one array of numbers,
// kept in gSchema, and makes a pane for each frame the host reports; gFramesMade sets how many
// that is.
class FrameSetTest : public BrowserPaneTest {
protected:
    void SetUp() override
    {
        BrowserPaneTest::SetUp();
        fSet = Child(fRoot, TOVA_PANE_FRAMESET);
        fSet->fFrameSet.fCols = FixedString_NewCS("30%,*");
        fSet->fFrameSet.fRows = FixedString_NewCS("100");
        fSet->fFrameSet.fColCount = 2;
        fSet->fFrameSet.fRowCount = 1;
        fSet->fFrameSpacing = 4;
        fWindow->fFocusedPane = fSet;
    }
    TBrowserPane* fSet;
};

TEST_F(FrameSetTest, TheHostGetsTheSchemaAndEveryCellBecomesANewFrame)
{
    // Nine words are three for each of the two columns and the row. Numbered from 10, they show
    // below which entry each group of three ends up in.
    fSet->fFrameAttributes = tova2::tova_std_handle_alloc(9 * 4);
    auto* words = static_cast<int32_t*>(tova2::tova_std_handle_lock(fSet->fFrameAttributes));
    for (int32_t i = 0; i < 9; ++i)
        words[i] = 10 + i;
    tova2::tova_std_handle_unlock(fSet->fFrameAttributes);
    gFramesMade = 2;
    EXPECT_EQ(TBrowserPane_MakeFrames(fSet), 2);
    const std::vector<int32_t> header(gSchema.begin(), gSchema.begin() + 4);
    EXPECT_EQ(header, (std::vector<int32_t>{0, 2, 1, 4}));
    // Four header words, the last three being columns, rows and spacing, are followed by one entry
    // of seven words for each column and row, at 4, 11 and 18. An entry begins with the length and
    // its unit: "30%" gives 30 and 1, "*" gives 1 and 2, "100" gives 100 and 0. Its attributes
    // come next.
    ASSERT_EQ(gSchema.size(), 4u + 3 * 7);
    EXPECT_EQ(std::vector<int32_t>(gSchema.begin() + 4, gSchema.begin() + 9), (std::vector<int32_t>{30, 1, 10, 11, 12}));
    EXPECT_EQ(std::vector<int32_t>(gSchema.begin() + 11, gSchema.begin() + 16), (std::vector<int32_t>{1, 2, 13, 14, 15}));
    EXPECT_EQ(std::vector<int32_t>(gSchema.begin() + 18, gSchema.begin() + 23), (std::vector<int32_t>{100, 0, 16, 17, 18}));
    TBrowserPane* first = fSet->fFirstChild;
    ASSERT_TRUE(first && first->fNext && !first->fNext->fNext);
    EXPECT_EQ(first->fPaneHandle, 900u);
    EXPECT_EQ(first->fNext->fPaneHandle, 901u);
    EXPECT_TRUE(first->fNext->fPaneFlag & TOVA_PANE_NEWFRAME);
    EXPECT_EQ(fWindow->fFocusedPane, first);
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_ERROR_NOTICE).empty());
    EXPECT_EQ(fWindow->fSelectionPane, first);
    // A selection on the frame set itself moves to the first new frame, while one on another pane
    // stays. The frames are cleared before each round because the set already has its two.
    for (TBrowserPane* selection : {fRoot, fSet}) {
        fWindow->fSelectionPane = selection;
        TBrowserPane_DeleteTree(fSet, TOVA_PANE_RESET_NEW_CONTENT);
        EXPECT_EQ(TBrowserPane_MakeFrames(fSet), 2);
        EXPECT_EQ(fWindow->fSelectionPane, selection == fSet ? fSet->fFirstChild : fRoot);
    }
}

TEST_F(FrameSetTest, AFrameSetTheHostMakesNothingOfLeavesNoSubPanesAndPostsTheLoadError)
{
    // When the host makes no frame the result is 0 and the user is told by one error notice. The
    // focus stays on the set, since there is no frame to pass it to.
    EXPECT_EQ(TBrowserPane_MakeFrames(fSet), 0);
    EXPECT_EQ(fSet->fFirstChild, nullptr);
    const auto errors = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fErrorNotice.fKind, 0);
    EXPECT_EQ(errors[0].fErrorNotice.fReason, 2);
    EXPECT_EQ(fWindow->fFocusedPane, fSet);
}

TEST_F(FrameSetTest, FramesPastTheWindowsMaximumAreUndoneAndTheirHostPanesDestroyed)
{
    // The root and the set take two of the eight places, so six of the nine frames fit and the
    // seventh is refused. The result is all or nothing: the six are taken down too, the total
    // returns to 2, and the host is told to destroy all nine of its panes.
    fWindow->fMaxPanes = 8;
    fSet->fFrameSet.fColCount = 9;
    gFramesMade = 9;
    EXPECT_EQ(TBrowserPane_MakeFrames(fSet), 0);
    EXPECT_EQ(fSet->fFirstChild, nullptr);
    EXPECT_EQ(fPaneClass.fPaneTotal, 2);
    // Frames 0 to 5 were made and taken down again; 6 to 8 had no pane.
    EXPECT_EQ(gHost.back(), "destroy 908");
    EXPECT_EQ(gHost.size(), 9u);
}

TEST_F(BrowserPaneTest, ALinkToANewWindowNamesItsRootAndMayShowItBlank)
{
    gNewWindow = NewWindow();
    ASSERT_NE(gNewWindow, nullptr);
    const TFixedString name = FixedString_NewCS("help");
    TBrowserPane* root = TBrowserPane_NewWindow(fRoot, name, "http://h/help", 8);
    // The name is released before the checks, so the root must hold on to it by itself.
    TFixedString_Delete(name);
    ASSERT_EQ(root, gNewWindow->fRootPane);
    EXPECT_EQ(root->fOpener, fRoot);
    EXPECT_TRUE(TFixedString_EqualsSS(root->fNameStr, "help", 4));
    ASSERT_NE(root->fNextContent, nullptr);
    EXPECT_TRUE(root->fNextContentFlags & TOVA_PANE_KEEP_SUBPANES);
    EXPECT_EQ(TContent_ByFlags(root->fNextContent) & 0x500000u, 0x500000u);
    // Nothing will switch to the blank content that is still pending, so it is dropped before the
    // window goes.
    TBrowserPane_DropNextContent(root, TOVA_DROP_ABORT);
    gNewWindow = nullptr;
    EXPECT_EQ(TBrowserPane_NewWindow(fRoot, tova_handle_nil, "http://h/", 0), nullptr);
}

TEST_F(BrowserPaneTest, StoppingScriptsWithDisableMarksTheWholeSubtree)
{
    // The depot module counts, in each depot's state, the resets its scripts get.
    TPageDepotModuleProcs procs{};
    procs.fReset = [](TPageDepotModuleState* state) { ++state->fData[0]; };
    TPageDepotModule module{};
    TPageDepotModule_Initialize(&module, 0, 0, &procs);
    // In place of the browser's own script engine module.
    fBrowser.fDepotClass.fModuleCount = 0;
    ASSERT_TRUE(TPageDepotClass_AddModule(&fBrowser.fDepotClass, &module, 0, 0, 0));
    TBrowserPane* sub = Child(fRoot);
    TBrowserPane* other = Child(fRoot);
    TBrowserPane* leaf = Child(sub);
    fRoot->fFirstChild = sub;
    // Cutting the link takes other out of the tree while the scripts are stopped. It is put back
    // at the end, so that the tear-down finds the pane again.
    sub->fNext = nullptr;
    EXPECT_TRUE(TBrowserPane_AbortScriptX(sub, 1));
    for (TBrowserPane* p : {sub, leaf}) {
        EXPECT_TRUE(p->fPaneFlag & TOVA_PANE_NOSCRIPT);
        EXPECT_TRUE(p->fPageDepot.fFlag & TOVA_DEPOT_NO_REFRESH);
        EXPECT_EQ(p->fPageDepot.fModuleStates[0].fData[0], 1);
    }
    EXPECT_FALSE(fRoot->fPaneFlag & TOVA_PANE_NOSCRIPT);
    // Without disable the scripts are reset but the pane is not marked. The root's count of 1
    // comes from this call alone, so stopping sub did not touch its parent.
    EXPECT_TRUE(TBrowserPane_AbortScriptX(fRoot, 0));
    EXPECT_FALSE(fRoot->fPaneFlag & TOVA_PANE_NOSCRIPT);
    EXPECT_EQ(fRoot->fPageDepot.fModuleStates[0].fData[0], 1);
    sub->fNext = other;
    // The module and its procs live on this test's stack, so the class must forget them before the
    // function returns.
    fBrowser.fDepotClass.fModuleCount = 0;
}

// The head must stay the first member: the store works with a pointer to it and the size of the
// whole record, and the test casts a locked item back to this type.
struct TestParam {
    TLocalParamRecord fHead;
    int32_t fValue;
};

TEST_F(BrowserPaneTest, LocalParametersCloneOnlyWhatIsMarkedAndMergeWithoutReplacing)
{
    TestParam a{}, b{}, c{};
    ASSERT_TRUE(TLocalParamRecord_Initialize(&a.fHead, 1, nullptr, int32_t(sizeof a), nullptr));
    EXPECT_FALSE(TLocalParamRecord_Initialize(&b.fHead, 2, nullptr, 15, nullptr));
    ASSERT_TRUE(TLocalParamRecord_Initialize(&b.fHead, 2, nullptr, int32_t(sizeof b), nullptr));
    a.fHead.fFlags = TOVA_LOCALPARAM_CLONED;
    a.fValue = 11;
    b.fValue = 22;
    ASSERT_TRUE(TBrowserPane_PutLocalParam(fRoot, &a.fHead, 0));
    ASSERT_TRUE(TBrowserPane_PutLocalParam(fRoot, &b.fHead, 0));
    // An entry with id 1 is already there, and with 1 as the last argument the put is refused.
    EXPECT_FALSE(TBrowserPane_PutLocalParam(fRoot, &a.fHead, 1));
    const tova_pix clone = TBrowserPane_CloneCurrentLocalParams(fRoot);
    ASSERT_NE(clone, tova_pix_nil);
    TTree* tree = &fBrowser.fLocalParams;
    EXPECT_NE(TBrowser_LookupLocalParam(&fBrowser, 1, clone), tova_pix_nil);
    EXPECT_EQ(TBrowser_LookupLocalParam(&fBrowser, 2, clone), tova_pix_nil);
    ASSERT_TRUE(TLocalParamRecord_Initialize(&c.fHead, 1, nullptr, int32_t(sizeof c), nullptr));
    c.fValue = 33;
    ASSERT_NE(TBrowser_StoreLocalParam(&fBrowser, &c.fHead, int32_t(sizeof c), fRoot->fNextLocalParams), tova_pix_nil);
    // Id 1 is in both lists and the target's value 33 stays; 11 does not replace it. Id 2 is
    // missing from the target and is added. The source list keeps its entries, so this is a copy
    // and not a move.
    TBrowserPane_MergeLocalParams(fRoot, fRoot->fPaneLocalParams, fRoot->fNextLocalParams);
    const tova_pix kept = TBrowser_LookupLocalParam(&fBrowser, 1, fRoot->fNextLocalParams);
    ASSERT_NE(kept, tova_pix_nil);
    EXPECT_EQ(static_cast<TestParam*>(TTree_LockItem(tree, kept))->fValue, 33);
    TTree_UnlockItem(tree, kept);
    EXPECT_NE(TBrowser_LookupLocalParam(&fBrowser, 2, fRoot->fNextLocalParams), tova_pix_nil);
    EXPECT_NE(TBrowser_LookupLocalParam(&fBrowser, 1, fRoot->fPaneLocalParams), tova_pix_nil);
    // The clone belongs to no pane, so the caller has to remove it.
    TBrowser_RemoveLocalParamNode(&fBrowser, clone);
}

}  // namespace
