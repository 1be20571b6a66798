// The host's action events: the select key and the click on a control given
// as one action each, split into their press and release for the page.
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"

namespace {

// One event as the hook saw it, copied field by field so that the checks can run after the
// notifying call has returned.
struct Seen {
    int32_t type;
    int32_t key;
    int32_t character;
    int32_t x, y;
    uintptr_t element;
    int32_t option;
    TBrowserPane* pane;
};
// Global because the hook is a plain function installed with a nil argument. It outlives a single
// test, so it is cleared in SetUp and before each new group of calls.
std::vector<Seen> gSeen;

// Appends in order of arrival, so the index in gSeen is the order in which the page got the
// events. Without a bag the pane is recorded as nil.
int32_t RecordEvent(void*, TPageEventBag* bag, TPageEvent* event, uintptr_t element, uintptr_t)
{
    gSeen.push_back({event->fType, event->fKeyCode, event->fChar, event->fX, event->fY, element, event->fOptionIndex,
                     bag ? bag->fPane : nullptr});
    return 0;
}

// A made-up element value that is only compared, never followed as a pointer; it has to differ
// from 0, which stands for no input.
constexpr uintptr_t kInput = 0x51;

class BrowserActionEventTest : public BrowserWithWindowTest {
protected:
    // The base class goes first because the callbacks are put on its browser. Clearing the list
    // last drops whatever an earlier test left in it.
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
        TBrowser_SetPageEventHook(&fBrowser, RecordEvent, nullptr);
        gSeen.clear();
    }
    // The hook comes off while the browser still exists, so nothing the base class does while
    // ending it is recorded.
    void TearDown() override
    {
        TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
        BrowserWithWindowTest::TearDown();
    }
    static void WakeUp(void* argument) { ++static_cast<BrowserActionEventTest*>(argument)->fWakeUps; }

    // The select key's press with character 10 and its release with 0xFFFF.
    void ExpectKeyPair(uintptr_t element)
    {
        // The size is asserted before the list is indexed. A failure here leaves only this helper;
        // the calling test goes on.
        ASSERT_EQ(gSeen.size(), 2u);
        EXPECT_EQ(gSeen[0].type, TOVA_PAGEEVENT_TYPEID_KEYPRESS);
        EXPECT_EQ(gSeen[0].key, 0x1000A);
        EXPECT_EQ(gSeen[0].character, 10);
        EXPECT_EQ(gSeen[1].type, TOVA_PAGEEVENT_TYPEID_KEYUP);
        EXPECT_EQ(gSeen[1].key, 0x1000A);
        EXPECT_EQ(gSeen[1].character, 0xFFFF);
        for (const Seen& seen : gSeen) {
            EXPECT_EQ(seen.element, element);
            EXPECT_EQ(seen.pane, fRoot);
            EXPECT_EQ(seen.option, -1);
        }
    }

    // Starts at 0 in each test, since the framework builds a new fixture object for each; within a
    // test it is reset by hand.
    int32_t fWakeUps = 0;
};

TEST_F(BrowserActionEventTest, AKeyActionIsThePressAndReleaseOfTheSelectKeyWithOneWake)
{
    TBrowser_WindowNotifyKeyAction(&fBrowser, fWindow);
    ExpectKeyPair(0);
    EXPECT_EQ(fWakeUps, 1);

    gSeen.clear();
    fWakeUps = 0;
    TBrowser_PageInputNotifyKeyAction(&fBrowser, fRoot, kInput);
    ExpectKeyPair(kInput);
    EXPECT_EQ(fWakeUps, 1) << "once per call, not per event";

    gSeen.clear();
    fWakeUps = 0;
    // The click action carries no position, hence the zero coordinates expected of both events.
    TBrowser_PageInputNotifyAction(&fBrowser, fRoot, kInput);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].type, TOVA_PAGEEVENT_TYPEID_MOUSEDOWN);
    EXPECT_EQ(gSeen[1].type, TOVA_PAGEEVENT_TYPEID_MOUSEUP);
    for (const Seen& seen : gSeen) {
        EXPECT_EQ(seen.element, kInput);
        EXPECT_EQ(seen.x, 0);
        EXPECT_EQ(seen.y, 0);
        EXPECT_EQ(seen.option, -1) << "no option of the input";
    }
    EXPECT_EQ(fWakeUps, 1);

    gSeen.clear();
    fWakeUps = 0;
    // Each call lacks one thing: the window, the browser, the input or the pane. One check after
    // all six is enough, as any event or wake would add to the totals.
    TBrowser_WindowNotifyKeyAction(&fBrowser, nullptr);
    TBrowser_WindowNotifyKeyAction(nullptr, fWindow);
    TBrowser_PageInputNotifyKeyAction(&fBrowser, fRoot, 0);
    TBrowser_PageInputNotifyKeyAction(&fBrowser, nullptr, kInput);
    TBrowser_PageInputNotifyAction(&fBrowser, fRoot, 0);
    TBrowser_PageInputNotifyAction(&fBrowser, nullptr, kInput);
    EXPECT_TRUE(gSeen.empty()) << "a missing target: nothing";
    EXPECT_EQ(fWakeUps, 0);
}

