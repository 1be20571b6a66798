// Browser windows: display settings and their inheritance, the ring, frame selection and navigation, visible rectangles.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

// What a viewer window is shown in on the host: values the tests never read.
int gViewerHost[3];

// Where each plate lies in its parent's, and what the display answers to a selection.
std::map<uintptr_t, std::pair<int32_t, int32_t>> gPositions;
// Each entry pairs the plate's id, read back from the pointer the display was handed, with the
// select argument: {11, 1} means plate 11 was selected and {11, 0} that it was released.
std::vector<std::pair<uintptr_t, int32_t>> gSelections;
int32_t gSelectAnswer = 1;

// Stands in for the display's position query. It answers only a parent-relative question about a
// plate the test put in gPositions. For anything else it returns false and leaves both outputs
// unwritten, which is how a test gets a pane with no known position.
tova_bool RelativePosition(void* target, void*, int32_t kind, int32_t* outX, int32_t* outY)
{
    auto found = gPositions.find(reinterpret_cast<uintptr_t>(target));
    if (kind != kPanePosition_Parent || found == gPositions.end())
        return tova_false;
    *outX = found->second.first;
    *outY = found->second.second;
    return tova_true;
}

// The call is recorded before the answer is given, so a selection refused through gSelectAnswer
// still shows up in gSelections.
int32_t SelectPane(void*, void*, void* view, int32_t select)
{
    gSelections.emplace_back(reinterpret_cast<uintptr_t>(view), select);
    return gSelectAnswer;
}

// Puts a display table of the test's own in slot 0 of the browser, so that position queries and
// selections land in the functions above. Tests add further entries to fDisplay when they need
// them. The table is a member and is set up afresh for each test, so such additions don't carry
// over to the next one.
class FramesTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        // These three are globals and outlive a test, so positions, recorded calls or a refusing
        // answer from an earlier test would otherwise leak into this one.
        gPositions.clear();
        gSelections.clear();
        gSelectAnswer = 1;
        TAWSInterface_Init(&fDisplay);
        // The entries are written after TAWSInterface_Init, so that what the call puts in the
        // table cannot replace them.
        fDisplay.fWords[kAWSSlot_GetRelativePosition] = reinterpret_cast<void*>(RelativePosition);
        fDisplay.fWords[kAWSSlot_SelectPane] = reinterpret_cast<void*>(SelectPane);
        fSavedDisplay = fBrowser.fAWSDisplay[0];
        fBrowser.fAWSDisplay[0] = &fDisplay;
    }
    void TearDown() override
    {
        // The saved display goes back in before the base class tears down, so whatever the base
        // calls reaches the display it had set up and not this fixture's table.
        fBrowser.fAWSDisplay[0] = fSavedDisplay;
        TakeNotices();
        BrowserWithWindowTest::TearDown();
    }
    // A started frame of the parent with its own plate (the plate's id is `plate`).
    TBrowserPane* Frame(TBrowserPane* parent, uint32_t plate, uint32_t flags = 0)
    {
        // The check is an EXPECT because gtest's ASSERT macros can only be used in functions
        // returning void. A failure therefore comes back as null, and callers assert on the panes
        // they receive before using them.
        TBrowserPane* child = nullptr;
        EXPECT_EQ(TBrowserPane_NewFrame(parent, tova_true, &child), 0);
        if (!child)
            return nullptr;
        TBrowserPane_ChangeFlags(child, TOVA_PANE_STARTED | flags, 0);
        child->fPlate = tova_handle{plate};
        return child;
    }
    void SetView(TBrowserPane* pane, TRect view) { TBrowserPane_SetViewRect(pane, &view); }
    // The "change" events of the page go to gChanged; the root is started.
    void HearChangesOnAStartedRoot();
    // Applies a set holding just this one preference. Windows take their settings when they are
    // made, so the tests call this first and then look at a window created afterwards, not at
    // fWindow.
    void SetPref(int32_t id, int32_t value)
    {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, id, value));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
    }

    TAWSInterface fDisplay{};
    const TAWSInterface* fSavedDisplay = nullptr;
};

TEST_F(FramesTest, ANewWindowTakesThePreferencesAsItsSettings)
{
    // A scale factor is held in 256ths: 256 stands for 1, 128 for a half and 384 for one and a
    // half.
    const TBrowserWindowSettings& s = fWindow->fSettings;
    EXPECT_EQ(s.fScale[0], 256);
    EXPECT_EQ(s.fScale[1], 256);
    EXPECT_EQ(s.fScale[2], 256);
    EXPECT_EQ(s.fDisplayFlags, 0x600u) << "cookies and referrers sent, everything else at its default";
    EXPECT_EQ(s.fStyleFlags, 0x8u) << "preference 72 is 0";
    EXPECT_EQ(s.fImageLoadMargin, -1);
    EXPECT_EQ(s.fFontSizeBase, 128);
    EXPECT_EQ(s.fWindowValueC, 2);
    EXPECT_EQ(s.fFocusMode, 1);
    EXPECT_EQ(s.fCSSMediaDerived, 1u);
    const int32_t tail[12] = {0, 0, 0, 0, 5, 10, 0, INT_MAX, 0, 0, 0, 0};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(s.fReserved[i], tail[i]) << i;
    const uint32_t madeWithOption = kBrowserWindow_Made | 0x4u;
    // Comparing with the whole mask demands both bits. A plain nonzero test would pass with just
    // one of them set.
    EXPECT_EQ(fWindow->fWindowFlags & madeWithOption, madeWithOption) << "made, and the window flag option is on";
    EXPECT_EQ(fWindow->fWindowFlags & 0x2u, 0u) << "the page is shown as it arrives";

    // Fitting into the pane with mode 2 derives all four flags.
    SetPref(52, 1);
    SetPref(158, 2);
    SetPref(70, 5);
    SetPref(14, 3);
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // 0xE8 is 0x80 + 0x40 + 0x20 + 0x08, the four flags that the two fitting preferences, 52 and
    // 158, lead to together.
    EXPECT_EQ(other->fSettings.fLayoutFlags, 0xE8u);
    EXPECT_EQ(other->fSettings.fDisplayFlags & 0x4u, 0x4u);
    // Preference 70 is 5 and fills bits 0-2, and preference 14 is 3, which shifted up by 5 gives
    // 0x60, so together they make 0x65. The mask 0x7E7 covers just these two fields and leaves out
    // bit 3, which belongs to preference 72.
    EXPECT_EQ(other->fSettings.fStyleFlags & 0x7E7u, 0x65u) << "preference 70 in bits 0-2, 14 in bits 5-10";
    TBrowser_WindowDelete(&fBrowser, other);
}

