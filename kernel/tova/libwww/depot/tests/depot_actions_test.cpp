// Listener actions: an anchor follows its link, a server-side image map
// follows its anchor's link with the point scaled to the picture, and a
// state observer keeps its target's states and redraws it.
#include <map>

#include "tova/libwww/depot/tests/depot_event_support.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_depot_actions.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Drives the depot's listener actions and checks them by the browser commands and target flags
// they leave behind. The fixture builds a four-element page in a FakeLayoutTree, with event
// targets on the a and img nodes. Anchor hangs a link on the a, Activate posts a DOMActivate event
// through the depot, and Requested reads back the last load command. Link and image map tests
// mostly take that path, while the pseudo-class and state-observer tests call the depot's
// functions directly. Commands pile up during a test, so repeated checks compare counts taken
// before and after.
class DepotActionsTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        SetDocURL("http://x.test/dir/page.html");
        Start();
        // html (1) > body (2) > a (3) > img (4)
        fTree.Bind(&fDepot);
        fTree.Add(1, 9);
        fTree.Add(2, 1);
        fTree.Add(3, 2);
        fTree.Add(4, 3);
        for (uintptr_t n : {3, 4}) {
            // Targets go in after the nodes: FakeLayoutTree::Add writes a whole new Node with a
            // nil target, so a later Add of the same node would drop its target. Nodes 1 and 2
            // stay without one.
            fTargets[n] = TPageDepot_NewEventTarget(&fDepot, n, 0, 0);
            fTree.fNodes[n].fTarget = fTargets[n];
        }
    }
    // An anchor on the a element; its target flagged a link.
    tova_pix Anchor(const char* url, const char* target)
    {
        const TFixedString u = FixedString_NewCS(url);
        const TFixedString t = target ? FixedString_NewCS(target) : tova_handle_nil;
        const tova_pix anchor = TPageDepot_NewAnchorListener(&fDepot, u, t);
        // The listener holds its own reference to the strings, so the ones made here can be given
        // up at once.
        TFixedString_Delete(u);
        if (t)
            TFixedString_Delete(t);
        TPageDepot_AddListener(&fDepot, fTargets[3], anchor);
        // Read after AddListener, which sets bits of its own (an anchor with a URL makes its
        // target focusable); writing back a record read earlier would lose them. The record is a
        // copy, so the link bit counts only once it is written.
        TPageEventTarget record = TPageDepot_ReadEventTarget(&fDepot, fTargets[3]);
        record.fFlag |= TOVA_EVENTTARGET_LINK;
        TPageDepot_WriteEventTarget(&fDepot, fTargets[3], record);
        return anchor;
    }
    // The URL the last load command asked for; "" when none was posted.
    std::string Requested() const
    {
        // Gives the newest load command of the whole test, not of the last activation: after an
        // activation that posts nothing, the earlier URL still comes back.
        const TBrowserCommand* load = LastCommand(TOVA_BROWSER_CMD_LOAD);
        return load ? URLText(load->u.fLoad.fRequest.fURL.fId) : std::string();
    }
    void Activate(uintptr_t node, int32_t x = 0, int32_t y = 0)
    {
        TPageEventRecord event{};
        event.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_DOMACTIVATE);
        event.fTarget = node;
        event.fFlags = event.fEventType->fFlags;
        // Slots 2 and 3 carry the point an image map appends to its URL.
        event.fPositions[2] = x;
        event.fPositions[3] = y;
        // Dispatch happens inside this call, so callers can check the commands right after it. A
        // failed ASSERT leaves only Activate, not the calling test.
        ASSERT_EQ(TPageDepot_PostEvent(&fDepot, &event, tova_pix_nil), 1);
    }

    FakeLayoutTree fTree;
    std::map<uintptr_t, tova_pix> fTargets;
};

TEST_F(DepotActionsTest, AnAnchorFollowsItsLinkRelativeToThePage)
{
    (void)Anchor("next.html#part", nullptr);
    Activate(3);
    EXPECT_EQ(Requested(), "http://x.test/dir/next.html");
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_LOAD), 1);
    // Following the link does not keep the event from its default action, which the tree records
    // once.
    EXPECT_TRUE(fTree.fDefaultActions.size() == 1);
}

TEST_F(DepotActionsTest, AnAnchorWithoutURLFollowsNothing)
{
    const tova_pix anchor = TPageDepot_NewAnchorListener(&fDepot, tova_handle_nil, tova_handle_nil);
    TPageDepot_AddListener(&fDepot, fTargets[3], anchor);
    TPageListener record = TPageDepot_ReadListener(&fDepot, anchor);
    TPageEventRecord event{};
    event.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_DOMACTIVATE);
    // Called directly, because an anchor made without a URL accepts no event type and a posted
    // activation would not run it. The event starts with zero flags, so a stop bit found below
    // could only come from this call.
    TPageDepot_FollowAnchor(&fDepot, fTargets[3], anchor, &record, &event);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_LOAD), 0);
    EXPECT_FALSE(event.fFlags & TOVA_PAGEEVENT_STOPPED);
}

