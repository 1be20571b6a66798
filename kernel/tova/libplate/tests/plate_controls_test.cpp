// Tests of the form components: check boxes and radio buttons, buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_choice.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/plskin.h"
#include "tova/libtova/string/tova_string.h"

namespace {

using Picture = std::vector<std::string>;

// An opaque non-null handle handed to the drawing calls. Nothing in this file reads through it, so
// the value only has to be recognisable.
void* DC() { return reinterpret_cast<void*>(uintptr_t{0xDC}); }

// The fixture works through three channels: controls are made under fRoot, events are dispatched
// to them directly, and the outcome is read either from the plate or from the host and page calls
// held in gRecorder. Because the recorder accumulates, a test that counts calls clears it just
// before the step it wants to measure.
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
        // The zeroed description would otherwise name colour 0, which is black, as an override.
        // The no-colour value has to be stated for the class's own colours to show.
        desc.fForeColor = kPL_NoColor;
        desc.fBackColor = kPL_NoColor;
        return PlaceControl(desc, bounds);
    }
    Picture Draw(TPLPlate control, const TRect& area, std::initializer_list<Legend> legend)
    {
        // Clearing first means the picture, and a later look at the recorder's slots, covers this
        // one drawing only. Several tests call Draw with an empty legend and ignore the picture
        // just for that effect.
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), control);
        return Painted(area, legend);
    }
    static tova_bool Dispatch(TPLEvent* e) { return TPLEvent_Dispatch(e); }
    int32_t Invalidations() const { return static_cast<int32_t>(gRecorder.Slot(kAWSSlot_InvalidateRect).size()); }
    // Counts the input calls that reached the page. The result is a running total since the
    // recorder was cleared, so after a press, a leave and a release the expected values read 1, 1,
    // 2.
    int32_t PageEvents() const
    {
        int32_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const CoreCall& c : gRecorder.fCore)
            n += c.fWhat == "input";
        return n;
    }
};

// ---- Check box and radio button ------------------------------------------------------------------------

// A new control takes its margins, borders, paddings and border looks from
// its class's default style, every side alike: outset buttons, inset fields
// and lists, and a choice whose drop-down list is framed solid.
TEST_F(ControlsTest, NewControlsTakeTheBoxesOfTheirClassDefaults)
{
    // Border look codes. The same numbers reach the host as fA of a border call, which is how the
    // drawing tests further down tell a raised button (104) from a pressed one (65).
    constexpr int32_t kInset = 65, kOutset = 104, kSolid = 131;
    TPWSControlDesc listDesc{};
    // The list box and the choice share kind 11. The description with a size of 4 gives the list
    // box, and Make has no parameter for a size, so this one is filled in by hand.
    listDesc.fKind = 11;
    listDesc.fOwnerPane = fRoot;
    listDesc.fPix = 0x400;
    listDesc.fSize = 4;
    // Made ahead of the table because the last row reads the drop-down list out of this plate's
    // extension. The assertion has to come before that read.
    const TPLPlate choice = NewControl(11, {0, 40, 60, 20});
    ASSERT_TRUE(choice);
    const struct {
        const char* fName;
        TPLPlate fPlate;
        int32_t fMargin, fBorder, fPadding, fLook;
    } rows[] = {
        {"button", NewControl(4, {0, 0, 40, 20}), 0, 2, 2, kOutset},
        {"text field", NewControl(0, {0, 20, 60, 20}), 0, 2, 2, kInset},
        {"list box", PlaceControl(listDesc, {0, 60, 60, 60}), 0, 2, 0, kInset},
        {"choice", choice, 0, 2, 0, kInset},
        {"the choice's drop-down list", TPLPlate_ReadExtension<TPLChoice>(choice).fDropDown, 0, 2, 0, kSolid},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_TRUE(row.fPlate);
        TPLLockedPlate p(row.fPlate);
        ASSERT_TRUE(p);
        for (int32_t side = 0; side < 4; ++side) {
            EXPECT_EQ(p->fMargin[side], row.fMargin) << side;
            EXPECT_EQ(p->fBorderWidth[side], row.fBorder) << side;
            EXPECT_EQ(p->fPadding[side], row.fPadding) << side;
            EXPECT_EQ(p->fEdgeExtra[side], row.fLook) << side;
        }
    }
}

