// Tests of input delivery: keys to an editing component, pointer tracking, capture, disabled controls, frames, embed windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// A component class that records the plate events it gets.
std::vector<std::string> gEvents;

tova_bool RecordEvent(TPLPlate self, TPLEvent* e)
{
    gEvents.push_back(std::to_string(self.fId) + ":" + std::to_string(e->fKind) + "@" + std::to_string(e->fWords[0]) +
                      "," + std::to_string(e->fWords[1]));
    return tova_false;
}

int32_t BeginEdit(TPLPlate, void*) { return 1; }

class PlateInputTest : public PlateTest {
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        gEvents.clear();
        TPLClassProcs procs;
        TPLClassProcs_Clear(&procs);
        for (TPLEventProc& e : procs.fEventProc)
            e = RecordEvent;
        const TPLClassShape shape = {16, PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_NONE, tova_false, tova_false};
        fProbeClass = TPLToolkit_MakeClass(fGlobal, &shape, &procs);
    }
    TPLPlate Probe(const TRect& bounds, TPLPlate pane = kPLPlate_Nil)
    {
        const TPLPlate plate = TPLPlate_New(fPL, fProbeClass->fClassId);
        const TPLPlate owner = pane ? pane : fRoot;
        TPLPlate_SetParent(plate, owner);
        TPLPane_AddChild(owner, plate);
        TPLPlate_SetBounds(plate, &bounds);
        TPLPlate_Show(plate, tova_true);
        fMade.push_back(plate);
        return plate;
    }
    std::string Id(TPLPlate p) { return std::to_string(p.fId); }
    // An embed window of the root pane, shown at (10, 10); the window record the host was given in outRecord.
    TPLPlate EmbedWindow(TPLPlate* outRecord)
    {
        TAWSEmbedInterface* embed = TPWSGlobalContext_EmbedInterface(&fGlobal, 0);
        auto create = reinterpret_cast<void* (*)(void*, int32_t, int32_t, TAWSEmbedInterface*, intptr_t, TPLPlate*)>(
            embed->fWords[kAWSEmbed_CreateWindow]);
        const TPLPlate window = PWS_WordPlate(create(PWS_PlateWord(fRoot), 60, 40, embed, 0x51, outRecord));
        if (!window)
            return window;
        TPLPlate_SetPix(window, 0x999);
        TPWS_MoveEmbedWindow(fRoot, window, 10, 10);
        TPLPlate_Show(window, tova_true);
        return window;
    }
    TPLClass* fProbeClass = nullptr;
};

TEST_F(PlateInputTest, PointerEventsGoLeaveThenEnterThenMove)
{
    const TPLPlate a = Probe({0, 0, 50, 50});
    const TPLPlate b = Probe({100, 0, 50, 50});
    TPWS_DeliverPointerMove(&fRootListener, 10, 20, 0, 0);
    TPWS_DeliverPointerMove(&fRootListener, 110, 5, 0, 0);
    const std::vector<std::string> expected = {
        Id(a) + ":7@0,0", Id(a) + ":2@10,20", Id(a) + ":8@0,0", Id(b) + ":7@0,0", Id(b) + ":2@10,5",
    };
    EXPECT_EQ(gEvents, expected);
    EXPECT_EQ(TPL_GetPointedCompo(fPL), b);

    gEvents.clear();
    TPWS_DeliverPointerMove(&fRootListener, 200, 200, 0, 0);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0], Id(b) + ":8@0,0");
    EXPECT_EQ(TPL_GetPointedCompo(fPL), kPLPlate_Nil);
    ASSERT_FALSE(gRecorder.fCore.empty());
    EXPECT_EQ(gRecorder.fCore.back().fWhat, "pane");  // the move off every component reaches the browser
}

