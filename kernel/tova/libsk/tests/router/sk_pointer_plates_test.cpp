// Tests of the virtual pointer's plate adaptor over the toolkit's plates: controls that edit and the plate display's cursor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"
#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libsk/sk_browser_pointer.h"
#include "tova/libsk/sk_browser_pointer_statefunction.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"

namespace {

// One record per call of the host's enter-control notification. The defaulted equality lets a test
// compare the whole call history, order included, with one expected vector.
struct Entered {
    TPLPlate pane, control;
    void* user;
    bool operator==(const Entered&) const = default;
};
std::vector<Entered> gEntered;
// A marker that is compared by value and never dereferenced. Being non-null, it can be told from
// the null user value that a test passes to the notify call itself.
void* HostUser() { return reinterpret_cast<void*>(uintptr_t{0xE1}); }
void HostEnterControl(TPLPlate pane, TPLPlate control, void* user) { gEntered.push_back({pane, control, user}); }
int32_t BeginEdit(TPLPlate, void*) { return 1; }

// The toolkit's window with the host's enter-control notification, then the
// router and the adaptor started as the host starts them, the pointer on.
class PointerPlatesTest : public PlateTest {
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        gEntered.clear();
        // The host's procedures are set before TBrowser_PlateVP_Start because the adaptor passes
        // calls on to the host's notification while it runs and gives it back when it ends. The
        // editing test checks both.
        TPWSGlobalContext_SetBeginEditProc(&fGlobal, BeginEdit, nullptr);
        TPWSGlobalContext_SetEnterControlNotify(&fGlobal, HostEnterControl, HostUser());
        ASSERT_TRUE(TUIEventHandler_Initialize(&fRouter, &fBrowser));
        ASSERT_TRUE(TBrowser_PlateVP_Start(&fBrowser, &fRouter));
        fWindow.fTreeItem = TBrowser_NewLocalParamHolder(&fBrowser);
        ASSERT_TRUE(fBrowser.fBrowserWindowClass.fInitProc(&fWindow, &fBrowser.fBrowserWindowClass, &fBrowser,
                                                           nullptr, nullptr, nullptr, nullptr, 0));
        // The window is linked to the browser by hand, and End unlinks it again so that fBrowser
        // does not keep pointing at it.
        fBrowser.fWindows = &fWindow;
        TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    }
    void TearDown() override
    {
        // A pointer step reads the pane's view, which keeps a focus state
        // that the pane's page would take with it.
        TPageDepot_ForgetFocusState(&fWindow.fRootPane);
        // The editing test has already called End by the time it gets here, so
        // TBrowser_PlateVP_End must accept a second call for one start. It also has to come before
        // the router that was handed to the start is finalized.
        End();
        TBrowser_DeleteLocalParamHolder(&fBrowser, fWindow.fTreeItem);
        TUIEventHandler_Finalize(&fRouter);
        PlateTest::TearDown();
    }
    void End()
    {
        TBrowser_PlateVP_End(&fBrowser);
        fBrowser.fWindows = nullptr;
    }
    int32_t Shown() { return TBrowserWindow_PlateVP_IsPointerShown(&fBrowser, &fWindow); }
    TVirtualPointer* Pointer() { return TBrowser_VirtualPointer(&fBrowser); }

    TUIEventHandler fRouter{};
};

TEST_F(PointerPlatesTest, AControlThatEditsHidesThePointerUntilItLeavesItsEditing)
{
    const TPLPlate text = NewControl(0, {10, 10, 80, 20});
    const TPLPlate check = NewControl(2, {10, 40, 13, 13});
    // A nonzero state is planted so that the 0 expected below can only come from a reset.
    VPState_Set(Pointer(), &fWindow, 66);
    TPLText_SetEditing(text, tova_true);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(VPState_Get(Pointer(), &fWindow), 0) << "reset";
    TPLText_SetEditing(text, tova_false);
    EXPECT_EQ(Shown(), 1) << "left: no control";
    // The call passes a null user value, yet the record it leaves must carry HostUser(): the host
    // gets the value it registered, not the one this call was made with.
    Browser_PlateVP_PWSNotifyEnterControl(fRoot, check, nullptr);
    EXPECT_EQ(Shown(), 1) << "a control without an editing state";
    // Three calls in order: the text field when its editing starts, nil when it ends, and the
    // check control from the direct call.
    const std::vector<Entered> told = {{fRoot, text, HostUser()}, {fRoot, kPLPlate_Nil, HostUser()},
                                       {fRoot, check, HostUser()}};
    EXPECT_EQ(gEntered, told) << "the host's notification first, with its own value";

    End();
    TPLActiveChangeHook proc = nullptr;
    void* user = nullptr;
    TPWSGlobalContext_GetEnterControlNotify(&fGlobal, &proc, &user);
    EXPECT_EQ(proc, HostEnterControl) << "ending gives the toolkit the host's notification back";
    EXPECT_EQ(user, HostUser());
}