// For a check the order of precedence is pressed, then disabled, then focused, and the checked
// flag is added to whichever wins. A button ranks disabled above pressed instead, as its own state
// test shows, so the two orders must not be merged.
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
            // Focus is one field of the shared fPL, not a flag of the control. It is therefore set
            // by hand here and put back to nil at the end of the row, so that it does not outlast
            // the row.
            fPL->fFocusedCompo = check;
        }
        if (r.fPressed) {
            TPLEvent down;
            TPLEvent_InitMouseDown(&down, check, 2, 2, 0, 0, 1, 0);
            // The press is taken even in the row where the control is already disabled, which is
            // what lets pressed win over disabled there.
            EXPECT_TRUE(Dispatch(&down));
        }
        EXPECT_EQ(TPLCheck_DrawState(check), r.fState) << r.fName;
        fPL->fFocusedCompo = kPLPlate_Nil;
    }
    EXPECT_EQ(TPLCheck_GetShape(Make(3, {0, 0, 13, 13})), kPLCheck_Radio);

    // A new check takes the class-wide box groups; each shape then its own.
    int32_t* classStyle = TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHECK));
    // The style is changed before the plate is made, since a new plate takes its edges from the
    // class style as it stands at that moment.
    classStyle[2] = 3;  // class-wide top margin
    // Made directly, without a control description, so the plate has been given no kind and only
    // the class-wide groups apply to it.
    const TPLPlate bare = TPLPlate_New(fPL, PLATE_CLASSID_CHECK);
    ASSERT_TRUE(bare);
    // Entered in the fixture's list by hand, as this plate did not come through Make.
    fMade.push_back(bare);
    int32_t classEdges[4];
    TPLPlate_GetEdgeTotals(bare, classEdges);
    EXPECT_EQ(classEdges[0], 3);
    // Put back to zero so that the margins measured below can only come from a shape's own group.
    classStyle[2] = 0;

    // Each shape takes its own box groups from the style: margins, borders, paddings.
    int32_t* style = TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHECK));
    // Each group is twelve words: four margins, four border widths, four paddings, with the sides
    // in the order top, right, bottom, left. The class-wide group starts at word 2, the check
    // box's at 2 + 12 = 14 and the radio button's at 14 + 12 = 26. Offset 11 in a group is thus
    // the left padding, which shows up as the total for side 3.
    style[14] = 1;       // check box: top margin
    style[26 + 11] = 2;  // radio button: left padding
    int32_t e[4];
    TPLPlate_GetEdgeTotals(Make(2, {0, 0, 13, 13}), e);
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(e[3], 0);
    TPLPlate_GetEdgeTotals(Make(3, {0, 0, 13, 13}), e);
    // The check box's top margin of 1 must not leak into the radio button, just as the radio's
    // left padding was absent from the check box above.
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[3], 2);
    EXPECT_EQ(TPLPlate_GetInputFlags(Make(3, {0, 0, 13, 13})), 16);
}

