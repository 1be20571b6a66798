// A page opened at a fragment: once the element it names is placed the view
// shows it, whichever kind of box the element has; a fragment that names
// nothing leaves the view at the top. History's positions come back as they
// were kept, and a script's scroll waits until the canvas can show it.
#include <cstdio>
#include <cstring>
#include <string>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class BrowserFragmentLoadTest : public BrowserPageTest {
protected:
    // The page written as a file and opened at `fragment` ("" none); its layout.
    TPageLayout* Open(const std::string& body, const std::string& fragment, const std::string& head = "")
    {
        if (!TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser))) return nullptr;
        // A page of its own each time: the same address again would keep its view.
        if (!fPath.empty()) std::remove(fPath.c_str());
        fPath = BrowserTestDir() + "fragment_load" + std::to_string(++fPages) + ".html";
        FILE* file = std::fopen(fPath.c_str(), "wb");
        if (!file) return nullptr;
        std::fputs(("<html>" + head + "<body>").c_str(), file);
        for (int i = 0; i < 80; ++i) std::fputs("<p>filler line</p>", file);
        std::fputs(body.c_str(), file);
        for (int i = 0; i < 20; ++i) std::fputs("<p>tail line</p>", file);
        std::fputs("</body></html>", file);
        std::fclose(file);
        const std::string url = "file://" + fPath + fragment;
        if (TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1) != 1)
            return nullptr;
        (void)RunBrowser();
        return TBrowserPane_PageLayout(fRoot);
    }
    void TearDown() override
    {
        if (!fPath.empty()) std::remove(fPath.c_str());
        BrowserPageTest::TearDown();
    }
    std::string fPath;
    int32_t fPages = 0;
};

TEST_F(BrowserFragmentLoadTest, APageOpenedAtAFragmentScrollsToTheElementItNames)
{
    struct Row {
        const char* name;
        const char* body;
        const char* fragment;
        bool scrolled;
    } rows[] = {
        {"a block", "<p id=sec>here</p>", "#sec", true},
        {"an inline", "<p>in <span id=sec>here</span></p>", "#sec", true},
        {"an empty anchor", "<p><a name=sec></a>here</p>", "#sec", true},
        {"a table row", "<table><tr id=sec><td>here</td></tr></table>", "#sec", true},
        {"a table body", "<table><tbody id=sec><tr><td>here</td></tr></tbody></table>", "#sec", true},
        {"a table column", "<table><col id=sec><tr><td>here</td></tr></table>", "#sec", true},
        {"a line break", "<p>before<br id=sec>here</p>", "#sec", true},
        {"a line break ending a wrapped paragraph",
         "<p>a paragraph long enough to wrap onto several lines of the narrow view, and more<br id=sec></p>", "#sec",
         true},
        {"a name the page lacks", "<p id=other>here</p>", "#sec", false},
        {"no fragment", "<p id=sec>here</p>", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageLayout* layout = Open(row.body, row.fragment);
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
        if (row.scrolled) {
            // Eighty filler lines lie above it: far below the first view.
            EXPECT_GT(layout->fScrollY, layout->fViewHeight);
        } else {
            EXPECT_EQ(layout->fScrollY, 0);
        }
        EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
        EXPECT_TRUE(TPageLayout_FinishPositioning(layout));
    }
}

// A fragment that is both an anchor's name and a later element's id leads
// to the element of the id, however the page's names are kept.
TEST_F(BrowserFragmentLoadTest, AFragmentGoesToTheIdBeforeAnEarlierName)
{
    std::string filler;
    for (int i = 0; i < 80; ++i)
        filler += "<p>more filler</p>";
    TPageLayout* layout = Open("<p><a name=sec></a>near</p>" + filler + "<p id=sec>far</p>", "#sec");
    ASSERT_NE(layout, nullptr);
    const int32_t at_id = layout->fScrollY;
    layout = Open("<p><a name=sec></a>near</p>" + filler + "<p>far</p>", "#sec");
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(at_id, layout->fScrollY + layout->fViewHeight);
}

// A line break stands where the line holding it does, below the lines of
// its paragraph before it.
TEST_F(BrowserFragmentLoadTest, ALineBreakIsReachedAtTheLineThatHoldsIt)
{
    const std::string body =
        "<p id=par>a paragraph long enough to wrap onto several lines of the narrow view, then more words "
        "again and again until it has wrapped a few times<br id=br>after the break</p>";
    TPageLayout* layout = Open(body, "#par");
    ASSERT_NE(layout, nullptr);
    const int32_t paragraph = layout->fScrollY;
    layout = Open(body, "#br");
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->fScrollY, paragraph + 2 * 10) << "at least two lines lower";
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
}

