// The form controls of a host that keeps its own panes, made toolkit components through the record the core calls.
#include "plate_test_support.h"

#include <cstring>
#include <string>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_choice.h"
#include "tova/libplate/plcompo_list.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_aws.h"

namespace {

using CoreCreate = void* (*)(void* hostPane, const TPWSControlDesc* desc, int32_t fontHeight);
using CoreProperty = int32_t (*)(void* control, TPWSAttribute* value);
using CoreShow = int32_t (*)(void* hostPane, void* dc, void* control, void* ignored, int32_t show);
using CoreMove = void (*)(void* hostPane, void* control, int32_t type, int32_t x, int32_t y);
using CoreDestroy = void (*)(void* hostPane, void* control, int32_t type);
using CoreFocus = void (*)(void* hostPane, void* control);

class HostControlsTest : public PlateTest {
protected:
    static void* HostPane() { return reinterpret_cast<void*>(uintptr_t{0x7002}); }
    void SetUp() override
    {
        PlateTest::SetUp();
        fCore = fHost;
        fWindow.fRootPane.fHostPane = HostPane();
        ASSERT_TRUE(TPLToolkit_TakeControls(&fBrowser, &fCore));
    }
    void TearDown() override
    {
        TPLToolkit_ReleaseControls(&fBrowser);
        PlateTest::TearDown();
    }
    template <typename F>
    F Core(int32_t slot)
    {
        return reinterpret_cast<F>(fCore.fWords[slot]);
    }
    void* Make(int32_t kind, tova_pix pix)
    {
        TPWSControlDesc desc{};
        desc.fKind = kind;
        desc.fPix = pix;
        desc.fWindow = &fWindow;
        desc.fSize = 1;
        return Core<CoreCreate>(kAWSSlot_CreateControl)(HostPane(), &desc, 12);
    }
    // Two frames of the window's root pane, in the host's panes 0x7004 and 0x7005.
    void TwoFrames(TBrowserPane* first, TBrowserPane* second)
    {
        for (TBrowserPane* frame : {first, second}) {
            frame->fWindow = &fWindow;
            frame->fPage.fParent = &fWindow.fRootPane;
        }
        first->fHostPane = reinterpret_cast<void*>(uintptr_t{0x7004});
        second->fHostPane = reinterpret_cast<void*>(uintptr_t{0x7005});
        fWindow.fRootPane.fFirstChild = first;
        first->fNextSibling = second;
    }
    // A shown choice 60 by 16 in a host's pane, of options "one" and "two"
    // (handles pix + 1 and + 2), the one at `selected` chosen; nil on failure.
    void* ShownChoice(void* hostPane, uintptr_t pix, int32_t selected)
    {
        TPWSControlDesc desc{};
        desc.fKind = 11;
        desc.fPix = pix;
        desc.fWindow = &fWindow;
        desc.fSize = 1;
        desc.fFont = reinterpret_cast<void*>(uintptr_t{0x90010});
        void* choice = Core<CoreCreate>(kAWSSlot_CreateControl)(hostPane, &desc, 12);
        if (!choice)
            return nullptr;
        using AddOption = intptr_t (*)(void*, intptr_t, intptr_t, intptr_t);
        TPWSHostOption one{"one", selected == 0 ? tova_true : tova_false, pix + 1};
        TPWSHostOption two{"two", selected == 1 ? tova_true : tova_false, pix + 2};
        for (TPWSHostOption* option : {&one, &two})
            if (!Core<AddOption>(kAWSSlot_Option46)(choice, reinterpret_cast<intptr_t>(option), -1, 0))
                return nullptr;
        TPWSAttribute size{PWS_ATTR_SIZE, {60, 16}};
        (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(choice, &size);
        (void)Core<CoreShow>(kAWSSlot_ShowControl)(hostPane, nullptr, choice, nullptr, 1);
        return choice;
    }
    TAWSInterface fCore{};
};

// A control made in the host's pane is a component of a native pane plate
// over that pane, shared by the pane's controls and gone with the last; it
// draws through the host's own words into that pane, and the core's
// property words reach the component.
TEST_F(HostControlsTest, AControlOfTheHostsPaneIsAComponentDrawnIntoThatPane)
{
    void* box = Make(2, 0x401);
    void* button = Make(4, 0x402);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(button, nullptr);
    const TPLPlate pane = TPLPlate_GetParent(PWS_WordPlate(box));
    EXPECT_TRUE(TPLPlate_IsClassId(pane, PLATE_CLASSID_PANE));
    EXPECT_EQ(TPLPlate_GetParent(PWS_WordPlate(button)), pane) << "one pane plate for the pane's controls";
    EXPECT_EQ(TPLPlate_GetHostWindow(pane), HostPane());
    EXPECT_EQ(TPLPane_GetBrowserPane(pane), &fWindow.fRootPane);
    EXPECT_TRUE(TPLPlate_IsClassId(PWS_WordPlate(box), PLATE_CLASSID_CHECK));
    EXPECT_EQ(fCore.fWords[kAWSSlot_FillRect], fHost.fWords[kAWSSlot_FillRect]) << "the host draws the pages";

    TPWSAttribute checked{PWS_ATTR_CHECKED, {1}};
    EXPECT_EQ(Core<CoreProperty>(kAWSSlot_SetControlProperty)(box, &checked), 1);
    TPWSAttribute read{PWS_ATTR_CHECKED, {}};
    EXPECT_EQ(Core<CoreProperty>(kAWSSlot_GetControlProperty)(box, &read), 1);
    EXPECT_EQ(read.fValue[0], 1);

    TPWSAttribute size{PWS_ATTR_SIZE, {13, 13}};
    (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(box, &size);
    Core<CoreMove>(kAWSSlot_MoveControl)(HostPane(), box, 2, 20, 30);
    gRecorder.Clear();
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    EXPECT_EQ(Core<CoreShow>(kAWSSlot_ShowControl)(HostPane(), dc, box, nullptr, 1), 1);
    const auto fills = gRecorder.Slot(kAWSSlot_FillRect);
    ASSERT_FALSE(fills.empty()) << "the check box drew nothing";
    for (const HostCall* fill : fills) {
        EXPECT_EQ(fill->fWindow, HostPane());
        EXPECT_GE(fill->fRect.fX, 20);
        EXPECT_GE(fill->fRect.fY, 30);
    }

    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), box, 2);
    EXPECT_TRUE(TPLPlate_IsClassId(pane, PLATE_CLASSID_PANE)) << "the button still holds the pane plate";
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), button, 4);
    for (const TPLHostPane& row : fGlobal->fHostPanes)
        EXPECT_FALSE(row.fPlate) << "the pane plate stayed after the last control";
    EXPECT_NE(TPL_GetRootPane(fPL), pane) << "the window kept a root pane that is gone";
}

