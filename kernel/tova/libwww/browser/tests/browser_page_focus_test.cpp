// Browser pages and the keys: links, map areas, frames and embeds as focus
// targets, access keys, presses and the virtual pointer.
#include "tova/libwww/browser/tests/browser_page_support.h"

#include <cstring>

#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/depot/tova_depot_script.h"

namespace {

// The keys reach a made page's links: each link is a focus target with its
// place on the page, in page order, the focus outlives a formatting pass, the
// select key follows the focused link, and nothing is left pointing at the
// targets once the page goes.
TEST_F(BrowserPageTest, AMadePagesLinksAreFocusTargetsInPageOrderAndSelectFollowsTheFocusedOne)
{
    ASSERT_TRUE(Load("<html><body><p>Intro</p><a href=\"http://road.test/a\">First</a> <a name=\"x\">no link</a><br>"
                     "<p><a href=\"http://road.test/b\">Second <b>link</b></a>"
                     "</p></body></html>"));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    // The named anchor without a link takes no part.
    const std::vector<TPageFocusTarget*> order = FocusOrder();
    ASSERT_EQ(order.size(), 2u);
    TPageFocusTarget* first = order[0];
    TPageFocusTarget* second = order[1];
    EXPECT_EQ(state->fHead[TOVA_EVT_PREV], second);
    EXPECT_EQ(second->fNeighbor[TOVA_EVT_PREV], first);
    EXPECT_EQ(LinkOf(first), "http://road.test/a");
    EXPECT_EQ(LinkOf(second), "http://road.test/b");
    // Each lies where its text is: below the paragraph before it, the second
    // (whose text is in two elements) below the first and wider.
    EXPECT_GT(first->fRect.fWidth, 0);
    EXPECT_GT(first->fRect.fHeight, 0);
    EXPECT_GT(first->fRect.fY, 0);
    EXPECT_GE(second->fRect.fY, first->fRect.fY + first->fRect.fHeight);
    EXPECT_GT(second->fRect.fWidth, first->fRect.fWidth);
    EXPECT_TRUE(TPageDepot_IsFocusTargetVisible(fRoot, first));

    // Select with no focus follows nothing.
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 0);
    // Each link hears that it takes and loses the focus.
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    (void)TakeFocusEvents();
    for (const TPageFocusTarget* t : {first, second})
        ASSERT_TRUE(ListenForFocusEvents(depot, tova_pix(t->fItem)));
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, 0);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    using Events = std::vector<std::pair<tova_pix, int32_t>>;
    EXPECT_EQ(TakeFocusEvents(), (Events{{tova_pix(first->fItem), TOVA_PAGEEVENT_TYPEID_FOCUS},
                                         {tova_pix(first->fItem), TOVA_PAGEEVENT_TYPEID_BLUR},
                                         {tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_FOCUS}}))
        << "focusing the focused link again tells nothing";
    // The layout's elements keep the focus state the events leave.
    auto focused = [&](const TPageFocusTarget* t) { return HasFocusState(depot, tova_pix(t->fItem)); };
    EXPECT_FALSE(focused(first));
    EXPECT_TRUE(focused(second));
    TBrowserFocusMoveInfo info;
    TBrowserWindow_FocusMoveInfo(fWindow, &info, nullptr, 0, 0);
    EXPECT_EQ(info.fFocusedPane, fRoot);
    EXPECT_EQ(info.fCurrent, second) << "from the focused target";
    EXPECT_EQ(info.fNext[TOVA_EVT_PREV], first);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], nullptr);
    TBrowserWindow_FocusMoveInfo(fWindow, &info, first, 0, 0);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], second) << "from the given start";
    // In pointer mode the walk passes over the targets in tree order that are no pointer targets.
    first->fPointerKind = tova_true;
    TBrowserPane_SetPointerMode(fRoot, tova_true);
    TBrowserWindow_FocusMoveInfo(fWindow, &info, second, 0, 0);
    EXPECT_EQ(info.fNext[TOVA_EVT_PREV], first);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], nullptr);
    TBrowserWindow_FocusMoveInfo(fWindow, &info, first, 0, 0);
    EXPECT_EQ(info.fNext[TOVA_EVT_PREV], nullptr);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], nullptr) << "the key target after it is passed over";
    TBrowserPane_SetPointerMode(fRoot, tova_false);
    first->fPointerKind = tova_false;
    // A link asked to act at once is clicked only when the focus it takes leaves an edited input.
    ASSERT_TRUE(ListenForClicks(depot, tova_pix(first->fItem)));
    constexpr int32_t kActNow = kChangeFocus_ActivateTextInput | kChangeFocus_ActNow;
    (void)TakeFocusEvents();
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, kActNow), 0);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    second->fInputType = 0;  // as a text input
    TPageDepot_NoteInputEdited(second);
    // The edited input's page hears the change before the input's blur.
    ASSERT_TRUE(ListenFor(depot, tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_CHANGE, false));
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, kActNow), 1);
    EXPECT_EQ(TakeFocusEvents(), (Events{{tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_BLUR},
                                         {tova_pix(first->fItem), TOVA_PAGEEVENT_TYPEID_FOCUS},
                                         {tova_pix(first->fItem), TOVA_PAGEEVENT_TYPEID_BLUR},
                                         {tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_FOCUS},
                                         {tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_CHANGE},
                                         {tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_BLUR},
                                         {tova_pix(first->fItem), TOVA_PAGEEVENT_TYPEID_FOCUS},
                                         {tova_pix(first->fItem), TOVA_PAGEEVENT_TYPEID_CLICK}}));
    second->fInputType = -1;
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    const uintptr_t item = second->fItem;
    TBrowserPane_UpdateFocusTargets(fRoot);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot)->fItem, item);
    EXPECT_EQ(state->fHead[TOVA_EVT_PREV], TBrowserPane_FocusedTarget(fRoot));
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    ASSERT_FALSE(QueuedLoadURLs(&fBrowser).empty());
    EXPECT_EQ(QueuedLoadURLs(&fBrowser).back(), "http://road.test/b");

    TBrowserPane_EndPage(fRoot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    for (TPageFocusTarget* head : state->fHead)
        EXPECT_EQ(head, nullptr);
    EXPECT_EQ(state->fLastFocused, nullptr);
}

