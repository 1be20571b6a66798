// Browser windows: creation limits, target names, frame moves, selection,
// magnification and the document-progress accounting.
#include "tova/libwww/browser/tests/browser_pane_test_support.h"

#include <cstring>
#include <vector>

#include "kernel/generation.h"

using namespace browser_pane_test;

namespace {

// Adds nothing to PaneTest except a suite name. The tests use the window, root pane, window class
// and pane class it sets up, and read the commands queued for the host. Those classes are separate
// from the ones inside fBrowser, which matters when counting panes.
class WindowTest : public PaneTest {};

TEST_F(WindowTest, AWindowNeedsAllThreeHostHandles)
{
    // The last two arguments are the window handle and the root pane's handle, as the checks below
    // show; 0 counts as missing.
    EXPECT_EQ(TBrowser_WindowNew(&fBrowser, nullptr, 1, 2), nullptr);
    EXPECT_EQ(TBrowser_WindowNew(&fBrowser, this, 0, 2), nullptr);
    EXPECT_EQ(TBrowser_WindowNew(&fBrowser, this, 1, 0), nullptr);
    // A refused call leaves nothing behind. The fixture's own window does not show here, because
    // it belongs to the fixture's classes.
    EXPECT_EQ(fBrowser.fPaneClass->fPaneTotal, 0);
    EXPECT_EQ(fBrowser.fWindowClass.fBrowserWindow, nullptr);
    TBrowserWindow* window = TBrowser_WindowNew(&fBrowser, this, 1, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fBrowser.fWindowClass.fBrowserWindow, window);
    // The pane slots lie directly behind the pane class in memory, and the first root pane takes
    // the first slot.
    EXPECT_EQ(window->fRootPane, &reinterpret_cast<TBrowserPane*>(fBrowser.fPaneClass + 1)[0]);
    EXPECT_EQ(window->fRootPane->fPaneHandle, 2u);
    EXPECT_EQ(window->fRootPane->fWindowHandle, 1u);
}

// The limit is counted over all windows of the pane class, and a window's root pane counts as one.
TEST_F(WindowTest, AWindowPastTenPanesInAllWindowsIsRefusedWithTheLoadError)
{
    TBrowserWindow* second = NewWindow();
    ASSERT_NE(second, nullptr);
    // Even turns add to the second window and odd ones to the first, four each: 2 roots + 8
    // children = 10.
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(Child(i % 2 ? fRoot : second->fRootPane), nullptr);
    ASSERT_EQ(fPaneClass.fPaneTotal, 10);
    EXPECT_EQ(NewWindow(), nullptr);
    // The reset for new content deletes the four children and keeps the root, so 10 becomes 6.
    TBrowserPane_DeleteTree(second->fRootPane, TOVA_PANE_RESET_NEW_CONTENT);
    ASSERT_EQ(fPaneClass.fPaneTotal, 6);
    // Three more panes make 9, which leaves room for exactly the root of one more window.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Child(fRoot), nullptr);
    EXPECT_NE(NewWindow(), nullptr);
    // The single error comes from the refused window; the successful one after it adds none.
    const auto errors = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fErrorNotice.fKind, 0);
    EXPECT_EQ(errors[0].fErrorNotice.fReason, 3);
}

TEST_F(WindowTest, AViewerWindowCarriesTheViewerWords)
{
    TBrowserWindow* window = TBrowserWindow_New(&fBrowser.fViewerClass, &fBrowser, this, 1, 2, nullptr, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER);
    // A window made through the viewer class can be read as the larger viewer type; its position
    // starts at -1.
    EXPECT_EQ(reinterpret_cast<TBrowserViewerWindow*>(window)->fViewerPosition, -1);
    // The browser's tear-down deletes it.
}

TEST_F(WindowTest, WindowsOfAClassFormARingThatSurvivesDeletion)
{
    TBrowserWindow* b = NewWindow();
    TBrowserWindow* c = NewWindow();
    ASSERT_TRUE(b && c);
    // Three windows in the ring, so three steps lead back to the start.
    EXPECT_EQ(fWindow->fRingNext->fRingNext->fRingNext, fWindow);
    EXPECT_EQ(b->fDocumentSizeLimit, -1);
    TBrowserWindow_Delete(fWindow);
    // The window is gone, so the fixture must no longer hold a pointer to it.
    fWindow = nullptr;
    // The class pointed into the ring and must now name one of the survivors, whichever it is.
    EXPECT_TRUE(fClass.fBrowserWindow == b || fClass.fBrowserWindow == c);
    EXPECT_EQ(b->fRingNext, c);
    EXPECT_EQ(c->fRingNext, b);
    EXPECT_EQ(fPaneClass.fPaneTotal, 2);
}

TEST_F(WindowTest, ANewWindowTakesWhatTheInheritMaskNamesFromTheInheritedWindow)
{
    // The mask names magnification and images. The source window also gets a text magnification
    // and the animation flag, which the mask does not name, to show that these stay behind.
    fBrowser.fWindowDefaults.fInheritMask = TOVA_INHERIT_MAG | TOVA_INHERIT_IMAGES;
    fWindow->fSettings.fMag = 512;
    fWindow->fSettings.fTextMag = 128;
    fWindow->fSettings.fFlagB = TOVA_SETTINGS_NO_IMAGES | TOVA_SETTINGS_NO_ANIMATION;
    TBrowserWindow* heir = TBrowserWindow_New(&fClass, &fBrowser, this, 1, 2, fWindow, 0);
    ASSERT_NE(heir, nullptr);
    EXPECT_EQ(heir->fSettings.fMag, 512);
    // The source has 128 here, but without its mask bit the heir takes the default.
    EXPECT_EQ(heir->fSettings.fTextMag, TOVA_MAG_ONE);
    // The alternative-text rectangle is off by the preferences' default.
    EXPECT_EQ(heir->fSettings.fFlagB, uint32_t(TOVA_SETTINGS_NO_IMAGES | TOVA_SETTINGS_NO_ALT_RECT));
    // The flag goes with the value: it is set for the inherited 512 and clear for the text
    // magnification left at one.
    EXPECT_EQ(heir->fSettings.fFlagA & (TOVA_SETTINGS_MAG | TOVA_SETTINGS_TEXT_MAG), uint32_t(TOVA_SETTINGS_MAG));
    // The root pane starts out with the new window's settings.
    EXPECT_EQ(heir->fRootPane->fSettings.fMag, 512);
    int32_t m1, m2, scrolling;
    // The root pane has no frame attributes of its own, which shows as -1 for both margins and 0
    // for scrolling.
    TBrowserPane_GetFrameMargins(heir->fRootPane, &m1, &m2, &scrolling);
    EXPECT_TRUE(m1 == -1 && m2 == -1 && scrolling == 0);
}