// A component in the default style is laid out at its measure and draws
// within it: the layout sets the measured size and takes what it reads back,
// and a field drawn beyond that box would cover the text beside it.
TEST_F(HostControlsTest, AComponentDrawsWithinTheSizeItMeasures)
{
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    const struct {
        int32_t kind;
        int32_t size;
    } rows[] = {{0, 10}, {10, 0}, {2, 0}, {4, 0}, {11, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        TPWSControlDesc desc{};
        desc.fKind = row.kind;
        desc.fPix = 0x410;
        desc.fWindow = &fWindow;
        desc.fSize = row.size;
        desc.fRows = 2;
        desc.fColumns = 8;
        desc.fFont = reinterpret_cast<void*>(uintptr_t{0x90010});
        void* control = Core<CoreCreate>(kAWSSlot_CreateControl)(HostPane(), &desc, 12);
        ASSERT_NE(control, nullptr);
        TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&desc)}};
        ASSERT_EQ(Core<CoreProperty>(kAWSSlot_GetControlProperty)(control, &measure), 1);
        const int32_t width = int32_t(measure.fValue[1]), height = int32_t(measure.fValue[2]);
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        TPWSAttribute size{PWS_ATTR_SIZE, {width, height}};
        (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(control, &size);
        TPWSAttribute read{PWS_ATTR_SIZE, {}};
        ASSERT_EQ(Core<CoreProperty>(kAWSSlot_GetControlProperty)(control, &read), 1);
        EXPECT_EQ(read.fValue[0], width) << "the layout would take another size than it set";
        EXPECT_EQ(read.fValue[1], height);
        Core<CoreMove>(kAWSSlot_MoveControl)(HostPane(), control, row.kind, 20, 30);
        gRecorder.Clear();
        (void)Core<CoreShow>(kAWSSlot_ShowControl)(HostPane(), nullptr, control, nullptr, 1);
        const auto fills = gRecorder.Slot(kAWSSlot_FillRect);
        ASSERT_FALSE(fills.empty());
        for (const HostCall* fill : fills) {
            EXPECT_GE(fill->fRect.fX, 20);
            EXPECT_GE(fill->fRect.fY, 30);
            EXPECT_LE(fill->fRect.fX + fill->fRect.fWidth, 20 + width);
            EXPECT_LE(fill->fRect.fY + fill->fRect.fHeight, 30 + height);
        }
        Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), control, row.kind);
    }
}