// A link the page hides keeps its place in the orders, but the keys pass over
// it: it is not shown, whether it is hidden itself, by its block or by what
// holds it.
TEST_F(BrowserPageTest, TheKeysPassOverALinkThePageHides)
{
    struct Row {
        const char* name;
        const char* hidden;
    };
    const Row rows[] = {
        {"the link itself", "<a href=\"http://road.test/h\" style=\"visibility:hidden\">Hidden</a>"},
        {"a block link", "<a href=\"http://road.test/h\" style=\"display:block;visibility:hidden\">Hidden</a>"},
        {"its parent", "<span style=\"visibility:hidden\"><a href=\"http://road.test/h\">Hidden</a></span>"},
        {"a picture button", "<input type=image name=i src=\"data:,\" width=20 height=20 style=\"visibility:hidden\">"},
    };
    for (const Row& row : rows) {
        const std::string page = std::string("<html><body><p><a href=\"http://road.test/a\">First</a></p><p>") +
                                 row.hidden + "</p><p><a href=\"http://road.test/b\">Last</a></p></body></html>";
        ASSERT_TRUE(Load(page.c_str()))
            << row.name;
        RunWindow();
        const std::vector<TPageFocusTarget*> order = FocusOrder();
        ASSERT_EQ(order.size(), 3u) << row.name;
        EXPECT_TRUE(TPageDepot_IsFocusTargetVisible(fRoot, order[0])) << row.name;
        EXPECT_FALSE(TPageDepot_IsFocusTargetVisible(fRoot, order[1])) << row.name;
        TBrowserFocusMoveInfo info;
        TBrowserWindow_FocusMoveInfo(fWindow, &info, order[0], 0, 0);
        EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], order[2]) << row.name;
        TBrowserWindow_FocusMoveInfo(fWindow, &info, order[2], 0, 0);
        EXPECT_EQ(info.fNext[TOVA_EVT_PREV], order[0]) << row.name;
    }
}

// Links a script shows or puts in after the load (a menu opened in place)
// join the keys' orders where they stand in the page: the pane took its
// targets only while the page was first formatted, so the key from the link
// before them went past them to the next one it had.
TEST_F(BrowserPageTest, LinksAScriptShowsAfterTheLoadTakeTheirPlaceInTheKeysOrder)
{
    struct Row {
        const char* name;
        const char* menu;    // the markup between the two first links
        const char* script;  // what shows the menu's links
    };
    const Row rows[] = {
        {"a block shown", "<div id=m style=\"display:none\"><a href=\"http://road.test/m\">Menu</a></div>",
         "javascript:document.getElementById('m').style.display = 'block'"},
        {"markup put in", "<div id=m></div>",
         "javascript:document.getElementById('m').innerHTML = '<a href=\"http://road.test/m\">Menu</a>'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = std::string("<html><body><script>var n = 1;</script>"
                                             "<p><a href=\"http://road.test/a\">Open</a></p>") +
                                 row.menu + "<p><a href=\"http://road.test/b\">Last</a></p></body></html>";
        ASSERT_TRUE(Load(page.c_str()));
        RunWindow();
        ASSERT_EQ(FocusOrder().size(), 2u);
        ASSERT_NE(fRoot->fScriptContext, nullptr);
        TPageThread* thread = nullptr;
        ASSERT_EQ(TPageDepot_RunSchemeScript(fRoot->fScriptContext, row.script, int32_t(std::strlen(row.script)), 0,
                                             TOVA_CHARSET_UTF_8, nullptr, &thread),
                  TOVA_E_OK);
        for (int32_t i = 0; i < 10; ++i) {
            RunWindow();
            (void)RunBrowser();
        }
        const std::vector<TPageFocusTarget*> order = FocusOrder();
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(LinkOf(order[1]), "http://road.test/m");
        TBrowserFocusMoveInfo info;
        TBrowserWindow_FocusMoveInfo(fWindow, &info, order[0], 0, 0);
        EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], order[1]);
    }
}