TEST_F(BrowserFragmentLoadTest, KeptPositionsComeBackAndAScriptsScrollWaitsForTheCanvas)
{
    TPageLayout* layout = Open("<p id=sec>here</p>", "");
    ASSERT_NE(layout, nullptr);
    int32_t x = -2, y = -2, focus = -2;
    EXPECT_EQ(TPageLayout_SavePosition(layout, &x, &y, &focus), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(focus, -1);

    // Relative moves add to where the view is; each coordinate stays at 0 or more.
    EXPECT_EQ(TPageLayout_JumpTo(layout, 0, 300, tova_true, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 300);
    EXPECT_EQ(TPageLayout_JumpTo(layout, 0, -100, tova_false, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 200);
    EXPECT_EQ(TPageLayout_JumpTo(layout, -50, -900, tova_false, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 0);
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);

    // A position set for a page that waits is what history keeps of it.
    TPageLayout_SetPendingPosition(layout, 5, 40, 3);
    TPageLayout_CheckFragment(layout);
    EXPECT_EQ(TPageLayout_SavePosition(layout, &x, &y, &focus), 1);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(focus, 3);
    EXPECT_FALSE(TPageLayout_FinishPositioning(layout));
    // A suspended window's page waits for nothing.
    fRoot->fWindow->fWindowFlags |= kBrowserWindow_Suspended;
    EXPECT_TRUE(TPageLayout_FinishPositioning(layout));
    fRoot->fWindow->fWindowFlags &= ~uint32_t(kBrowserWindow_Suspended);
    EXPECT_FALSE(TPageLayout_FinishPositioning(layout));
    TPageLayout_SetTrackingPosition(layout, 0, 70, 12);
    int32_t source = 0;
    TPageLayout_SaveTrackingPosition(layout, &x, &y, &source);
    EXPECT_EQ(y, 70);
    EXPECT_EQ(source, 12);
    TPageLayout_SetTrackingPosition(layout, -1, -1, -1);
    TPageLayout_SaveTrackingPosition(layout, &x, &y, &source);
    EXPECT_EQ(source, -1);

    EXPECT_EQ(TPageLayout_GetPaneScrolling(layout), TOVA_LAYOUT_MODE_AUTO);
    TRect whole{};
    ASSERT_TRUE(TPageLayout_VisibleRectWithMargin(layout, INT_MAX, &whole));
    EXPECT_EQ(whole.fHeight, layout->fCanvasHeight);
    EXPECT_EQ(whole.fY, -layout->fScrollY);
}

// Finished positioning marks the pane only once its toolkit pane is set up
// to show it, in a bit of its own: the update mark of invalidation stays.
TEST_F(BrowserFragmentLoadTest, FinishedPositioningMarksAPaneTheToolkitShows)
{
    TPageLayout* layout = Open("<p id=sec>here</p>", "");
    ASSERT_NE(layout, nullptr);
    static int32_t state = 0;
    static const TBrowserWindowToolkitProcs toolkit{nullptr, nullptr, [](tova_handle) { return state; }};
    const TBrowserWindowToolkitProcs* was_toolkit = fBrowser.fWindowToolkitProcs;
    const tova_handle was_plate = fRoot->fPlate;
    fBrowser.fWindowToolkitProcs = &toolkit;
    if (!fRoot->fPlate) fRoot->fPlate = tova_handle{7};
    for (const int32_t word : {0, -1, 2}) {
        state = word;
        TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_NEEDS_UPDATE, TOVA_PANE_POSITION_REACHED);
        EXPECT_TRUE(TPageLayout_FinishPositioning(layout)) << word;
        EXPECT_EQ((fRoot->fPage.fFlags & TOVA_PANE_POSITION_REACHED) != 0, word > 0) << word;
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_NEEDS_UPDATE) << word;
    }
    fRoot->fPlate = was_plate;
    fBrowser.fWindowToolkitProcs = was_toolkit;
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_POSITION_REACHED);
}