TEST_F(WindowTest, TheBrowsingModeIsInheritedOnlyUnderItsMaskBit)
{
    fBrowser.fWindowDefaults.fBrowsingMode = 1;
    fWindow->fBrowsingMode = 2;
    // This window is made before the mask bit is set, so it takes the default mode 1 although the
    // source window has 2.
    TBrowserWindow* plain = TBrowserWindow_New(&fClass, &fBrowser, this, 1, 2, fWindow, 0);
    fBrowser.fWindowDefaults.fInheritMask = TOVA_INHERIT_BROWSING_MODE;
    TBrowserWindow* heir = TBrowserWindow_New(&fClass, &fBrowser, this, 1, 3, fWindow, 0);
    ASSERT_TRUE(plain && heir);
    EXPECT_EQ(plain->fBrowsingMode, 1);
    EXPECT_EQ(heir->fBrowsingMode, 2);
    EXPECT_EQ(heir->fRootPane->fBrowsingMode, 2);
    // Handsets without browsing modes give their panes none.
    fBrowser.fRules = TOVA_BROWSER_RULE_NO_MODES;
    // The mask bit is still set, so the window itself inherits mode 2; the rule takes the mode
    // away from its pane alone.
    TBrowserWindow* modeless = TBrowserWindow_New(&fClass, &fBrowser, this, 1, 4, fWindow, 0);
    ASSERT_TRUE(modeless);
    EXPECT_EQ(modeless->fBrowsingMode, 2);
    EXPECT_EQ(modeless->fRootPane->fBrowsingMode, 0);
    EXPECT_EQ(modeless->fRootPane->fEffectiveBrowsingMode, 0);
    // Its display settings are the window's as they stand.
    TBrowserPane_ApplySettings(modeless->fRootPane);
    EXPECT_EQ(modeless->fRootPane->fSettings.fFlagB, modeless->fSettings.fFlagB);
    // Comparing all bytes of the settings shows that applying them changed no field for a pane
    // without a mode.
    EXPECT_EQ(std::memcmp(&modeless->fRootPane->fSettings, &modeless->fSettings, sizeof modeless->fSettings), 0);
}

// The three flags checked come from two places: the wrap flag from the source window through the
// second mask, the other two from the browser's defaults, since the source window has neither.
TEST_F(WindowTest, TheWrapAndFocusFlagsFollowTheirOwnMasks)
{
    fBrowser.fWindowDefaults.fInheritMask2 = TOVA_INHERIT2_WRAP;
    fBrowser.fWindowDefaults.fInheritMask = TOVA_INHERIT_AUTO_FOCUS;
    fBrowser.fWindowDefaults.fSettings.fFlagA |= TOVA_SETTINGS_NO_KINSOKU;
    // A plain assignment clears the source window's other flags, so whatever else the heir carries
    // must come from the defaults.
    fWindow->fSettings.fFlagA = TOVA_SETTINGS_NO_WRAP;
    fWindow->fSettings.fFlagB = TOVA_SETTINGS_AUTO_FOCUS;
    TBrowserWindow* heir = TBrowserWindow_New(&fClass, &fBrowser, this, 1, 2, fWindow, 0);
    ASSERT_NE(heir, nullptr);
    EXPECT_EQ(heir->fSettings.fFlagA & (TOVA_SETTINGS_NO_WRAP | TOVA_SETTINGS_NO_KINSOKU | TOVA_SETTINGS_SEND_COOKIES),
              uint32_t(TOVA_SETTINGS_NO_WRAP | TOVA_SETTINGS_NO_KINSOKU | TOVA_SETTINGS_SEND_COOKIES));
    EXPECT_EQ(heir->fSettings.fFlagB, uint32_t(TOVA_SETTINGS_AUTO_FOCUS | TOVA_SETTINGS_NO_ALT_RECT));
}