TEST_F(ControlsTest, ACheckMeasuresItsFontLineAndKeepsASquareCentredInItsBounds)
{
    // The bounds are wider than high, so the square's side is the smaller measure, 18. The 12
    // spare pixels are split evenly: x becomes 10 + 6 = 16, while y stays at 20 because no height
    // is spare.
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
    // A measuring request goes in as an address in the first value, and the answer comes back as
    // width and height in the second and third. The same struct can be used again because the
    // address stays in place between the calls.
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
    ASSERT_EQ(TPLPlate_GetProperty(check, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 12);  // the stated height of the host's font
    EXPECT_EQ(measure.fValue[2], 12);
    // Changing the host's answer between two calls shows that the height is asked for again each
    // time and not kept from the first measurement.
    gRecorder.fFontStatedHeight = 15;
    ASSERT_EQ(TPLPlate_GetProperty(check, &measure), 1);
    EXPECT_EQ(measure.fValue[2], 15);
    gRecorder.fFontStatedHeight = -1;  // none stated: ascent 10 and descent 2
    ASSERT_EQ(TPLPlate_GetProperty(check, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 12);
    // The recorder is a global object, so the usual height is restored for whatever runs next.
    gRecorder.fFontStatedHeight = 12;

    TPWSAttribute unknown{PWS_ATTR_OPTION_TEXT, {0}};
    EXPECT_EQ(TPLPlate_GetProperty(check, &unknown), 0);
    EXPECT_EQ(TPLPlate_GetAttrWord(check), 0);
    request.fAttrWord = 9;  // only a measuring request carries a description
    // For this attribute the first value is only where the answer goes. The address put there must
    // not be followed as a description: had it been, the plate's attribute word could have become
    // 9.
    TPWSAttribute other{PWS_ATTR_CHECKED, {reinterpret_cast<intptr_t>(&request)}};
    EXPECT_EQ(TPLPlate_GetProperty(check, &other), 1);
    EXPECT_EQ(TPLPlate_GetAttrWord(check), 0);
}

TEST_F(ControlsTest, APressIsShownUntilReleaseOrLeaveAndOnlyThePressAndReleaseReachThePage)
{
    const TPLPlate check = Make(3, {0, 0, 12, 12});
    TPLEvent key;
    // A key is refused by the control, so Dispatch answers false and no press begins.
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
    // The leave event is handled, as the true result shows, and ends the pressed look, but it adds
    // nothing to the page's count.
    TPLEvent_InitLeave(&leave, check);
    EXPECT_TRUE(Dispatch(&leave));
    EXPECT_FALSE(TPLCheck_IsPressed(check));
    EXPECT_EQ(PageEvents(), 1);
    TPLEvent up;
    // The release still reaches the page although the leave has already ended the press. The page
    // must get its release whether or not the control still looks pressed.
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
    // Setting the value the control already has still counts as handled and returns 1; only the
    // redraw is left out.
    EXPECT_EQ(TPLPlate_SetProperty(check, &on), 1);
    EXPECT_EQ(Invalidations(), 0);
    // Starts from 0 so that the 1 read back must have come from the control.
    TPWSAttribute read{PWS_ATTR_CHECKED, {0}};
    EXPECT_EQ(TPLPlate_GetProperty(check, &read), 1);
    EXPECT_EQ(read.fValue[0], 1);
    TPWSAttribute size{PWS_ATTR_SIZE, {12, 12}};
    gRecorder.Clear();
    EXPECT_EQ(TPLPlate_SetProperty(check, &size), 1);
    EXPECT_EQ(Invalidations(), 0);  // the same size
    TPWSAttribute wider{PWS_ATTR_SIZE, {20, 12}};
    EXPECT_EQ(TPLPlate_SetProperty(check, &wider), 1);
    // No clear is needed before this step: the unchanged size left the count at zero, so whatever
    // is counted now comes from the wider one.
    EXPECT_GT(Invalidations(), 0);
    TRect bounds;
    TPLPlate_GetBounds(check, &bounds);
    EXPECT_EQ(bounds.fWidth, 20);
    TPWSAttribute unknown{PWS_ATTR_PATH, {0}};
    EXPECT_EQ(TPLPlate_SetProperty(check, &unknown), 0);

    TPWSAttribute font{PWS_ATTR_FONT, {0x90020}};
    EXPECT_EQ(TPLPlate_SetProperty(check, &font), 1);
    TPWSControlDesc info{};
    // The description read back must carry what attributes changed after creation, the font and
    // the checked flag, along with the original kind.
    TPLPlate_GetAttributes(check, &info);
    EXPECT_EQ(info.fFont, reinterpret_cast<void*>(uintptr_t{0x90020}));
    EXPECT_EQ(info.fKind, 2);
    EXPECT_EQ(info.fChecked, 1);
}

TEST_F(ControlsTest, APlainCheckBoxDrawsItsLinesFillAndMiddleThirdMark)
{
    const TPLPlate check = Make(2, {0, 0, 8, 8}, 1);
    // From the outside in: one pixel of black line, one of inner border, then a 4 by 4 fill. The
    // mark starts a third of the fill in, 4 / 3 = 1 by whole division, and keeps 4 - 2 * 1 = 2
    // pixels a side.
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
    // With side 5 the inner border alone takes one pixel all round, which leaves 3 by 3 for the
    // mark. The middle-third rule does not apply at this size.
    const Picture smallExpected = {"aaaaa", "aKKKa", "aKKKa", "aKKKa", "aaaaa"};
    EXPECT_EQ(Draw(small, {20, 0, 5, 5}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0xC6C3C6, 'b'}}), smallExpected);

    // From side 6 the black line is there; from 16 the inner border is 2 wide.
    const TPLPlate six = Make(2, {40, 0, 6, 6}, 0);
    EXPECT_EQ(Draw(six, {40, 0, 6, 6}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0xC6C3C6, 'b'}})[0], "KKKKKK");
    const TPLPlate large = Make(2, {60, 0, 16, 16}, 1);
    const Picture big = Draw(large, {60, 0, 16, 16}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0xC6C3C6, 'b'}});
    // Across, 1 + 2 + 10 + 2 + 1 makes 16. The mark begins 10 / 3 = 3 pixels into the fill, which
    // itself starts at 3, so it covers rows 6 to 9; rows 3 and 10 show the fill with no mark.
    EXPECT_EQ(big[2], "KaaaaaaaaaaaaaaK");
    EXPECT_EQ(big[3], "KaabbbbbbbbbbaaK");
    EXPECT_EQ(big[6], "KaabbbKKKKbbbaaK");  // a mark of 10 - 6 from a third of 10 in
    EXPECT_EQ(big[9], "KaabbbKKKKbbbaaK");
    EXPECT_EQ(big[10], "KaabbbbbbbbbbaaK");

    // Disabled: the style's colours darkened by 64.
    TPLPlate_SetDisabledFlag(check, tova_true);
    // The fill goes from C6C3C6 to 868386, which is 0x40 off each channel. The edge colour in the
    // legend is unchanged, and the mark stays black because a channel stops at zero.
    const Picture dark = Draw(check, {0, 0, 8, 8}, {{0x000000, 'K'}, {0xAAAAAA, 'a'}, {0x868386, 'd'}});
    EXPECT_EQ(dark[2], "KaddddaK");
    EXPECT_EQ(dark[3], "KadKKdaK");
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawBorder))
        EXPECT_EQ(c->fA, c->fColor == 0xAAAAAA ? 65 : 131);  // inset inside the solid line

    // Overrides darken too, each channel by 64.
    TPLPlate_SetColorOverrides(check, 0x8090A0, 0x30FF50);
    TPWSStateColors colors{};
    TPLCheck_GetStateColors(check, &colors, 1, TPLCheck_DrawState(check), kPL_NoColor);
    EXPECT_EQ(colors.fText, 0x405060u);
    EXPECT_EQ(colors.fBack, 0x00BF10u);
}

