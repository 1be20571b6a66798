// Tests of the form components: check boxes and radio buttons, buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"

namespace {

using Picture = std::vector<std::string>;

void* DC() { return reinterpret_cast<void*>(uintptr_t{0xDC}); }

class ControlsTest : public PlateTest {
protected:
    // A control of the kind made through the control interface, sized by its class.
    TPLPlate Make(int32_t kind, const TRect& bounds, int32_t checked = 0)
    {
        TPWSControlDesc desc{};
        desc.fKind = kind;
        desc.fOwnerPane = fRoot;
        desc.fPix = 0x400;
        desc.fChecked = checked;
        desc.fForeColor = kPL_NoColor;
        desc.fBackColor = kPL_NoColor;
        const TPLPlate control = PWS_WordPlate(Slot<void* (*)(const TPWSControlDesc*)>(kAWSSlot_CreateControl)(&desc));
        EXPECT_TRUE(control);
        fMade.push_back(control);
        TPLPlate_Move(control, bounds.fX, bounds.fY);
        TPLPlate_Resize(control, bounds.fWidth, bounds.fHeight);
        TPLPlate_Show(control, tova_true);
        return control;
    }
    Picture Draw(TPLPlate control, const TRect& area, std::initializer_list<Legend> legend)
    {
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), control);
        return Painted(area, legend);
    }
    static tova_bool Dispatch(TPLEvent* e) { return TPLEvent_Dispatch(e); }
    int32_t Invalidations() const { return static_cast<int32_t>(gRecorder.Slot(kAWSSlot_InvalidateRect).size()); }
    int32_t PageEvents() const
    {
        int32_t n = 0;
        for (const CoreCall& c : gRecorder.fCore)
            n += c.fWhat == "input";
        return n;
    }
};

// ---- Check box and radio button ------------------------------------------------------------------------

TEST_F(ControlsTest, ACheckTakesItsShapeFromTheKindAndDrawsInTheStateOfItsFlags)
{
    struct Row {
        const char* fName;
        bool fPressed, fDisabled, fFocused, fChecked;
        int32_t fState;
    };
    const Row rows[] = {
        {"normal", false, false, false, false, PWS_STATEFLAG_NORMAL},
        {"focused", false, false, true, false, PWS_STATEFLAG_FOCUSED},
        {"disabled over focused", false, true, true, false, PWS_STATEFLAG_DISABLED},
        {"pressed over disabled", true, true, false, true, PWS_STATEFLAG_PRESSED | PWS_STATEFLAG_CHECKED},
        {"checked", false, false, false, true, PWS_STATEFLAG_CHECKED},
    };
    for (const Row& r : rows) {
        const TPLPlate check = Make(2, {0, 0, 13, 13}, r.fChecked);
        EXPECT_EQ(TPLCheck_GetShape(check), kPLCheck_CheckBox) << r.fName;
        TPLPlate_SetDisabledFlag(check, r.fDisabled);
        if (r.fFocused) {
            fPL->fFocusedCompo = check;
        }
        if (r.fPressed) {
            TPLEvent down;
            TPLEvent_InitMouseDown(&down, check, 2, 2, 0, 0, 1, 0);
            EXPECT_TRUE(Dispatch(&down));
        }
        EXPECT_EQ(TPLCheck_DrawState(check), r.fState) << r.fName;
        fPL->fFocusedCompo = kPLPlate_Nil;
    }
    EXPECT_EQ(TPLCheck_GetShape(Make(3, {0, 0, 13, 13})), kPLCheck_Radio);
    EXPECT_EQ(TPLPlate_GetInputFlags(Make(3, {0, 0, 13, 13})), 16);
}