// Applied preferences reach the windows made after them; a window made
// before keeps its settings.
TEST_F(WindowTest, NewWindowsTakeTheirSettingsFromThePreferences)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    for (const auto& [index, value] : {std::pair{34, 0}, {33, 0}, {44, 1}, {120, 0}, {13, 0xFFFF}, {119, 0x200},
                                       {76, 512}, {129, 128}, {60, 384}, {128, 2}, {4, 9}, {30, 7}, {115, 0x30},
                                       {111, 0}, {142, int32_t(TOVA_INHERIT_MAG)}, {143, 2}, {61, 1},
                                       {2, 0}})
        TBrowserPrefSet_SetInteger(&set, index, value);
    // A copy of the settings is taken before the preferences are applied, for the comparison at
    // the end.
    const TBrowserWindowSettings before = fWindow->fSettings;
    TBrowser_SetPref(&fBrowser, &set);
    // The set is finalized before the new window is made, so the window has to get its values from
    // what the browser kept.
    TBrowserPrefSet_Finalize(&set);
    TBrowserWindow* made = NewWindow();
    ASSERT_NE(made, nullptr);
    const TBrowserWindowSettings& s = made->fSettings;
    // The whole word is compared, so a flag that should not have been set fails the test too. Both
    // magnification flags are on because 512 and 128 differ from one.
    EXPECT_EQ(s.fFlagA, uint32_t(TOVA_SETTINGS_NO_TABLES | TOVA_SETTINGS_FIT | TOVA_SETTINGS_SEND_REFERER |
                                 TOVA_SETTINGS_MAG | TOVA_SETTINGS_TEXT_MAG));
    EXPECT_EQ(s.fFlagB, uint32_t(TOVA_SETTINGS_NO_IMAGES | TOVA_SETTINGS_NO_ANIMATION | TOVA_SETTINGS_STYLE_OFF | 0x200));
    // The numeric settings are compared as one list, so a failure prints all of them together.
    EXPECT_EQ(std::vector<int32_t>({s.fMag, s.fTextMag, s.fImageMag, s.fTableLayout, s.fImageLoadBound,
                                    s.fPrefValue, int32_t(s.fQueryMask)}),
              std::vector<int32_t>({512, 128, 384, 2, 9, 7, 0x30}));
    EXPECT_EQ(made->fWindowFlag & TOVA_BRWIN_FLAG_4, 0u);
    EXPECT_EQ(fBrowser.fWindowDefaults.fInheritMask, uint32_t(TOVA_INHERIT_MAG));
    EXPECT_EQ(fBrowser.fWindowDefaults.fInheritMask2, 2u);
    EXPECT_EQ(std::memcmp(&fWindow->fSettings, &before, sizeof before), 0) << "an earlier window keeps its own";
}

// Target names: the root with a frame set below it holding frames "left"
// and "right"; "right" has an inline frame "inner".
class TargetTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The tree is root, then the frame set, then left and right, with inner below right.
        // Children are made in document order, which the name search depends on.
        fSet = Child(fRoot, TOVA_PANE_FRAMESET);
        fLeft = Child(fSet);
        fRight = Child(fSet);
        fInner = Child(fRight, TOVA_PANE_IFRAMEROOT);
        Name(fLeft, "left");
        Name(fRight, "right");
        Name(fInner, "inner");
    }
    TBrowserPane* Resolve(TBrowserPane* from, const char* name)
    {
        // The name is needed just for the call, so it is deleted at once; the pane found belongs
        // to the window.
        const TFixedString fixed = FixedString_NewCS(name);
        TBrowserPane* found = TBrowserWindow_ResolveTarget(fWindow, from, fixed);
        TFixedString_Delete(fixed);
        return found;
    }
    TBrowserPane *fSet, *fLeft, *fRight, *fInner;
};

// An empty name and "_self" give the pane itself. Reserved names are compared exactly, so "_Top"
// is taken for an ordinary frame name and, with no such frame, gives null. "_blank" gives null as
// well, so null does not tell the two apart.
TEST_F(TargetTest, ReservedNamesAreExactAndOthersAreFrameNames)
{
    EXPECT_EQ(Resolve(fInner, ""), fInner);
    EXPECT_EQ(Resolve(fInner, "_self"), fInner);
    EXPECT_EQ(Resolve(fInner, "_top"), fRoot);
    // The answer is the frame set holding right, not right itself, which is the pane directly
    // above inner.
    EXPECT_EQ(Resolve(fInner, "_parent"), fSet);
    EXPECT_EQ(Resolve(fSet, "_parent"), fRoot);
    EXPECT_EQ(Resolve(fInner, "_blank"), nullptr);
    EXPECT_EQ(Resolve(fInner, "_Top"), nullptr);
    EXPECT_EQ(Resolve(fInner, "left"), fLeft);
    EXPECT_EQ(Resolve(fLeft, "inner"), fInner);
    EXPECT_EQ(Resolve(fLeft, "nowhere"), nullptr);
}

TEST_F(TargetTest, TheFirstPaneInDocumentOrderWins)
{
    // Two panes now carry the name, one nested inside the other. The outer one comes first in
    // document order and is the answer.
    TBrowserPane* deeper = Child(fInner);
    Name(deeper, "right");
    EXPECT_EQ(Resolve(fLeft, "right"), fRight);
}

TEST_F(TargetTest, ANameIsLookedForInThisWindowBeforeTheOthers)
{
    TBrowserWindow* other = NewWindow();
    ASSERT_NE(other, nullptr);
    TBrowserPane* theirs = Child(other->fRootPane);
    Name(theirs, "left");
    TBrowserPane* only = Child(other->fRootPane);
    Name(only, "elsewhere");
    // Both windows have a frame called "left"; the window that is asked prefers its own.
    EXPECT_EQ(Resolve(fInner, "left"), fLeft);
    // A name this window lacks is found in another window of the class.
    EXPECT_EQ(Resolve(fInner, "elsewhere"), only);
    // The same name asked through the other window gives that window's frame, so the preference
    // follows the window passed in.
    EXPECT_EQ(TBrowserWindow_ResolveTarget(other, theirs, fLeft->fNameStr), theirs);
}

// Frame moves over a root (not focusable) with frames a, b, c.
class FrameMoveTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The loop variable is a reference to the pointer, so each new pane lands in fFrames. The
        // root gets no content, which is why the moves pass over it.
        for (TBrowserPane*& p : fFrames) {
            p = Child(fRoot);
            Show(p);
        }
    }
    TBrowserPane* fFrames[3];
};