// A focus that leaves an edited input and is asked to activate: a form control
// that is not disabled goes to the front end's focus handler, and is clicked
// besides when it is not typed into and acts at once; a target without one is
// clicked only at once.
TEST_F(BrowserPageTest, ActivationHandsTheNewTargetsControlOnOrClicksIt)
{
    ASSERT_TRUE(Load("<html><body><a href=\"http://road.test/a\">First</a> <a href=\"http://road.test/b\">Second</a>"
                     "</body></html>"));
    RunWindow();
    const std::vector<TPageFocusTarget*> order = FocusOrder();
    ASSERT_EQ(order.size(), 2u);
    TPageFocusTarget* first = order[0];
    TPageFocusTarget* second = order[1];
    static std::vector<uintptr_t> handed;
    TAWSInterface display;
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_FocusControl] =
        reinterpret_cast<void*>(+[](void*, void* control) { handed.push_back(uintptr_t(control)); });
    fBrowser.fAWSDisplay[0] = &display;
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_TRUE(ListenForClicks(depot, tova_pix(second->fItem)));
    constexpr int32_t kLater = kChangeFocus_ActivateTextInput, kAtOnce = kLater | kChangeFocus_ActNow;
    struct Row {
        const char* fName;
        int32_t fType;
        uint32_t fInputFlags;
        int32_t fFlags;
        bool fHanded;
        bool fClicked;
    };
    const Row rows[] = {
        {"a check box at once", 2, 0, kAtOnce, true, true},   {"a check box later", 2, 0, kLater, true, false},
        {"a disabled check box", 2, 0x10, kAtOnce, false, false}, {"a text input at once", 0, 0, kAtOnce, true, false},
        {"a link at once", -1, 0, kAtOnce, false, true},      {"a link later", -1, 0, kLater, false, false},
        {"no activation asked", 2, 0, kChangeFocus_ActNow, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        second->fInputType = -1;
        second->fControl = nullptr;
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, 0);
        first->fInputType = 0;  // an edited text input loses the focus
        TPageDepot_NoteInputEdited(first);
        second->fInputType = row.fType;
        second->fInputFlags = row.fInputFlags;
        second->fControl = row.fType >= TOVA_BROWSER_CMD_LOAD ? reinterpret_cast<void*>(0xC0) : nullptr;
        second->fPageInput = row.fType >= TOVA_BROWSER_CMD_LOAD ? TPageDepot_NewInput(depot, row.fType) : tova_pix_nil;
        handed.clear();
        (void)TakeFocusEvents();
        EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, row.fFlags), 1);
        EXPECT_EQ(handed, row.fHanded ? std::vector<uintptr_t>{0xC0} : std::vector<uintptr_t>{});
        const auto events = TakeFocusEvents();
        const std::pair<tova_pix, int32_t> click(tova_pix(second->fItem), TOVA_PAGEEVENT_TYPEID_CLICK);
        const bool clicked = std::find(events.begin(), events.end(), click) != events.end();
        EXPECT_EQ(clicked, row.fClicked);
        if (second->fPageInput) {
            EXPECT_TRUE(TPageDepot_ReadInput(depot, second->fPageInput).fInputFlag & TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN)
                << "the control is focused once shown";
        }
        first->fInputType = -1;
    }
    second->fInputType = -1;
    second->fControl = nullptr;
    second->fPageInput = tova_pix_nil;
    fBrowser.fAWSDisplay[0] = nullptr;
}

// The focus survives a reload at the same place among the page's targets,
// and a pane that keeps the focus in view drops a focus it cannot show and
// chooses the first target it shows.
TEST_F(BrowserPageTest, AReloadGivesTheFocusBackAndAPaneThatKeepsItInViewChoosesOne)
{
    const char* page = "<html><body><a href=\"http://road.test/a\">A</a><br><a href=\"http://road.test/b\">B</a><br>"
                       "<a href=\"http://road.test/c\">C</a></body></html>";
    ASSERT_TRUE(Load(page));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    TPageFocusTarget* second = state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    const TRect place = second->fRect;
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    const int32_t index = TPageDepot_FocusTargetIndex(TBrowserPane_PageDepot(fRoot));
    EXPECT_GE(index, 0);
    EXPECT_EQ(TPageDepot_FocusTargetAt(TBrowserPane_PageDepot(fRoot), index), tova_pix(second->fItem));

    TPageDepot_SaveFocusIndex(fRoot);
    ASSERT_TRUE(Load(page));
    RunWindow();
    TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(focused, nullptr) << "the reloaded page's second link has the focus again";
    EXPECT_TRUE(TRect_IsEqual(&focused->fRect, &place));
    EXPECT_EQ(state->fSavedIndex, -1) << "the place is used once";

    // The focus comes back once the page's positioning is finished.
    const auto settle = [&] {
        TBrowserPane_UpdateFocusTargets(fRoot);
        (void)TPageLayout_FinishPositioning(TBrowserPane_PageLayout(fRoot));
    };
    // Nothing saved and no focus: a pane without the option leaves it so.
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    settle();
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    // With it, the first target in view gets the focus, and the browser
    // runs again to show it.
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_KEEP_FOCUS_IN_VIEW, 0);
    fBrowser.fBrowserFlag &= ~TOVA_BROWSER_RUN_AGAIN;
    settle();
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), state->fHead[TOVA_EVT_NEXT]);
    EXPECT_TRUE(fBrowser.fBrowserFlag & TOVA_BROWSER_RUN_AGAIN);
    fBrowser.fBrowserFlag &= ~TOVA_BROWSER_RUN_AGAIN;
    settle();
    EXPECT_FALSE(fBrowser.fBrowserFlag & TOVA_BROWSER_RUN_AGAIN) << "a focus that stays needs no round";
    // A class's own choice replaces the built-in one.
    static int32_t chosen = 0;
    chosen = 0;
    TBrowser_PageDepotClass(&fBrowser)->fFocusInitialProc = [](TPageDepot*) { ++chosen; };
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    settle();
    TBrowser_PageDepotClass(&fBrowser)->fFocusInitialProc = nullptr;
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    settle();
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), state->fHead[TOVA_EVT_NEXT]);
    // Scrolled past every target, the focus goes and none is chosen.
    fRoot->fScrollY = 5000;
    settle();
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_NE(state->fLastFocused, nullptr);
    // The next target is judged in the view as a scroll would leave it.
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    tova_bool in_view = tova_true;
    TRect bounds{};
    const tova_pix far = TPageDepot_NextFocusTargetInView(depot, tova_pix_nil, TOVA_EVT_NEXT, 0, 0, &in_view, &bounds);
    EXPECT_FALSE(far && in_view);
    EXPECT_EQ(TPageDepot_NextFocusTargetInView(depot, tova_pix_nil, TOVA_EVT_NEXT, 0, -5000, &in_view, &bounds),
              tova_pix(state->fHead[TOVA_EVT_NEXT]->fItem));
    EXPECT_TRUE(in_view);
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_KEEP_FOCUS_IN_VIEW);
}