// In a frame set only the frames hold controls: a button there measures its
// label as one in the window's root pane does, not as an empty one.
TEST_F(HostControlsTest, AControlOfAFrameMeasuresItsLabelWithNoControlInTheRootPane)
{
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    // A host keeping its own panes gives the context no root pane plate.
    const TPLPlate root = TPL_GetRootPane(fPL);
    TPL_SetRootPane(fPL, kPLPlate_Nil);
    TBrowserPane frame{};
    frame.fWindow = &fWindow;
    frame.fHostPane = reinterpret_cast<void*>(uintptr_t{0x7003});
    frame.fPage.fParent = &fWindow.fRootPane;
    fWindow.fRootPane.fFirstChild = &frame;
    auto measured = [&](void* hostPane) {
        TPWSControlDesc desc{};
        desc.fKind = 4;
        desc.fPix = 0x420;
        desc.fWindow = &fWindow;
        desc.fValue = "Search";
        desc.fValueLength = 6;
        desc.fFont = reinterpret_cast<void*>(uintptr_t{0x90010});
        void* control = Core<CoreCreate>(kAWSSlot_CreateControl)(hostPane, &desc, 12);
        EXPECT_NE(control, nullptr);
        TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&desc)}};
        EXPECT_EQ(Core<CoreProperty>(kAWSSlot_GetControlProperty)(control, &measure), 1);
        Core<CoreDestroy>(kAWSSlot_DestroyControl)(hostPane, control, 4);
        return measure.fValue[1];
    };
    const intptr_t in_frame = measured(frame.fHostPane);
    const intptr_t in_root = measured(HostPane());
    EXPECT_GT(in_root, 12) << "the label takes room";
    EXPECT_EQ(in_frame, in_root);
    EXPECT_EQ(TPL_GetRootPane(fPL), kPLPlate_Nil) << "the last control's pane took its place along";
    fWindow.fRootPane.fFirstChild = nullptr;
    TPL_SetRootPane(fPL, root);
}