TEST_F(FrameMoveTest, NextAndPreviousWrapAroundTheWindow)
{
    TBrowserPane *a = fFrames[0], *b = fFrames[1], *c = fFrames[2];
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, a, 0), b);
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, c, 0), a);
    EXPECT_EQ(TBrowserWindow_PrevFrame(fWindow, b, 0), a);
    EXPECT_EQ(TBrowserWindow_PrevFrame(fWindow, a, 0), c);
    // Without a starting pane the move starts from the focused one, here the last, and wraps to
    // the first.
    fWindow->fFocusedPane = c;
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, nullptr, 0), a);
    EXPECT_TRUE(TBrowserWindow_HasNextFrame(fWindow, 0));
}

TEST_F(FrameMoveTest, WithOneFocusablePaneThereIsNoOtherFrame)
{
    TContent_Release(fFrames[0]->fContent);
    TContent_Release(fFrames[2]->fContent);
    // The contents have been released, so the pointers are cleared to keep the tear-down from
    // releasing them again. A pane without content cannot take the focus.
    fFrames[0]->fContent = fFrames[2]->fContent = nullptr;
    // The one remaining pane is not offered as its own neighbour; the answer is null.
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, fFrames[1], 0), nullptr);
    EXPECT_EQ(TBrowserWindow_PrevFrame(fWindow, fFrames[1], 0), nullptr);
}

TEST_F(FrameMoveTest, InsideAScopeInlineFramesArePassedOverAndTheScopeIsKept)
{
    // Document order becomes a, frame, inside, b, c, where frame is an inline frame in a and
    // inside is a child of it.
    TBrowserPane* frame = Child(fFrames[0], TOVA_PANE_IFRAMEROOT);
    Show(frame);
    TBrowserPane* inside = Child(frame);
    Show(inside);
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, fFrames[0], 0), frame);
    // The last argument set to 1 keeps the move inside the scope of the starting pane, so from a
    // the inline frame and its child are passed over.
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, fFrames[0], 1), fFrames[1]);
    // Starting within the inline frame, the scope is that frame and what lies below it: two panes
    // that lead to each other.
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, frame, 1), inside);
    EXPECT_EQ(TBrowserWindow_NextFrame(fWindow, inside, 1), frame);
    EXPECT_EQ(TBrowserWindow_PrevFrame(fWindow, inside, 0), frame);
    EXPECT_EQ(TBrowserWindow_PrevFrame(fWindow, frame, 0), fFrames[0]);
    // Going back from b within the scope passes over inside and frame and reaches a; with 0 it
    // would meet inside first.
    EXPECT_EQ(TBrowserWindow_PrevFrame(fWindow, fFrames[1], 1), fFrames[0]);
}

TEST_F(FrameMoveTest, TheFocusMovesToTheNextAndPreviousFrameAndUp)
{
    fWindow->fFocusedPane = fFrames[2];
    // The moves answer whether an input they left had changed: none here.
    EXPECT_FALSE(TBrowserWindow_FocusNextFrame(fWindow, 0));
    EXPECT_EQ(fWindow->fFocusedPane, fFrames[0]);
    EXPECT_FALSE(TBrowserWindow_FocusPrevFrame(fWindow, 0));
    EXPECT_EQ(fWindow->fFocusedPane, fFrames[2]);
    TBrowserPane* leaf = Child(fFrames[2]);
    fWindow->fFocusedPane = leaf;
    // Unlike the two moves above, this one answers whether the focus moved, so it is false at the
    // root, which has nothing above it.
    EXPECT_TRUE(TBrowserWindow_FocusParentFrame(fWindow));
    EXPECT_EQ(fWindow->fFocusedPane, fFrames[2]);
    fWindow->fFocusedPane = fRoot;
    EXPECT_FALSE(TBrowserWindow_FocusParentFrame(fWindow));
}

TEST_F(FrameMoveTest, KeysGoToTheFocusedPaneAndSelectionsAreClearedOnChange)
{
    fWindow->fFocusedPane = fFrames[1];
    TBrowserWindow_DispatchKeyToFocus(fWindow, nullptr);
    EXPECT_EQ(fFrames[1]->fPageLayout.fKeys, 1);
    // The field is set directly, so no clear has been counted before the call under test.
    fWindow->fSelectionPane = fFrames[0];
    TBrowserWindow_SetSelectionPane(fWindow, fFrames[2]);
    // Changing the selection pane clears the selection in the old pane and in the new one.
    EXPECT_EQ(fFrames[0]->fPageLayout.fSelectionClears, 1);
    EXPECT_EQ(fFrames[2]->fPageLayout.fSelectionClears, 1);
    // Choosing the same pane again clears its selection once more, one clear and not two.
    TBrowserWindow_SetSelectionPane(fWindow, fFrames[2]);
    EXPECT_EQ(fFrames[2]->fPageLayout.fSelectionClears, 2);
    EXPECT_EQ(fWindow->fSelectionPane, fFrames[2]);
}

TEST_F(FrameMoveTest, TheSearchesStartFromThePaneGiven)
{
    // The focus is on a different pane from the starting points below, so an answer that followed
    // the focus would show.
    fWindow->fFocusedPane = fFrames[0];
    EXPECT_EQ(TBrowser_WindowSearchNextFrame(&fBrowser, fWindow, fFrames[1]), fFrames[2]);
    EXPECT_EQ(TBrowser_WindowSearchPrevFrame(&fBrowser, fWindow, fFrames[2]), fFrames[1]);
    TBrowserPane* inner = Child(fFrames[0], TOVA_PANE_IFRAMEROOT);
    Show(inner);
    EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, fWindow, inner), fFrames[0]);
    EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, fWindow, nullptr),
              TBrowser_WindowSearchParentFrame(&fBrowser, fWindow)) << "none: the focused pane";
    EXPECT_EQ(fWindow->fFocusedPane, fFrames[0]) << "a search moves nothing";
}