TEST_F(ControlsTest, ACheckMeasuresItsFontLineAndKeepsASquareCentredInItsBounds)
{
    const TPLPlate check = Make(2, {10, 20, 30, 18});
    TRect client;
    TPLPlate_GetContentRect(check, &client);
    EXPECT_EQ(client.fX, 16);  // (30 - 18) / 2 to the right
    EXPECT_EQ(client.fY, 20);
    EXPECT_EQ(client.fWidth, 18);
    EXPECT_EQ(client.fHeight, 18);

    TPWSControlDesc request{};
    request.fOwnerPane = fRoot;
    request.fFont = reinterpret_cast<void*>(uintptr_t{0x90010});
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
    ASSERT_EQ(TPLPlate_GetProperty(check, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 12);  // the stated height of the host's font
    EXPECT_EQ(measure.fValue[2], 12);

    TPWSAttribute unknown{PWS_ATTR_OPTION_TEXT, {0}};
    EXPECT_EQ(TPLPlate_GetProperty(check, &unknown), 0);
}

TEST_F(ControlsTest, APressIsShownUntilReleaseOrLeaveAndOnlyThePressAndReleaseReachThePage)
{
    const TPLPlate check = Make(3, {0, 0, 12, 12});
    TPLEvent key;
    TPLEvent_InitKey(&key, check, 0x1000A, 0xFFFF, 0, 0);
    EXPECT_FALSE(Dispatch(&key));
    EXPECT_FALSE(TPLCheck_IsPressed(check));

    gRecorder.Clear();
    TPLEvent down;
    TPLEvent_InitMouseDown(&down, check, 3, 3, 0, 0, 1, 0);
    EXPECT_TRUE(Dispatch(&down));
    EXPECT_TRUE(TPLCheck_IsPressed(check));
    EXPECT_EQ(PageEvents(), 1);
    TPLEvent leave;
    TPLEvent_InitLeave(&leave, check);
    EXPECT_TRUE(Dispatch(&leave));
    EXPECT_FALSE(TPLCheck_IsPressed(check));
    EXPECT_EQ(PageEvents(), 1);
    TPLEvent up;
    TPLEvent_InitMouseUp(&up, check, 3, 3, 0, 0, 1, 0);
    EXPECT_TRUE(Dispatch(&up));
    EXPECT_EQ(PageEvents(), 2);
    EXPECT_FALSE(TPLCheck_IsChecked(check));  // the page, not the press, checks it
}

TEST_F(ControlsTest, TheCheckedFlagComesFromTheAttributeAndTheSameValueAsksForNoRedraw)
{
    const TPLPlate check = Make(2, {0, 0, 12, 12});
    TPWSAttribute on{PWS_ATTR_CHECKED, {1}};
    gRecorder.Clear();
    EXPECT_EQ(TPLPlate_SetProperty(check, &on), 1);
    EXPECT_TRUE(TPLCheck_IsChecked(check));
    const int32_t first = Invalidations();
    EXPECT_GT(first, 0);
    gRecorder.Clear();
    EXPECT_EQ(TPLPlate_SetProperty(check, &on), 1);
    EXPECT_EQ(Invalidations(), 0);
    TPWSAttribute read{PWS_ATTR_CHECKED, {0}};
    EXPECT_EQ(TPLPlate_GetProperty(check, &read), 1);
    EXPECT_EQ(read.fValue[0], 1);
    TPWSAttribute size{PWS_ATTR_SIZE, {12, 12}};
    gRecorder.Clear();
    EXPECT_EQ(TPLPlate_SetProperty(check, &size), 1);
    EXPECT_EQ(Invalidations(), 0);  // the same size
    TPWSAttribute unknown{PWS_ATTR_PATH, {0}};
    EXPECT_EQ(TPLPlate_SetProperty(check, &unknown), 0);
}

TEST_F(ControlsTest, APlainCheckBoxDrawsItsLinesFillAndMiddleThirdMark)
{
    const TPLPlate check = Make(2, {0, 0, 8, 8}, 1);
    const Picture expected = {
        "KKKKKKKK",
        "KaaaaaaK",
        "KabbbbaK",
        "KabKKbaK",
        "KabKKbaK",
        "KabbbbaK",
        "KaaaaaaK",
        "KKKKKKKK",
    };
    EXPECT_EQ(Draw(check, {0, 0, 8, 8}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0xC6C3C6, 'b'}}), expected);

    // Side 5 or less: no black line, the inner square filled whole when checked.
    const TPLPlate small = Make(2, {20, 0, 5, 5}, 1);
    const Picture smallExpected = {"aaaaa", "aKKKa", "aKKKa", "aKKKa", "aaaaa"};
    EXPECT_EQ(Draw(small, {20, 0, 5, 5}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0xC6C3C6, 'b'}}), smallExpected);

    // Disabled: the style's colours darkened by 64.
    TPLPlate_SetDisabledFlag(check, tova_true);
    const Picture dark = Draw(check, {0, 0, 8, 8}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0x868386, 'd'}});
    EXPECT_EQ(dark[2], "KaddddaK");
    EXPECT_EQ(dark[3], "KadKKdaK");
}

TEST_F(ControlsTest, ASmallRadioHasADotOfRadiusTwoAndALargerOneAnOffsetInnerCircle)
{
    const TPLPlate radio = Make(3, {0, 0, 7, 7}, 1);
    TPWSAttribute colours{PWS_ATTR_COLORS, {0xFF0000, 0xFFFFFF}};
    EXPECT_EQ(TPLPlate_SetProperty(radio, &colours), 1);
    const Picture expected = {
        ".......", ".KKKK..", ".KrrK..", "KrrrrK.", ".KrrK..", ".KKKK..", ".......",
    };
    EXPECT_EQ(Draw(radio, {0, 0, 7, 7}, {{0x000000, 'K'}, {0xFF0000, 'r'}, {0xFFFFFF, 'w'}}), expected);

    const TPLPlate large = Make(3, {0, 20, 10, 10}, 0);
    EXPECT_EQ(TPLPlate_SetProperty(large, &colours), 1);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), large);
    int32_t white = 0;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_FillRect)) {
        EXPECT_NE(c->fColor, 0xFF0000u);  // unchecked: no dot
        if (c->fColor == 0xFFFFFF) {
            ++white;
            EXPECT_EQ(c->fRect.fX * 2 + c->fRect.fWidth, 2 * 6);  // centred one right of the middle
        }
    }
    EXPECT_EQ(white, 7);  // the rows of radius 4 but its empty top one
}

TEST_F(ControlsTest, TheBuiltInStyleDrawsChecksFromTheirSkinsAndEmptyClientsDrawNothing)
{
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    EXPECT_EQ(TPLClass_GetDrawType(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHECK)), PWS_CONTROL_DRAWTYPE_SKIN);
    const TPLPlate check = Make(2, {4, 4, 20, 14}, 1);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), check);
    const auto draws = gRecorder.Slot(kAWSSlot_DrawPixelMap);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front()->fMapWidth, 14);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty());

    const TPLPlate empty = Make(3, {0, 40, 0, 9});
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), empty);
    EXPECT_TRUE(gRecorder.fHost.empty());
    TPWSGlobalContext_UnsetDefaultStyle(&fGlobal);
}

}  // namespace
