// Tests of the virtual pointer's plate adaptor over the toolkit's plates: controls that edit and the plate display's cursor.
#include <gtest/gtest.h>

#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"
#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libsk/sk_browser_pointer_statefunction.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"

namespace {

struct Entered {
    TPLPlate pane, control;
    void* user;
    bool operator==(const Entered&) const = default;
};
std::vector<Entered> gEntered;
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
        TPWSGlobalContext_SetBeginEditProc(&fGlobal, BeginEdit, nullptr);
        TPWSGlobalContext_SetEnterControlNotify(&fGlobal, HostEnterControl, HostUser());
        ASSERT_TRUE(TUIEventHandler_Initialize(&fRouter, &fBrowser));
        ASSERT_TRUE(TBrowser_PlateVP_Start(&fBrowser, &fRouter));
        fWindow.fTreeItem = TBrowser_NewLocalParamHolder(&fBrowser);
        ASSERT_TRUE(fBrowser.fBrowserWindowClass.fInitProc(&fWindow, &fBrowser.fBrowserWindowClass, &fBrowser,
                                                           nullptr, nullptr, nullptr, nullptr, 0));
        fBrowser.fWindows = &fWindow;
        TBrowserWindow_PlateVP_SetPointerOn(&fBrowser, &fWindow, 1);
    }
    void TearDown() override
    {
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
    VPState_Set(Pointer(), &fWindow, 66);
    TPLText_SetEditing(text, tova_true);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(VPState_Get(Pointer(), &fWindow), 0) << "reset";
    TPLText_SetEditing(text, tova_false);
    EXPECT_EQ(Shown(), 1) << "left: no control";
    Browser_PlateVP_PWSNotifyEnterControl(fRoot, check, nullptr);
    EXPECT_EQ(Shown(), 1) << "a control without an editing state";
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

TEST_F(PointerPlatesTest, APlatesCursorRequestReachesTheWindowOfThePlatesPane)
{
    TAWSCursorRequest request{31, 0, {5, 5, 0}, 0};
    (void)TBrowserPane_SetCursor(&fWindow.fRootPane, &request);
    EXPECT_EQ(TBrowserWindow_PlateVP_ContextShape(&fBrowser, &fWindow), 31);
    ASSERT_TRUE(fPL->fCursor);
    EXPECT_EQ(TPLCursor_GetShape(fPL->fCursor), 31) << "the plate display's procedure runs after";
}

}  // namespace