TEST_F(FramesTest, ASettingIsInheritedOnlyUnderItsMaskBit)
{
    // The parent is moved away from the default in every setting the test looks at, because an
    // inherited value can only be told from a default one when the two differ. The factors become
    // 384 and 128 here, while a fresh window has 256 for both.
    TBrowserWindow_SetScale1(fWindow, 3, 2);
    TBrowserWindow_SetScale2(fWindow, 1, 2);
    TBrowserWindow_SetFocusMode(fWindow, tova_true);
    TBrowserWindow_SetCSSMediaTypes(fWindow, 0x6);
    fWindow->fSettings.fStyleFlags |= 0x5;
    fWindow->fSettings.fDisplayFlags &= ~0x200u;
    // The mask names four settings. The second scale factor and display flag 0x200 were changed in
    // the parent as well but are left out on purpose, so the child must show the browser's own
    // values for them.
    SetPref(kBrowserPref_InheritMaskA, int32_t(kInheritA_Scale1 | kInheritA_Style7 | kInheritA_FocusMode |
                                               kInheritA_CSSMediaTypes));
    TBrowserWindow* child = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, fWindow);
    ASSERT_NE(child, nullptr);
    const TBrowserWindowSettings& s = child->fSettings;
    EXPECT_EQ(s.fScale[0], 384);
    EXPECT_EQ(s.fDisplayFlags & 0x3u, 0x1u) << "the first factor's bit comes with it, the second's does not";
    EXPECT_EQ(s.fScale[1], 256);
    EXPECT_EQ(s.fStyleFlags & 0x7u, 0x5u);
    EXPECT_EQ(s.fFocusMode, 16);
    EXPECT_EQ(s.fCSSMediaTypes, 0x6u);
    // The parent's types 0x6 come out as 0x7, that is with bit 0x1 added, the same bit a window
    // with default settings has on its own. A child that inherited the types but kept the default
    // derived value would show 1 here.
    EXPECT_EQ(s.fCSSMediaDerived, 0x7u) << "derived again";
    EXPECT_EQ(s.fDisplayFlags & 0x200u, 0x200u) << "not under the mask: the browser's own";
    TBrowser_WindowDelete(&fBrowser, child);
}