// The measuring pane is the window's root pane's while it holds controls;
// when its last control goes, another pane still holding some takes over.
TEST_F(HostControlsTest, TheMeasuringPanePassesToAPaneStillHoldingControls)
{
    const TPLPlate root = TPL_GetRootPane(fPL);
    TPL_SetRootPane(fPL, kPLPlate_Nil);
    TBrowserPane first{}, second{};
    TwoFrames(&first, &second);
    auto make = [&](void* hostPane) {
        TPWSControlDesc desc{};
        desc.fKind = 4;
        desc.fPix = 0x430;
        desc.fWindow = &fWindow;
        return Core<CoreCreate>(kAWSSlot_CreateControl)(hostPane, &desc, 12);
    };
    void* a = make(first.fHostPane);
    void* b = make(second.fHostPane);
    void* r = make(HostPane());
    ASSERT_TRUE(a && b && r);
    const TPLPlate plate_b = TPLPlate_GetParent(PWS_WordPlate(b));
    const TPLPlate plate_r = TPLPlate_GetParent(PWS_WordPlate(r));
    EXPECT_EQ(TPL_GetRootPane(fPL), plate_r) << "the window's root pane takes the place";
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(first.fHostPane, a, 4);
    EXPECT_EQ(TPL_GetRootPane(fPL), plate_r) << "a frame's pane going leaves it";
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), r, 4);
    EXPECT_EQ(TPL_GetRootPane(fPL), plate_b) << "the pane still holding a control takes over";
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(second.fHostPane, b, 4);
    EXPECT_EQ(TPL_GetRootPane(fPL), kPLPlate_Nil);
    fWindow.fRootPane.fFirstChild = nullptr;
    TPL_SetRootPane(fPL, root);
}

// Each frame's pointer comes in its own pane's coordinates. A press in a
// frame without controls opens no choice of another frame lying at the same
// point of its own pane, nor picks an option of its open list; a press on a
// frame's page reaches its page as it came; a press on the choice opens it.
TEST_F(HostControlsTest, APressInOneFrameReachesOnlyThatFramesControls)
{
    const TPLPlate root = TPL_GetRootPane(fPL);
    TPL_SetRootPane(fPL, kPLPlate_Nil);
    TBrowserPane text{}, form{};
    TwoFrames(&text, &form);
    // A control of the window's own pane makes its plate the context's root pane.
    void* other = Make(4, 0x43F);
    ASSERT_NE(other, nullptr);
    void* choice = ShownChoice(form.fHostPane, 0x440, 0);
    ASSERT_NE(choice, nullptr);
    const TPLPlate plate = PWS_WordPlate(choice);
    const TPLPlate list = TPLChoice_GetDropDownList(plate);

    TAWSEventListener inText{}, inForm{};
    ASSERT_TRUE(TAWSPaneEventListener_Initialize(&inText, &text));
    ASSERT_TRUE(TAWSPaneEventListener_Initialize(&inForm, &form));
    auto heard = [](int32_t x, int32_t y) {
        return !gRecorder.fCore.empty() && gRecorder.fCore.back().fWhat == "pane" &&
               gRecorder.fCore.back().fEvent == TOVA_AWSEVENT_MOUSE_DOWN && gRecorder.fCore.back().fX == x &&
               gRecorder.fCore.back().fY == y;
    };
    gRecorder.Clear();
    (void)TPWS_DeliverPointerDown(&inText, 10, 8, 0, 0, 1, 0);
    EXPECT_FALSE(TPWS_IsEditing(plate)) << "a press in the other frame opened the choice";
    EXPECT_TRUE(heard(10, 8)) << "the frame's page did not hear its press";
    (void)TPWS_DeliverPointerDown(&inForm, 100, 100, 0, 0, 1, 0);
    EXPECT_TRUE(heard(100, 100)) << "the choice's frame's page did not hear a press beside it";
    (void)TPWS_DeliverPointerDown(&inForm, 10, 8, 0, 0, 1, 0);
    ASSERT_TRUE(TPWS_IsEditing(plate)) << "a press on the choice left it closed";
    // The open list holds the pointer wherever it is: a press in the frame
    // beside, which lies left of the choice's on the screen, is a press
    // outside the list, which closes it with nothing picked.
    TRect at;
    TPLPlate_GetBounds(list, &at);
    fGlobal->fHostCopy.fWords[kAWSSlot_GetRelativePosition] = reinterpret_cast<void*>(
        +[](void* window, void* reference, int32_t, int32_t* dx, int32_t* dy) -> int32_t {
            auto left = [](void* w) { return w == reinterpret_cast<void*>(uintptr_t{0x7005}) ? 120 : 0; };
            *dx = left(window) - left(reference);
            *dy = 0;
            return 1;
        });
    (void)TPWS_DeliverPointerDown(&inText, at.fX + 10, at.fY + at.fHeight - 6, 0, 0, 1, 0);
    (void)TPWS_DeliverPointerUp(&inText, at.fX + 10, at.fY + at.fHeight - 6, 0, 0, 1, 0);
    (void)TPWS_DeliverClick(&inText, at.fX + 10, at.fY + at.fHeight - 6, 0, 0, 1, 0);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 0) << "a press in the other frame picked an option";
    EXPECT_FALSE(TPWS_IsEditing(plate)) << "a press outside the open list left it open";
    TPWS_SetEditing(plate, tova_false);

    Core<CoreDestroy>(kAWSSlot_DestroyControl)(form.fHostPane, choice, 11);
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), other, 4);
    fWindow.fRootPane.fFirstChild = nullptr;
    TPL_SetRootPane(fPL, root);
}