// A reload that kept the focused element's offset in the content gives the
// focus to the link nearest to it: the one before wins a tie, and the first
// link past the offset (or one exactly at it) ends the search.
TEST_F(BrowserPageTest, AReloadGivesTheFocusToTheLinkNearestTheSavedSourcePosition)
{
    std::string page = "<html><body><a href=\"http://road.test/a\">A</a><br>";
    const int32_t a = int32_t(page.find("<a "));
    const int32_t b = int32_t(page.size()) + (page.size() - size_t(a)) % 2;
    page.append(size_t(b) - page.size(), ' ');
    page += "<a href=\"http://road.test/b\">B</a></body></html>";
    const int32_t mid = a + (b - a) / 2;
    struct Case {
        const char* name;
        int32_t saved;
        int32_t expected;  // 0 the first link, 1 the second
        tova_bool found;   // the search ended
    } cases[] = {
        {"before every link", 0, 0, tova_true},    {"just after the first", a + 1, 0, tova_true},
        {"just before the second", b - 1, 1, tova_true}, {"a tie", mid, 0, tova_true},
        {"exactly the first", a, 0, tova_true},    {"exactly the second", b, 1, tova_true},
        {"past every link", b + 20, 1, tova_false},
    };
    ASSERT_TRUE(Load(page.c_str()));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
        TPageDepot_SaveSourcePosition(fRoot);
        EXPECT_EQ(state->fSavedSource, -1) << "no focus, no offset";
        state->fSavedSource = c.saved;
        ASSERT_TRUE(Load(page.c_str()));
        RunWindow();
        ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
        TPageFocusTarget* links[2] = {state->fHead[TOVA_EVT_NEXT], state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]};
        EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), links[c.expected]);
        EXPECT_EQ(state->fTrackingFound, c.found);
        EXPECT_EQ(state->fSavedSource, -1) << "the offset is used once";
    }
    // The focused link's own offset is what a reload keeps.
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageFocusTarget* second = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(second, nullptr);
    int32_t range[4];
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(depot, tova_pix(second->fItem), &range[0], &range[1], &range[2],
                                                  &range[3]));
    EXPECT_EQ(range[0], b);
    EXPECT_EQ(range[1], b);
    EXPECT_EQ(range[2], -1) << "no map image for a link";
    TPageDepot_SaveSourcePosition(fRoot);
    EXPECT_EQ(state->fSavedSource, b);
    // In view, the tracking target takes the focus; the offset goes either way.
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    state->fTracking = tova_pix(second->fItem);
    TPageDepot_FocusTrackingTarget(depot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), second);
    EXPECT_EQ(state->fSavedSource, -1);
    state->fTracking = tova_pix_nil;
}

// A link with no source position of its own nor any after it (as nodes a
// script made) ends at the document's end, but only once the page's
// documents were stopped: before, more of the page may still follow it.
TEST_F(BrowserPageTest, ALinkWithNoPositionAfterItEndsAtTheDocumentsEndOnceItsDocumentsStop)
{
    const std::string page = "<html><body><p>x</p><a href=\"http://road.test/a\">A</a></body></html>";
    const int32_t paragraph = int32_t(page.find("<p>")), link = int32_t(page.find("<a "));
    ASSERT_TRUE(Load(page.c_str()));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    const tova_pix target = tova_pix(state->fHead[TOVA_EVT_NEXT]->fItem);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageOutline* outline = TBrowserPane_Outline(fRoot);
    ASSERT_NE(outline, nullptr);
    // The link and everything after it in the document lose their positions.
    TTree* tree = &outline->fTree;
    auto following = [tree](tova_pix item) {
        if (tova_pix child = TTree_FirstChild(tree, item)) return child;
        for (; item; item = TTree_Parent(tree, item))
            if (tova_pix next = TTree_Next(tree, item)) return next;
        return tova_pix_nil;
    };
    tova_pix element = TPageOutline_Root(outline);
    while (element && TPageOutline_ItemSerial(outline, element) != link) element = following(element);
    ASSERT_NE(element, tova_pix_nil);
    for (tova_pix p = element; p; p = following(p)) {
        auto* item = static_cast<TOutlineItem*>(TTree_LockItem(tree, p));
        item->uObject.fSerial = -1;
        TTree_UnlockItem(tree, p);
    }
    int32_t range[4];
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(depot, target, &range[0], &range[1], &range[2], &range[3]));
    EXPECT_EQ(range[1], -1) << "the documents may still grow";
    EXPECT_GT(range[0], paragraph) << "the start is the nearest position before";
    EXPECT_LT(range[0], link);
    EXPECT_EQ(TBrowserPane_Flags(fRoot) & TOVA_PANE_DOCUMENTS_STOPPED, 0u);
    TNetDocChain_Stop(&TBrowserPane_PageParts(fRoot)->fNetDocs);
    EXPECT_NE(TBrowserPane_Flags(fRoot) & TOVA_PANE_DOCUMENTS_STOPPED, 0u);
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(depot, target, &range[0], &range[1], &range[2], &range[3]));
    EXPECT_EQ(range[1], int32_t(page.size()));
    EXPECT_GT(range[0], paragraph);
    EXPECT_LT(range[0], link);
}

