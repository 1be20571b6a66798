// Page depot: binding, start, step, stop, tidy and restart; the refresh timer; the default font.
#include <climits>

#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"

namespace {

using DepotLifecycleTest = DepotTest;

// Returns copies of the sixteen root handles as they stand at the call, so it must be called again
// after a start has made new ones. The inclusion root is left out on purpose: it is the one a
// reload carries over, and the reload test checks it by itself. A root missing from this list
// escapes that test.
std::vector<tova_pix> Roots(const TPageDepot& d)
{
    return {d.fStringPoolRoot, d.fFontRoot,      d.fFocusTargetRoot, d.fLabelRoot,      d.fFormRoot,
            d.fEmbedRoot,      d.fFrameRoot,     d.fPageStyleRoot,   d.fLooseStyleRoot, d.fImageEntryRoot,
            d.fEventQueueRoot, d.fScriptRoot,    d.fTimerQueueRoot,  d.fTimedTextRoot,  d.fMarqueeRoot,
            d.fSubPaneRoot};
}

TEST_F(DepotLifecycleTest, UnstartedDepotIsIdleAndTidyOnlyResetsItsFlags)
{
    fDepot.fStyleFlag = 0x40;
    // INT_MAX is the step's answer when nothing is pending, and it must also come from a depot
    // that was bound but not started.
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 0), INT_MAX);
    EXPECT_EQ(TPageDepot_AllInclusionsLoaded(&fDepot), 1);
    TPageDepot_Tidy(&fDepot, 0);
    EXPECT_EQ(fDepot.fFlag, 0u);
    EXPECT_EQ(fDepot.fStyleFlag, 0u);

    // Tidy carries this class flag over into the depot's own flag, so a tidied depot's fFlag is
    // not zero for every class.
    fClass.fFlag |= TOVA_DEPOTCLASS_NO_AUTO_REFRESH;
    TPageDepot_Tidy(&fDepot, 0);
    EXPECT_EQ(fDepot.fFlag, uint32_t(TOVA_DEPOT_NO_AUTO_REFRESH));
}

TEST_F(DepotLifecycleTest, ReloadKeepsTheInclusionRootAndMakesEveryOtherRootAgain)
{
    Start();
    EXPECT_EQ(fDepot.fFlag & TOVA_DEPOT_STARTED, uint32_t(TOVA_DEPOT_STARTED));
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 0), INT_MAX);
    const tova_pix inclusions = fDepot.fInclusionRoot;
    // Counted before the probe string is kept, because the string adds a pool item that the
    // reloaded page will not have.
    const int32_t items = fDepot.fTree.fBag.fItems;
    // Something of the page under a root that the reload must make again.
    const TFixedString probe = FixedString_NewCS("page only");
    ASSERT_TRUE(TPageDepot_KeepString(&fDepot, "page only", 9));
    // Adding 0 just reads the count. Equal texts share one counted string, so the 2 is the probe's
    // reference plus the pool's.
    EXPECT_EQ(TFixedString_AddRefCount(probe, 0), 2);

    // The pane's reload: stop for the restart, keep the inclusions, start again.
    TPageDepot_Stop(&fDepot, TOVA_DEPOT_STOP_RESTART);
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 0), INT_MAX);
    TPageDepot_Tidy(&fDepot, 1);
    // The whole word is compared: after a keeping tidy no other flag may survive, not even
    // TOVA_DEPOT_STARTED.
    EXPECT_EQ(fDepot.fFlag, uint32_t(TOVA_DEPOT_KEPT));
    TPageDepot_Tidy(&fDepot, 1);  // a second keeping tidy frees nothing again
    EXPECT_EQ(fDepot.fInclusionRoot, inclusions);
    ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);

    EXPECT_EQ(fDepot.fInclusionRoot, inclusions);
    // A restart sets the started flag and uses up the kept one, so that a later tidy begins from a
    // normal started state.
    EXPECT_EQ(fDepot.fFlag & (TOVA_DEPOT_STARTED | TOVA_DEPOT_KEPT), uint32_t(TOVA_DEPOT_STARTED));
    for (tova_pix root : Roots(fDepot)) {
        EXPECT_NE(root, tova_pix_nil);
        // Only the new page's default font and blink timer hang under a new root yet.
        if (root == fDepot.fTimerQueueRoot) {
            const tova_pix blink = TTree_FirstChild(&fDepot.fTree, root);
            EXPECT_EQ(blink, TPageDepot_FindTimer(&fDepot, TOVA_PAGETIMER_TYPE_BLINK));
            EXPECT_EQ(TTree_Next(&fDepot.fTree, blink), tova_pix_nil);
        } else if (root == fDepot.fFormRoot) {
            // The page's own form, for the inputs outside every form.
            const tova_pix form = TTree_FirstChild(&fDepot.fTree, root);
            EXPECT_NE(form, tova_pix_nil);
            EXPECT_EQ(TPageDepot_DefaultForm(&fDepot), form);
            EXPECT_EQ(TTree_Next(&fDepot.fTree, form), tova_pix_nil);
        } else if (root != fDepot.fFontRoot) {
            EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, root), tova_pix_nil);
        }
    }
    EXPECT_EQ(TFixedString_AddRefCount(probe, -1), 0);  // the pool released its reference
    // The timer-queue, timed-text and marquee roots went with the old page:
    // every reload leaves the bag as it was.
    EXPECT_EQ(fDepot.fTree.fBag.fItems, items);
    // These rounds tidy without a stop first. One item lost in each reload would leave the count
    // three too high.
    for (int32_t reload = 0; reload < 3; ++reload) {
        TPageDepot_Tidy(&fDepot, 1);
        ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);
    }
    EXPECT_EQ(fDepot.fTree.fBag.fItems, items);
}