TEST_F(BrowserFragmentLoadTest, ALinkTheFragmentNamesTakesTheFocusOnceInView)
{
    TPageLayout* layout = Open("<p><a id=sec href=next.html>here</a> <a href=other.html>other</a></p>", "#sec");
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->fScrollY, layout->fViewHeight);
    TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(focused, nullptr);
    const tova_pix element = TPageDepot_FocusTargetElement(fRoot, focused);
    EXPECT_EQ(element, TBrowserPane_GetElementById(fRoot, "sec", 3, nullptr));
    EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_POSITIONED);
    // A class that keeps the focus leaves the link unfocused, in view all the same.
    TPageDepot_FocusState(fRoot)->fFocused = nullptr;
    const TPageLayoutClass keep{TOVA_LAYOUTCLASS_KEEP_FOCUS};
    layout->fClass = &keep;
    layout->fFlags &= ~uint32_t(TOVA_LAYOUT_POSITIONED);
    (void)TPageLayout_PositionAtFragment(layout, tova_false);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITIONED);
    layout->fClass = nullptr;
    // A block is no target to focus: the focus stays where it was.
    layout = Open("<p id=sec>here <a href=next.html>link</a></p>", "#sec");
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->fScrollY, layout->fViewHeight);
    focused = TBrowserPane_FocusedTarget(fRoot);
    const tova_pix block = TBrowserPane_GetElementById(fRoot, "sec", 3, nullptr);
    EXPECT_TRUE(!focused || TPageDepot_FocusTargetElement(fRoot, focused) != block);
}

// A place kept for the view (history's, a script's) wins over the
// fragment's for good, and a focus the view leaves behind is dropped.
TEST_F(BrowserFragmentLoadTest, AKeptPositionWinsOverTheFragmentAndDropsTheFocusItLeavesBehind)
{
    TPageLayout* layout = Open("<p><a id=sec href=next.html>here</a></p>", "#sec");
    ASSERT_NE(layout, nullptr);
    ASSERT_GT(layout->fScrollY, layout->fViewHeight);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    TPageLayout_SetPendingPosition(layout, 0, 0, 4);
    TPageLayout_CheckFragment(layout);
    EXPECT_EQ(TPageLayout_KeepPosition(layout, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 0);
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr) << "the link lies far below the view";
    EXPECT_EQ(TPageLayout_KeepPosition(layout, tova_false), 0);
    EXPECT_EQ(layout->fScrollY, 0) << "the fragment does not take the view back";
    EXPECT_EQ(TPageLayout_JumpTo(layout, 0, 100, tova_true, tova_false), 1);
    EXPECT_EQ(TPageLayout_KeepPosition(layout, tova_false), 0);
    EXPECT_EQ(layout->fScrollY, 100) << "nor after a script's scroll";
}