// An access key focuses the first target whose element it is bound to, the
// case of a letter aside; a key bound to nothing leaves the focus where it was.
TEST_F(BrowserPageTest, AnAccessKeyFocusesTheElementBoundToIt)
{
    ASSERT_TRUE(Load("<html><body><a href=\"#one\" accesskey=A>one</a> <a href=\"#four\" accesskey=\" b \">four</a>"
                     " <a href=\"#two\" accesskey=a>two</a> <a href=\"#three\">three</a></body></html>"));
    RunWindow();
    auto focused = [&]() -> std::string {
        const TPageFocusTarget* target = TBrowserPane_FocusedTarget(fRoot);
        return target ? LinkOf(target) : "none";
    };
    ASSERT_EQ(focused(), "none");
    struct Row {
        const char* name;
        int32_t key;
        int32_t result;
        const char* focused;  // afterwards
    } rows[] = {
        {"a key with spaces around it", 'b', 1, "about:page#four"},
        {"a key of two links takes the first", 'a', 1, "about:page#one"},
        {"a key bound to nothing", 'z', 0, "about:page#one"},
        {"no key", 0, 0, "about:page#one"},
        {"a capital finds the key given in small letters", 'B', 1, "about:page#four"},
        {"and a small letter the key of either case", 'a', 1, "about:page#one"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, row.key), row.result);
        EXPECT_EQ(focused(), row.focused);
    }
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, nullptr, 'a'), 0);
    TakeNotices();
}

// A press on a link gives it the focus; a click on it follows it. A press
// where no link is changes nothing.
TEST_F(BrowserPageTest, APressOnALinkFocusesItAndAClickFollowsIt)
{
    ASSERT_TRUE(Load("<html><body><p>text</p><a href=\"http://road.test/a\">a link</a><br>"
                     "<a href=\"http://road.test/b\">b link</a></body></html>"));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    const TPageFocusTarget* b = nullptr;
    for (int32_t i = 0; i < state->fMadeCount; ++i)
        if (LinkOf(&state->fMade[i]) == "http://road.test/b")
            b = &state->fMade[i];
    ASSERT_NE(b, nullptr);
    const int32_t x = b->fRect.fX + b->fRect.fWidth / 2, y = b->fRect.fY + b->fRect.fHeight / 2;
    const struct {
        const char* name;
        int32_t x, y;
    } misses[] = {
        {"below every link", x, b->fRect.fY + b->fRect.fHeight + 200},
        {"just right of the link", b->fRect.fX + b->fRect.fWidth, y},
        {"just below the link", x, b->fRect.fY + b->fRect.fHeight},
        {"just left of the link", b->fRect.fX - 1, y},
        {"just above the link", x, b->fRect.fY - 1},
    };
    for (const auto& miss : misses) {
        TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, miss.x, miss.y, 0, 0, 1, 1, nullptr);
        EXPECT_TRUE(TBrowserPane_FocusedTarget(fRoot) == nullptr ||
                    LinkOf(TBrowserPane_FocusedTarget(fRoot)) != "http://road.test/b")
            << miss.name;
    }
    // Its top-left corner is the link's.
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, b->fRect.fX, b->fRect.fY, 0, 0, 1, 1, nullptr);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(LinkOf(TBrowserPane_FocusedTarget(fRoot)), "http://road.test/b");
    EXPECT_TRUE(QueuedLoadURLs(&fBrowser).empty()) << "only focused";
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    TBrowser_PaneNotifyMouseClick(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    // The click's default action asks the host to load the link.
    EXPECT_EQ(AnsweredLoadURLs(&fBrowser), std::vector<std::string>{"http://road.test/b"});
    TakeNotices();
}

// The key of the element that has the focus already follows its link.
TEST_F(BrowserPageTest, AnAccessKeyPressedAgainFollowsTheLink)
{
    ASSERT_TRUE(Load("<html><body><a href=\"http://road.test/a\" accesskey=1>a</a>"
                     " <a href=\"http://road.test/b\" accesskey=2>b</a></body></html>"));
    RunWindow();
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '2'), 1);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(LinkOf(TBrowserPane_FocusedTarget(fRoot)), "http://road.test/b");
    EXPECT_TRUE(QueuedLoadURLs(&fBrowser).empty()) << "only focused";
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '2'), 1);
    // The key clicks the link, whose default action asks the host to load it.
    EXPECT_EQ(AnsweredLoadURLs(&fBrowser), std::vector<std::string>{"http://road.test/b"});
    TakeNotices();
}

// Back on a page whose link had the focus, the focus it gets again is held
// and shown as any other; a link focused after it by its access key is then
// the only element that shows the focus.
TEST_F(BrowserPageTest, AfterGoingBackOnlyOneLinkShowsTheFocus)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string a = "file://" + WriteTempFile("road_focus_a.html", "<html><body>a</body></html>");
    const std::string b = "file://" + WriteTempFile("road_focus_b.html", "<html><body>b</body></html>");
    const std::string c = "file://" + WriteTempFile("road_focus_c.html", "<html><body>c</body></html>");
    const std::string links = "file://" + WriteTempFile("road_focus_links.html",
                                                        "<html><body><p>Links:</p><a href=\"" + a + "\">First</a><br>"
                                                        "<a href=\"" + b + "\" accesskey=2>Second</a><br>"
                                                        "<a href=\"" + c + "\" accesskey=3>Third</a></body></html>");
    ASSERT_TRUE(Visit(links));
    // Every key target of the page that shows the focus, by its link.
    auto shown = [&]() {
        std::vector<std::string> out;
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        for (int32_t i = 0; state && depot && i < state->fMadeCount; ++i)
            if (!state->fMade[i].fPointerKind && HasFocusState(depot, tova_pix(state->fMade[i].fItem)))
                out.push_back(LinkOf(&state->fMade[i]));
        return out;
    };
    auto focused = [&]() -> std::string {
        const TPageFocusTarget* target = TBrowserPane_FocusedTarget(fRoot);
        return target ? LinkOf(target) : "none";
    };
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    TPageFocusTarget* second = state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    ASSERT_EQ(shown(), std::vector<std::string>{b});
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    RunBrowser();
    ASSERT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), b);

    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    RunBrowser();
    ASSERT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), links);
    // The focus the page gets back, if any, is the one it shows.
    EXPECT_EQ(shown(), focused() == "none" ? std::vector<std::string>{} : std::vector<std::string>{focused()});

    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '3'), 1);
    RunBrowser();
    EXPECT_EQ(focused(), c);
    EXPECT_EQ(shown(), std::vector<std::string>{c});
    TakeNotices();
}