// A started page already holds its own form, for inputs outside every form,
// and the three stock pictures that never load.
TEST_F(DepotLifecycleTest, AStartedPageHoldsItsOwnFormAndTheStockPictures)
{
    Start();
    const tova_pix form = TTree_FirstChild(&fDepot.fTree, fDepot.fFormRoot);
    ASSERT_NE(form, tova_pix_nil);
    EXPECT_EQ(TPageDepot_DefaultForm(&fDepot), form);
    // The stock entries are the inclusion root's first children, in the order of the list below,
    // so the walk along the siblings and the kinds advance together. Ending on nil proves there is
    // no fourth entry.
    tova_pix stock = TTree_FirstChild(&fDepot.fTree, fDepot.fInclusionRoot);
    for (int32_t kind : {TOVA_DEPOT_STOCK_NOSOURCE, TOVA_DEPOT_STOCK_EMPTY, TOVA_DEPOT_STOCK_NOTLOADED}) {
        SCOPED_TRACE(kind);
        ASSERT_NE(stock, tova_pix_nil);
        EXPECT_EQ(fDepot.fStockImages[kind], stock);
        EXPECT_EQ(TPageDepot_StockImageInclusion(&fDepot, kind), stock);
        EXPECT_EQ(TPageDepot_InclusionContent(&fDepot, stock), nullptr);
        stock = TTree_Next(&fDepot.fTree, stock);
    }
    EXPECT_EQ(stock, tova_pix_nil);
    // Indexed by stock kind: kind 0 carries both bits, kind 1 only the failed bit and kind 2
    // neither.
    const uint32_t flags[] = {TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE, TOVA_IMAGEINC_FAILED, 0};
    for (int32_t kind = 0; kind < 3; ++kind)
        EXPECT_EQ(TPageDepot_ImagePart(&fDepot, fDepot.fStockImages[kind]).fFlag & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE),
                  flags[kind]);
}