// A disc of radius r is drawn as horizontal runs, of which the top row is empty, so it shows 2r -
// 1 rows. The counts in this test rest on that.
TEST_F(ControlsTest, ASmallRadioHasADotOfRadiusTwoAndALargerOneAnOffsetInnerCircle)
{
    const TPLPlate radio = Make(3, {0, 0, 7, 7}, 1);
    TPWSAttribute colours{PWS_ATTR_COLORS, {0xFF0000, 0xFFFFFF}};
    EXPECT_EQ(TPLPlate_SetProperty(radio, &colours), 1);
    // Side 7 gives radius 3 and so five black rows, with the dot of radius 2 covering three of
    // them. The corners stay unpainted, and no white is left visible between the ring and the dot.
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
            // Twice the left edge plus the width is twice the centre, which keeps the test in
            // whole numbers for odd widths too. The middle of side 10 is 5, so the inner circle is
            // centred on 6.
            EXPECT_EQ(c->fRect.fX * 2 + c->fRect.fWidth, 2 * 6);  // centred one right of the middle
        }
    }
    // By the 2r - 1 rule, radius 4 gives 2 * 4 - 1 = 7 runs, one white fill for each.
    EXPECT_EQ(white, 7);  // the rows of radius 4 but its empty top one

    // The dot is three fifths of the radius below 7, two thirds from 7 on.
    struct Row {
        int32_t fSide, fDot;
    };
    // Side 12 has radius 6 and 6 * 3 / 5 = 3 by whole division; side 14 has radius 7 and 7 * 2 / 3
    // = 4; side 10 has radius 5 and 5 * 3 / 5 = 3. The visible red rows are then 5, 7 and 5.
    for (const Row& r : {Row{12, 3}, Row{14, 4}, Row{10, 3}}) {
        const TPLPlate checked = Make(3, {0, 40, r.fSide, r.fSide}, 1);
        EXPECT_EQ(TPLPlate_SetProperty(checked, &colours), 1);
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), checked);
        int32_t rows = 0;
        for (const HostCall* c : gRecorder.Slot(kAWSSlot_FillRect))
            rows += c->fColor == 0xFF0000 && c->fRect.fWidth > 0;
        EXPECT_EQ(rows, 2 * r.fDot - 1) << r.fSide;  // its top row is empty
    }
}

TEST_F(ControlsTest, TheBuiltInStyleDrawsChecksFromTheirSkinsAndEmptyClientsDrawNothing)
{
    // Drawn while the class still has its plain style. The same empty case comes back at the end
    // with skins, so both ways of drawing are shown to make no host call for a client without
    // width.
    const TPLPlate plainEmpty = Make(3, {0, 60, 0, 9});
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), plainEmpty);
    EXPECT_TRUE(gRecorder.fHost.empty());

    // The default style changes the classes held in fGlobal, so controls drawn from here on use
    // skins. It must be unset again before the test ends.
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    EXPECT_EQ(TPLClass_GetDrawType(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHECK)), PWS_CONTROL_DRAWTYPE_SKIN);
    const TPLPlate check = Make(2, {4, 4, 20, 14}, 1);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), check);
    const auto draws = gRecorder.Slot(kAWSSlot_DrawPixelMap);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front()->fMapWidth, 14);
    // Skins replace the plain drawing altogether; no fill may be left under them.
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty());

    // With a margin the frame skin, chosen without the checked flag, goes over the bounds first.
    TPLClass* cls = TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHECK);
    TWWWPixelMap* frame = NewMap(7, 7);
    ASSERT_NE(frame, nullptr);
    // Registered for the normal state although the control is checked. It is found all the same
    // because the frame is looked up with the checked flag left out.
    TPLSkin* skin = TPLToolkit_RegisterSkin(fGlobal, cls, PWS_STATEFLAG_NORMAL, 1, 0, 0, frame);
    ASSERT_NE(skin, nullptr);
    // The skin is given the routine that releases its pixel map, so the test does not delete the
    // map itself.
    TPLSkin_SetPixelMapReleaseProc(skin, PLPixelMap_Delete);
    // Stretching draws the frame as one piece over the whole bounds, which is why a single
    // rectangle of 4, 4, 20, 14 can be expected first.
    TPLSkin_SetType(skin, PLATE_SKIN_TYPE_STRETCH);
    const int32_t margin[4] = {2, 2, 2, 2}, none[4] = {};
    TPLPlate_SetEdges(check, margin, none, none);
    TPLPlate_Resize(check, 20, 14);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), check);
    std::vector<std::vector<int32_t>> rects;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawPixelMap))
        rects.push_back({c->fRect.fX, c->fRect.fY, c->fRect.fWidth, c->fRect.fHeight});
    // The mark's skin keeps its rim at any size: its corners, edges and
    // centre are drawn apart, each inside the client, together covering it.
    ASSERT_GE(rects.size(), 2u);
    EXPECT_EQ(rects.front(), (std::vector<int32_t>{4, 4, 20, 14}));
    // True when each part from index first onwards lies inside the client and their areas add up
    // to the client's area. An empty list of parts adds up to 0 and so fails for a client that has
    // an area.
    const auto covers = [](const std::vector<std::vector<int32_t>>& parts, size_t first, std::vector<int32_t> client) {
        int64_t area = 0;
        for (size_t i = first; i < parts.size(); ++i) {
            const auto& r = parts[i];
            if (r[0] < client[0] || r[1] < client[1] || r[0] + r[2] > client[0] + client[2] ||
                r[1] + r[3] > client[1] + client[3])
                return false;
            area += int64_t(r[2]) * r[3];
        }
        return area == int64_t(client[2]) * client[3];
    };
    // Index 0 is the frame and is skipped. Margins of 2 turn the bounds into 16 by 10 at 6, 6; the
    // square takes side 10 and moves right by (16 - 10) / 2 = 3, which gives 9, 6, 10, 10.
    EXPECT_TRUE(covers(rects, 1, {9, 6, 10, 10}));

    const TPLPlate radio = Make(3, {40, 4, 14, 14}, 1);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), radio);
    std::vector<std::vector<int32_t>> radioRects;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawPixelMap))
        radioRects.push_back({c->fRect.fX, c->fRect.fY, c->fRect.fWidth, c->fRect.fHeight});
    // This radio button has no margin, so no frame is drawn and the parts count from index 0.
    EXPECT_TRUE(covers(radioRects, 0, {40, 4, 14, 14}));  // the radio's part of the resource

    const TPLPlate empty = Make(3, {0, 40, 0, 9});
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), empty);
    EXPECT_TRUE(gRecorder.fHost.empty());
    TPWSGlobalContext_UnsetDefaultStyle(&fGlobal);
}