// A frame's scroll-in brings a target into view and leaves the focus alone;
// without `exact` a pane with no enclosing panes has nothing to scroll.
TEST_F(BrowserPageTest, AScrollInBringsTheTargetIntoViewWithoutFocusingIt)
{
    ASSERT_TRUE(Load("<html><body><a href=\"#top\">top</a><div style=\"height:3000px\"></div>"
                     "<a href=\"#end\">end</a></body></html>"));
    RunWindow();
    const TPageFocusState* focus = TPageDepot_KeptFocusState(fRoot);
    ASSERT_NE(focus, nullptr);
    TPageFocusTarget* end = nullptr;
    for (int32_t i = 0; i < focus->fMadeCount; ++i)
        if (!focus->fMade[i].fPointerKind && LinkOf(&focus->fMade[i]) == "about:page#end") end = &focus->fMade[i];
    ASSERT_NE(end, nullptr);
    ASSERT_GT(end->fRect.fY, 1000);
    const TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    struct Row {
        const char* name;
        bool with_pane;
        int32_t exact;
        bool scrolled;
    } rows[] = {
        {"no pane", false, 1, false},
        {"not exact, no enclosing pane", true, 0, false},
        {"exact", true, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRoot->fScrollY = 0;
        TBrowser_ScrollFrameIntoView(&fBrowser, fWindow, row.with_pane ? fRoot : nullptr, end, row.exact);
        EXPECT_EQ(fRoot->fScrollY > 1000, row.scrolled) << fRoot->fScrollY;
        EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), focused);
    }
}

// A page's map becomes the depot's map entry with its areas, the image that
// uses it names it on its event target, and an image with ismap inside a link
// refers to the link's anchor.
TEST_F(BrowserPageTest, AMapBecomesTheDepotsMapAndItsImagesNameItOrTheirLink)
{
    ASSERT_TRUE(Load("<html><body><a href=http://h/s><img width=8 height=4 usemap='#nav' ismap></a>"
                     "<map name=Nav><area shape=rect coords='9,9,1,1' href=http://h/a>"
                     "<area shape=circle coords='5,5,2' nohref><a href=http://h/x>x</a></map>"
                     "<map id=links><a shape=poly coords='0,0,4,0,4,4' href=http://h/p>p</a><area href=y></map>"
                     "<map><area href=z></map></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    auto areas = [&](tova_pix map) {
        std::vector<int32_t> shapes;
        for (tova_pix a = TTree_FirstChild(&depot->fTree, map); a; a = TTree_Next(&depot->fTree, a)) {
            const TPageMapArea area = TPageDepot_ReadMapArea(depot, a);
            shapes.push_back(area.fShape * 100 + area.fHasLink * 10 + area.fNoLink);
        }
        return shapes;
    };
    const tova_pix nav = TPageDepot_FindMapByName(depot, "nav", 3);
    ASSERT_NE(nav, tova_pix_nil);
    EXPECT_EQ(areas(nav), (std::vector<int32_t>{TOVA_MAPAREA_RECT * 100 + 10, TOVA_MAPAREA_CIRCLE * 100 + 1}));
    EXPECT_EQ(TPageDepot_ReadMapArea(depot, TTree_FirstChild(&depot->fTree, nav)).fCoords[0], 1);
    // An a with a shape: the map's areas are its a elements.
    const tova_pix links = TPageDepot_FindMapByName(depot, "links", 5);
    ASSERT_NE(links, tova_pix_nil);
    EXPECT_EQ(areas(links), std::vector<int32_t>{TOVA_MAPAREA_POLY * 100 + 10});
    const std::vector<tova_pix> link_items = ItemsOf(TOVA_HTML_TAG_A);
    ASSERT_EQ(link_items.size(), 3u);
    EXPECT_EQ(TPageDepot_ReadMapArea(depot, TTree_FirstChild(&depot->fTree, links)).fElement, uintptr_t(link_items[2]));
    EXPECT_EQ(TTree_Next(&depot->fTree, links), tova_pix_nil) << "a map without name or id makes no entry";

    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix target = TPageEditor_CopyOf<TEditorElement>(editor, images[0]).fEventTarget;
    ASSERT_NE(target, tova_pix_nil);
    const tova_pix anchor = TPageEditor_CopyOf<TEditorElement>(editor, link_items[0]).fEventTarget;
    const ImageTargetProbe probe = ProbeImageTarget(depot, target, anchor);
    EXPECT_TRUE(probe.fFlag & TOVA_EVENTTARGET_USEMAP);
    EXPECT_EQ(probe.fUsemap, "nav");
    EXPECT_TRUE(probe.fIsmapToAnchor);
}

// Once laid out, an image with a map stands in the focus orders for the areas
// of its map that have links, each where it lies on the page, each with its
// area's link; a point of the picture hits the first area that holds it.
TEST_F(BrowserPageTest, AnImagesMapAreasBecomeFocusTargetsWhereTheyLieAndAreHitByPoints)
{
    ASSERT_TRUE(LoadFilePage("road_map.gif", Gif(40, 20, 2, 0), "road_map.html",
                             "<html><body><p>Map</p><p><img src=road_map.gif usemap='#m'></p>"
                             "<map name=m><area shape=rect coords='0,0,1,1' nohref>"
                             "<area shape=rect coords='20,20,0,0' href=http://h/a>"
                             "<area shape=circle coords='30,10,5' href=http://h/b></map></body></html>"));
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* first = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(first, nullptr);
    TPageFocusTarget* second = first->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->fNeighbor[TOVA_EVT_NEXT], nullptr) << "the area without a link is no target";
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix image = TPageEditor_CopyOf<TEditorElement>(editor, images[0]).fEventTarget;
    const TargetPlaceProbe place = ProbeTargetPlace(depot, image);
    const TRect at{place.fRect[0], place.fRect[1], place.fRect[2], place.fRect[3]};
    EXPECT_GT(at.fY, 0);
    const TRect a{at.fX, at.fY, 20, 20}, b{at.fX + 25, at.fY + 5, 10, 10};
    EXPECT_TRUE(TRect_IsEqual(&first->fRect, &a)) << first->fRect.fX << "," << first->fRect.fY << " "
                                                  << first->fRect.fWidth << "x" << first->fRect.fHeight;
    EXPECT_TRUE(TRect_IsEqual(&second->fRect, &b));
    EXPECT_EQ(LinkOf(first), "http://h/a");
    EXPECT_EQ(LinkOf(second), "http://h/b");
    // The area's ring goes round the area alone.
    const TargetPlaceProbe area = ProbeTargetPlace(depot, tova_pix(second->fItem));
    ASSERT_TRUE(area.fHasRing);
    EXPECT_EQ(area.fRingWidth, 1);
    const TRect ring{area.fRing[0], area.fRing[1], area.fRing[2], area.fRing[3]};
    EXPECT_TRUE(TRect_IsEqual(&ring, &b));
    // The focus on an area stays on it when the page is formatted again.
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    TBrowserPane_UpdateFocusTargets(fRoot);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(LinkOf(TBrowserPane_FocusedTarget(fRoot)), "http://h/b");

    const tova_pix map = TPageDepot_FindMapByName(depot, "m", 1);
    ASSERT_NE(map, tova_pix_nil);
    const tova_pix nohref = TTree_FirstChild(&depot->fTree, map);
    const tova_pix rect_area = TTree_Next(&depot->fTree, nohref);
    const tova_pix circle = TTree_Next(&depot->fTree, rect_area);
    struct Hit {
        int32_t fX, fY;
        int32_t fSizes[4];
        tova_pix fArea;
    };
    const Hit hits[] = {
        {0, 0, {40, 20, 40, 20}, tova_pix_nil},   // the area without a link is hit first
        {10, 15, {40, 20, 40, 20}, rect_area},    // the rectangle given back to front
        {30, 10, {40, 20, 40, 20}, circle},       // the circle's centre
        {30, 15, {40, 20, 40, 20}, tova_pix_nil}, // on its rim: outside
        {38, 2, {40, 20, 40, 20}, tova_pix_nil},  // in no area
        {60, 20, {40, 20, 80, 40}, circle},       // shown at twice its size: (30, 10)
    };
    for (const Hit& h : hits)
        EXPECT_EQ(TPageDepot_HitMapArea(depot, map, h.fX, h.fY, h.fSizes), h.fArea) << h.fX << "," << h.fY;
}

