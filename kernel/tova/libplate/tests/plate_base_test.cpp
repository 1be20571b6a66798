// Tests of the plate base, the class registry and the platform-widget layer's global context.
#include <gtest/gtest.h>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/ploffscreen.h"
#include "tova/libplate/plplate.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using PlateBaseTest = PlateTest;

// Ids 0 to 12 are checked one by one against a table of flag, kind and control type. The ids are
// the order of registration, so a class inserted in the middle would shift the later rows.
TEST_F(PlateBaseTest, ClassesRegisterAsIdsZeroToTwelveInTheirOrder)
{
    struct Row {
        int32_t fId, fFlag, fKind, fControlType;
    };
    // The kinds are 0 plain, 1 pane and 2 component; control type 7 is PWS_CONTROLTYPE_NONE. The
    // file select is a component without a control type, so its class is found by id and not by
    // type.
    const Row rows[] = {
        {PLATE_CLASSID_BASE, 1, 0, 7},      {PLATE_CLASSID_PLATE, 0, 0, 7},      {PLATE_CLASSID_PANE, 0, 1, 7},
        {PLATE_CLASSID_WINDOW, 0, 0, 7},    {PLATE_CLASSID_BORDER, 0, 2, 7},     {PLATE_CLASSID_SCROLLBAR, 0, 2, 3},
        {PLATE_CLASSID_CURSOR, 0, 2, 6},    {PLATE_CLASSID_BUTTON, 0, 2, 2},     {PLATE_CLASSID_CHECK, 0, 2, 0},
        {PLATE_CLASSID_TEXT, 0, 2, 1},      {PLATE_CLASSID_LIST, 0, 2, 4},       {PLATE_CLASSID_CHOICE, 0, 2, 5},
        {PLATE_CLASSID_FILESELECT, 0, 2, 7},
    };
    EXPECT_EQ(fGlobal->fClassNum, 13);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fId);
        const TPLClass* cls = TPLToolkit_GetClass(fGlobal, r.fId);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->fClassId, r.fId);
        EXPECT_EQ(cls->fClassFlag, r.fFlag);
        EXPECT_EQ(cls->fKind, r.fKind);
        EXPECT_EQ(cls->fControlType, r.fControlType);
    }
    EXPECT_EQ(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_FILESELECT)->fDrawType, PWS_CONTROL_DRAWTYPE_SKIN);
    // 13 is one past the last registered id but still below PLATE_CLASS_NUM_MAX (16), so an id
    // that has no class yet must also answer nil.
    EXPECT_EQ(TPLToolkit_GetClass(fGlobal, 13), nullptr);
}

TEST_F(PlateBaseTest, ASeventeenthClassIsReportedAndNotRegistered)
{
    TovaExpectAsserts asserts;
    std::vector<TPLClass*> extra;
    // Thirteen classes are registered already: the first three rounds bring the count to 16, and
    // the fourth is the one refused.
    for (int32_t i = 0; i < 4; ++i) {
        TPLClass* cls = TPLClass_New();
        ASSERT_EQ(TPLClass_Initialize(cls, 0, 0), TOVA_E_OK);
        TPLToolkit_RegisterClass(fGlobal, cls);
        extra.push_back(cls);
    }
    EXPECT_EQ(fGlobal->fClassNum, PLATE_CLASS_NUM_MAX);
    EXPECT_TRUE(asserts.Saw("fClassNum < PLATE_CLASS_NUM_MAX"));
    // The refused class stays the caller's.
    TPLClass_Tidy(extra.back());
    // Only the last class is released here, tidied first and then deleted. The three registered
    // before it now belong to the toolkit, and freeing them here would leave it with dead entries.
    TPLClass_Delete(extra.back());
}

TEST_F(PlateBaseTest, AClassLeavesTheDefaultsWhereItsOverrideTableIsEmpty)
{
    const TPLPlate cursor = TPL_GetCursor(fPL);
    EXPECT_EQ(TPLPlate_Focus(cursor), 0);  // the cursor class keeps the default focus procedure
    EXPECT_EQ(TPLPlate_QueryPoint(cursor, 1, 1), 0);
    const TPLPlate button = NewControl(4, {0, 0, 10, 10});
    EXPECT_EQ(TPLPlate_QueryPoint(button, 1, 1), 0);
}