// The point on a picture shown at half its natural size, at the pane's
// magnification 256 and 512, and on a picture that is not laid out.
TEST_F(DepotActionsTest, AnImageMapSendsThePointOnThePicturesNaturalSize)
{
    struct Row {
        const char* name;
        std::array<int32_t, 4> sizes;  // natural width, height, shown width, height
        int32_t mag;
        const char* url;
    };
    // Each row activates at (10, 20). Half size: 10 * 40 / 20 = 20 and 20 * 80 / 40 = 40. With no
    // natural size the point goes out unscaled. At magnification 512 it is first brought back to
    // 256, giving 5 and 10. A shown size of zero cannot be divided by and gives 0,0.
    const Row rows[] = {
        {"half size", {40, 80, 20, 40}, 256, "http://x.test/dir/map.cgi?20,40"},
        {"natural size unknown", {0, 0, 20, 40}, 256, "http://x.test/dir/map.cgi?10,20"},
        {"magnified twice", {20, 40, 20, 40}, 512, "http://x.test/dir/map.cgi?5,10"},
        {"not laid out", {20, 40, 0, 0}, 256, "http://x.test/dir/map.cgi?0,0"},
    };
    const tova_pix anchor = Anchor("map.cgi", nullptr);
    // The map listener sits on the img but is given the anchor on the a, whose URL and link flag
    // decide where it leads.
    const tova_pix ismap = TPageDepot_NewIsmapListener(&fDepot, anchor);
    TPageDepot_AddListener(&fDepot, fTargets[4], ismap);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The depot asks the tree for these sizes through its fImageSizes callback, so they must
        // be in place before the activation.
        fTree.fImageSizes[4] = row.sizes;
        fPane->fPage.fMagFlags = row.mag != 256 ? 1 : 0;
        fPane->fPage.fMagFactor[0] = row.mag;
        Activate(4, 10, 20);
        EXPECT_EQ(Requested(), row.url);
    }
    // An anchor whose target is no link any more leads nowhere.
    const int32_t before = CommandCount(TOVA_BROWSER_CMD_LOAD);
    TPageEventTarget record = TPageDepot_ReadEventTarget(&fDepot, fTargets[3]);
    // Only the flag goes; the anchor listener and its URL stay in place, so the flag alone decides
    // that nothing is loaded.
    record.fFlag &= ~TOVA_EVENTTARGET_LINK;
    TPageDepot_WriteEventTarget(&fDepot, fTargets[3], record);
    Activate(4, 10, 20);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_LOAD), before);
}

TEST_F(DepotActionsTest, PseudoClassesFollowTheTargetFlags)
{
    struct Row {
        uint32_t flags;
        uint32_t bits;
    };
    // Bits add up, as in focus with hover: 0x20 + 0x8 = 0x28. The exception is link with visited,
    // where link wins and the visited bit 0x4 is left out.
    const Row rows[] = {
        {0, 0},
        {TOVA_EVENTTARGET_LINK, 0x2},
        {TOVA_EVENTTARGET_VISITED, 0x4},
        {TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED, 0x2},
        {TOVA_EVENTTARGET_HOVER, 0x8},
        {TOVA_EVENTTARGET_ACTIVE, 0x10},
        {TOVA_EVENTTARGET_FOCUS | TOVA_EVENTTARGET_HOVER, 0x28},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        EXPECT_EQ(TPageDepot_PseudoClassBits(row.flags), row.bits);
    }
}