tova_bool PicksEvery(TPageDepot*, tova_pix) { return tova_true; }
tova_bool PicksNone(TPageDepot*, tova_pix) { return tova_false; }

// The virtual pointer steps over the page's pictures and map areas in page
// order; an image input or an area whose picture cannot be picked (its image
// failed, or the depot class says no) is passed over, a plain picture is not.
TEST_F(BrowserPageTest, ThePointerWalksPicturesAndAreasAndPassesThoseThatCannotBePicked)
{
    ASSERT_TRUE(LoadFilePage("pick_good.gif", Gif(40, 20, 1, 0), "pick.html",
                             "<html><body><p><img src=pick_good.gif usemap='#a'>"
                             "<img src=pick_missing.gif width=40 height=20 usemap='#b'></p>"
                             "<map name=a><area shape=rect coords='0,0,20,20' href=http://h/a></map>"
                             "<map name=b><area shape=rect coords='0,0,20,20' href=http://h/b></map></body></html>"));
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 2u);
    std::vector<tova_pix> imageTargets;
    for (tova_pix image : images)
        imageTargets.push_back(TPageEditor_CopyOf<TEditorElement>(editor, image).fEventTarget);
    auto name = [&](const TPageFocusTarget* t) -> std::string {
        for (size_t i = 0; i < imageTargets.size(); ++i)
            if (t->fItem == uintptr_t(imageTargets[i])) return "image " + std::to_string(i + 1);
        return LinkOf(t);
    };
    // The pointer's walk forward from no target, each step through a focus change.
    auto walk = [&]() {
        std::vector<std::string> seen;
        TBrowserPane_SetPointerMode(fRoot, tova_true);
        TPageDepot_FocusState(fRoot)->fPointer = nullptr;
        TBrowserFocusMoveInfo info;
        for (int32_t step = 0; step < 8; ++step) {
            TBrowserWindow_FocusMoveInfo(fWindow, &info, nullptr, 0, 0);
            TPageFocusTarget* next = info.fNext[TOVA_EVT_NEXT];
            if (!next) break;
            EXPECT_TRUE(next->fPointerKind);
            seen.push_back(name(next));
            (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, next, 0, 0, 0);
            EXPECT_EQ(TPageDepot_FocusState(fRoot)->fPointer, next);
        }
        TBrowserPane_SetPointerMode(fRoot, tova_false);
        return seen;
    };
    using Names = std::vector<std::string>;
    struct Case {
        const char* fWhat;
        bool fInputs;  // the two pictures are image inputs
        TPageDepotSelectProc fPick;
        Names fSeen;
    };
    const Case cases[] = {
        {"pictures", false, nullptr, {"http://h/a", "image 1", "image 2"}},
        {"pictures, every one pickable", false, PicksEvery, {"http://h/a", "image 1", "http://h/b", "image 2"}},
        {"image inputs", true, nullptr, {"http://h/a", "image 1"}},
        {"image inputs, none pickable", true, PicksNone, {}},
    };
    TPageDepotClass* klass = TBrowser_PageDepotClass(&fBrowser);
    for (const Case& c : cases) {
        for (tova_pix image : images)
            ASSERT_TRUE(MarkImageInputPicture(depot, image, c.fInputs));
        klass->fImageSelectProc = c.fPick;
        TBrowserPane_UpdateFocusTargets(fRoot);
        EXPECT_EQ(walk(), c.fSeen) << c.fWhat;
    }
    klass->fImageSelectProc = nullptr;
    TBrowserPane_UpdateFocusTargets(fRoot);
    EXPECT_EQ(walk(), (Names{"http://h/a", "image 1"}));
    // Taken again, the targets keep the pointer on its picture.
    TBrowserPane_UpdateFocusTargets(fRoot);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state->fPointer, nullptr);
    EXPECT_TRUE(state->fPointer >= state->fMade && state->fPointer < state->fMade + state->fMadeCount);
    EXPECT_TRUE(state->fPointer->fPointerKind);
    EXPECT_EQ(name(state->fPointer), "image 1");
    // The keys still reach only the two areas.
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    EXPECT_FALSE(state->fHead[TOVA_EVT_NEXT]->fPointerKind);
    EXPECT_EQ(LinkOf(state->fHead[TOVA_EVT_NEXT]), "http://h/a");
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT], nullptr);
    EXPECT_EQ(LinkOf(state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]), "http://h/b");
    EXPECT_EQ(state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT], nullptr);
}