TEST_F(FrameMoveTest, SelectingAPaneWakesTheBrowserWhenItWorked)
{
    const int wakes = browser_cmd_test::gWakeUps;
    // gSelectAnswer is what the host answers to a selection: with 0 the selection fails and the
    // browser is not woken.
    gSelectAnswer = 0;
    EXPECT_FALSE(TBrowser_WindowSelectPane(&fBrowser, fWindow, fFrames[1]));
    EXPECT_EQ(browser_cmd_test::gWakeUps, wakes);
    gSelectAnswer = 1;
    EXPECT_TRUE(TBrowser_WindowSelectPane(&fBrowser, fWindow, fFrames[1]));
    EXPECT_EQ(browser_cmd_test::gWakeUps, wakes + 1);
}

TEST_F(FrameMoveTest, TheExportsMoveOutsideOrInsideTheScope)
{
    TBrowserPane* frame = Child(fFrames[0], TOVA_PANE_IFRAMEROOT);
    Show(frame);
    // The focus starts in the inline frame, which is alone in its scope. The split-frame calls
    // therefore find nothing, while the plain ones leave the scope.
    fWindow->fFocusedPane = frame;
    EXPECT_FALSE(TBrowser_WindowHasNextSplitFrame(&fBrowser, fWindow));
    EXPECT_TRUE(TBrowser_WindowHasNextFrame(&fBrowser, fWindow));
    EXPECT_EQ(TBrowser_WindowSearchNextFrame(&fBrowser, fWindow), fFrames[1]);
    EXPECT_EQ(TBrowser_WindowSearchPrevFrame(&fBrowser, fWindow), fFrames[0]);
    EXPECT_EQ(TBrowser_WindowSearchParentFrame(&fBrowser, fWindow), fFrames[0]);
    EXPECT_EQ(TBrowser_WindowSearchNextSplitFrame(&fBrowser, fWindow), nullptr);
    EXPECT_FALSE(TBrowser_WindowNextFrame(&fBrowser, fWindow)) << "no input left changed";
    EXPECT_EQ(fWindow->fFocusedPane, fFrames[1]);
    // Going back from b reaches the inline frame, which comes after a in document order, and not a
    // itself.
    EXPECT_FALSE(TBrowser_WindowPrevFrame(&fBrowser, fWindow));
    EXPECT_EQ(fWindow->fFocusedPane, frame);
    EXPECT_TRUE(TBrowser_WindowParentFrame(&fBrowser, fWindow));
    EXPECT_EQ(fWindow->fFocusedPane, fFrames[0]);
}

TEST_F(FrameMoveTest, ParentFrameSkipsFrameSets)
{
    TBrowserPane* set = Child(fFrames[0], TOVA_PANE_FRAMESET);
    TBrowserPane* leaf = Child(set);
    // The frame set lies between leaf and a, and the search goes past it to the nearest pane that
    // is not a frame set.
    EXPECT_EQ(TBrowserWindow_ParentFrame(fWindow, leaf), fFrames[0]);
    EXPECT_EQ(TBrowserWindow_ParentFrame(fWindow, fRoot), nullptr);
    // A pane made without a parent belongs to no tree, so the test has to delete it itself.
    TBrowserPane* loose = TBrowserPane_New(&fPaneClass, fWindow, nullptr, 77);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(TBrowserWindow_ParentFrame(fWindow, loose), nullptr);
    TBrowserPane_DeleteTree(loose, TOVA_PANE_RESET_DELETE);
}

TEST_F(FrameMoveTest, SelectingAsksTheHostOnceAndTheRootChangesNothing)
{
    EXPECT_TRUE(TBrowserWindow_SelectPane(fWindow, fFrames[0]));
    // While one pane is selected another is refused, and the host log below shows it was not asked
    // about it.
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, fFrames[1]));
    EXPECT_EQ(fWindow->fSelectedPane, fFrames[0]);
    // Null takes back the selection and succeeds; the second time there is nothing to take back,
    // so the answer is false.
    EXPECT_TRUE(TBrowserWindow_SelectPane(fWindow, nullptr));
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, nullptr));
    Show(fRoot);
    // Selecting the root succeeds but selects nothing and makes no host call.
    EXPECT_TRUE(TBrowserWindow_SelectPane(fWindow, fRoot));
    EXPECT_EQ(fWindow->fSelectedPane, nullptr);
    gSelectAnswer = 0;
    // This time the host is asked and declines, so the window keeps no selected pane.
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, fFrames[2]));
    EXPECT_EQ(fWindow->fSelectedPane, nullptr);
    const std::string a = std::to_string(fFrames[0]->fPaneHandle);
    // Six of the seven calls above are settled with at most one host line in total per change, so
    // the log holds just three entries.
    EXPECT_EQ(gHost, (std::vector<std::string>{"select " + a, "deselect " + a,
                                               "select " + std::to_string(fFrames[2]->fPaneHandle)}));
}

TEST_F(FrameMoveTest, ASelectedRootIsReportedAndCleared)
{
    // The state is forced by hand, because selecting the root through the call leaves the field
    // null. It is reported by one assert, dropped, and the new selection goes through.
    fWindow->fSelectedPane = fRoot;
    TovaExpectAsserts asserts;
    EXPECT_TRUE(TBrowserWindow_SelectPane(fWindow, fFrames[0]));
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(fWindow->fSelectedPane, fFrames[0]);
}

TEST_F(FrameMoveTest, DeletingTheSelectedPaneDeselectsItBeforeTheHostDestroysIt)
{
    ASSERT_TRUE(TBrowserWindow_SelectPane(fWindow, fFrames[1]));
    // The log is emptied so that the positions checked below count from the start of the deletion.
    gHost.clear();
    TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_NEW_CONTENT);
    const std::string b = std::to_string(fFrames[1]->fPaneHandle);
    ASSERT_GE(gHost.size(), 3u);
    // The first entry comes before the selected pane's turn. Its deselect must directly precede
    // its destroy, while the host still has the pane.
    EXPECT_EQ(gHost[1], "deselect " + b);
    EXPECT_EQ(gHost[2], "destroy " + b);
    EXPECT_EQ(fWindow->fSelectedPane, nullptr);
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    // This kind of reset removes the three frames and keeps the root, so one pane is left.
    EXPECT_EQ(fPaneClass.fPaneTotal, 1);
}