// A create procedure that fails for every plate, to drive TPLPlate_New into its clean-up path.
tova_bool RefuseCreate(TPLPlate) { return tova_false; }

TEST_F(PlateBaseTest, APlateWhoseCreateFailsIsFreedAndNilReturned)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = RefuseCreate;
    const TPLClassShape shape = {64, PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_NONE, tova_false, tova_false};
    const TPLClass* cls = TPLToolkit_MakeClass(fGlobal, &shape, &procs);
    ASSERT_NE(cls, nullptr);
    // The usage is taken after the class was made, because the class outlives the refused plate;
    // taken earlier, its memory would count as a leak.
    const TTankUsage before = TovaTankUsage();
    EXPECT_EQ(TPLPlate_New(fPL, cls->fClassId), kPLPlate_Nil);
    TovaExpectSameUsage(before, "after a refused create");
}

TEST_F(PlateBaseTest, APaneThatCannotBeMadeLeavesNothingBehind)
{
    TPLPlate pane = kPLPlate_Nil;
    // The result is stored in `pane` inside the attempt, so that the check after a failed attempt
    // sees what TPLPlate_New returned. The attempt that succeeds leaves a real plate, which the
    // test has to delete itself.
    TovaFailEachAllocation([&] { return (pane = TPLPlate_New(fPL, PLATE_CLASSID_PANE)) != kPLPlate_Nil; },
                           [&] { EXPECT_EQ(pane, kPLPlate_Nil); });
    ASSERT_TRUE(pane);
    TPLPlate_Delete(pane);
}

TEST_F(PlateBaseTest, ShowOnlyWorksOnAVisiblePlateAndHidingFirstIsRequired)
{
    const TPLPlate button = NewControl(4, {0, 0, 10, 10});
    // The plate is hidden before it is made invisible, since making a shown plate invisible raises
    // the assertion looked for at the end of this test. The later request to show it is then
    // ignored without a report.
    TPLPlate_Show(button, tova_false);
    TPLPlate_SetVisible(button, tova_false);
    TPLPlate_Show(button, tova_true);
    EXPECT_FALSE(TPLPlate_IsShow(button));

    TPLPlate_SetVisible(button, tova_true);
    TPLPlate_Show(button, tova_true);
    TovaExpectAsserts asserts;
    TPLPlate_SetVisible(button, tova_false);
    EXPECT_TRUE(asserts.Saw("TPLPlate_IsShow"));
}

TEST_F(PlateBaseTest, FocusMovesBetweenComponentsOnceAndInvalidatesTheOneThatLostIt)
{
    const TPLPlate a = NewControl(4, {0, 0, 10, 10});
    const TPLPlate b = NewControl(4, {20, 0, 10, 10});
    EXPECT_EQ(TPLPlate_Focus(a), 0);
    EXPECT_EQ(TPL_GetFocusedCompo(fPL), a);
    // Focusing the focused component again answers 0, the same as a real change, so the return
    // value does not tell a caller whether the focus moved.
    EXPECT_EQ(TPLPlate_Focus(a), 0);  // already focused: nothing happens
    EXPECT_EQ(TPLPlate_Focus(b), 0);
    EXPECT_EQ(TPL_GetFocusedCompo(fPL), b);
    EXPECT_FALSE(TPLPlate_IsFocused(a));
    // `a` lost the focus when `b` took it; unfocusing it still answers 0. The focus becomes nil
    // once `b` itself is unfocused.
    EXPECT_EQ(TPLPlate_Unfocus(a), 0);
    EXPECT_EQ(TPLPlate_Unfocus(b), 0);
    EXPECT_EQ(TPL_GetFocusedCompo(fPL), kPLPlate_Nil);
}