// ---- Button --------------------------------------------------------------------------------------------

class ButtonTest : public ControlsTest {
protected:
    static TPLButton Read(TPLPlate button) { return TPLPlate_ReadExtension<TPLButton>(button); }
    void* Font() const { return reinterpret_cast<void*>(uintptr_t{0x90010}); }
    TPLPlate MakeButton(const TRect& bounds, const char* label)
    {
        // Make gives neither a font nor a label, so both are set on the finished plate. The length
        // passed on leaves out the terminating zero.
        const TPLPlate button = Make(4, bounds);
        TPLButton_SetFont(button, Font());
        EXPECT_TRUE(TPLButton_SetLabel(button, label, static_cast<int32_t>(std::strlen(label))));
        return button;
    }
    // Sends the press straight to the plate at 2, 2, a point inside the buttons used here. It adds
    // one page event and leaves the button pressed until a release or a leave is sent.
    void Press(TPLPlate button)
    {
        TPLEvent down;
        TPLEvent_InitMouseDown(&down, button, 2, 2, 0, 0, 1, 0);
        EXPECT_TRUE(Dispatch(&down));
    }
    // Returns copies, not pointers into the recorder, so a list held by a test stays usable after
    // the next Draw has cleared the recording.
    std::vector<HostCall> Texts() const { return gRecorder.Copies(kAWSSlot_DrawText); }
};

// Precedence for a button is disabled, then pressed, then focused. A background override changes
// the disabled text as well: with 808080 it is 585858, 0x28 below the background in each channel,
// in place of the style's A0A0A0. The shadow colour stays the style's own in all rows.
TEST_F(ButtonTest, ALabelsColourFollowsTheStateAndABackgroundOverride)
{
    struct Row {
        const char* fName;
        uint32_t fBack;
        bool fDisabled, fPressed, fFocused;
        int32_t fState;
        uint32_t fText, fShadow;
    };
    const Row rows[] = {
        {"normal", kPL_NoColor, false, false, false, PWS_STATEFLAG_NORMAL, 0x000000, 0xC6C3C6},
        {"focused", kPL_NoColor, false, false, true, PWS_STATEFLAG_FOCUSED, 0xFFFFFF, 0xC6C3C6},
        {"pressed over focused", kPL_NoColor, false, true, true, PWS_STATEFLAG_PRESSED, 0xFFFFFF, 0xC6C3C6},
        {"disabled over pressed", kPL_NoColor, true, true, false, PWS_STATEFLAG_DISABLED, 0xA0A0A0, 0xC6C3C6},
        {"override disabled", 0x808080, true, false, false, PWS_STATEFLAG_DISABLED, 0x585858, 0xC6C3C6},
        {"override focused", 0x808080, false, false, true, PWS_STATEFLAG_FOCUSED, 0xFFFFFF, 0xC6C3C6},
        {"override normal", 0x808080, false, false, false, PWS_STATEFLAG_NORMAL, 0x000000, 0xC6C3C6},
    };
    for (const Row& r : rows) {
        const TPLPlate button = MakeButton({0, 0, 40, 20}, "OK");
        // In the rows without an override this passes the no-colour value, and the background then
        // falls back to the class's C6C3C6.
        TPLPlate_SetBackColor(button, r.fBack);
        if (r.fPressed)
            Press(button);
        TPLPlate_SetDisabledFlag(button, r.fDisabled);
        fPL->fFocusedCompo = r.fFocused ? button : kPLPlate_Nil;
        // Asserted, not merely expected, because the colours below are asked for with this state.
        ASSERT_EQ(TPLButton_DrawState(button), r.fState) << r.fName;
        TPWSStateColors colors{};
        TPLButton_GetStateColors(button, &colors, 1, r.fState, kPL_NoColor);
        EXPECT_EQ(colors.fText, r.fText) << r.fName;
        EXPECT_EQ(colors.fBack, r.fBack == kPL_NoColor ? 0xC6C3C6u : r.fBack) << r.fName;
        EXPECT_EQ(TPLButton_ShadowColor(&colors), r.fShadow) << r.fName;
        EXPECT_EQ(colors.fEdge[2], 0xAAAAAAu) << r.fName;
        fPL->fFocusedCompo = kPLPlate_Nil;
    }
}