// A select of several rows or several choices is a list box, as the host's
// own; a one-row single select is a choice. The options reach either.
TEST_F(HostControlsTest, ASelectOfSeveralRowsOrChoicesIsAListBox)
{
    const struct {
        int32_t size;
        tova_bool multiple;
        int32_t classId;
    } rows[] = {{1, tova_false, PLATE_CLASSID_CHOICE},
                {2, tova_false, PLATE_CLASSID_LIST},
                {3, tova_false, PLATE_CLASSID_LIST},
                {1, tova_true, PLATE_CLASSID_LIST},
                {3, tova_true, PLATE_CLASSID_LIST}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size * 10 + row.multiple);
        TPWSControlDesc desc{};
        desc.fKind = 11;
        desc.fPix = 0x420;
        desc.fWindow = &fWindow;
        desc.fSize = row.size;
        desc.fMultiple = row.multiple;
        void* select = Core<CoreCreate>(kAWSSlot_CreateControl)(HostPane(), &desc, 12);
        ASSERT_NE(select, nullptr);
        EXPECT_TRUE(TPLPlate_IsClassId(PWS_WordPlate(select), row.classId));
        using AddOption = intptr_t (*)(void*, intptr_t, intptr_t, intptr_t);
        TPWSHostOption option{};
        option.fText = "x";
        option.fData = 0x421;
        EXPECT_NE(Core<AddOption>(kAWSSlot_Option46)(select, reinterpret_cast<intptr_t>(&option), -1, 0), 0);
        Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), select, 11);
    }
}

// A host pane the window does not know, a kind that makes no component, and
// a focus change with no control: nothing is made and nothing breaks.
TEST_F(HostControlsTest, UnknownPanesAndKindsMakeNothing)
{
    TPWSControlDesc desc{};
    desc.fKind = 2;
    desc.fWindow = &fWindow;
    EXPECT_EQ(Core<CoreCreate>(kAWSSlot_CreateControl)(reinterpret_cast<void*>(uintptr_t{0x7777}), &desc, 12),
              nullptr);
    EXPECT_EQ(Make(7, 0x403), nullptr) << "a hidden input";
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), nullptr);
    for (const TPLHostPane& row : fGlobal->fHostPanes)
        EXPECT_FALSE(row.fPlate) << "a pane plate was left without controls";
    // Every row taken by other panes: the pane gets no plate, and no row is overwritten.
    TBrowserPane others[kPL_HostPaneCount];
    for (int32_t i = 0; i < kPL_HostPaneCount; ++i)
        fGlobal->fHostPanes[i] = TPLHostPane{&others[i], TPLPlate{uint32_t(0x900 + i)}, 1};
    EXPECT_EQ(Make(2, 0x406), nullptr);
    for (int32_t i = 0; i < kPL_HostPaneCount; ++i)
        EXPECT_EQ(fGlobal->fHostPanes[i].fPane, &others[i]) << i;
    for (TPLHostPane& row : fGlobal->fHostPanes)
        row = TPLHostPane{};
}