TEST_F(PlateBaseTest, PropertiesTheClassLeavesAreHandledByTheBase)
{
    const TPLPlate button = NewControl(4, {0, 0, 30, 20});
    gRecorder.Clear();
    // SetProperty and GetProperty answer 1 for a code that was handled and 0 for one that nobody
    // took. The new button is enabled, so a disabled flag of 0 changes nothing and must not cost a
    // redraw.
    TPWSAttribute same{PWS_ATTR_DISABLED, {0}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &same), 1);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_InvalidateRect).empty());  // the state did not change: no redraw

    TPWSAttribute disable{PWS_ATTR_DISABLED, {1}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &disable), 1);
    EXPECT_TRUE(TPLPlate_IsDisabled(button));
    EXPECT_FALSE(gRecorder.Slot(kAWSSlot_InvalidateRect).empty());

    TPWSAttribute size{PWS_ATTR_SIZE, {40, 24}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &size), 1);
    // The record starts zeroed, so the 40 and 24 found in it can only have come from the plate.
    TPWSAttribute read{PWS_ATTR_SIZE, {}};
    EXPECT_EQ(TPLPlate_GetProperty(button, &read), 1);
    // As it was set, borders and paddings included: the layout takes what it reads back.
    EXPECT_EQ(read.fValue[0], 40);
    EXPECT_EQ(read.fValue[1], 24);
    // Measuring passes a control description by pointer in word 0. The plate also keeps the
    // description's attribute word, which is why 7 can be read back from it afterwards.
    TPWSControlDesc request{};
    request.fAttrWord = 7;
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
    EXPECT_EQ(TPLPlate_GetProperty(button, &measure), 1);
    EXPECT_EQ(TPLPlate_GetAttrWord(button), 7);
    // Neither the button class nor the base takes a path, so the answer is 0.
    TPWSAttribute other{PWS_ATTR_PATH, {}};
    EXPECT_EQ(TPLPlate_SetProperty(button, &other), 0);
}

TEST_F(PlateBaseTest, AContentRectangleNeverHasANegativeSize)
{
    const TPLPlate button = NewControl(4, {5, 6, 8, 4});
    // Border and padding alone take 2 + 2 on either side, 8 in all, so a height of 4 would come to
    // -4. The size stops at 0, and the origin stays at the bounds' 5, 6 and is not pushed in by
    // the edges.
    const int32_t margin[4] = {1, 1, 1, 1}, border[4] = {2, 2, 2, 2}, padding[4] = {2, 2, 2, 2};
    TPLPlate_SetEdges(button, margin, border, padding);
    TPLPlate_UpdateContentRect(button);
    TRect content;
    TPLPlate_GetContentRect(button, &content);
    EXPECT_EQ(content.fWidth, 0);
    EXPECT_EQ(content.fHeight, 0);
    EXPECT_EQ(content.fX, 5);
    EXPECT_EQ(content.fY, 6);

    // An unset (negative) edge adds nothing: it does not widen the content.
    const int32_t unset[4] = {-1, -1, -1, -1}, none[4] = {0, 0, 0, 0};
    TPLPlate_SetEdges(button, unset, none, unset);
    int32_t totals[4];
    TPLPlate_GetEdgeTotals(button, totals);
    // The four totals combined by OR give 0 only if each of them is 0, so one check covers every
    // side.
    EXPECT_EQ(totals[0] | totals[1] | totals[2] | totals[3], 0);
    TPLPlate_UpdateContentRect(button);
    TPLPlate_GetContentRect(button, &content);
    EXPECT_EQ(content.fWidth, 8);
}

TEST_F(PlateBaseTest, AHiddenChildOrOneWithEmptyBoundsDrawsNothing)
{
    // The first draw has empty bounds. The second has bounds of 9 by 40 but a hidden plate, so
    // each draw tests one of the two conditions alone. The drawing context is a made-up pointer
    // value, and no host call may be recorded for either.
    const TPLPlate bar = NewControl(14, {0, 0, 0, 0});
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), bar);
    TPLPlate_Show(bar, tova_false);
    const TRect bounds = {0, 0, 9, 40};
    TPLPlate_SetBounds(bar, &bounds);
    TPLPlate_DrawChild(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), bar);
    EXPECT_TRUE(gRecorder.fHost.empty());
}

TEST_F(PlateBaseTest, RightAlignedTextWiderThanTheContentIsPlacedByTheContentWidth)
{
    const TPLPlate button = NewControl(4, {0, 0, 40, 20});
    const TRect content = {10, 0, 30, 20};
    TPLPlate_SetContentRect(button, &content);
    gRecorder.Clear();
    // Ten characters measure 60 px, limited to the content's 30.
    TPLPlate_DrawTextAligned(button, 116, fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}),
                             reinterpret_cast<void*>(uintptr_t{1}), "0123456789", 10, 0, 10, 0, 60, 20, 0, 0);
    const auto text = gRecorder.Slot(kAWSSlot_DrawText);
    ASSERT_EQ(text.size(), 1u);
    // This comes to 10. The last 30 is the text's width after the limit; with the measured 60 in
    // its place the result would be -20, to the left of the content.
    EXPECT_EQ(text[0]->fRect.fX, 30 + 2 * 10 - 10 - 30);
}