TEST_F(ButtonTest, TheLabelColoursOfTheStatesAreTheStylesWords)
{
    int32_t* style = TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_BUTTON));
    // Each word gets a value that spells its own index, so a mix-up shows which word was read.
    // Word 22 is the shadow of the states that are not disabled, 23 and 24 are the disabled text
    // and shadow, 25 is the pressed text and 26 the focused one.
    style[22] = 0x000022;
    style[23] = 0x000023;
    style[24] = 0x000024;
    style[25] = 0x000025;
    style[26] = 0x000026;
    const TPLPlate button = MakeButton({0, 0, 40, 20}, "OK");
    struct Row {
        int32_t fState;
        uint32_t fText, fShadow;
    };
    for (const Row& r : {Row{PWS_STATEFLAG_NORMAL, 0, 0x22}, Row{PWS_STATEFLAG_DISABLED, 0x23, 0x24},
                         Row{PWS_STATEFLAG_PRESSED, 0x25, 0x22}, Row{PWS_STATEFLAG_FOCUSED, 0x26, 0x22}}) {
        TPWSStateColors colors{};
        TPLButton_GetStateColors(button, &colors, 1, r.fState, kPL_NoColor);
        EXPECT_EQ(colors.fText, r.fText) << r.fState;
        EXPECT_EQ(TPLButton_ShadowColor(&colors), r.fShadow) << r.fState;
    }
}

TEST_F(ButtonTest, AButtonMeasuresItsLabelAndARequestsTextWithTheInsets)
{
    const TPLPlate button = MakeButton({0, 0, 40, 20}, "OK");
    int32_t w = 0, h = 0;
    TPLButton_GetSize(button, &w, &h);
    EXPECT_EQ(w, 12 + 8);  // two characters of the host's 6 pixels, borders and paddings of 2
    EXPECT_EQ(h, 12 + 8);
    TPWSControlDesc request{};
    request.fFont = Font();
    request.fValue = "Submit";
    request.fValueLength = 6;
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
    ASSERT_EQ(TPLPlate_GetProperty(button, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 36 + 8);
    EXPECT_EQ(measure.fValue[2], 12 + 8);
    // The length is still 6, but without a text there is nothing to measure. Only the insets
    // remain, 2 + 2 on either side.
    request.fValue = nullptr;
    ASSERT_EQ(TPLPlate_GetProperty(button, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 8);

    TPWSAttribute label{PWS_ATTR_VALUE, {reinterpret_cast<intptr_t>("Send it"), 7}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &label), 1);
    EXPECT_TRUE(TString_IsEqualCS(TPLButton_GetLabel(button), "Send it"));
    TPLButton_GetSize(button, &w, &h);
    EXPECT_EQ(w, 42 + 8);
    TPWSAttribute whole{PWS_ATTR_VALUE, {reinterpret_cast<intptr_t>("Go"), 0}};  // no length: up to its end
    EXPECT_EQ(TPLPlate_SetProperty(button, &whole), 1);
    EXPECT_TRUE(TString_IsEqualCS(TPLButton_GetLabel(button), "Go"));
    // A null value is accepted and empties the label; it does not leave the old text standing.
    TPWSAttribute none{PWS_ATTR_VALUE, {0, 0}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &none), 1);
    EXPECT_EQ(TString_Length(TPLButton_GetLabel(button)), 0);
    TPWSAttribute unknown{PWS_ATTR_PATH, {0}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &unknown), 0);
    EXPECT_EQ(TPLPlate_GetProperty(button, &unknown), 0);

}

// The host measures a label in its character set, as it is drawn in it: a
// button's size and a measuring request go by its answer.
TEST_F(ButtonTest, ALabelAndARequestAreMeasuredInTheirCharacterSet)
{
    // Makes the host answer 12 pixels a character for character set 1, in place of its usual 6.
    // The two widths show which character set was used for a measurement.
    gRecorder.fWideCharset = 1;
    TPWSControlDesc desc{};
    desc.fKind = 4;
    desc.fOwnerPane = fRoot;
    desc.fPix = 0x400;
    desc.fFont = Font();
    desc.fCharset = 1;
    desc.fValue = "OK";
    desc.fValueLength = 2;
    desc.fForeColor = desc.fBackColor = kPL_NoColor;
    const TPLPlate button = PlaceControl(desc, {0, 0, 40, 20});
    int32_t w = 0, h = 0;
    TPLButton_GetSize(button, &w, &h);
    EXPECT_EQ(w, 2 * 12 + 8);
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&desc)}};
    ASSERT_EQ(TPLPlate_GetProperty(button, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 2 * 12 + 8);
    // The button itself stays in character set 1. Only the request changes, so the width falls
    // from 2 * 12 + 8 = 32 to 2 * 6 + 8 = 20.
    desc.fCharset = 4;
    ASSERT_EQ(TPLPlate_GetProperty(button, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 2 * 6 + 8) << "a request's own character set";
}

TEST_F(ButtonTest, OnlyAChangedAlignmentAsksForARedraw)
{
    const TPLPlate button = MakeButton({0, 0, 40, 20}, "OK");
    // A new button already has alignment 25, so setting it again is handled without a redraw.
    TPWSAttribute centre{PWS_ATTR_ALIGN, {25}};
    gRecorder.Clear();
    EXPECT_EQ(TPLPlate_SetProperty(button, &centre), 1);
    EXPECT_EQ(Invalidations(), 0);
    TPWSAttribute right{PWS_ATTR_ALIGN, {116}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &right), 1);
    EXPECT_GT(Invalidations(), 0);
    EXPECT_EQ(Read(button).fAlign, 116);
}