TEST_F(FramesTest, ScaleSettersNeedAPositiveProduct)
{
    struct Row {
        const char* name;
        int32_t numerator, denominator;
        int32_t factor;
        uint32_t bit;
    };
    // The rows run in order on one window, so an ignored call is seen by what the row before it
    // left behind: after "half" the factor stays 128 through both refused calls. The test is on
    // the product, so -3 and -2 pass (product 6) and give 256 * 3 / 2 = 384. The flag bit tells
    // whether the factor differs from 256, which is why 7 over 7 clears it.
    const Row rows[] = {
        {"half", 1, 2, 128, 0x1},       {"zero is ignored", 0, 5, 128, 0x1}, {"mixed signs are ignored", -1, 2, 128, 0x1},
        {"equal terms", 7, 7, 256, 0x0}, {"both negative", -3, -2, 384, 0x1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserWindow_SetScale1(fWindow, row.numerator, row.denominator);
        EXPECT_EQ(fWindow->fSettings.fScale[0], row.factor);
        EXPECT_EQ(fWindow->fSettings.fDisplayFlags & 0x1u, row.bit);
    }
    TBrowserWindow_SetScale3(fWindow, 1, 4);
    EXPECT_EQ(fWindow->fSettings.fScale[2], 64);
    EXPECT_EQ(fWindow->fSettings.fDisplayFlags & 0x2u, 0u) << "the third factor has no flag";
}

TEST_F(FramesTest, NewWindowsGoRightAfterTheHeadOfTheirClasssRing)
{
    TBrowserWindowClass& klass = fBrowser.fBrowserWindowClass;
    EXPECT_EQ(klass.fBrowserWindow, fWindow);
    EXPECT_EQ(fWindow->fNext, fWindow) << "alone, a window is its own successor";
    TBrowserWindow* second = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    TBrowserWindow* viewer = TBrowser_NewViewerWindow(&fBrowser, &gViewerHost[0], &gViewerHost[1], &gViewerHost[2]);
    TBrowserWindow* third = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(second && viewer && third);
    EXPECT_EQ(klass.fBrowserWindow, fWindow);
    // Each new window is linked in directly behind the head, so the newest comes first after it.
    // With second and then third added, the ring runs fWindow, third, second and back to fWindow,
    // and the head itself does not move.
    EXPECT_EQ(fWindow->fNext, third);
    EXPECT_EQ(third->fNext, second);
    EXPECT_EQ(second->fNext, fWindow);
    EXPECT_EQ(fBrowser.fViewerWindowClass.fBrowserWindow, viewer) << "a viewer heads a ring of its own";
    EXPECT_EQ(viewer->fNext, viewer);
    int32_t listed = 0;
    // The browser's own list is linked through fBrowserNext and ends in null, unlike the class
    // rings linked through fNext, which close on themselves. A loop like this one over fNext would
    // never end.
    for (TBrowserWindow* w = fBrowser.fWindows; w; w = w->fBrowserNext)
        ++listed;
    EXPECT_EQ(listed, 4) << "the browser still lists windows of both classes";

    // Taking out the head must both hand the head on and close the ring behind it: what remains is
    // third, second and back to third, with third in the lead.
    TBrowser_WindowDelete(&fBrowser, fWindow);
    EXPECT_EQ(klass.fBrowserWindow, third) << "the head's successor heads";
    EXPECT_EQ(second->fNext, third);
    // The deleted window was the fixture's, so fWindow is given a new one to keep the member
    // pointing at a live window. It goes in behind the new head, third.
    fWindow = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(fWindow, nullptr);
    EXPECT_EQ(third->fNext, fWindow);
    // Deleting second removes a window that isn't the head. Deleting third then removes the head
    // and leaves fWindow alone, leading the ring and being its own successor.
    TBrowser_WindowDelete(&fBrowser, second);
    TBrowser_WindowDelete(&fBrowser, third);
    EXPECT_EQ(klass.fBrowserWindow, fWindow);
    EXPECT_EQ(fWindow->fNext, fWindow);
    TBrowser_WindowDelete(&fBrowser, viewer);
    EXPECT_EQ(fBrowser.fViewerWindowClass.fBrowserWindow, nullptr) << "the last window leaves no head";
    EXPECT_EQ(TList_Length(&fWindow->fDebugURLList), 0);
}

TEST_F(FramesTest, SelectingAFrameFailsWhileAnotherIsSelected)
{
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
    TBrowserPane* a = Frame(fRoot, 11);
    TBrowserPane* b = Frame(fRoot, 12);
    TBrowserPane* set = Frame(fRoot, 13, TOVA_PANE_FRAMESET);
    ASSERT_TRUE(a && b && set);
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, nullptr)) << "nothing to clear";
    // The root stands for the whole window, so it cannot be selected even though it is started.
    // Going back to the whole window is done by selecting null.
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, fRoot));
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, set)) << "a frameset takes no focus";
    EXPECT_TRUE(TBrowserWindow_SelectPane(fWindow, a));
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, b));
    EXPECT_EQ(TBrowserWindow_SelectedPane(fWindow), a);
    EXPECT_TRUE(TBrowserWindow_SelectPane(fWindow, nullptr));
    EXPECT_EQ(TBrowserWindow_SelectedPane(fWindow), nullptr);
    using Calls = std::vector<std::pair<uintptr_t, int32_t>>;
    // Only the accepted selection of a and its release reached the display. The refused calls for
    // the root, the frameset and b were turned down by the window before the display was asked.
    EXPECT_EQ(gSelections, (Calls{{11, 1}, {11, 0}}));

    // Here the window itself has no objection to b and the refusal comes from the display. The
    // selection must then stay empty, since the window may not hold a pane the display did not
    // take.
    gSelectAnswer = 0;
    EXPECT_FALSE(TBrowserWindow_SelectPane(fWindow, b)) << "the display refused";
    EXPECT_EQ(TBrowserWindow_SelectedPane(fWindow), nullptr);
}