// The focus word with a text field focuses and activates it: the host's
// editor is asked to begin, follows the field as it moves, and its end
// writes the edited value back.
TEST_F(HostControlsTest, TheHostsEditorEditsAFocusedTextField)
{
    static std::vector<int32_t> calls;
    calls.clear();
    TPLToolkit_SetHostEditor(
        &fBrowser,
        [](void*, void* component, tova_bool begin) -> int32_t {
            calls.push_back(begin ? 1 : 0);
            if (!begin)
                (void)TPLToolkit_SetEditedValue(component, "typed", 5);
            return 1;
        },
        nullptr);
    void* field = Make(0, 0x404);
    ASSERT_NE(field, nullptr);
    TPWSAttribute size{PWS_ATTR_SIZE, {80, 20}};
    (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(field, &size);
    Core<CoreMove>(kAWSSlot_MoveControl)(HostPane(), field, 0, 5, 6);
    (void)Core<CoreShow>(kAWSSlot_ShowControl)(HostPane(), nullptr, field, nullptr, 1);
    TPLHostEdit edit;
    ASSERT_TRUE(TPLToolkit_ReadHostEdit(field, &edit));
    EXPECT_EQ(edit.fHostPane, HostPane());
    EXPECT_EQ(edit.fRect.fX, 5);
    EXPECT_EQ(edit.fRect.fY, 6);
    EXPECT_EQ(edit.fRect.fWidth, 80);
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), field);
    EXPECT_EQ(calls, std::vector<int32_t>{1});
    // The page scrolled: the editor is asked over the field where it is now.
    Core<CoreMove>(kAWSSlot_MoveControl)(HostPane(), field, 0, 5, 40);
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 1})) << "the editor stayed where the field was";
    ASSERT_TRUE(TPLToolkit_ReadHostEdit(field, &edit));
    EXPECT_EQ(edit.fRect.fY, 40);
    calls = {1};
    void* other = Make(4, 0x405);
    (void)Core<CoreShow>(kAWSSlot_ShowControl)(HostPane(), nullptr, other, nullptr, 1);
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), other);
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 0}));
    char value[16] = {};
    EXPECT_EQ(TPLToolkit_CopyHostEditText(field, 0, value, int32_t(sizeof value)), 5);
    EXPECT_STREQ(value, "typed");
    EXPECT_EQ(TPLToolkit_CopyHostEditText(other, 0, value, int32_t(sizeof value)), -1) << "no text field";
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), field, 0);
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), other, 4);
    TPLToolkit_SetHostEditor(&fBrowser, nullptr, nullptr);
}