TEST_F(ButtonTest, KeysNeverChangeAButtonAndAPressLastsUntilReleaseOrLeave)
{
    const TPLPlate button = MakeButton({0, 0, 40, 20}, "OK");
    TPLEvent key;
    TPLEvent_InitKey(&key, button, 0x1000A, 0xFFFF, 0, 0);
    EXPECT_FALSE(Dispatch(&key));
    TPLEvent_InitKeyRelease(&key, button, 0x1000A, 0xFFFF, 0, 0);
    EXPECT_FALSE(Dispatch(&key));
    EXPECT_FALSE(TPLButton_IsPressed(button));

    gRecorder.Clear();
    Press(button);
    EXPECT_TRUE(TPLButton_IsPressed(button));
    TPLEvent leave;
    TPLEvent_InitLeave(&leave, button);
    EXPECT_TRUE(Dispatch(&leave));
    EXPECT_FALSE(TPLButton_IsPressed(button));
    EXPECT_EQ(PageEvents(), 1);  // the leave is not the page's
    Press(button);
    TPLEvent up;
    TPLEvent_InitMouseUp(&up, button, 2, 2, 0, 0, 1, 0);
    EXPECT_TRUE(Dispatch(&up));
    EXPECT_FALSE(TPLButton_IsPressed(button));
    // The total since the clear: first press, second press and release. The leave in between is
    // not counted.
    EXPECT_EQ(PageEvents(), 3);
}

TEST_F(ButtonTest, ASmallButtonIsOnlyItsBackgroundAndALargerOneGetsItsPressedOrRaisedBorder)
{
    // Four pixels wide is too small for a border even though the height is 9. The next button, 5
    // by 5, gets one.
    const TPLPlate tiny = MakeButton({0, 0, 4, 9}, "");
    const Picture fill = Draw(tiny, {0, 0, 4, 9}, {{0xC6C3C6, 'b'}});
    EXPECT_EQ(fill, Picture(9, "bbbb"));
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_DrawBorder).empty());

    const TPLPlate five = MakeButton({20, 0, 5, 5}, "");
    (void)Draw(five, {20, 0, 5, 5}, {});
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_DrawBorder).size(), 1u);

    const TPLPlate button = MakeButton({0, 20, 8, 6}, "");
    const Picture raised = Draw(button, {0, 20, 8, 6}, {{0xC6C3C6, 'b'}, {0xAAAAAA, 'a'}});
    // Borders of 2 on each side of an 8 by 6 box leave a fill of 4 by 2 in the middle.
    EXPECT_EQ(raised, (Picture{"aaaaaaaa", "aaaaaaaa", "aabbbbaa", "aabbbbaa", "aaaaaaaa", "aaaaaaaa"}));
    ASSERT_EQ(gRecorder.Slot(kAWSSlot_DrawBorder).size(), 1u);
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_DrawBorder)[0]->fA, 104);
    Press(button);
    (void)Draw(button, {0, 20, 8, 6}, {});
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_DrawBorder)[0]->fA, 65);

    // The border lies between the box and the box less each side's own width.
    const int32_t none[4] = {}, borders[4] = {1, 2, 3, 4};
    TPLPlate_SetEdges(button, none, borders, none);
    (void)Draw(button, {0, 20, 8, 6}, {});
    // The sides run top, right, bottom, left, so unequal widths catch a swapped pair. The left
    // border of 4 gives x = 0 + 4, the top one of 1 gives y = 20 + 1, and what is left is 8 - 4 -
    // 2 = 2 wide and 6 - 1 - 3 = 2 high.
    const TRect inner = gRecorder.Slot(kAWSSlot_DrawBorder)[0]->fInner;
    EXPECT_EQ(inner.fX, 4);
    EXPECT_EQ(inner.fY, 21);
    EXPECT_EQ(inner.fWidth, 2);
    EXPECT_EQ(inner.fHeight, 2);
}