// The browser's select is the window's: the display hears of a selection
// once, and only what the window took is answered 1 and wakes the host.
TEST_F(FramesTest, TheBrowsersSelectGoesThroughTheWindowAndWakesOnlyWhenTaken)
{
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
    TBrowserPane* a = Frame(fRoot, 11);
    TBrowserPane* b = Frame(fRoot, 12);
    ASSERT_TRUE(a && b);
    int32_t wakes = 0;
    // A lambda without captures converts to the plain function pointer the callback needs, so the
    // counter travels through the callback's data argument.
    TBrowser_SetWakeUpCallback(&fBrowser, [](void* count) { ++*static_cast<int32_t*>(count); }, &wakes);
    using Calls = std::vector<std::pair<uintptr_t, int32_t>>;
    struct Row {
        const char* name;
        TBrowserPane* pane;
        int32_t answer;
        TBrowserPane* selected;
        Calls told;
    };
    // The rows build on one another: a is selected in the third, still held during the next two,
    // and let go in the last. Reordering them changes the expected answers.
    const Row rows[] = {
        {"nothing to clear", nullptr, 0, nullptr, {}},
        {"the root pane", fRoot, 0, nullptr, {}},
        {"a frame", a, 1, a, {{11, 1}}},
        {"the same frame again", a, 0, a, {}},
        {"a second frame", b, 0, a, {}},
        {"back to the whole window", nullptr, 1, nullptr, {{11, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gSelections.clear();
        wakes = 0;
        EXPECT_EQ(TBrowser_WindowSelectPane(&fBrowser, fWindow, row.pane), row.answer);
        EXPECT_EQ(fWindow->fSelectedPane, row.selected);
        EXPECT_EQ(gSelections, row.told);
        // The answer doubles as the expected number of wake-ups: one for a selection that was
        // taken or cleared, none for a refused one.
        EXPECT_EQ(wakes, row.answer);
    }
    // The counter is a local of this test, so the callback must be gone before the test returns or
    // a later wake-up would write through a dangling pointer.
    TBrowser_SetWakeUpCallback(&fBrowser, nullptr, nullptr);
}

TEST_F(FramesTest, FrameNavigationGoesRoundInDocumentOrder)
{
    // root (frameset) > a, f (inline frame) > f1, c
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED | TOVA_PANE_FRAMESET, 0);
    // The frames are made in document order, and the walk follows that order: a, f, f1, c, and
    // round to a again. The root is a frameset and is no stop on the way.
    TBrowserPane* a = Frame(fRoot, 21);
    TBrowserPane* f = Frame(fRoot, 22, TOVA_PANE_IFRAMEROOT);
    TBrowserPane* f1 = f ? Frame(f, 23) : nullptr;
    TBrowserPane* c = Frame(fRoot, 24);
    ASSERT_TRUE(a && f && f1 && c);
    TBrowserPane stray{};
    struct Row {
        const char* name;
        TBrowserPane* from;
        tova_bool withinIFrame;
        TBrowserPane* next;
        TBrowserPane* prev;
    };
    // With withinIFrame set, the walk keeps to the inline frame it starts in. From f1 the ring is
    // just f and f1, so f is both next and previous. From a, which lies outside, f is passed over
    // together with its child, and c is the neighbour on both sides.
    const Row rows[] = {
        {"into the inline frame", a, tova_false, f, c},
        {"down into its child", f, tova_false, f1, a},
        {"round past the frameset root", c, tova_false, a, f1},
        {"inside the inline frame", f1, tova_true, f, f},
        {"passing the inline frame over", a, tova_true, c, c},
        {"from the frameset root", fRoot, tova_false, a, c},
        // A start the window does not hold: the walk starts at the first frame or the last.
        {"from a pane outside the window", &stray, tova_false, a, c},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowserWindow_NextFramePane(fWindow, row.from, row.withinIFrame), row.next);
        EXPECT_EQ(TBrowserWindow_PrevFramePane(fWindow, row.from, row.withinIFrame), row.prev);
    }
    EXPECT_EQ(TBrowserWindow_ParentFramePane(fWindow, f1), f);
    EXPECT_EQ(TBrowserWindow_ParentFramePane(fWindow, a), nullptr) << "every ancestor is a frameset";
    EXPECT_EQ(TBrowserWindow_ParentFramePane(fWindow, fRoot), nullptr);

    // Moving the focus leaves a selection that holds the new pane, and clears one that does not.
    ASSERT_TRUE(TBrowserWindow_SelectPane(fWindow, f));
    TBrowserWindow_ChangeFocus(fWindow, f, nullptr, 0, 0, 0);
    EXPECT_TRUE(TBrowserWindow_FocusNextFrame(fWindow, tova_false));
    EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), f1);
    EXPECT_EQ(TBrowserWindow_SelectedPane(fWindow), f);
    EXPECT_TRUE(TBrowserWindow_FocusNextFrame(fWindow, tova_false));
    EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), c);
    EXPECT_EQ(TBrowserWindow_SelectedPane(fWindow), nullptr);
    EXPECT_TRUE(TBrowserWindow_HasNextFrame(fWindow, tova_false));
    for (TBrowserPane* pane : {fRoot, a, f, f1, c})
        TPageDepot_ForgetFocusState(pane);
}

TEST_F(FramesTest, TheVisibleRectangleIsWhatShowsThroughTheAncestors)
{
    SetView(fRoot, {0, 0, 100, 100});
    // The root gets a plate for this test because the frames' positions are given relative to
    // their parent's plate. It is set back to nil at the end.
    fRoot->fPlate = tova_handle{30};
    TBrowserPane* inside = Frame(fRoot, 31);
    TBrowserPane* overhanging = Frame(fRoot, 32);
    TBrowserPane* outside = Frame(fRoot, 33);
    TBrowserPane* unplaced = Frame(fRoot, 34);
    ASSERT_TRUE(inside && overhanging && outside && unplaced);
    gPositions[31] = {10, 20};
    gPositions[32] = {80, 90};
    gPositions[33] = {200, 0};
    for (TBrowserPane* pane : {inside, overhanging, outside, unplaced})
        SetView(pane, {0, 0, 50, 50});
    struct Row {
        const char* name;
        TBrowserPane* pane;
        bool visible;
        TRect rect;
    };
    // The result is in the pane's own coordinates. The overhanging frame starts at (80, 90) in a
    // view of 100 x 100, so 100 - 80 = 20 columns and 100 - 90 = 10 rows of its 50 x 50 show. The
    // one at x = 200 begins beyond the parent's right edge, and plate 34 has no entry in
    // gPositions.
    const Row rows[] = {
        {"the root's is its view", fRoot, true, {0, 0, 100, 100}},
        {"wholly inside", inside, true, {0, 0, 50, 50}},
        {"cut by the parent", overhanging, true, {0, 0, 20, 10}},
        {"outside the parent", outside, false, {}},
        {"no known position", unplaced, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRect rect{};
        EXPECT_EQ(bool(TBrowserPane_VisibleRect(row.pane, &rect)), row.visible);
        if (row.visible) {
            EXPECT_TRUE(TRect_IsEqual(&rect, &row.rect)) << rect.fX << "," << rect.fY << " " << rect.fWidth << "x"
                                                         << rect.fHeight;
        }
    }
    // Only the ancestor is marked, and the frame asked about is unchanged, so the false answer
    // shows that flags are checked all the way up. The flag is taken off again for the next check.
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_WAITING_REUSE, 0);
    TRect rect{};
    EXPECT_FALSE(TBrowserPane_VisibleRect(inside, &rect)) << "an ancestor waits for reuse";
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_WAITING_REUSE);
    ASSERT_TRUE(TBrowserWindow_SelectPane(fWindow, overhanging));
    EXPECT_TRUE(TBrowserPane_VisibleRect(overhanging, &rect)) << "the selected pane stands alone";
    // The full width of 50 comes back, where only 20 showed before, because a selected pane is no
    // longer cut by its parent.
    EXPECT_EQ(rect.fWidth, 50);
    fRoot->fPlate = tova_handle_nil;
}