// The select key on a focused file select asks the host's file selection;
// the host's choice is what the form reads: the path and the bytes read as
// it was chosen, which stay with that path only.
TEST_F(HostControlsTest, TheHostsFileSelectionChoosesTheFileTheFormUploads)
{
    static int32_t asked;
    asked = 0;
    TPLToolkit_SetHostFileSelect(
        &fBrowser,
        [](void*, void* component) -> int32_t {
            ++asked;
            EXPECT_EQ(TPLToolkit_HostPaneOf(component), HostPane());
            EXPECT_TRUE(TPLToolkit_ChooseFile(component, "/home/u/a.bin", "a\0b", 3));
            return 0;
        },
        nullptr);
    TPWSControlDesc desc{};
    desc.fKind = 6;
    desc.fPix = 0x408;
    desc.fWindow = &fWindow;
    desc.fFont = reinterpret_cast<void*>(uintptr_t{0x90010});
    void* select = Core<CoreCreate>(kAWSSlot_CreateControl)(HostPane(), &desc, 12);
    ASSERT_NE(select, nullptr);
    TPWSAttribute size{PWS_ATTR_SIZE, {120, 20}};
    (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(select, &size);
    (void)Core<CoreShow>(kAWSSlot_ShowControl)(HostPane(), nullptr, select, nullptr, 1);
    auto bytes = [&]() -> std::string {
        TPWSAttribute data{PWS_ATTR_FILE_DATA, {}};
        if (!Core<CoreProperty>(kAWSSlot_GetControlProperty)(select, &data))
            return "(none)";
        std::string got(TPWSAttribute_Text(&data), size_t(data.fValue[1]));
        tova_std_memory_free(TPWSAttribute_Text(&data));
        return got;
    };
    EXPECT_EQ(bytes(), "(none)") << "no file chosen yet";
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), select);
    EXPECT_EQ(asked, 0) << "the focus alone opened the selection";
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), select);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(TPLFileSelect_IsActive(PWS_WordPlate(select))) << "the host's choice ended with its call";
    EXPECT_EQ(bytes(), std::string("a\0b", 3));
    char path[32] = {};
    EXPECT_EQ(TPLToolkit_CopyChosenPath(select, path, int32_t(sizeof path)), 13);
    EXPECT_STREQ(path, "/home/u/a.bin");
    TPWSAttribute asPath{PWS_ATTR_PATH, {}};
    ASSERT_TRUE(Core<CoreProperty>(kAWSSlot_GetControlProperty)(select, &asPath));
    EXPECT_STREQ(TPWSAttribute_Text(&asPath), "/home/u/a.bin");
    tova_std_memory_free(TPWSAttribute_Text(&asPath));

    // The page giving back the path it keeps leaves the bytes; a reset
    // parts them from it, and another path (a history's) is no file the
    // user chose here: the field shows none.
    const struct {
        const char* given;
        bool kept;
    } kGiven[] = {{"/home/u/a.bin", true}, {"", false}, {"/etc/other", false}};
    for (const auto& row : kGiven) {
        SCOPED_TRACE(row.given);
        ASSERT_TRUE(TPLToolkit_ChooseFile(select, "/home/u/a.bin", "a\0b", 3));
        TPWSAttribute set{PWS_ATTR_PATH, {reinterpret_cast<intptr_t>(row.given)}};
        (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(select, &set);
        EXPECT_EQ(bytes(), row.kept ? std::string("a\0b", 3) : std::string("(none)"));
        EXPECT_EQ(TPLToolkit_CopyChosenPath(select, path, int32_t(sizeof path)), row.kept ? 13 : 0);
    }
    // Nor does such a path take room as the layout measures the field.
    const auto width = [&](const char* value) {
        TPWSControlDesc measured = desc;
        measured.fValue = value;
        measured.fValueLength = -1;
        TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&measured)}};
        EXPECT_TRUE(Core<CoreProperty>(kAWSSlot_GetControlProperty)(select, &measure));
        return measure.fValue[1];
    };
    EXPECT_EQ(width("/a/path/that/would/be/wider/than/the/field/is.bin"), width(nullptr));
    EXPECT_TRUE(TPLToolkit_ChooseFile(select, "/home/u/empty", nullptr, 0));
    EXPECT_EQ(bytes(), "") << "an empty file is a chosen file";
    EXPECT_FALSE(TPLToolkit_ChooseFile(select, "/home/u/x", nullptr, 2)) << "a length without bytes";
    EXPECT_FALSE(TPLToolkit_ChooseFile(select, "/home/u/x", "x", -1));
    EXPECT_EQ(TPLToolkit_CopyChosenPath(select, path, int32_t(sizeof path)), 13);
    EXPECT_STREQ(path, "/home/u/empty") << "a refused choice changed it";
    char exact[13];
    std::memset(exact, '#', sizeof exact);
    EXPECT_EQ(TPLToolkit_CopyChosenPath(select, exact, int32_t(sizeof exact)), 13);
    EXPECT_EQ(exact[0], '#') << "a buffer without room for the zero was written";
    EXPECT_EQ(TPLToolkit_CopyChosenPath(select, nullptr, 64), 13);

    void* field = Make(0, 0x409);
    EXPECT_FALSE(TPLToolkit_ChooseFile(field, "/home/u/a.bin", "a", 1)) << "a text field chose a file";
    EXPECT_EQ(TPLToolkit_CopyChosenPath(field, path, int32_t(sizeof path)), -1);
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), field, 0);
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), select, 6);
    TPLToolkit_SetHostFileSelect(&fBrowser, nullptr, nullptr);
}