TEST_F(ButtonTest, ANewButtonHasNoCharsetOrKindAndTakesColourOverridesAsAnAttribute)
{
    TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_BUTTON))[6] = 3;  // top border width
    const TPLPlate bare = TPLPlate_New(fPL, PLATE_CLASSID_BUTTON);
    ASSERT_TRUE(bare);
    fMade.push_back(bare);
    TPWSControlDesc info{};
    TPLPlate_GetAttributes(bare, &info);
    EXPECT_EQ(info.fCharset, -1);
    EXPECT_EQ(info.fKind, -1);
    EXPECT_EQ(Read(bare).fAlign, 25);
    int32_t e[4];
    TPLPlate_GetEdgeTotals(bare, e);
    // The class's top border of 3 plus the padding of 2. The bottom keeps the default border, so a
    // new plate must copy the sides one by one.
    EXPECT_EQ(e[0], 3 + 2);
    EXPECT_EQ(e[2], 2 + 2);
    info.fKind = 5;
    info.fForeColor = info.fBackColor = kPL_NoColor;
    EXPECT_EQ(TPLPlate_SetAttributes(bare, &info), 1);

    TPWSAttribute colours{PWS_ATTR_COLORS, {0x102030, 0x405060}};
    EXPECT_EQ(TPLPlate_SetProperty(bare, &colours), 1);
    EXPECT_EQ(TPLPlate_GetTextColor(bare), 0x102030u);
    EXPECT_EQ(TPLPlate_GetBackColor(bare), 0x405060u);
}

TEST_F(ButtonTest, ACentredLabelMovesDownOnePixelWhenPressedAndADisabledOneHasAShadow)
{
    const TPLPlate button = MakeButton({0, 0, 40, 24}, "OK");
    (void)Draw(button, {0, 0, 40, 24}, {});
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The insets of 4 leave 32 by 16 starting at 4, 4, and the label is 12 by 12. That puts it at
    // 4 + (32 - 12) / 2 = 14 across and 4 + (16 - 12) / 2 = 6 down.
    EXPECT_EQ(texts[0].fRect.fX, 14);  // the middle of the 32 pixels inside the insets
    EXPECT_EQ(texts[0].fRect.fY, 6);   // half of 16 less 12 lower
    EXPECT_EQ(texts[0].fColor, 0x000000u);
    Press(button);
    (void)Draw(button, {0, 0, 40, 24}, {});
    texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].fRect.fX, 14);
    EXPECT_EQ(texts[0].fRect.fY, 7);
    EXPECT_EQ(texts[0].fColor, 0xFFFFFFu);

    TPLEvent leave;
    // Ends the press before disabling, so that the next drawing shows the disabled look alone.
    TPLEvent_InitLeave(&leave, button);
    (void)Dispatch(&leave);
    TPLPlate_SetDisabledFlag(button, tova_true);
    (void)Draw(button, {0, 0, 40, 24}, {});
    texts = Texts();
    // The shadow has to be drawn first and one pixel lower, so that the label proper then covers
    // it; in the other order the shadow would lie over the text.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].fColor, 0xC6C3C6u);
    EXPECT_EQ(texts[0].fRect.fY, 7);
    EXPECT_EQ(texts[1].fColor, 0xA0A0A0u);
    EXPECT_EQ(texts[1].fRect.fY, 6);
    bool clipped = false;  // to the client rectangle
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_SetClip))
        clipped = clipped || (c->fRect.fX == 4 && c->fRect.fY == 4 && c->fRect.fWidth == 32 && c->fRect.fHeight == 16);
    EXPECT_TRUE(clipped);
    EXPECT_EQ(gRecorder.fClip.fWidth, 10000);  // and back
}

TEST_F(ButtonTest, OutOfMemoryForANewLabelKeepsTheOldOne)
{
    const TPLPlate button = MakeButton({0, 0, 40, 20}, "OK");
    // Makes the next allocation fail. It is set right before the one call under test and switched
    // off with 0 right after, so that the checks below run with memory available.
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TPLButton_SetLabel(button, "Longer label", 12));
    TovaFailAllocationAt(0);
    EXPECT_TRUE(TString_IsEqualCS(TPLButton_GetLabel(button), "OK"));
    // The size is checked as well as the text: a failed change must not leave the button measured
    // for the longer label.
    int32_t w = 0, h = 0;
    TPLButton_GetSize(button, &w, &h);
    EXPECT_EQ(w, 12 + 8);
}

TEST_F(ButtonTest, TheBuiltInStyleStretchesTheStatesSkinOverTheButton)
{
    // Set before the button is made, so that the button is created and drawn under the skinned
    // style. It is unset at the end for the same reason as in the check box test.
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    const TPLPlate button = MakeButton({2, 2, 60, 26}, "OK");
    (void)Draw(button, {0, 0, 80, 40}, {});
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty() && gRecorder.Slot(kAWSSlot_DrawBorder).empty());
    // Either of the two pixel map calls will do; the test requires only that the skin was drawn
    // through one of them.
    EXPECT_FALSE(gRecorder.Slot(kAWSSlot_DrawPixelMap).empty() && gRecorder.Slot(kAWSSlot_DrawPixelMapAt).empty());
    EXPECT_EQ(Texts().size(), 1u);
    TPWSGlobalContext_UnsetDefaultStyle(&fGlobal);
}

}  // namespace