// ---- The global context ---------------------------------------------------------------------------------

TEST_F(PlateBaseTest, TheBuiltInStyleLoadsOnce)
{
    EXPECT_NE(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 0);
    EXPECT_TRUE(TPLToolkit_IsDefaultStyleInUse(fGlobal));
    // A second load answers 0 because the style is in use already, not because it failed; the
    // style stays in use until it is unset.
    EXPECT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 0);
    EXPECT_TRUE(TPLToolkit_IsDefaultStyleInUse(fGlobal));
    TPWSGlobalContext_UnsetDefaultStyle(&fGlobal);
    EXPECT_FALSE(TPLToolkit_IsDefaultStyleInUse(fGlobal));
}

TEST_F(PlateBaseTest, SettingsApplyOnlyTheirFlaggedValues)
{
    // These defaults are the baseline for the rest of the test: the frame width has to be 2 still
    // after both records are applied.
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_FocusFrameWidth), 2);
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_FocusColor1), 0x000083);
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_FocusColor2), 0xFF0000);
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_ListSkipLabels), 1);

    TPWSSettings s;
    TPWSSettings_Clear(&s);
    ASSERT_TRUE(TPWSSettings_SetBrowseCaption(&s, "\x8E\x51\x8F\xC6"));
    TPWSGlobalContext_ApplySettings(&fGlobal, &s);
    // The record is released before the caption is read back, so the toolkit's caption must not
    // depend on the record's storage.
    TPWSSettings_Release(&s);
    EXPECT_STREQ(TPLToolkit_SelectCaption(fGlobal), "\x8E\x51\x8F\xC6");
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_FocusFrameWidth), 2);

    TPWSSettings_Clear(&s);
    // A nil caption counts as a value that was set: applying it removes the toolkit's caption,
    // whereas a record that never set one leaves the caption alone.
    ASSERT_TRUE(TPWSSettings_SetBrowseCaption(&s, nullptr));
    TovaExpectAsserts asserts;
    TPWSSettings_SetTextMaxLength(&s, 0);  // refused: neither -1 nor positive
    TPWSSettings_SetFocusFrame(&s, 3, 255, 131);
    TPWSSettings_SetFocusFrame(&s, -1, 255, 131);  // refused: the frame set before it is not applied either
    // One report is for the text length of 0 and one for the frame width of -1; the valid call
    // with width 3 raises none.
    EXPECT_EQ(asserts.Count(), 2u);
    TPWSGlobalContext_ApplySettings(&fGlobal, &s);
    TPWSSettings_Release(&s);
    EXPECT_EQ(TPLToolkit_SelectCaption(fGlobal), nullptr);
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_TextMaxChars), -1);
    EXPECT_EQ(TPLToolkit_ConfigValue(fGlobal, kPLConfig_FocusFrameWidth), 2);
}