// The link the view followed before the page was formatted again keeps its
// place in the view that was saved, and takes the focus, until the page is
// placed; one that left the page takes the focus with it.
TEST_F(BrowserFragmentLoadTest, TheTrackedLinkKeepsItsPlaceInTheSavedViewUntilThePageIsPlaced)
{
    TPageLayout* layout = Open("<p><a id=sec href=next.html>here</a></p><p><a href=other.html>other</a></p>", "");
    ASSERT_NE(layout, nullptr);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* link = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(link, nullptr);
    TPageFocusTarget* other = link->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(other, nullptr);
    const TRect r = link->fRect;
    ASSERT_GT(r.fY, layout->fViewHeight);
    ASSERT_GT(layout->fCanvasHeight - layout->fViewHeight, r.fY);
    struct Case {
        const char* name;
        int32_t saved_y;
        int32_t expected_y;
    } cases[] = {
        {"inside the saved view", r.fY - 10, r.fY - 10},
        {"below the saved view", 0, r.fY + r.fHeight - layout->fViewHeight},
        {"just above the saved view", r.fY + 5, r.fY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
        (void)TPageLayout_ScrollTo(layout, 0, 0, tova_false);
        TPageLayout_SetTrackingPosition(layout, 0, c.saved_y, -1);
        state->fTracking = tova_pix(link->fItem);
        (void)TPageLayout_KeepPosition(layout, tova_false);
        EXPECT_EQ(layout->fScrollY, c.expected_y);
        EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), link);
    }
    // A tracking position restored from elsewhere follows no target the view followed before.
    state->fTracking = tova_pix(link->fItem);
    TPageLayout_SetTrackingPosition(layout, 0, r.fY - 10, -1);
    EXPECT_EQ(state->fTracking, tova_pix_nil);
    // A source position still saved, even the content's start, means the target is still being chosen.
    (void)TPageLayout_ScrollTo(layout, 0, 0, tova_false);
    TPageLayout_SetTrackingPosition(layout, 0, r.fY - 10, 0);
    (void)TPageLayout_KeepPosition(layout, tova_false);
    EXPECT_EQ(layout->fScrollY, 0);
    TPageLayout_SetTrackingPosition(layout, 0, r.fY - 10, -1);
    // Placed and idle: the view is the user's again.
    EXPECT_EQ(TPageLayout_Step(layout), 1);
    EXPECT_EQ(state->fTracking, tova_pix_nil);
    (void)TPageLayout_ScrollTo(layout, 0, 0, tova_false);
    (void)TPageLayout_KeepPosition(layout, tova_false);
    EXPECT_EQ(layout->fScrollY, 0);
    // A tracked link the page no longer reaches cannot keep the focus.
    ASSERT_EQ(TPageLayout_ScrollTo(layout, 0, r.fY - 10, tova_false), 1);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, link, 0, 0, 0);
    ASSERT_EQ(TBrowserPane_FocusedTarget(fRoot), link);
    state->fTracking = tova_pix(link->fItem);
    link->fRect.fY = layout->fCanvasHeight + 100;
    (void)TPageLayout_KeepPosition(layout, tova_false);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    link->fRect = r;
    // A focus the user moved to another link ends the tracking: the view and the focus stay.
    (void)TPageLayout_ScrollTo(layout, 0, 0, tova_false);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, other, 0, 0, 0);
    ASSERT_EQ(TBrowserPane_FocusedTarget(fRoot), other);
    (void)TPageLayout_ScrollTo(layout, 0, 0, tova_false);
    TPageLayout_SetTrackingPosition(layout, 0, r.fY - 10, -1);
    state->fTracking = tova_pix(link->fItem);
    (void)TPageLayout_KeepPosition(layout, tova_false);
    EXPECT_EQ(layout->fScrollY, 0);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), other);
    EXPECT_EQ(state->fTracking, tova_pix_nil);
    state->fTracking = tova_pix_nil;
}