TEST_F(DepotLifecycleTest, FailedStartUndoesEverythingItMade)
{
    // The start is repeated with a later allocation failing each time until it succeeds, and the
    // second function looks at the depot after each failure. No tidy runs in between, so a failed
    // start must itself leave the depot fit to be started again.
    const int runs = TovaFailEachAllocation([&] { return TPageDepot_Initialize(&fDepot, 0) == 1; },
                                            [&] {
                                                EXPECT_EQ(fDepot.fFlag & TOVA_DEPOT_STARTED, 0u);
                                                EXPECT_EQ(fDepot.fInclusionRoot, tova_pix_nil);
                                            });
    // Guards against an empty pass: a start that made few allocations would hardly exercise the
    // undoing.
    EXPECT_GT(runs, 10);
    EXPECT_EQ(fDepot.fFlag & TOVA_DEPOT_STARTED, uint32_t(TOVA_DEPOT_STARTED));
}

TEST_F(DepotLifecycleTest, FailedRestartDropsTheKeptInclusions)
{
    Start();
    TPageDepot_Tidy(&fDepot, 1);
    // Makes the very next allocation fail; the 0 further down turns this off again before the
    // final tidy.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TPageDepot_Initialize(&fDepot, 1), 0);
    TovaFailAllocationAt(0);
    EXPECT_EQ(fDepot.fInclusionRoot, tova_pix_nil);
    TPageDepot_Tidy(&fDepot, 0);
}

TEST_F(DepotLifecycleTest, RefreshFiresOnlyAfterItsDelayAndNeverWhenSuppressed)
{
    struct Case {
        const char* name;
        int32_t delay;
        bool suppressed;
        uint32_t wait;
        bool fires;
        int32_t result;  // of the step when it does not fire
    };
    // A refresh fires only once more time than its delay has passed: at 0 of 0 ms it still waits,
    // with 0 left. Before that the step returns the remaining time, as in 3000 - 1000 = 2000. A
    // suppressed refresh asks for no wake-up at all.
    const Case cases[] = {
        {"0 ms, at once", 0, false, 0, false, 0},
        {"0 ms, 1 ms later", 0, false, 1, true, INT_MAX},
        {"3000 ms, 1000 later", 3000, false, 1000, false, 2000},
        {"3000 ms, 3001 later", 3000, false, 3001, true, INT_MAX},
        {"suppressed", 0, true, 5000, false, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        SetDocURL("http://example.test/page.html");
        // Suppression acts in the step and not in the arming, so this row too is expected to be
        // armed below.
        if (c.suppressed) fDepot.fFlag |= TOVA_DEPOT_NO_AUTO_REFRESH;
        fDepot.fRefreshDelay = c.delay;
        fDepot.fRefreshURL = FixedString_NewCS("next.html");
        TPageDepot_StartRefresh(&fDepot);
        EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_REFRESH_ARMED);
        Advance(c.wait);
        const int32_t result = TPageDepot_Progress(&fDepot, 0);
        EXPECT_EQ((fDepot.fFlag & TOVA_DEPOT_REFRESH_ARMED) == 0, c.fires);
        EXPECT_EQ(result, c.result);
        TPageDepot_Tidy(&fDepot, 0);
    }
}

TEST_F(DepotLifecycleTest, RefreshWithoutDelayIsNotArmedAndQuickStepsLeaveIt)
{
    Start();
    TPageDepot_StartRefresh(&fDepot);  // the page set no refresh
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_REFRESH_ARMED);
    // Zero is a real delay, unlike the value a started page has when it set no refresh.
    fDepot.fRefreshDelay = 0;
    TPageDepot_StartRefresh(&fDepot);
    Advance(10);
    // With 1 as its last argument the step passes over a refresh that is already 10 ms old, leaves
    // it armed and reports nothing to wait for.
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 1), INT_MAX);
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_REFRESH_ARMED);
    TPageDepot_Stop(&fDepot, 0);
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_REFRESH_ARMED);
}

TEST_F(DepotLifecycleTest, ParentPaneThatSuppressesRefreshSuppressesItInChildren)
{
    TPageDepot parent{};
    parent.fFlag = TOVA_DEPOT_NO_AUTO_REFRESH;
    TBrowserPane parent_pane{};
    parent_pane.fPage.fPageDepot = &parent;
    fPane->fPage.fParent = &parent_pane;
    // Binding reads the flag through the parent pane's depot, so the parent must be linked before
    // this call.
    TPageDepot_BindClass(&fDepot, &fClass, fPane);
    EXPECT_EQ(fDepot.fFlag, uint32_t(TOVA_DEPOT_NO_AUTO_REFRESH));
    // The parent pane is a local that fPane outlives, so the link is cut before it dangles.
    fPane->fPage.fParent = nullptr;
}