TEST_F(PlateInputTest, AnEditingTextFieldTakesEveryKeyButTab)
{
    TPWSGlobalContext_SetBeginEditProc(&fGlobal, BeginEdit, nullptr);
    const TPLPlate text = NewControl(0, {0, 0, 80, 20}, kPLPlate_Nil, 0x777);
    auto focus = Slot<void (*)(void*, void*)>(kAWSSlot_FocusControl);
    focus(PWS_PlateWord(fRoot), PWS_PlateWord(text));
    ASSERT_TRUE(TPLText_IsEditing(text));
    gRecorder.Clear();
    for (int32_t key : {0x10041, 0x10028, 0x1000A, 0x10009, 0x1001B})
        (void)TPWS_DeliverKeyPress(&fWindowListener, key, 0xFFFF, 0, 0);
    std::vector<std::string> routes;
    for (const CoreCall& c : gRecorder.fCore)
        routes.push_back(c.fWhat + std::to_string(c.fKey));
    const std::vector<std::string> expected = {"input65601", "input65576", "input65546", "window65545", "input65563"};
    EXPECT_EQ(routes, expected);
}

TEST_F(PlateInputTest, KeysWithoutAnEditingComponentGoToTheGivenListener)
{
    const TPLPlate text = NewControl(0, {0, 0, 80, 20});
    (void)TPLPlate_Focus(text);
    (void)TPWS_DeliverKeyPress(&fWindowListener, 0x10041, 0xFFFF, 0, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "window");
}

TEST_F(PlateInputTest, AWindowWithoutPlatesStillHearsThePointer)
{
    // The host draws this window: nothing of the toolkit can take the
    // pointer, and the page under it must hear every kind, as it hears keys.
    TBrowserWindow bare{};
    bare.fBrowser = &fBrowser;
    bare.fRootPane.fWindow = &bare;
    TAWSEventListener listener{};
    ASSERT_TRUE(TAWSPaneEventListener_Initialize(&listener, &bare.fRootPane));
    (void)TPWS_DeliverPointerDown(&listener, 5, 6, 0, 16, 1, 0);
    (void)TPWS_DeliverPointerMove(&listener, 7, 8, 0, 0);
    (void)TPWS_DeliverPointerUp(&listener, 7, 8, 0, 0, 1, 0);
    (void)TPWS_DeliverClick(&listener, 7, 8, 0, 0, 1, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 4u);
    const int32_t kinds[] = {TOVA_AWSEVENT_MOUSE_DOWN, TOVA_AWSEVENT_MOUSE_MOVE, TOVA_AWSEVENT_MOUSE_UP,
                             TOVA_AWSEVENT_MOUSE_TYPE7};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gRecorder.fCore[i].fWhat, "pane");
        EXPECT_EQ(gRecorder.fCore[i].fEvent, kinds[i]);
        EXPECT_EQ(gRecorder.fCore[i].fX, i == 0 ? 5 : 7);
    }
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(PlateInputTest, APressOnADisabledControlReachesThePaneAndTheBrowser)
{
    const TPLPlate button = NewControl(4, {0, 0, 40, 20});
    TPLPlate_SetDisabled(button, tova_true);
    (void)TPWS_DeliverPointerDown(&fRootListener, 5, 5, 0, 16, 1, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "pane");
    EXPECT_EQ(gRecorder.fCore[0].fEvent, TOVA_AWSEVENT_MOUSE_DOWN);

    TPLPlate_SetDisabled(button, tova_false);
    gRecorder.Clear();
    (void)TPWS_DeliverPointerDown(&fRootListener, 5, 5, 0, 16, 1, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "input");  // the enabled button forwards to its page input
}

TEST_F(PlateInputTest, WhileAPlateHoldsTheCaptureItGetsThePointerWherever)
{
    const TPLPlate a = Probe({0, 0, 20, 20});
    (void)Probe({100, 100, 20, 20});
    TPL_Capture(fPL, a);
    (void)TPWS_DeliverPointerUp(&fRootListener, 105, 105, 0, 0, 1, 0);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0], Id(a) + ":5@105,105");
    TPL_ReleaseCapture(fPL);
}