// A choice the focus reaches is focused but not opened: open, it would take
// every key and the focus could not move on from it.
TEST_F(HostControlsTest, TheFocusWordFocusesAChoiceWithoutOpeningIt)
{
    void* choice = Make(11, 0x407);
    ASSERT_NE(choice, nullptr);
    TPWSAttribute size{PWS_ATTR_SIZE, {60, 16}};
    (void)Core<CoreProperty>(kAWSSlot_SetControlProperty)(choice, &size);
    (void)Core<CoreShow>(kAWSSlot_ShowControl)(HostPane(), nullptr, choice, nullptr, 1);
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), choice);
    EXPECT_TRUE(TPLPlate_IsFocused(PWS_WordPlate(choice)));
    EXPECT_FALSE(TPWS_IsEditing(PWS_WordPlate(choice)));
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), nullptr);
    EXPECT_FALSE(TPLPlate_IsFocused(PWS_WordPlate(choice)));
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), choice, 11);
}

// The focus word again at a focused choice (the select key) opens it; while
// open it takes the host's keys and its list is drawn over the page; the
// select key closes it with the option chosen, and the keys are the page's again.
TEST_F(HostControlsTest, TheSelectKeyOpensAChoiceThatTakesTheKeysUntilItCloses)
{
    void* choice = ShownChoice(HostPane(), 0x430, 1);
    ASSERT_NE(choice, nullptr);
    const TPLPlate plate = PWS_WordPlate(choice);
    const TPLPlate list = TPLChoice_GetDropDownList(plate);
    EXPECT_FALSE(TPLToolkit_TakeHostKey(&fBrowser, tova_true, 0x10026, 0)) << "nothing open takes a key";
    TPLPlate_Show(plate, tova_false);
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), choice);
    EXPECT_FALSE(TPLPlate_IsFocused(plate)) << "a hidden choice took the focus";
    TPLPlate_Show(plate, tova_true);
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), choice);
    EXPECT_FALSE(TPWS_IsEditing(plate));
    Core<CoreFocus>(kAWSSlot_FocusControl)(HostPane(), choice);
    ASSERT_TRUE(TPWS_IsEditing(plate)) << "the select key did not open the choice";

    gRecorder.Clear();
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    TPLToolkit_DrawHostOverlay(&fBrowser, HostPane(), dc);
    TRect bounds;
    TPLPlate_GetBounds(list, &bounds);
    const auto fills = gRecorder.Slot(kAWSSlot_FillRect);
    EXPECT_FALSE(fills.empty()) << "the open list was not drawn over the page";
    for (const HostCall* fill : fills) {
        EXPECT_EQ(fill->fWindow, HostPane());
        EXPECT_GE(fill->fRect.fY, bounds.fY);
    }
    gRecorder.Clear();
    TPLToolkit_DrawHostOverlay(&fBrowser, reinterpret_cast<void*>(uintptr_t{0x7777}), dc);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty()) << "the list was drawn into another pane";

    EXPECT_TRUE(TPLToolkit_TakeHostKey(&fBrowser, tova_true, 0x10026, 0));
    EXPECT_TRUE(TPLToolkit_TakeHostKey(&fBrowser, tova_false, 0x10026, 0));
    EXPECT_TRUE(TPLToolkit_TakeHostKey(&fBrowser, tova_true, 0x1000A, 0));
    EXPECT_TRUE(TPLToolkit_TakeHostKey(&fBrowser, tova_false, 0x1000A, 0));
    EXPECT_FALSE(TPWS_IsEditing(plate)) << "the select key left the choice open";
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 0);
    EXPECT_FALSE(TPLToolkit_TakeHostKey(&fBrowser, tova_true, 0x10028, 0)) << "a closed choice kept the keys";
    gRecorder.Clear();
    TPLToolkit_DrawHostOverlay(&fBrowser, HostPane(), dc);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty()) << "a closed list was drawn";
    Core<CoreDestroy>(kAWSSlot_DestroyControl)(HostPane(), choice, 11);
}

}  // namespace