// One input pair with the magnification expected in 256ths and whether the magnification flag
// should be on afterwards.
struct MagCase {
    int32_t a, b;
    int32_t mag;
    tova_bool flag;
};
class MagTest : public WindowTest, public ::testing::WithParamInterface<MagCase> {};

TEST_P(MagTest, StoresTheRatioIn256ths)
{
    const MagCase& c = GetParam();
    // 300 is not the result of any accepted case, so finding it afterwards means the pair was
    // refused. The flag starts set for the same reason.
    fWindow->fSettings.fMag = 300;
    fWindow->fSettings.fFlagA = TOVA_SETTINGS_MAG;
    TBrowserWindow_SetMag(fWindow, c.a, c.b);
    EXPECT_EQ(fWindow->fSettings.fMag, c.mag);
    EXPECT_EQ((fWindow->fSettings.fFlagA & TOVA_SETTINGS_MAG) != 0, c.flag != 0);
    TBrowserWindow_SetImageMag(fWindow, c.a, c.b);
    // The image magnification was not preset, so a refused pair leaves it at one where the other
    // keeps 300.
    EXPECT_EQ(fWindow->fSettings.fImageMag, c.mag == 300 ? TOVA_MAG_ONE : c.mag);
}

TEST_F(WindowTest, TheMagnificationExportsWakeTheBrowser)
{
    const int wakes = browser_cmd_test::gWakeUps;
    TBrowser_WindowSetMag(&fBrowser, fWindow, 1, 2);
    TBrowser_WindowSetTextMag(&fBrowser, fWindow, 2, 1);
    TBrowser_WindowSetImageMag(&fBrowser, fWindow, 3, 4);
    // In 256ths, 1/2 is 128, 2/1 is 512 and 3/4 is 192. Each of the three calls wakes the browser
    // once.
    EXPECT_EQ(fWindow->fSettings.fMag, 128);
    EXPECT_EQ(fWindow->fSettings.fTextMag, 512);
    EXPECT_EQ(fWindow->fSettings.fImageMag, 192);
    EXPECT_EQ(browser_cmd_test::gWakeUps, wakes + 3);
}

TEST_F(WindowTest, DeletingAWindowThroughTheBrowserTakesItsLoadingAndNoticesWithIt)
{
    TBrowserWindow* window = TBrowser_WindowNew(&fBrowser, this, 1, 2);
    ASSERT_NE(window, nullptr);
    // Showing a page starts a document, so the window is deleted with loading under way and
    // notices queued.
    ASSERT_TRUE(TBrowserPane_ShowEmptyPage(window->fRootPane, tova_handle_nil, 0));
    EXPECT_EQ(window->fDocumentProgressCount, 1);
    TBrowser_WindowDelete(&fBrowser, window);
    EXPECT_EQ(fBrowser.fWindowClass.fBrowserWindow, nullptr);
    EXPECT_EQ(fBrowser.fPaneClass->fPaneTotal, 0);
    // Notices queued for the deleted window are gone too, so none can refer to it later.
    EXPECT_TRUE(DocStates().empty());
}

// The result is the first number times 256 over the second: 3/2 gives 384, and -2/-1 gives 512
// because the signs cancel. Zero and negative ratios are refused and leave 300. A ratio of exactly
// one stores 256 and turns the flag off.
INSTANTIATE_TEST_SUITE_P(Ratios, MagTest,
                         ::testing::Values(MagCase{3, 3, 256, 0}, MagCase{1, 2, 128, 1}, MagCase{-1, 2, 300, 1},
                                           MagCase{0, 5, 300, 1}, MagCase{3, 2, 384, 1},
                                           MagCase{-2, -1, 512, 1}, MagCase{65536, 65536, 256, 0}));

// Progress: pane contents with and without a declared length.
class ProgressTest : public WindowTest {
protected:
    // Builds a content with the given lengths, where -1 means none was declared, and hangs it on
    // the pane as its next content. An earlier one is not released here, so a test that calls this
    // twice for a pane must release the first itself.
    TContent* Pending(TBrowserPane* pane, int32_t declared, int32_t received)
    {
        TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
        content->fSpec->fCore->fContentLength = declared;
        content->fSpec->fCore->fCurrentLength = received;
        pane->fNextContent = content;
        return content;
    }
    void TearDown() override
    {
        // Walks the root and then its direct children; panes further down are not visited. What is
        // left there is released before the base tear-down, and the pointer cleared.
        for (TBrowserPane* p = fRoot; p; p = p == fRoot ? fRoot->fFirstChild : p->fNext)
            if (p->fNextContent) {
                TContent_Release(p->fNextContent);
                p->fNextContent = nullptr;
            }
        WindowTest::TearDown();
    }
};

// Received times 99 over declared, rounded down and held at 99: 30000000 of 40000000 gives 74. The
// large cases matter because 30000000 times 99 is 2970000000, more than a signed 32-bit number
// holds. Without a declared length, nothing received gives 0 and a single byte gives 1.
TEST_F(ProgressTest, PercentStaysBelowAHundredOnLargePagesUntilDone)
{
    struct {
        int32_t declared, received, percent;
    } cases[] = {
        {40000000, 30000000, 74}, {40000000, 40000000, 99}, {100, 0, 0},    {-1, 1, 1},
        {-1, 0, 0},               {100, 150, 99},           {100, 102, 99},     {2000000000, 1999999999, 98},
    };
    for (const auto& c : cases) {
        TContent* content = Pending(fRoot, c.declared, c.received);
        TBrowserProgressInfo info{};
        TBrowserWindow_SumPaneProgress(fWindow, &info);
        EXPECT_EQ(info.fPercent, c.percent) << c.declared << " " << c.received;
        EXPECT_EQ(info.fState & TOVA_PROGRESS_FINISHED, 0);
        // The loop reuses the root pane, so each content is released and unhooked before the next
        // is made.
        TContent_Release(content);
        fRoot->fNextContent = nullptr;
    }
}