TEST_F(PlateInputTest, OverAFramePaneThePointerGoesToThatPanesOwnListenerInItsCoordinates)
{
    TBrowserPane framePane{};
    framePane.fWindow = &fWindow;
    const TPLPlate frame = NewFramePane({40, 60, 100, 100}, &framePane);
    TPLPlate_SetPix(frame, 0x888);
    (void)TPWS_DeliverClick(&fRootListener, 50, 75, 0, 16, 1, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "pane");
    EXPECT_EQ(gRecorder.fCore[0].fX, 10);
    EXPECT_EQ(gRecorder.fCore[0].fY, 15);

    gRecorder.Clear();
    (void)TPWS_DeliverClick(&fRootListener, 5, 5, 0, 16, 1, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "pane");
    EXPECT_EQ(gRecorder.fCore[0].fX, 5);
}

TEST_F(PlateInputTest, EnterAndLeaveCauseNoRepaintButAHandledPressDoes)
{
    const TPLPlate bar = NewControl(14, {0, 0, 9, 60});
    TPWSAttribute range{PWS_ATTR_SCROLL_RANGE, {0, 10, 100}};
    (void)TPLPlate_SetProperty(bar, &range);
    TPLEvent e;
    TPLEvent_InitEnter(&e, bar);
    EXPECT_FALSE(TPLEvent_Dispatch(&e));
    gRecorder.Clear();
    TPLEvent_InitMouseUp(&e, bar, 1, 1, 0, 0, 1, 0);
    EXPECT_TRUE(TPLEvent_Dispatch(&e));
    EXPECT_FALSE(gRecorder.Slot(kAWSSlot_Update).empty());
}

// A page that has finished loading carries its pane's chain-done mark; what
// a press invalidates (a drop-down list closed by the pointer) must still be
// painted then. Only a paint hold of the page makes the repaint wait.
TEST_F(PlateInputTest, AHandledPressRepaintsALoadedPageUnlessItsPaintIsHeld)
{
    const TPLPlate bar = NewControl(14, {0, 0, 9, 60});
    TPWSAttribute range{PWS_ATTR_SCROLL_RANGE, {0, 10, 100}};
    (void)TPLPlate_SetProperty(bar, &range);
    const struct {
        uint32_t fPaneFlags;
        int32_t fHoldCount;
        bool fRepaints;
    } cases[] = {
        {TOVA_PANE_NETDOCCHAIN_DONE | TOVA_PANE_PAGEMAKER_DONE, 0, true},
        {0, 1, false},
        {TOVA_PANE_NETDOCCHAIN_DONE, 1, false},
    };
    for (const auto& c : cases) {
        fWindow.fRootPane.fPage.fFlags = c.fPaneFlags;
        fWindow.fRootPane.fPaintHoldCount = c.fHoldCount;
        gRecorder.Clear();
        TPLEvent e;
        TPLEvent_InitMouseUp(&e, bar, 1, 1, 0, 0, 1, 0);
        EXPECT_TRUE(TPLEvent_Dispatch(&e));
        EXPECT_EQ(!gRecorder.Slot(kAWSSlot_Update).empty(), c.fRepaints)
            << "flags " << c.fPaneFlags << ", hold " << c.fHoldCount;
    }
    fWindow.fRootPane.fPage.fFlags = 0;
    fWindow.fRootPane.fPaintHoldCount = 0;
}

TEST_F(PlateInputTest, AnEmbedWindowIsAPaneThatTakesTheFocusAndThePointer)
{
    TPLPlate record = kPLPlate_Nil;
    const TPLPlate window = EmbedWindow(&record);
    ASSERT_TRUE(window);
    EXPECT_EQ(record, window);
    EXPECT_EQ(TPLPane_GetType(window), PLATE_PANETYPE_EMBED);
    fMade.push_back(window);
    (void)TPWS_DeliverPointerDown(&fRootListener, 20, 20, 0, 16, 1, 0);
    EXPECT_EQ(TPL_GetFocusedCompo(fPL), window);
    EXPECT_EQ(TPL_GetCapturing(fPL), window);
    (void)TPWS_DeliverPointerUp(&fRootListener, 200, 200, 0, 16, 1, 0);
    EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
    gRecorder.Clear();
    (void)TPWS_DeliverKeyPress(&fWindowListener, 0x10041, 0xFFFF, 0, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "embed");  // the focused embed window's own listener
}