// The select and arrow keys are the pointer's while it is on, but an open
// drop-down list is in its editing state and the router gives it the keys
// before any filter: the list moves and chooses, the pointer stays put; once
// the list is closed the arrows move the pointer again.
TEST_F(PointerPlatesTest, AnOpenDropDownListTakesTheArrowAndSelectKeysFromThePointer)
{
    constexpr int32_t kSelect = 0x1000A, kDown = 0x10028;
    const TPLPlate choice = NewControl(11, {10, 10, 60, 20});
    auto add = Slot<intptr_t (*)(void*, intptr_t, intptr_t, intptr_t)>(kAWSSlot_Option46);
    const char* texts[] = {"one", "two", "three"};
    for (int32_t i = 0; i < 3; ++i) {
        // Only "two" (i = 1) has its flag set, so the list starts at position 1 and a single Down
        // has to bring the caret to 2.
        const TPWSHostOption option = {texts[i], i == 1 ? tova_true : tova_false, tova_pix(0x500 + i), tova_false,
                                       tova_pix_nil};
        ASSERT_EQ(add(PWS_PlateWord(choice), reinterpret_cast<intptr_t>(&option), -1, 0), 1);
    }
    const TPLPlate list = TPLChoice_GetDropDownList(choice);
    (void)TPLPlate_Focus(choice);
    TPLPlate_Activate(choice);
    ASSERT_TRUE(TPLChoice_IsEditing(choice));
    // The point lies inside the choice, which spans x 10 to 70 and y 10 to 30, so a select key
    // that went to the pointer by mistake would land on this very control.
    ASSERT_TRUE(TVirtualPointer_SetPosition(Pointer(), &fWindow, 20, 20));
    const auto key = [&](int32_t code) {
        (void)TUIEventHandler_KeyDown(&fRouter, &fWindowListener, code, 0);
        (void)TUIEventHandler_KeyUp(&fRouter, &fWindowListener, code, 0);
    };
    const auto at = [&] {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(TVirtualPointer_Position(Pointer(), &fWindow, &x, &y, nullptr, nullptr));
        return std::pair{x, y};
    };

    key(kDown);
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 2) << "the list's caret moved down";
    EXPECT_EQ(at(), std::pair(20, 20)) << "the pointer did not";
    // Cleared so that Picks() holds only what the select key causes.
    gRecorder.Clear();
    key(kSelect);
    EXPECT_FALSE(TPLChoice_IsEditing(choice)) << "select chose and closed the list";
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    ASSERT_FALSE(Picks().empty());
    EXPECT_EQ(Picks().back(), 2u);
    EXPECT_EQ(VPState_Get(Pointer(), &fWindow), 0) << "the pointer neither pressed nor clicked";

    EXPECT_EQ(Shown(), 1);
    (void)TUIEventHandler_KeyDown(&fRouter, &fWindowListener, kDown, 0);
    // Read while the key is still held down. The same key code that moved the list's caret earlier
    // now changes the pointer's state, because select has closed the list in between.
    EXPECT_EQ(VPState_Get(Pointer(), &fWindow), 4) << "closed, the list gives the arrows back to the pointer";
    (void)TUIEventHandler_KeyUp(&fRouter, &fWindowListener, kDown, 0);
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
}

TEST_F(PointerPlatesTest, APlatesCursorRequestReachesTheWindowOfThePlatesPane)
{
    TAWSCursorRequest request{31, 0, {5, 5, 0}, 0};
    (void)TBrowserPane_SetCursor(&fWindow.fRootPane, &request);
    // The one request is read back in two places, first as the shape kept for the pane's window
    // and then from the toolkit's own cursor. An adaptor that kept the request to itself would
    // pass the first check and fail the second.
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&fBrowser, &fWindow), 31);
    ASSERT_TRUE(fPL->fCursor);
    EXPECT_EQ(TPLCursor_GetShape(fPL->fCursor), 31) << "the plate display's procedure runs after";
}

}  // namespace