TEST_F(FramesTest, ScrollingPassesWhatAPaneCannotTakeToTheEnclosingPanes)
{
    // The root shows 100 x 100 of a 300-high page; the frame at (0, 50) shows 100 x 100 of 150.
    SetView(fRoot, {0, 0, 100, 100});
    fRoot->fPlate = tova_handle{40};
    // The view is 100 high and the page 300, so the root can scroll by up to 200. The frame
    // further down has 150 - 100 = 50 to scroll.
    TBrowserPane_SetPageGeometry(fRoot, 100, 100, 100, 300);
    TBrowserPane* frame = Frame(fRoot, 41);
    ASSERT_NE(frame, nullptr);
    gPositions[41] = {0, 50};
    SetView(frame, {0, 0, 100, 100});
    TBrowserPane_SetPageGeometry(frame, 100, 100, 100, 150);
    auto positions = [&] { return std::make_pair(frame->fScrollY, fRoot->fScrollY); };
    auto reset = [&] {
        frame->fScrollY = 0;
        fRoot->fScrollY = 0;
    };

    EXPECT_TRUE(TBrowserWindow_ScrollBy(fWindow, frame, 0, 120));
    // Of the 120 asked for, the frame takes its 50 and 70 are left. The root could take them all,
    // but the frame spans 50 to 150 in its page, so a scroll of 50 already brings the whole frame
    // into view, and the rest is dropped.
    EXPECT_EQ(positions(), std::make_pair(50, 50)) << "the root takes only what brings the frame into view";
    reset();
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_FRAMESET, 0);
    EXPECT_TRUE(TBrowserWindow_ScrollBy(fWindow, frame, 0, 120));
    EXPECT_EQ(positions(), std::make_pair(50, 0)) << "a frameset does not scroll";
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_FRAMESET);
    reset();
    TBrowserPane_ChangeFlags(frame, TOVA_PANE_WAITING_REUSE, 0);
    EXPECT_FALSE(TBrowserWindow_ScrollBy(fWindow, frame, 0, 120));
    TBrowserPane_ChangeFlags(frame, 0, TOVA_PANE_WAITING_REUSE);

    TPageFocusTarget target{};
    target.fRect = TRect{0, 120, 10, 10};
    target.fInputType = -1;
    EXPECT_TRUE(TBrowserWindow_ScrollToTarget(fWindow, nullptr, frame, &target, tova_true));
    // The target ends at 120 + 10 = 130, so the frame with its view of 100 scrolls by 30. The
    // target then lies at 90 to 100 in the frame, which is 140 to 150 in the root's page, and the
    // root scrolls by 50 to reach it.
    EXPECT_EQ(positions(), std::make_pair(30, 50)) << "the target shows in the frame, the frame's part in the root";
    reset();
    EXPECT_TRUE(TBrowserWindow_ScrollToTarget(fWindow, nullptr, frame, &target, tova_false));
    // The frame's whole view ends at 50 + 100 = 150 in the root's page, so the root moves by 50 as
    // well, this time without regard to the target.
    EXPECT_EQ(positions(), std::make_pair(0, 50)) << "without exact the frame stays and its whole view is shown";

    struct Row {
        const char* name;
        int32_t flags;
        std::pair<int32_t, int32_t> expected;
    };
    const Row rows[] = {
        {"into the frame's view", kChangeFocus_ScrollIntoView, {30, 0}},
        {"and the enclosing panes follow", kChangeFocus_ScrollIntoView | kChangeFocus_ScrollEnclosing, {30, 50}},
        {"neither: no scroll", 0, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        TBrowserWindow_ChangeFocus(fWindow, frame, &target, 0, 0, row.flags);
        EXPECT_EQ(positions(), row.expected);
        // The focus is taken off the target after each row, so the next row is again a real change
        // to it and not a second focus on the same target.
        TBrowserWindow_ChangeFocus(fWindow, frame, nullptr, 0, 0, 0);
    }
    TPageDepot_ForgetFocusState(frame);
    fRoot->fPlate = tova_handle_nil;
}

std::vector<uintptr_t> gChanged;
// Passes over events of other types, so the tests can compare gChanged directly. What it stores is
// the element, which for these targets is their fItem.
int32_t RecordChange(void*, TPageEventBag*, TPageEvent* event, uintptr_t element, uintptr_t)
{
    if (event->fType == TOVA_PAGEEVENT_TYPEID_CHANGE)
        gChanged.push_back(element);
    return 0;
}

// Defined here and not in the class body because it uses gChanged and RecordChange, which are
// declared after the class. A test that calls it has to remove the hook itself at its end.
void FramesTest::HearChangesOnAStartedRoot()
{
    gChanged.clear();
    TBrowser_SetPageEventHook(&fBrowser, RecordChange, nullptr);
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
}