TEST_F(BrowserActionEventTest, AHostRecordGoesToItsPaneInputOrWindow)
{
    // One host record and its outcome: pane, window, kind and input build the call; types lists
    // the expected events in order, and element and wakes what they carry and cost.
    struct Row {
        const char* name;
        bool pane;  // the record names the root pane
        bool window;
        int32_t kind;
        uintptr_t input;
        std::vector<int32_t> types;
        uintptr_t element;
        // Counted apart from the events: a click action without an input sends none, yet still
        // wakes the host once.
        int32_t wakes;
    };
    const int32_t press = TOVA_PAGEEVENT_TYPEID_KEYPRESS, up = TOVA_PAGEEVENT_TYPEID_KEYUP;
    const int32_t mdown = TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, mup = TOVA_PAGEEVENT_TYPEID_MOUSEUP;
    const Row rows[] = {
        {"key action at an input", true, false, TOVA_AWSEVENT_KEY_ACTION, kInput, {press, up}, kInput, 1},
        {"key action at a pane is the window's", true, false, TOVA_AWSEVENT_KEY_ACTION, 0, {press, up}, 0, 1},
        {"click action at an input", true, false, TOVA_AWSEVENT_CLICK_ACTION, kInput, {mdown, mup}, kInput, 1},
        {"click action without an input", true, false, TOVA_AWSEVENT_CLICK_ACTION, 0, {}, 0, 1},
        {"a mouse down at the pane", true, false, TOVA_AWSEVENT_MOUSE_DOWN, 0, {mdown}, 0, 1},
        {"a key at an input keeps its option", true, false, TOVA_AWSEVENT_KEY_PRESS, kInput, {press}, kInput, 1},
        {"no pane: the window's key action", false, true, TOVA_AWSEVENT_KEY_ACTION, 0, {press, up}, 0, 1},
        {"no pane: the focused pane's input", false, true, TOVA_AWSEVENT_KEY_ACTION, kInput, {press, up}, kInput, 1},
        {"no pane: the click at the focused pane's input", false, true, TOVA_AWSEVENT_CLICK_ACTION, kInput,
         {mdown, mup}, kInput, 1},
        {"no pane: a key of the window", false, true, TOVA_AWSEVENT_KEY_RELEASE, 0, {up}, 0, 1},
        {"no pane: a mouse down at the focused pane", false, true, TOVA_AWSEVENT_MOUSE_DOWN, 0, {mdown}, 0, 1},
        {"neither pane nor window", false, false, TOVA_AWSEVENT_KEY_ACTION, kInput, {}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gSeen.clear();
        fWakeUps = 0;
        TAWSActionEvent event;
        // Only the mouse row carries a position. The others, click actions included, are built as
        // key records with 'x', so a key action that reports character 10 shows that the record's
        // own character was not used.
        if (row.kind == TOVA_AWSEVENT_MOUSE_DOWN)
            TAWSActionEvent_InitMouseEvent(&event, row.kind, 4, 5, 0, 1);
        else
            TAWSActionEvent_InitKeyEvent(&event, row.kind, 0x26, 'x', 0);
        EXPECT_EQ(event.fOptionIndex, -1);
        event.fPane = row.pane ? fRoot : nullptr;
        event.fPageInput = row.input;
        // Set after the initializer, which has just put -1 there. Only the key press at an input
        // gets an option, so the 2 expected below can come from nowhere else.
        if (row.input && row.kind == TOVA_AWSEVENT_KEY_PRESS)
            event.fOptionIndex = 2;
        // Rows that name a pane pass a nil window, which shows that the record's pane is enough by
        // itself.
        TBrowser_NotifyActionEvent(&fBrowser, row.window ? fWindow : nullptr, &event);
        // Must stop the test on a mismatch, because the loop below indexes row.types by the
        // position in gSeen.
        ASSERT_EQ(gSeen.size(), row.types.size());
        for (size_t i = 0; i < gSeen.size(); ++i) {
            EXPECT_EQ(gSeen[i].type, row.types[i]) << i;
            EXPECT_EQ(gSeen[i].element, row.element) << i;
            // Holds for the rows without a pane too: their events end up at the root pane of the
            // window.
            EXPECT_EQ(gSeen[i].pane, fRoot) << i;
        }
        if (row.kind == TOVA_AWSEVENT_MOUSE_DOWN && !gSeen.empty()) {
            EXPECT_EQ(gSeen[0].x, 4);
            EXPECT_EQ(gSeen[0].y, 5);
        }
        if (row.kind == TOVA_AWSEVENT_KEY_PRESS && row.input && !gSeen.empty()) {
            EXPECT_EQ(gSeen[0].option, 2);
        }
        if (row.kind == TOVA_AWSEVENT_KEY_ACTION && !gSeen.empty()) {
            EXPECT_EQ(gSeen[0].character, 10);
        }
        EXPECT_EQ(fWakeUps, row.wakes);
    }
}

}  // namespace