// Once its link is chosen, the view follows a tracked link no more when the
// link, focused, was scrolled out of the view by the user or shows no more;
// while the link is still being chosen, or while it stays in view, it does.
TEST_F(BrowserFragmentLoadTest, ATrackedLinkScrolledAwayFromIsFollowedNoMore)
{
    TPageLayout* layout = Open("<p><a id=sec href=next.html>here</a></p><p><a href=other.html>other</a></p>", "");
    ASSERT_NE(layout, nullptr);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_TRUE(state && depot);
    TPageFocusTarget* link = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(link, nullptr);
    const TRect r = link->fRect;
    ASSERT_GT(r.fY, layout->fViewHeight);
    const tova_pix pix = tova_pix(link->fItem);
    struct Case {
        const char* name;
        int32_t view_y;
        bool focused;
        int32_t saved_source;
        bool followed;
        bool boxless = false;  // its element has no boxes any more
    } cases[] = {
        {"focused in view", r.fY - 10, true, -1, true},
        {"focused out of view", 0, true, -1, false},
        {"focused, cut by the view's edge", r.fY - layout->fViewHeight + r.fHeight / 2, true, -1, false},
        {"out of view, not focused", 0, false, -1, true},
        {"out of view while still being chosen", 0, true, 3, true},
        {"chosen near the content's start", 0, true, 0, true},
        {"showing no more", r.fY - 10, false, -1, false, true},
        {"showing no more while still being chosen", r.fY - 10, false, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, c.focused ? link : nullptr, 0, 0, 0);
        TBrowser_PaneScrollTo(&fBrowser, fRoot, 0, c.view_y);
        ASSERT_EQ(fRoot->fScrollY, c.view_y);
        state->fSavedSource = c.saved_source;
        state->fTracking = pix;
        const TPageEventTarget kept = TPageDepot_ReadEventTarget(depot, pix);
        if (c.boxless) {
            TPageEventTarget boxless = kept;
            boxless.fLayoutElement = 0;
            TPageDepot_WriteEventTarget(depot, pix, boxless);
        }
        EXPECT_EQ(TPageDepot_UpdateTargetBounds(depot, pix), 1);
        EXPECT_EQ(state->fTracking == pix, c.followed);
        TPageDepot_WriteEventTarget(depot, pix, kept);
    }
    state->fSavedSource = -1;
    state->fTracking = tova_pix_nil;
}

// A fragment whose element takes no focus moves the view away from a
// focused link: the focus goes, and does not come back.
TEST_F(BrowserFragmentLoadTest, AFragmentLeavingTheFocusedLinkOutOfViewDropsTheFocus)
{
    std::string body = "<p id=near>near</p><p><a href=next.html>link</a></p>";
    for (int i = 0; i < 60; ++i) body += "<p>between</p>";
    body += "<p id=sec>here</p>";
    TPageLayout* layout = Open(body, "");
    ASSERT_NE(layout, nullptr);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* link = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(TPageLayout_ScrollTo(layout, 0, link->fRect.fY, tova_false), 1);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, link, 0, 0, 0);
    ASSERT_EQ(TBrowserPane_FocusedTarget(fRoot), link);
    ASSERT_TRUE(TContent_SetFragmentSS(fRoot->fPageContent, "#sec", 4, TOVA_CHARSET_UTF_8));
    (void)TPageLayout_PositionAtFragment(layout, tova_false);
    ASSERT_GT(layout->fScrollY, link->fRect.fY + layout->fViewHeight);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(state->fLastFocused, nullptr);
    // A focus the view still shows stays and places the page.
    ASSERT_EQ(TPageLayout_ScrollTo(layout, 0, link->fRect.fY, tova_false), 1);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, link, 0, 0, 0);
    ASSERT_TRUE(TContent_SetFragmentSS(fRoot->fPageContent, "#near", 5, TOVA_CHARSET_UTF_8));
    layout->fFlags &= ~uint32_t(TOVA_LAYOUT_POSITIONED);
    (void)TPageLayout_PositionAtFragment(layout, tova_false);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), link);
    EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_POSITIONED);
}