TEST_F(FramesTest, RefocusingTellsAnEditedFocusedInputOnlyAndVisibilityNeedsAShownPane)
{
    HearChangesOnAStartedRoot();
    TPageFocusTarget field{}, other{};
    field.fInputType = 0;
    field.fItem = 7;
    field.fRect = TRect{10, 10, 20, 10};
    other.fInputType = 0;
    other.fItem = 8;
    other.fRect = TRect{10, 500, 20, 10};
    TBrowserWindow_ChangeFocus(fWindow, fRoot, &field, 0, 0, 0);
    // The edit is noted after the field has the focus. It is what makes the refocus further down
    // send a change event.
    TPageDepot_NoteInputEdited(&field);
    TBrowserWindow_RefocusIfFocused(fWindow, fRoot, &other);
    EXPECT_TRUE(gChanged.empty()) << "not the focused target";
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), &field);
    // Refocusing the focused target sends the event for item 7 and also leaves the pane without a
    // focused target.
    TBrowserWindow_RefocusIfFocused(fWindow, fRoot, &field);
    EXPECT_EQ(gChanged, std::vector<uintptr_t>{7});
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);

    SetView(fRoot, {0, 0, 100, 100});
    TBrowserPane_SetPageGeometry(fRoot, 100, 100, 100, 1000);
    EXPECT_TRUE(TBrowserWindow_IsTargetVisible(fWindow, fRoot, nullptr));
    EXPECT_TRUE(TBrowserWindow_IsTargetVisible(fWindow, fRoot, &field));
    EXPECT_FALSE(TBrowserWindow_IsTargetVisible(fWindow, fRoot, &other)) << "below the view";
    // The page can scroll by up to 900, so the view moves to 450 to 550, and the other target at
    // 500 to 510 now falls inside it.
    TBrowserWindow_ScrollBy(fWindow, fRoot, 0, 450);
    EXPECT_TRUE(TBrowserWindow_IsTargetVisible(fWindow, fRoot, &other)) << "scrolled into it";
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_STARTED);
    EXPECT_FALSE(TBrowserWindow_IsTargetVisible(fWindow, fRoot, nullptr)) << "not shown";
    TBrowserWindow* second = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    // The root is started again first, so that the answer for the second window can only be false
    // because the pane belongs to another window.
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
    EXPECT_FALSE(TBrowserWindow_IsTargetVisible(second, fRoot, nullptr)) << "another window's pane";
    TBrowser_WindowDelete(&fBrowser, second);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
}