// A second press on the embed window before its release (the release was
// lost) must not stack the capture: one release lets the pointer go, and the
// next click reaches the page.
TEST_F(PlateInputTest, ASecondPressOnAnEmbedWindowNeedsOnlyOneRelease)
{
    TPLPlate record = kPLPlate_Nil;
    const TPLPlate window = EmbedWindow(&record);
    ASSERT_TRUE(window);
    fMade.push_back(window);
    (void)TPWS_DeliverPointerDown(&fRootListener, 20, 20, 0, 16, 1, 0);
    (void)TPWS_DeliverPointerDown(&fRootListener, 30, 30, 0, 16, 1, 0);
    EXPECT_EQ(TPL_GetCapturing(fPL), window);
    (void)TPWS_DeliverPointerUp(&fRootListener, 30, 30, 0, 16, 1, 0);
    EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
    gRecorder.Clear();
    (void)TPWS_DeliverPointerDown(&fRootListener, 200, 200, 0, 16, 1, 0);
    (void)TPWS_DeliverPointerUp(&fRootListener, 200, 200, 0, 16, 1, 0);
    EXPECT_FALSE(gRecorder.fCore.empty()) << "the page hears the pointer again";
}

}  // namespace

namespace {

TEST_F(PlateInputTest, ACaptureToGiveBackGoesWithThePlateThatHeldIt)
{
    // A press on an embed window takes the pointer; a choice opened by its
    // key then takes it over, to give it back when it closes.
    TPLPlate record = kPLPlate_Nil;
    const TPLPlate window = EmbedWindow(&record);
    ASSERT_TRUE(window);
    (void)TPWS_DeliverPointerDown(&fRootListener, 20, 20, 0, 16, 1, 0);
    ASSERT_EQ(TPL_GetCapturing(fPL), window);

    const TPLPlate choice = NewControl(11, {100, 100, 60, 20});
    const TPWSHostOption option = {"one", tova_false, 0x500, tova_false, tova_pix_nil};
    auto add = Slot<intptr_t (*)(void*, intptr_t, intptr_t, intptr_t)>(kAWSSlot_Option46);
    ASSERT_EQ(add(PWS_PlateWord(choice), reinterpret_cast<intptr_t>(&option), -1, 0), 1);
    TPLChoice_SetEditing(choice, tova_true);
    ASSERT_EQ(TPL_GetCapturing(fPL), TPLChoice_GetDropDownList(choice));

    // Another plate going changes nothing: the window gets the pointer back.
    const TPLPlate other = Probe({0, 200, 10, 10});
    fMade.pop_back();
    TPLPane_RemoveChild(fRoot, other);
    TPLPlate_Delete(other);
    TPLChoice_SetEditing(choice, tova_false);
    EXPECT_EQ(TPL_GetCapturing(fPL), window);
    TPLChoice_SetEditing(choice, tova_true);
    ASSERT_EQ(TPL_GetCapturing(fPL), TPLChoice_GetDropDownList(choice));

    // The page takes the embed window away while the list is open: closing
    // the list gives the pointer to no one, not to the window gone.
    TPLPane_RemoveChild(fRoot, window);
    TPLPlate_Delete(window);
    TPLChoice_SetEditing(choice, tova_false);
    EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
    gRecorder.Clear();
    (void)TPWS_DeliverPointerDown(&fRootListener, 200, 200, 0, 16, 1, 0);
    (void)TPWS_DeliverPointerUp(&fRootListener, 200, 200, 0, 16, 1, 0);
    EXPECT_FALSE(gRecorder.fCore.empty()) << "the page hears the pointer again";
}

}  // namespace