TEST_F(ProgressTest, SeveralPanesShareThePercentByTheirCounts)
{
    TBrowserPane* frame = Child(fRoot);
    Pending(fRoot, 1000, 1000);
    Pending(frame, -1, 5);
    TBrowserProgressInfo info{};
    TBrowserWindow_SumPaneProgress(fWindow, &info);
    EXPECT_EQ(info.fDeclaredCount, 1);
    EXPECT_EQ(info.fUndeclaredCount, 1);
    // The completed pane's 99 shared over two panes gives 99 / 2 = 49 in whole numbers.
    EXPECT_EQ(info.fPercent, 49);
}

TEST_F(ProgressTest, ADoneContentWaitsForItsPageMaker)
{
    Show(fRoot);
    TContentSpec_ChangeFlag(fRoot->fContent->fSpec, TOVA_SPEC_DONE, 1);
    fRoot->fPaneFlag &= ~TOVA_PANE_PAGEMAKER_DONE;
    TBrowserProgressInfo info{};
    // The sum clears bits for what is still outstanding, so the state is set to finished first.
    info.fState = TOVA_PROGRESS_FINISHED;
    TBrowserWindow_SumPaneProgress(fWindow, &info);
    EXPECT_EQ(info.fState, TOVA_PROGRESS_FINISHED & ~TOVA_PROGRESS_PAGEMAKER);
    TContentSpec_ChangeFlag(fRoot->fContent->fSpec, TOVA_SPEC_DONE, 0);
    info.fState = TOVA_PROGRESS_FINISHED;
    TBrowserWindow_SumPaneProgress(fWindow, &info);
    // While the content itself is not done, that bit alone is cleared; the page maker's bit stays,
    // although its pane flag is still off.
    EXPECT_EQ(info.fState, TOVA_PROGRESS_FINISHED & ~TOVA_PROGRESS_CONTENT);
    // The pane flag cleared above is put back before the tear-down.
    fRoot->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
}

TEST_F(ProgressTest, TheTickPostsANoticeOnlyWhenThePercentOrTheCountChanges)
{
    TContent* content = Pending(fRoot, 1000, 0);
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, nullptr, 0);
    // Counted after the document has started, so the notice of the start itself is not mistaken
    // for one from a tick.
    const size_t start = Queued(TOVA_BROWSER_CMD_PROGRESS).size();
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), start + 1);
    // Nothing has changed since the last tick, so it succeeds without a notice.
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), start + 1);
    content->fSpec->fCore->fCurrentLength = 500;
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    const auto notices = Queued(TOVA_BROWSER_CMD_PROGRESS);
    ASSERT_EQ(notices.size(), start + 2);
    // 500 of 1000 gives 500 × 99 / 1000 = 49 rounded down; entry 8 of the notice holds the
    // percent.
    EXPECT_EQ(notices.back().fProgress.fProgress[8], 49);
    fBrowser.fFlags &= ~TBROWSER_FLAG_PROGRESS_NOTICES;
    content->fSpec->fCore->fCurrentLength = 900;
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    // 900 bytes would make 89. With the notices switched off the tick does not even store the new
    // value.
    EXPECT_EQ(fWindow->fProgressInfo.fPercent, 49);
    // Balances the start made at the top of the test.
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, nullptr, 0);
}

TEST_F(ProgressTest, ADoneDocumentKeepsItsHundredPercentOverLaterTicks)
{
    Show(fRoot);
    fRoot->fContent->fSpec->fCore->fContentLength = 100;
    fRoot->fContent->fSpec->fCore->fCurrentLength = 100;
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, nullptr, 0);
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, nullptr, 0);
    const size_t notices = Queued(TOVA_BROWSER_CMD_PROGRESS).size();
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    // Summing the same content anew would give 99 at most, so 100 shows that the tick left a
    // finished document's figures alone.
    EXPECT_EQ(fWindow->fProgressInfo.fPercent, 100);
    EXPECT_EQ(fWindow->fProgressInfo.fState, TOVA_PROGRESS_FINISHED);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), notices);
}

TEST_F(ProgressTest, TheDocumentRunsFromStartThroughReadingToDone)
{
    TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
    // The content has to be transferring for the document to count as being read.
    content->fBrowserWords->fRequest.fTransferring = 1;
    // The first call opens the document without a content; the second adds the content being read.
    // The document therefore stays open when the content is taken off, and ends with the last
    // call.
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, nullptr, 0);
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, content, TOVA_DOCPROGRESS_PASS);
    EXPECT_EQ(fWindow->fDocumentReadingCount, 1);
    EXPECT_TRUE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_READING);
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, content, TOVA_DOCPROGRESS_PASS);
    // 0 is the start and 1 the reading; the end, 2, must not come while the first count is still
    // held.
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 1}));
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, nullptr, 0);
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_READING);
    EXPECT_EQ(fWindow->fProgressInfo.fPercent, 100);
    const auto progress = Queued(TOVA_BROWSER_CMD_PROGRESS);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0].fProgress.fProgress[8], 0);
    EXPECT_EQ(progress[1].fProgress.fProgress[8], 100);
    // Entry 0 of the notice holds the state, entry 8 the percent.
    EXPECT_EQ(progress[1].fProgress.fProgress[0], TOVA_PROGRESS_FINISHED);
    // This content was not hung on a pane, so the tear-down would not find it.
    TContent_Release(content);
}