// A select that keeps or loses the focus tells its page it changed when it was
// edited, and on a WML card also when it is activated.
TEST_F(FramesTest, ASelectActivatedOnAWMLCardCountsAsChanged)
{
    HearChangesOnAStartedRoot();
    TPageFocusTarget select{}, other{};
    select.fInputType = 11;
    select.fItem = 7;
    other.fInputType = -1;
    struct Row {
        const char* name;
        int32_t mime;  // of the pane's document
        int32_t flags;
        bool edited;
        size_t changes;
    } const rows[] = {
        {"activated on a card", 36, kChangeFocus_ActivateTextInput, false, 1},
        {"not activated", 36, 0, false, 0},
        {"activated on an HTML page", 10, kChangeFocus_ActivateTextInput, false, 0},
        {"edited on an HTML page", 10, 0, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TContent* content = nullptr;
        ASSERT_EQ(NewWritingContent("http://h/", row.mime, &content), TOVA_E_OK);
        TBrowserPane_SetCurrentContent(fRoot, content);
        TBrowserWindow_ChangeFocus(fWindow, fRoot, &select, 0, 0, 0);
        if (row.edited)
            TPageDepot_NoteInputEdited(&select);
        // Cleared after the select has received the focus, so that only the events sent when the
        // focus moves on to the other target are counted.
        gChanged.clear();
        TBrowserWindow_ChangeFocus(fWindow, fRoot, &other, 0, 0, row.flags);
        EXPECT_EQ(gChanged.size(), row.changes);
    }
    TBrowserPane_SetCurrentContent(fRoot, nullptr);
    TPageDepot_ForgetFocusState(fRoot);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
}

// The display hears of a focus change only for a pane with a plate of its
// own; a root pane drawn into the host's window is named by none.
std::vector<std::pair<uintptr_t, uintptr_t>> gFocusChanges;
// Entries are stored as (new plate, old plate), and a plate of 0 means the pane on that side has
// none.
void RecordFocusChange(intptr_t, void* plate, void*, intptr_t, void* oldPlate, void*)
{
    gFocusChanges.emplace_back(reinterpret_cast<uintptr_t>(plate), reinterpret_cast<uintptr_t>(oldPlate));
}

TEST_F(FramesTest, TheDisplayHearsOfFocusChangesBetweenPanesWithPlates)
{
    gFocusChanges.clear();
    fDisplay.fWords[kAWSSlot_ChangeFocus] = reinterpret_cast<void*>(RecordFocusChange);
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
    TBrowserPane* first = Frame(fRoot, 41);
    TBrowserPane* second = Frame(fRoot, 42);
    ASSERT_TRUE(first && second);
    TPageFocusTarget link{};
    link.fInputType = -1;
    TBrowserWindow_ChangeFocus(fWindow, fRoot, &link, 0, 0, 0);
    EXPECT_TRUE(gFocusChanges.empty()) << "the root has no plate";
    TBrowserWindow_ChangeFocus(fWindow, first, nullptr, 0, 0, 0);
    TBrowserWindow_ChangeFocus(fWindow, second, nullptr, 0, 0, 0);
    TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    using Changes = std::vector<std::pair<uintptr_t, uintptr_t>>;
    // Four changes are made and two are heard. Moving from the root to first gives {41, 0}, since
    // the root has no plate to name as the old one, and first to second gives {42, 41}. The two
    // changes that end on the root go unreported.
    EXPECT_EQ(gFocusChanges, (Changes{{41, 0}, {42, 41}}));
    for (TBrowserPane* pane : {fRoot, first, second})
        TPageDepot_ForgetFocusState(pane);
}

std::vector<std::string> gClassCalls;
// Set to false, it makes ClassInit refuse the window, which lets a test follow how a half-made
// window is taken down.
tova_bool gInitAnswer = tova_true;
tova_bool ClassInit(TBrowserWindow*, TBrowserWindowClass*, TBrowser*, void*, void*, void*, const TBrowserWindow* parent,
                    int32_t)
{
    gClassCalls.push_back(parent ? "init with parent" : "init");
    return gInitAnswer;
}
void ClassTidy(TBrowserWindow*) { gClassCalls.push_back("tidy"); }
void ClassFocus(TBrowserWindow*, TBrowserPane*, TPageFocusTarget* newTarget, TBrowserPane*, TPageFocusTarget*)
{
    gClassCalls.push_back(newTarget ? "focus" : "focus none");
}

// With a toolkit running, a window is made over its context and two plates
// (the pane plate for the root pane, the frame plate holding it), and its
// local parameters hang under its own item; deletion takes all of them down,
// and a refusal or a failed allocation leaves nothing made.
std::vector<std::string> gToolkitCalls;
tova_bool gToolkitAnswer = tova_true;
// A made-up address that the fakes hand out and compare but never read through.
TPL* const kFakeContext = reinterpret_cast<TPL*>(0x5C);
// A refusal is recorded too, but returns before any output is written. The frame and pane pointers
// are logged as decimal numbers, so 0x11 and 0x22 appear as 17 and 34.
tova_bool FakeNewWindow(TBrowserWindow*, void* frame, void* pane, int32_t device, TPL** context, tova_handle* panePlate,
                        tova_handle* framePlate)
{
    gToolkitCalls.push_back("new " + std::to_string(uintptr_t(frame)) + " " + std::to_string(uintptr_t(pane)) + " " +
                            std::to_string(device));
    if (!gToolkitAnswer)
        return tova_false;
    *context = kFakeContext;
    *panePlate = tova_handle{7};
    *framePlate = tova_handle{8};
    return tova_true;
}
void FakeDeleteWindow(TBrowserWindow*, TPL* context, tova_handle panePlate, tova_handle framePlate)
{
    // The first number is 1 when the context handed back is the one FakeNewWindow gave out, and
    // the two after it must be its plates, 7 and 8, in the same order.
    gToolkitCalls.push_back("delete " + std::to_string(context == kFakeContext) + " " + std::to_string(panePlate.fId) +
                            " " + std::to_string(framePlate.fId));
}
// The head comes first, so the tidy function, which gets the address of the whole record, can find
// the value behind it by offset.
struct WindowParam {
    TBrowserLocalParamHead fHead;
    int32_t fValue;
};

TEST_F(FramesTest, AWindowIsMadeOverTheToolkitsPlatesAndTakesThemAndItsParametersDown)
{
    static const TBrowserWindowToolkitProcs procs = {FakeNewWindow, FakeDeleteWindow};
    fBrowser.fWindowToolkitProcs = &procs;
    gToolkitCalls.clear();
    gToolkitAnswer = tova_true;
    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, reinterpret_cast<void*>(0x11),
                                                           reinterpret_cast<void*>(0x22), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->fPL, kFakeContext);
    EXPECT_EQ(window->fRootPane.fPlate.fId, 7u);
    EXPECT_EQ(window->fRootPane.fFramePlate.fId, 8u);
    ASSERT_NE(window->fTreeItem, tova_pix_nil);
    EXPECT_NE(window->fTreeItem, fWindow->fTreeItem);
    // Static because a lambda without captures can reach no ordinary local. The separate
    // assignment is needed since the initialiser runs only once per process, and a repeated run
    // would otherwise start from the old sum.
    static int32_t tidied = 0;
    tidied = 0;
    // Tree items are only 4-byte aligned: the tidy reads its value by copy, as the browser reads the head.
    const WindowParam param{{1,
                             [](void* data) {
                                 int32_t value = 0;
                                 std::memcpy(&value, static_cast<char*>(data) + offsetof(WindowParam, fValue),
                                             sizeof(value));
                                 // Adding instead of assigning reveals a second call: the total
                                 // would then be 10 and not 5.
                                 tidied += value;
                             }},
                            5};
    ASSERT_NE(TBrowser_SetLocalParam(&fBrowser, &param, int32_t(sizeof(param)), window->fTreeItem), tova_pix_nil);
    TBrowser_WindowDelete(&fBrowser, window);
    EXPECT_EQ(tidied, 5) << "the window's parameters go with it";
    EXPECT_EQ(gToolkitCalls, (std::vector<std::string>{"new 17 34 0", "delete 1 7 8"}));

    const int32_t panes = TBrowser_PaneCount(&fBrowser);
    gToolkitAnswer = tova_false;
    EXPECT_EQ(TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), panes) << "a refused context leaves no pane counted";
    gToolkitAnswer = tova_true;
    gToolkitCalls.clear();
    // The first function makes a window, deletes it if that worked, and reports whether it did.
    // The second checks the state left behind: the pane count must be back at its starting value
    // whether or not a window came out.
    TovaFailEachAllocation(
        [&] {
            TBrowserWindow* made = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
            if (made)
                TBrowser_WindowDelete(&fBrowser, made);
            return made != nullptr;
        },
        [&] {
            EXPECT_EQ(TBrowser_PaneCount(&fBrowser), panes);
            const auto made = std::count_if(gToolkitCalls.begin(), gToolkitCalls.end(),
                                            [](const std::string& c) { return c.rfind("new", 0) == 0; });
            // The log is not cleared between rounds, so this holds for the running total: each
            // "new" needs its "delete". A round that fails before the toolkit is asked adds
            // neither and leaves the balance intact.
            EXPECT_EQ(size_t(made) * 2, gToolkitCalls.size()) << "every context made is taken down";
        });
    // fWindow was made before these procs were set, so they are removed again to keep its deletion
    // from going to a toolkit that never made it.
    fBrowser.fWindowToolkitProcs = nullptr;
}