// An inline frame with a pane is a focus target (its page takes the keys),
// one the focus passes over in no-focus mode; and it takes key events.
TEST_F(BrowserPageTest, AnInlineFrameWithAPaneIsAFocusTarget)
{
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    const uint32_t operator_flags = depots->fOperatorDepotFlags;
    for (const bool no_focus : {false, true}) {
        SCOPED_TRACE(no_focus);
        depots->fOperatorDepotFlags = no_focus ? (operator_flags | TOVA_DEPOT_NO_FOCUS) : operator_flags;
        ASSERT_TRUE(Load("<html><body><p>a<iframe src=f.html></iframe></p></body></html>"));
        RunWindow();
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        const std::vector<tova_pix> frames = ItemsOf(TOVA_HTML_TAG_IFRAME);
        ASSERT_EQ(frames.size(), 1u);
        const tova_pix target = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, frames[0]).fEventTarget;
        ASSERT_NE(target, tova_pix_nil);
        const uint32_t flags = ProbeImageTarget(&parts->fDepot, target, tova_pix_nil).fFlag;
        // A frame's element (0x200), focusable (0x1); passed over (0x20000) in no-focus mode.
        EXPECT_EQ(flags & 0x20201u, no_focus ? 0x20201u : 0x201u);
        EXPECT_EQ(ProbeAcceptedEvents(&parts->fDepot, target) & 0x600u, 0x600u) << "it takes key events";
    }
    depots->fOperatorDepotFlags = operator_flags;
}

// A tabbable embed that is not hidden takes the focus where the depot class
// lets plug-ins take it; in no-focus mode the focus passes over it.
TEST_F(BrowserPageTest, ATabbableEmbedIsAFocusTargetWhereTheDepotClassAllowsIt)
{
    struct Row {
        const char* fName;
        const char* fAttributes;
        bool fAllowed, fNoFocus;
        uint32_t fFlags;  // of the embed's event target, among 0x3FFFF
    } const rows[] = {
        {"tabbable", "tabbable", true, false, 0x18005},
        {"tabbable in no-focus mode", "tabbable", true, true, 0x38005},
        {"hidden", "tabbable hidden=TRUE", true, false, 0},
        {"not tabbable", "", true, false, 0},
        {"not allowed", "tabbable", false, false, 0},
    };
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    const uint32_t options = depots->fFlag, operator_flags = depots->fOperatorDepotFlags;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        depots->fFlag = row.fAllowed ? (options | TOVA_DEPOTCLASS_FOCUSABLE_PLUGINS) : options;
        depots->fOperatorDepotFlags = row.fNoFocus ? (operator_flags | TOVA_DEPOT_NO_FOCUS) : operator_flags;
        const std::string html = std::string("<html><body><embed src=a.swf type=application/x-shockwave-flash ") +
                                 row.fAttributes + "></body></html>";
        ASSERT_TRUE(Load(html.c_str()));
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        const std::vector<tova_pix> embeds = ItemsOf(TOVA_HTML_TAG_EMBED);
        ASSERT_EQ(embeds.size(), 1u);
        const tova_pix target = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, embeds[0]).fEventTarget;
        // An element that takes no focus may still have a target with its box.
        constexpr uint32_t kHasBox = 0x4;
        const uint32_t flags = target ? ProbeImageTarget(&parts->fDepot, target, tova_pix_nil).fFlag : 0u;
        EXPECT_EQ(flags & 0x3FFFFu & ~kHasBox, row.fFlags & ~kHasBox);
        if (row.fFlags != 0) {
            EXPECT_TRUE(flags & kHasBox);
        }
    }
    depots->fFlag = options;
    depots->fOperatorDepotFlags = operator_flags;
}

// The select key on a focused inline frame takes the keys into the frame's
// page, as a frame's element activated does: the frame's own fields and
// links are reached from there.
TEST_F(BrowserPageTest, SelectOnAFocusedInlineFrameHandsTheFocusIntoIt)
{
    ASSERT_TRUE(Load("<html><body><p>a</p><iframe id=f width=100 height=50></iframe></body></html>"));
    RunWindow();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    const std::vector<TPageFocusTarget*> order = FocusOrder();
    ASSERT_EQ(order.size(), 1u);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, order[0], 0, 0, 0);
    ASSERT_EQ(TBrowserWindow_FocusedPane(fWindow), fRoot);
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), frame);
}

}  // namespace
