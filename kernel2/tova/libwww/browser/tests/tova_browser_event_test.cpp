// The host's event listeners: which browser call each kind of listener makes
// of each raw input, and the events the fills make.
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_event.h"

#include <functional>

using namespace browser_pane_test;

namespace {

class EventListenerTest : public PaneTest {
protected:
    // What the pane's page (or its plug-in) saw last: kind 0 for nothing.
    struct Seen {
        int32_t kind;
        void* input;
        int32_t option;
        void* group;
        int32_t button;
        uint32_t modifiers;
        bool plugin;
        bool key;  // went to the window's focused page as a key
    };
    Seen Deliver(const std::function<void()>& call)
    {
        TPageLayout& page = fRoot->fPageLayout;
        // The old records are wiped so that a field the new event leaves unset cannot pass on a
        // value from the last one.
        page.fLastEvent = TAWSEvent{};
        page.fLastKey = TAWSEvent{};
        page.fLastPluginObject = nullptr;
        // The counters, not the wiped records, decide whether and where something arrived.
        const int32_t events = page.fEvents, plugin = page.fPluginEvents, keys = page.fKeys;
        call();
        // Focused keys have a record of their own, without input or group here, so they are told
        // apart before the event records are read.
        if (page.fKeys > keys)
            return {page.fLastKey.fKind, nullptr, page.fLastKey.fOption, nullptr, page.fLastKey.fButton,
                    page.fLastKey.fModifiers, false, true};
        if (page.fEvents == events && page.fPluginEvents == plugin)
            return {0, nullptr, 0, nullptr, 0, 0, false, false};
        const TAWSEvent& e = page.fLastEvent;
        // Page and plug-in events share fLastEvent; a plug-in counter that has grown marks the
        // second kind.
        return {e.fKind, e.fInput, e.fOption, e.fGroup, e.fButton, e.fModifiers, page.fPluginEvents > plugin, false};
    }
    int fInput = 0, fGroup = 0, fObject = 0;
};

TEST_F(EventListenerTest, SetUpNeedsItsTarget)
{
    TAWSEventListener l;
    EXPECT_EQ(TAWSWindowEventListener_Initialize(&l, nullptr), 0);
    EXPECT_EQ(TAWSPaneEventListener_Initialize(&l, nullptr), 0);
    // Form inputs and plug-ins need both a pane and an object, so each is left out in turn; a
    // missing one gives 0.
    EXPECT_EQ(TAWSPageInputEventListener_Initialize(&l, fRoot, nullptr), 0);
    EXPECT_EQ(TAWSPageInputEventListener_Initialize(&l, nullptr, &fInput), 0);
    EXPECT_EQ(TAWSEmbedWindowEventListener_Initialize(&l, fRoot, nullptr), 0);
    EXPECT_EQ(TAWSEmbedWindowEventListener_Initialize(&l, nullptr, &fObject), 0);

    ASSERT_EQ(TAWSWindowEventListener_Initialize(&l, fWindow), 1);
    EXPECT_EQ(l.uBase.fType, TOVA_AWSEVL_TYPE_WINDOW);
    EXPECT_EQ(l.fBrowser, &fBrowser);
    ASSERT_EQ(TAWSPageInputEventListener_Initialize(&l, fRoot, &fInput), 1);
    EXPECT_EQ(l.uBase.fType, TOVA_AWSEVL_TYPE_PAGEINPUT);
    // Set from the pane, as the window listener above got its browser from the window.
    EXPECT_EQ(l.fBrowser, &fBrowser);
    EXPECT_EQ(l.fOptionMode, TOVA_AWSEVL_OPTION_NONE);
    ASSERT_EQ(TAWSEmbedWindowEventListener_Initialize(&l, fRoot, &fObject), 1);
    EXPECT_EQ(l.uBase.fType, TOVA_AWSEVL_TYPE_EMBED);
}

TEST_F(EventListenerTest, EachKindRoutesTheInputItTakes)
{
    TAWSEventListener window, pane, input, option, group, embed;
    ASSERT_TRUE(TAWSWindowEventListener_Initialize(&window, fWindow));
    ASSERT_TRUE(TAWSPaneEventListener_Initialize(&pane, fRoot));
    ASSERT_TRUE(TAWSPageInputEventListener_Initialize(&input, fRoot, &fInput));
    ASSERT_TRUE(TAWSPageInputEventListener_Initialize(&option, fRoot, &fInput));
    EXPECT_EQ(TAWSPageInputEventListener_SetOptionIndex(&option, 3), 3);
    ASSERT_TRUE(TAWSPageInputEventListener_Initialize(&group, fRoot, &fInput));
    TAWSPageInputEventListener_SetOptGroup(&group, &fGroup);
    ASSERT_TRUE(TAWSEmbedWindowEventListener_Initialize(&embed, fRoot, &fObject));
    void* in = &fInput;
    void* g = &fGroup;
    const TRect area{1, 2, 3, 4};
    struct Row {
        const char* name;
        const TAWSEventListener* listener;
        // Selects the listener call in the switch below; 7 falls to the default branch.
        int call;  // 0 press, 1 release, 2 move, 3 drag, 4 down, 5 up, 6 pick, 7 paint
        Seen seen;
    };
    // A window listener passes on keys and sends them to the focused page; a pane listener takes
    // the mouse and leaves keys alone; a plug-in takes keys, mouse and paint but no pick. Each
    // call passes modifiers 8, and a drag arrives as kind 5, like a move, with 0x10 added: 0x18.
    // Moves and drags carry button -1, keys 0. A pick on the listener with option 3 still reports
    // option -1.
    const Row rows[] = {
        {"window press", &window, 0, {1, nullptr, -1, nullptr, 0, 8, false, true}},
        {"window release", &window, 1, {2, nullptr, -1, nullptr, 0, 8, false, true}},
        {"window move", &window, 2, {}},
        {"window down", &window, 4, {}},
        {"window pick", &window, 6, {}},
        {"pane press", &pane, 0, {}},
        {"pane move", &pane, 2, {5, nullptr, -1, nullptr, -1, 8, false, false}},
        {"pane drag", &pane, 3, {5, nullptr, -1, nullptr, -1, 0x18, false, false}},
        {"pane down", &pane, 4, {3, nullptr, -1, nullptr, 1, 8, false, false}},
        {"pane up", &pane, 5, {4, nullptr, -1, nullptr, 1, 8, false, false}},
        {"pane paint", &pane, 7, {}},
        {"input press", &input, 0, {1, in, -1, nullptr, 0, 8, false, false}},
        {"input drag", &input, 3, {5, in, -1, nullptr, -1, 0x18, false, false}},
        {"input up", &input, 5, {4, in, -1, nullptr, 1, 8, false, false}},
        {"input pick", &input, 6, {0x100E, in, -1, nullptr, -1, 0, false, false}},
        {"option release", &option, 1, {2, in, 3, nullptr, 0, 8, false, false}},
        {"option down", &option, 4, {3, in, 3, nullptr, 1, 8, false, false}},
        {"option pick", &option, 6, {0x100E, in, -1, nullptr, -1, 0, false, false}},
        {"group press", &group, 0, {1, in, -1, g, 0, 8, false, false}},
        {"group move", &group, 2, {5, in, -1, g, -1, 8, false, false}},
        {"embed press", &embed, 0, {1, nullptr, -1, nullptr, 0, 8, true, false}},
        {"embed drag", &embed, 3, {5, nullptr, -1, nullptr, -1, 0x18, true, false}},
        {"embed up", &embed, 5, {4, nullptr, -1, nullptr, 1, 8, true, false}},
        {"embed pick", &embed, 6, {}},
        {"embed paint", &embed, 7, {7, nullptr, -1, nullptr, -1, 0, true, false}},
        {"input paint", &input, 7, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TAWSEventListener* l = row.listener;
        const Seen seen = Deliver([&] {
            switch (row.call) {
            case 0: TAWSEventListener_OnKeyPress(l, 'k', 'k', 8); break;
            case 1: TAWSEventListener_OnKeyRelease(l, 'k', 'k', 8); break;
            case 2: TAWSEventListener_OnMouseMove(l, 5, 6, 8); break;
            case 3: TAWSEventListener_OnMouseDrag(l, 5, 6, 8); break;
            case 4: TAWSEventListener_OnMouseDown(l, 5, 6, 1, 8); break;
            case 5: TAWSEventListener_OnMouseUp(l, 5, 6, 1, 8); break;
            case 6: TAWSEventListener_OnPick(l); break;
            default: TAWSEventListener_OnPaint(l, &area, 9); break;
            }
        });
        EXPECT_EQ(seen.kind, row.seen.kind);
        // Kind 0 means nothing was delivered, so the remaining fields say nothing.
        if (!row.seen.kind)
            continue;
        EXPECT_EQ(seen.key, row.seen.key);
        EXPECT_EQ(seen.input, row.seen.input);
        EXPECT_EQ(seen.option, row.seen.option);
        EXPECT_EQ(seen.group, row.seen.group);
        EXPECT_EQ(seen.button, row.seen.button);
        EXPECT_EQ(seen.modifiers, row.seen.modifiers);
        EXPECT_EQ(seen.plugin, row.seen.plugin);
    }
}

TEST_F(EventListenerTest, OptionModesSwitchBackToTheInput)
{
    TAWSEventListener l;
    ASSERT_TRUE(TAWSPageInputEventListener_Initialize(&l, fRoot, &fInput));
    (void)TAWSPageInputEventListener_SetOptionIndex(&l, 0);
    EXPECT_EQ(Deliver([&] { TAWSEventListener_OnKeyPress(&l, 'k', 'k', 0); }).option, 0) << "the first option";
    // Option 0 is a real option, so leaving option mode takes -1.
    EXPECT_EQ(TAWSPageInputEventListener_SetOptionIndex(&l, -1), -1);
    EXPECT_EQ(Deliver([&] { TAWSEventListener_OnKeyPress(&l, 'k', 'k', 0); }).option, -1) << "the input itself";
    TAWSPageInputEventListener_SetOptGroup(&l, &fGroup);
    EXPECT_EQ(Deliver([&] { TAWSEventListener_OnKeyPress(&l, 'k', 'k', 0); }).group, &fGroup);
    // A null group ends group mode and puts the listener back to plain input.
    TAWSPageInputEventListener_SetOptGroup(&l, nullptr);
    EXPECT_EQ(l.fOptionMode, TOVA_AWSEVL_OPTION_NONE);
    EXPECT_EQ(Deliver([&] { TAWSEventListener_OnKeyPress(&l, 'k', 'k', 0); }).group, nullptr);

    // Options belong to form inputs: another listener is refused and kept.
    TAWSEventListener pane;
    ASSERT_TRUE(TAWSPaneEventListener_Initialize(&pane, fRoot));
    // Must exist before the two refused calls, whose asserts it counts: one for the index and one
    // for the group.
    TovaExpectAsserts asserts;
    // The index comes back even though it was refused, so the return value does not tell success;
    // fOptionMode does.
    EXPECT_EQ(TAWSPageInputEventListener_SetOptionIndex(&pane, 4), 4);
    TAWSPageInputEventListener_SetOptGroup(&pane, &fGroup);
    EXPECT_EQ(pane.fOptionMode, TOVA_AWSEVL_OPTION_NONE);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(AWSEventTest, FillsClearTheRecord)
{
    TAWSEvent e;
    // Stale values planted for the fill to clear; the key fill sets neither field from its
    // arguments.
    e.fInput = &e;
    e.fX = 9;
    EXPECT_EQ(TAWSEvent_InitKeyEvent(&e, TAWS_EVENT_KEY_PRESS, 0x1000A, 10, 2), 1);
    EXPECT_EQ(e.fKind, 1);
    EXPECT_EQ(e.fKey, 0x1000A);
    EXPECT_EQ(e.fChar, 10);
    EXPECT_EQ(e.fModifiers, 2u);
    // Cleared to -1 and not to 0, because 0 would name the first option.
    EXPECT_EQ(e.fOption, -1);
    EXPECT_EQ(e.fGroup, nullptr);
    EXPECT_EQ(e.fInput, nullptr);
    EXPECT_EQ(e.fX, 0);
    EXPECT_EQ(e.fButton, 0);
    // Reuses the record just filled, so fKey must drop from 0x1000A to 0. The modifiers come
    // before the button here, 1 and then 2, whereas TAWSEventListener_OnMouseDown takes the button
    // first.
    EXPECT_EQ(TAWSEvent_InitMouseEvent(&e, TAWS_EVENT_MOUSE_DOWN, 3, 4, 1, 2), 1);
    EXPECT_EQ(e.fKind, 3);
    EXPECT_EQ(e.fX, 3);
    EXPECT_EQ(e.fY, 4);
    EXPECT_EQ(e.fModifiers, 1u);
    EXPECT_EQ(e.fButton, 2);
    EXPECT_EQ(e.fKey, 0);
    EXPECT_EQ(e.fOption, -1);
}

}  // namespace