// A window draws through the display interface of the device it was made
// for, and its class's set-up hears that device; the plain constructor
// gives the ordinary device and no parent.
std::vector<std::string> gDeviceCalls;
void FillOnDevice0(void*, void*, const TRect*, uint32_t) { gDeviceCalls.push_back("fill 0"); }
void FillOnDevice1(void*, void*, const TRect*, uint32_t) { gDeviceCalls.push_back("fill 1"); }
tova_bool DeviceInit(TBrowserWindow*, TBrowserWindowClass*, TBrowser*, void*, void*, void*,
                     const TBrowserWindow* parent, int32_t device)
{
    gDeviceCalls.push_back(std::string(parent ? "init with parent " : "init ") + std::to_string(device));
    return tova_true;
}

TEST_F(FramesTest, AWindowDrawsThroughTheInterfacesOfTheDeviceItWasMadeFor)
{
    // Both tables are locals, so the browser must not keep them beyond this test. The last two
    // calls set both devices back to null.
    TAWSInterface displays[2] = {};
    TAWSEmbedInterface embeds[2] = {};
    displays[0].fWords[kAWSSlot_FillRect] = reinterpret_cast<void*>(FillOnDevice0);
    displays[1].fWords[kAWSSlot_FillRect] = reinterpret_cast<void*>(FillOnDevice1);
    ASSERT_EQ(TBrowser_SetAWSInterfaceX(&fBrowser, 0, &displays[0], &embeds[0]), 1);
    ASSERT_EQ(TBrowser_SetAWSInterfaceX(&fBrowser, 1, &displays[1], &embeds[1]), 1);
    TBrowserWindowClass& klass = fBrowser.fBrowserWindowClass;
    klass.fInitProc = DeviceInit;
    gDeviceCalls.clear();
    // The general constructor is used because it takes the device, here 1, along with the parent.
    // TBrowser_WindowNew passes neither, and DeviceInit then logs "init 0".
    TBrowserWindow* second = TBrowserWindow_New(&klass, &fBrowser, nullptr, nullptr, nullptr, fWindow, 1);
    ASSERT_NE(second, nullptr);
    int32_t host[3] = {};
    TBrowserWindow* plain = TBrowser_WindowNew(&fBrowser, &host[0], &host[1], &host[2]);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(TBrowserWindow_EmbedInterface(second), &embeds[1]);
    EXPECT_EQ(TBrowserWindow_EmbedInterface(plain), &embeds[0]);
    const TRect rect{0, 0, 10, 10};
    for (TBrowserWindow* w : {second, plain, fWindow}) {
        TBrowserPane* root = TBrowser_WindowRootPane(&fBrowser, w);
        // The clip is made large enough to hold the 10 x 10 rectangle, so that the fill is not
        // clipped away before it gets to the display.
        root->fClipRect = TRect{0, 0, 100, 100};
        TBrowserPane_FillRect(root, nullptr, &rect, 0);
    }
    EXPECT_EQ(gDeviceCalls,
              (std::vector<std::string>{"init with parent 1", "init 0", "fill 1", "fill 0", "fill 0"}));
    TBrowserWindow_Delete(second);
    TBrowser_WindowDelete(&fBrowser, plain);
    EXPECT_EQ(fWindow->fNext, fWindow) << "both left the ring";
    klass.fInitProc = nullptr;
    (void)TBrowser_SetAWSInterfaceX(&fBrowser, 1, nullptr, nullptr);
    (void)TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
}

TEST_F(FramesTest, AWindowClassSetsUpTidiesAndHearsOfFocusChanges)
{
    gClassCalls.clear();
    gInitAnswer = tova_true;
    TBrowserWindowClass& klass = fBrowser.fBrowserWindowClass;
    EXPECT_EQ(fWindow->fClass, &klass);
    EXPECT_EQ(fWindow->fMaxPageSize, -1);
    // The class is changed only after fWindow exists, so fWindow keeps its page size of -1 and the
    // log begins with the child.
    klass.fInitProc = ClassInit;
    klass.fTidyProc = ClassTidy;
    klass.fFocusNotifyProc = ClassFocus;
    klass.fMaxPageSize = 4096;
    TBrowserWindow* child = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, fWindow);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->fMaxPageSize, 4096);
    TPageFocusTarget link{};
    link.fInputType = -1;
    TBrowserPane* root = TBrowser_WindowRootPane(&fBrowser, child);
    TBrowserWindow_ChangeFocus(child, root, &link, 0, 0, 0);
    TBrowser_WindowDelete(&fBrowser, child);
    EXPECT_EQ(gClassCalls, (std::vector<std::string>{"init with parent", "focus", "tidy"}));

    gClassCalls.clear();
    gInitAnswer = tova_false;
    const int32_t panes = TBrowser_PaneCount(&fBrowser);
    EXPECT_EQ(TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The tidy function runs even though the set-up refused, so a class's tidy has to cope with a
    // window whose set-up did not finish.
    EXPECT_EQ(gClassCalls, (std::vector<std::string>{"init", "tidy"})) << "a refused window is taken down";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), panes);
    EXPECT_EQ(fWindow->fNext, fWindow) << "and out of the ring";
    EXPECT_TRUE(TBrowser_NewViewerWindow(&fBrowser, &gViewerHost[0], &gViewerHost[1], &gViewerHost[2]) != nullptr) << "another class";
    BrowserWindowClass_Initialize(&klass, 0, &fBrowser.fHistoryClass, nullptr);
    // A window size of 0 passed to the initialiser comes out as the size of the plain window
    // structure.
    EXPECT_EQ(klass.fWindowSize, int32_t(sizeof(TBrowserWindow)));
}

}  // namespace