TEST_F(DepotLifecycleTest, DefaultFontTakesTheLanguageSetsCharacterSet)
{
    struct Case {
        int32_t language_set;
        int32_t charset;
    };
    // Sets 16 and -1 have no character set and give -1; the start still makes its font, with that
    // -1.
    const Case cases[] = {{0, 4}, {1, 1}, {2, 0}, {3, 9}, {4, 12}, {14, 0}, {15, 32}, {16, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language_set);
        EXPECT_EQ(TPageDepot_LanguageSetCharset(c.language_set), c.charset);
        fBrowser.fLanguageSet = c.language_set;
        // Emptied each round, so that the size of 1 below counts this start's font alone.
        fFontLog.fMadeCharsets.clear();
        Start();
        ASSERT_EQ(fFontLog.fMadeCharsets.size(), 1u);
        EXPECT_EQ(fFontLog.fMadeCharsets[0], c.charset);
        EXPECT_NE(fDepot.fDefaultFontPix, tova_pix_nil);
        EXPECT_EQ(fDepot.fDefaultFontMetrics, uintptr_t(0x1001));
        TPageDepot_Tidy(&fDepot, 0);
        EXPECT_EQ(fFontLog.fReleased, 1);
        fFontLog.fReleased = 0;
    }
}

TEST_F(DepotLifecycleTest, StartTakesTheOperatorsDepotFlagsAndTheHostWindowState)
{
    fClass.fOperatorDepotFlags = TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    fWindow.fHostWindowObject = nullptr;
    // All three settings must be in place before Start, which reads them. Option 0x200 shows up as
    // style flag 0x08.
    fPane->fPage.fOptions = 0x200;
    Start();
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_SUBRESOURCES_ALLOWED);
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_NO_HOST_WINDOW);
    EXPECT_EQ(fDepot.fStyleFlag, 0x08u);
    // A tidy forgets what the page had; the next start takes the flags again.
    TPageDepot_Tidy(&fDepot, 1);
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_SUBRESOURCES_ALLOWED);
    ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_SUBRESOURCES_ALLOWED);
}

TEST_F(DepotLifecycleTest, StringPoolKeepsValuesUntilTheTidy)
{
    Start();
    for (int32_t i = 0; i < 20; ++i) {
        // Equal texts are not merged: each call takes its own slot and reference. The result
        // carries no reference for the caller, so it must not be released here: 20 from the pool
        // and 1 from the probe make the 21 below.
        const TFixedString s = TPageDepot_KeepString(&fDepot, "kept", 4);
        ASSERT_TRUE(s);
    }
    const TFixedString probe = FixedString_NewCS("kept");
    EXPECT_EQ(TFixedString_AddRefCount(probe, 0), 21);
    // Twenty values take two pool items of sixteen slots.
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fStringPoolRoot) !=
                  TTree_LastChild(&fDepot.fTree, fDepot.fStringPoolRoot),
              true);
    TPageDepot_Tidy(&fDepot, 0);
    // The tidy gave back twenty references, and dropping the probe's own leaves none.
    EXPECT_EQ(TFixedString_AddRefCount(probe, -1), 0);
}

TEST_F(DepotLifecycleTest, KeptStringIsReleasedWhenThePoolCannotTakeIt)
{
    Start();
    // Nothing is asserted here. If the string is made but the pool then cannot grow, a reference
    // left behind shows up in the fixture's leak check.
    TovaFailEachAllocation(
        [&] {
            const TFixedString s = TPageDepot_KeepString(&fDepot, "one more", 8);
            // An id of 0 is how KeepString reports failure, which tells the helper to try again.
            return s.fId != 0;
        },
        [] {});
}

}  // namespace