TEST_F(ProgressTest, ADocumentIsReportedReadingOnce)
{
    TContent* first = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
    TContent* second = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
    first->fBrowserWords->fRequest.fTransferring = second->fBrowserWords->fRequest.fTransferring = 1;
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, nullptr, 0);
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, first, 0);
    // The reading count drops to zero between the two contents while the document itself stays
    // open. The second content raises it again, but state 1 is not reported a second time.
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, first, TOVA_DOCPROGRESS_QUIET);
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, second, 0);
    EXPECT_EQ(fWindow->fDocumentReadingCount, 1);
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, second, TOVA_DOCPROGRESS_QUIET);
    TBrowserWindow_AddDocProgress(fWindow, -1, fRoot, nullptr, 0);
    EXPECT_EQ(DocStates(), (std::vector<int32_t>{0, 1, 2}));
    TContent_Release(first);
    TContent_Release(second);
}

TEST_F(ProgressTest, AResultCodeIsReportedUnlessQuietOrSuppressed)
{
    struct {
        uint32_t flags;
        size_t results;
    } cases[] = {{0, 1}, {TOVA_DOCPROGRESS_QUIET, 0}, {TOVA_DOCPROGRESS_NO_RESULT, 0}};
    for (const auto& c : cases) {
        TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
        TContentSpec_StoreError(content->fSpec, -5);
        // The queue keeps the notices of earlier cases, so each case compares with the number
        // before it.
        const size_t before = Queued(TOVA_BROWSER_CMD_CONTENT_ERROR).size();
        const size_t ends = Queued(TOVA_BROWSER_CMD_PANE_DOC_STATE).size();
        // The count goes up and down by two in single calls, and still one end and at most one
        // error are reported.
        TBrowserWindow_AddDocProgress(fWindow, 2, fRoot, content, 0);
        TBrowserWindow_AddDocProgress(fWindow, -2, fRoot, content, c.flags);
        EXPECT_EQ(Queued(TOVA_BROWSER_CMD_CONTENT_ERROR).size() - before, c.results) << c.flags;
        const auto notices = Queued(TOVA_BROWSER_CMD_PANE_DOC_STATE);
        // The two flags differ here: the quiet one also holds back the pane's state notice, the
        // other just the error.
        const bool quiet = c.flags & TOVA_DOCPROGRESS_QUIET;
        ASSERT_EQ(notices.size() - ends, quiet ? 0u : 1u);
        if (!quiet) {
            EXPECT_EQ(notices.back().fPaneState.fState, 2);
        }
        TContent_Release(content);
    }
}

// The oldest handsets: a limit of 0 is no limit, a page past its limit gets
// load error 3 once, and a notice follows every change of the counted sizes.
TEST_F(ProgressTest, TheOldestBuildsPageSizeCheckAndNotices)
{
    TKernelGeneration oldest{};
    oldest.fPageSizeOldest = true;
    // The older behaviour lasts as long as this object, so it covers this whole test and no other.
    TKernelGenerationStandIn as_oldest(oldest);
    fWindow->fDocumentSizeLimit = 0;
    TContent* content = Pending(fRoot, 2000, 100);
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, content, TOVA_DOCPROGRESS_PASS);
    const size_t notices = Queued(TOVA_BROWSER_CMD_PROGRESS).size();
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_ERROR_NOTICE).empty()) << "0 is no limit";
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), notices + 1);
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), notices + 1) << "the sizes stood";
    // Both sizes give 4 percent of 2000: 100 × 99 / 2000 is 4.95, and with 101 it is just under 5.
    // The notice must therefore follow the size.
    content->fSpec->fCore->fCurrentLength = 101;  // a percent the same, a size not
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_PROGRESS).size(), notices + 2);

    fWindow->fDocumentSizeLimit = 1000;
    content->fSpec->fCore->fCurrentLength = 1000;
    // The declared 2000 is already above the limit of 1000, yet there is no error: the bytes
    // received are what is compared here.
    EXPECT_EQ(TBrowserWindow_ProgressTick(fWindow), 1);
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_ERROR_NOTICE).empty()) << "at the limit is not above it";
    content->fSpec->fCore->fCurrentLength = 1500;
    EXPECT_EQ(TBrowserWindow_ProgressTick(fWindow), 1);
    // The second tick finds the load already stopped and adds no second error. The content pointer
    // is not used again after this.
    EXPECT_EQ(TBrowserWindow_ProgressTick(fWindow), 1);
    const auto errors = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fErrorNotice.fKind, 1);
    EXPECT_EQ(errors[0].fErrorNotice.fReason, 3);
    EXPECT_EQ(fRoot->fNextContent, nullptr) << "the load is stopped";
}

TEST_F(ProgressTest, ADocumentPastTheSizeLimitIsAbortedWithTheLoadError)
{
    // Outside the oldest generation 0 is a real limit, so a single received byte is too much, and
    // the error carries reason 4 where the older check gives 3.
    fWindow->fDocumentSizeLimit = 0;
    TContent* content = Pending(fRoot, -1, 1);
    content->fBrowserWords->fRequest.fTransferring = 1;
    TBrowserWindow_AddDocProgress(fWindow, 1, fRoot, content, TOVA_DOCPROGRESS_PASS);
    EXPECT_TRUE(TBrowserWindow_ProgressTick(fWindow));
    const auto errors = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fErrorNotice.fKind, 1);
    EXPECT_EQ(errors[0].fErrorNotice.fReason, 4);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
    // The tick itself takes the document off the count and reports its end, so no balancing call
    // follows here.
    EXPECT_EQ(fWindow->fDocumentProgressCount, 0);
    EXPECT_EQ(DocStates().back(), 2);
}

}  // namespace