// What history keeps of a placed view names its focused link: by its place
// among the page's targets and by its place in the content.
TEST_F(BrowserFragmentLoadTest, WhatHistoryKeepsOfAPlacedViewNamesItsFocusedLink)
{
    TPageLayout* layout = Open("<p><a href=a.html>a</a> <a id=sec href=b.html>b</a></p>", "#sec");
    ASSERT_NE(layout, nullptr);
    TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(focused, nullptr);
    int32_t range[4] = {};
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(TBrowserPane_PageDepot(fRoot), tova_pix(focused->fItem), &range[0],
                                                  &range[1], &range[2], &range[3]));
    ASSERT_GE(range[0], 0);
    int32_t x = -2, y = -2, focus = -2, source = -2;
    EXPECT_EQ(TPageLayout_SavePosition(layout, &x, &y, &focus), 0);
    EXPECT_EQ(y, layout->fScrollY);
    EXPECT_EQ(focus, 1) << "the second link";
    TPageLayout_SaveTrackingPosition(layout, &x, &y, &source);
    EXPECT_EQ(y, layout->fScrollY);
    EXPECT_EQ(source, range[0]);
    // A kept place of a target no longer followed gives way to the view's.
    TPageLayout_SetTrackingPosition(layout, 0, layout->fScrollY + 7, -1);
    TPageLayout_SaveTrackingPosition(layout, &x, &y, &source);
    EXPECT_EQ(y, layout->fScrollY);
    EXPECT_EQ(source, range[0]);
}

TEST_F(BrowserFragmentLoadTest, AFragmentIsTakenIntoTheDocumentsCharacterSet)
{
    // "\x82\xa0" is the Shift_JIS form of the character whose UTF-8 form is
    // "\xe3\x81\x82"; the content keeps the fragment escaped, as its URL has it.
    TPageLayout* layout = Open("<meta charset=Shift_JIS><p id=\"\x82\xa0\">here</p>", "");
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(TPageDepot_DocumentCharset(layout->fEditor.fPageDepot, 1), TOVA_CHARSET_SHIFT_JIS);
    ASSERT_EQ(layout->fScrollY, 0);
    ASSERT_TRUE(TContent_SetFragmentSS(fRoot->fPageContent, "#\xe3\x81\x82", 4, TOVA_CHARSET_UTF_8));
    (void)TPageLayout_PositionAtFragment(layout, tova_false);
    EXPECT_GT(layout->fScrollY, layout->fViewHeight);
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
}

// Japanese pages in each of their sets, by a name in the set's own bytes and
// by an ASCII one: the fragment, in UTF-8, finds the element either way.
TEST_F(BrowserFragmentLoadTest, AFragmentFindsItsNameInEachJapaneseSet)
{
    struct Row {
        const char* fSet;
        const char* fA;      // the hiragana A in that set
        const char* fWords;  // hiragana enough for the sniffer to tell the set
    };
    const Row rows[] = {
        {"Shift_JIS", "\x82\xa0", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad"},
        {"EUC-JP", "\xa4\xa2", "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\xa4\xab\xa4\xad\xa4\xaf"},
        {"ISO-2022-JP", "\x1b$B$\"\x1b(B", "\x1b$B$\"$$$&$($*$+$-$/\x1b(B"},
    };
    for (const Row& row : rows) {
        for (const bool ascii : {false, true}) {
            SCOPED_TRACE(std::string(row.fSet) + (ascii ? " ascii" : " japanese"));
            const std::string name = ascii ? std::string("top") : std::string(row.fA);
            TPageLayout* layout =
                Open(std::string("<p>") + row.fWords + "</p><a name=\"" + name + "\">here</a>", "",
                     std::string("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + row.fSet +
                         "\"></head>");
            ASSERT_NE(layout, nullptr);
            ASSERT_EQ(layout->fScrollY, 0);
            ASSERT_EQ(std::string(TCharSetInfo_Name(CharSetInfo_IDToInfo(
                          TPageDepot_DocumentCharset(layout->fEditor.fPageDepot, 0)))),
                      row.fSet);
            const char* fragment = ascii ? "#top" : "#\xe3\x81\x82";
            ASSERT_TRUE(TContent_SetFragmentSS(fRoot->fPageContent, fragment, int32_t(strlen(fragment)),
                                               TOVA_CHARSET_UTF_8));
            (void)TPageLayout_PositionAtFragment(layout, tova_false);
            EXPECT_GT(layout->fScrollY, layout->fViewHeight);
            EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
        }
    }
}

}  // namespace