// Each event's change of the states, and whether the target is drawn again.
TEST_F(DepotActionsTest, AStateObserverKeepsTheStatesAndRedrawsWhenTheyShow)
{
    // A bit in the target's own flags: without it a mousedown does not set the pressed state.
    constexpr uint32_t kTracksPress = 0x20;
    constexpr uint32_t H = TOVA_EVENTTARGET_HOVER, A = TOVA_EVENTTARGET_ACTIVE, F = TOVA_EVENTTARGET_FOCUS,
                       P = TOVA_EVENTTARGET_PRESSED;
    struct Row {
        const char* name;
        int32_t type;
        uint32_t before, after;
        bool redraw;
        bool bounded;
    };
    // Mouseout always drops hover, but drops pressed only when presses are tracked, and redraws
    // only if the target was pressed. Focus changes the state even without bounds, but then there
    // is nothing to draw.
    const Row rows[] = {
        {"activate", TOVA_PAGEEVENT_TYPEID_DOMACTIVATE, 0, A, true, false},
        {"down without press tracking", TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 0, 0, false, false},
        {"down", TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, kTracksPress, kTracksPress | P, true, false},
        {"up", TOVA_PAGEEVENT_TYPEID_MOUSEUP, kTracksPress | P, kTracksPress, true, false},
        {"over", TOVA_PAGEEVENT_TYPEID_MOUSEOVER, 0, H, true, false},
        {"out, pressed", TOVA_PAGEEVENT_TYPEID_MOUSEOUT, kTracksPress | P | H, kTracksPress, true, false},
        {"out, tracked, not pressed", TOVA_PAGEEVENT_TYPEID_MOUSEOUT, kTracksPress | H, kTracksPress, false, false},
        {"out, pressed, not tracked", TOVA_PAGEEVENT_TYPEID_MOUSEOUT, P | H, P, true, false},
        {"focus without bounds", TOVA_PAGEEVENT_TYPEID_FOCUS, 0, F, false, false},
        {"focus", TOVA_PAGEEVENT_TYPEID_FOCUS, 0, F, true, true},
        {"blur", TOVA_PAGEEVENT_TYPEID_BLUR, F | A, 0, true, true},
    };
    // The observer is never added to a target; its pix and record are passed straight to
    // TPageDepot_UpdateTargetState, so no dispatch or other listener takes part.
    const tova_pix observer = TPageDepot_NewObserveStateListener(&fDepot, TOVA_PAGELISTENER_ACCEPT_ALL, 7);
    ASSERT_NE(observer, tova_pix_nil);
    const TPageListener listener = TPageDepot_ReadListener(&fDepot, observer);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageEventTarget record = TPageDepot_ReadEventTarget(&fDepot, fTargets[3]);
        // Assigned whole rather than OR-ed in, so no state from the previous row carries over. The
        // focusable bit must survive every event, as the check below shows.
        record.fFlag = TOVA_EVENTTARGET_FOCUSABLE | row.before;
        record.fBoundRect = row.bounded ? TRect{10, 20, 30, 10} : TRect{0, 0, 0, 0};
        TPageDepot_WriteEventTarget(&fDepot, fTargets[3], record);
        TRect ring{};
        uint32_t pseudo = 0;
        tova_bool redraw = tova_false;
        const int32_t changed = TPageDepot_UpdateTargetState(&fDepot, fTargets[3], observer, &listener, &ring, &pseudo,
                                                             &redraw, row.type);
        EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, fTargets[3]).fFlag, TOVA_EVENTTARGET_FOCUSABLE | row.after);
        // The result reports a change of flags, not a redraw: "out, tracked, not pressed" gives 1
        // while redraw stays false.
        EXPECT_EQ(changed, row.before != row.after ? 1 : 0);
        EXPECT_EQ(redraw != 0, row.redraw);
        EXPECT_EQ(pseudo, TPageDepot_PseudoClassBits(row.after));
    }
}

}  // namespace

namespace {

// A link loads into its own pane without a target name; a name no pane has
// opens a window of that name, however long the name is, unless the depot's
// links stay in their window: then it loads into its own pane.
TEST_F(DepotActionsTest, AnAnchorsTargetNameNoPaneHasOpensAWindowOfThatName)
{
    const std::string longName(70, 'w');
    struct Row {
        const char* fName;
        const char* fTarget;
        // Loads expected while links may open windows; when they stay, every row loads once.
        int32_t fLoads;
        const char* fOpened;  // the name of the window asked for; nullptr: none asked for
    } const rows[] = {
        {"no target", nullptr, 1, nullptr},
        {"a short name", "win", 0, "win"},
        {"a long name", longName.c_str(), 0, longName.c_str()},
    };
    for (const bool stay : {false, true}) {
        fDepot.fClass->fLinksStayInWindow = stay ? tova_true : tova_false;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.fName << (stay ? ", links staying" : ""));
            // Commands from earlier rows and from the other pass are still recorded, so only the
            // differences count.
            const int32_t loads = CommandCount(TOVA_BROWSER_CMD_LOAD);
            const int32_t opens = CommandCount(TOVA_BROWSER_CMD_OPENWINDOW);
            const tova_pix anchor = Anchor("next.html", row.fTarget);
            Activate(3);
            // "win" gives one window and no load in the first pass, then one load and no window in
            // the second.
            const bool opened = row.fOpened && !stay;
            EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_LOAD) - loads, stay ? 1 : row.fLoads);
            EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_OPENWINDOW) - opens, opened ? 1 : 0);
            if (const TBrowserCommand* open = opened ? LastCommand(TOVA_BROWSER_CMD_OPENWINDOW) : nullptr) {
                EXPECT_EQ(URLText(open->u.fOpenWindow.fTarget.fId), row.fOpened);
            }
            if (stay) {
                EXPECT_EQ(Requested(), "http://x.test/dir/next.html");
            }
            // Anchor adds a new listener to the same target each time; one left behind would also
            // follow its link in the next row and spoil the counts.
            TPageDepot_RemoveListener(&fDepot, anchor);
        }
    }
    fDepot.fClass->fLinksStayInWindow = tova_false;
}

}  // namespace