TEST_F(PlateBaseTest, ControlTypesMapToTheirClasses)
{
    // Indexed by control type, from check (0) to cursor (6). Class 12, the file select, is missing
    // because no control type leads to it.
    const int32_t expected[] = {8, 9, 7, 5, 10, 11, 6};
    for (int32_t type = 0; type < 7; ++type)
        EXPECT_EQ(TPWS_ClassIdOfControlType(type), expected[type]);
    TovaExpectAsserts asserts;
    // Type 7 has no class and answers 13, one past the last built-in id. A lookup of the class
    // itself answers nil and reports the bad type.
    EXPECT_EQ(TPWS_ClassIdOfControlType(7), 13);
    EXPECT_EQ(TPWS_ClassOfControlType(&fGlobal, 9), nullptr);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(PlateBaseTest, OnlyTheControlsWithAnEditingStateAnswerIt)
{
    const TPLPlate button = NewControl(4, {0, 0, 10, 10});
    // Asking a button whether it is being edited is allowed and answers false; only the attempt to
    // set the state is reported.
    EXPECT_FALSE(TPWS_IsEditing(button));
    TovaExpectAsserts asserts;
    TPWS_SetEditing(button, tova_true);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(PlateBaseTest, AGlobalContextThatCannotBeMadeLeavesNothing)
{
    // The context is made over a browser of its own, so that the fixture's running toolkit is not
    // disturbed. The holder must be nil after every failed attempt and again after the deletion.
    TBrowser browser{};
    browser.fPixelMapModule = &fModule;
    TPWSGlobalContext* context = nullptr;
    TovaFailEachAllocation([&] { return TPWSGlobalContext_New(&context, &browser) != 0; },
                           [&] { EXPECT_EQ(context, nullptr); });
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->fClassNum, 13);
    TPWSGlobalContext_Delete(&context);
    EXPECT_EQ(context, nullptr);
}

// A running toolkit gives every new browser window its context, a root pane
// plate over the drawing host window and a window plate over the frame host
// window holding it; a failure at any step leaves nothing made.
TEST_F(PlateBaseTest, ANewWindowGetsItsContextAPanePlateAndAWindowPlateHoldingIt)
{
    // The running toolkit is reached through the procedure table on the browser, the same way a
    // new window reaches it.
    const TBrowserWindowToolkitProcs* procs = fBrowser.fWindowToolkitProcs;
    ASSERT_NE(procs, nullptr);
    TBrowserWindow window{};
    window.fBrowser = &fBrowser;
    // A made-up host window value, which the test only compares with what the window plate hands
    // back.
    void* const frameHost = reinterpret_cast<void*>(uintptr_t{0x7002});
    TPL* context = nullptr;
    tova_handle pane = kPLPlate_Nil, frame = kPLPlate_Nil;
    TovaFailEachAllocation(
        [&] { return procs->fNewWindow(&window, frameHost, HostWindow(), 0, &context, &pane, &frame) != 0; },
        [&] { EXPECT_EQ(context, nullptr); });
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(TPLPlate_IsClassId(pane, PLATE_CLASSID_PANE));
    EXPECT_TRUE(TPLPlate_IsClassId(frame, PLATE_CLASSID_WINDOW));
    EXPECT_EQ(TPLWindow_GetPane(frame), pane);
    EXPECT_EQ(TPLPlate_GetParent(pane), frame);
    EXPECT_EQ(TPLPlate_GetHostWindow(frame), frameHost);
    EXPECT_EQ(TPLPlate_GetPL(pane), context);
    procs->fDeleteWindow(&window, context, pane, frame);
    // The same call as before except for the device number, 7 in place of 0, so the refusal can be
    // put down to that argument.
    EXPECT_EQ(procs->fNewWindow(&window, frameHost, HostWindow(), 7, &context, &pane, &frame), 0) << "no such device";
}

// A field scrolled out of the page (in a scrolled box, a marquee) is still
// shown; redrawing it must leave the screen alone without a fault report.
TEST_F(PlateBaseTest, AControlOutsideTheRootPaneInvalidatesOnlyWhatIsInView)
{
    TRect content;
    TPLPlate_GetContentRect(fRoot, &content);
    ASSERT_GT(content.fWidth, 40);
    ASSERT_GT(content.fHeight, 40);
    // A field counts as seen when any part of it overlaps the content. One that starts exactly at
    // the content's width has no column inside, so it is not seen; one that starts 5 above the
    // bottom is, with 5 of its 20 rows inside. The size checks above keep the first case, which
    // reaches to 32 by 22, wholly in view.
    struct Case {
        TRect bounds;
        bool seen;
    } const cases[] = {
        {{2, 2, 30, 20}, true},
        {{2, content.fHeight + 500, 30, 20}, false},
        {{2, -100, 30, 20}, false},
        {{-4000, 2, 30, 20}, false},
        {{content.fWidth, 2, 30, 20}, false},
        {{2, content.fHeight - 5, 30, 20}, true},
    };
    for (const Case& c : cases) {
        const TPLPlate field = NewControl(4, c.bounds);
        ASSERT_TRUE(field);
        TPLPlate_Show(field, tova_true);
        // Making and showing the field may invalidate too, so the recorder is cleared first and
        // holds only what the explicit call below causes.
        gRecorder.Clear();
        TPLPlate_Invalidate(field);
        EXPECT_EQ(!gRecorder.Slot(kAWSSlot_InvalidateRect).empty(), c.seen)
            << c.bounds.fX << "," << c.bounds.fY;
    }
}

}  // namespace
