// Tests of the plate display interface: routing to the host window, magnification, clipping, panes and controls.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/ploffscreen.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

using PlateDisplayTest = PlateTest;
void* const kDC = reinterpret_cast<void*>(uintptr_t{0xDC});

using FillProc = void (*)(void*, void*, const TRect*, uint32_t);
using TextProc = void (*)(void*, void*, void*, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          uint32_t, int32_t);
using PixmapProc = void (*)(void*, void*, const TWWWPixelMap*, const TRect*, int32_t, int32_t);
using ScrollProc = void (*)(void*, void*, const TRect*, int32_t, int32_t);

// Installing builds the plate's table from the host's. Data words are carried over by value, while
// function slots get the plate's own procedures, which translate pane coordinates before they call
// the host.
TEST_F(PlateDisplayTest, TheHostsDataWordsAreCopiedAndThePaneWordsAreThePlates)
{
    // The words have to be in the host's table before the install below, because the copy is made
    // there.
    fHost.fWords[0] = reinterpret_cast<void*>(uintptr_t{240});
    fHost.fWords[27] = reinterpret_cast<void*>(uintptr_t{0x27});
    ASSERT_EQ(TPWSGlobalContext_InstallInterface(&fGlobal), 1);
    EXPECT_EQ(Plate()->fWords[0], fHost.fWords[0]);
    EXPECT_EQ(Plate()->fWords[27], fHost.fWords[27]);
    EXPECT_NE(Plate()->fWords[kAWSSlot_FillRect], fHost.fWords[kAWSSlot_FillRect]);
    // The plate's table has no ScrollRect even though the host's does. Callers scroll through the
    // ScrollPane slot, which calls the host's ScrollRect itself when there are pixels to move.
    EXPECT_EQ(Plate()->fWords[kAWSSlot_ScrollRect], nullptr);
    EXPECT_EQ(fBrowser.fAWSDisplay[0], Plate());
    EXPECT_EQ(TPWSGlobalContext_EmbedInterface(&fGlobal, 0)->fWords[kAWSEmbed_Display], Plate());
}

TEST_F(PlateDisplayTest, AFillAtTheOriginOfAPlateDrawnPaneLandsAtThePanesBounds)
{
    const TPLPlate frame = NewFramePane({50, 20, 100, 80});
    // Making the pane may already have reached the host. Clearing here lets the exact counts below
    // speak for the fill alone.
    gRecorder.Clear();
    const TRect r = {0, 0, 10, 10};
    // The rectangle is in the pane's own coordinates, so its origin (0, 0) must come out at the
    // frame's corner (50, 20) with its size unchanged.
    Slot<FillProc>(kAWSSlot_FillRect)(PWS_PlateWord(frame), kDC, &r, 0x123456);
    const auto fills = gRecorder.Slot(kAWSSlot_FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->fWindow, HostWindow());
    EXPECT_EQ(fills[0]->fRect.fX, 50);
    EXPECT_EQ(fills[0]->fRect.fY, 20);
    EXPECT_EQ(fills[0]->fRect.fWidth, 10);
    EXPECT_EQ(fills[0]->fColor, 0x123456u);
    // The clip was narrowed to the frame's visible part and put back.
    const auto clips = gRecorder.Slot(kAWSSlot_SetClip);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->fRect.fX, 50);
    EXPECT_EQ(clips[0]->fRect.fWidth, 100);
    EXPECT_EQ(clips[1]->fRect.fWidth, 10000);
}

TEST_F(PlateDisplayTest, DrawingIsMagnifiedOnTheWayToTheHost)
{
    // A factor of 2/1 scales position and size alike: {3, 4, 10, 5} reaches the host as {6, 8, 20,
    // 10}.
    TPL_SetMagnification(fPL, 2, 1);
    const TRect r = {3, 4, 10, 5};
    Slot<FillProc>(kAWSSlot_FillRect)(PWS_PlateWord(fRoot), kDC, &r, 0);
    const auto fills = gRecorder.Slot(kAWSSlot_FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->fRect.fX, 6);
    EXPECT_EQ(fills[0]->fRect.fY, 8);
    EXPECT_EQ(fills[0]->fRect.fWidth, 20);
    EXPECT_EQ(fills[0]->fRect.fHeight, 10);
}

TEST_F(PlateDisplayTest, AnEmptyTextOrAPaneThatCannotDrawCallsNothing)
{
    const TPLPlate frame = NewFramePane({300, 400, 10, 10});  // outside the root: nothing of it is visible
    // The string pointer is valid, so it is the zero length among the integers that makes the text
    // empty. The root itself is visible and could have drawn it.
    Slot<TextProc>(kAWSSlot_DrawText)(PWS_PlateWord(fRoot), kDC, reinterpret_cast<void*>(uintptr_t{1}), "x", 0, 0,
                                      0, 0, 10, 10, 0, 0);
    const TRect r = {0, 0, 5, 5};
    Slot<FillProc>(kAWSSlot_FillRect)(PWS_PlateWord(frame), kDC, &r, 0);
    // The whole record must be empty, so not even a clip may be set and put back around a drawing
    // that shows nothing. The recorder was not cleared after the frame was made, so that step has
    // to be silent too.
    EXPECT_TRUE(gRecorder.fHost.empty());
}

TEST_F(PlateDisplayTest, APixelMapAtTwiceTheSizeReachesTheHostStretchedAndIsFreedAfterwards)
{
    TWWWPixelMap map{};
    TWWWPixelMap_Initialize(&map, &fModule);
    TWWWPixelMap_SetType(&map, TOVA_WWWPIXMAP_ARGB32);
    TWWWPixelMap_SetSize(&map, 4, 3);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(&map));
    // Marks all three rows of the map as holding pixels, matching the height set above.
    map.fValidRows = 3;
    TPL_SetMagnification(fPL, 2, 1);
    // Measured after the map has its own pixels, so the comparison below sees only what the
    // drawing allocates. The stretched copy must be gone by the time the slot returns.
    const TTankUsage before = TovaTankUsage();
    const TRect r = {10, 10, 4, 3};
    // At 2/1 the 4 by 3 map becomes an 8 by 6 copy, and the target {10, 10, 4, 3} moves to x 20
    // with width 8. The host receives pixels already stretched and has no scaling to do.
    Slot<PixmapProc>(kAWSSlot_DrawPixelMap)(PWS_PlateWord(fRoot), kDC, &map, &r, 0, 0);
    TovaExpectSameUsage(before, "after a stretched pixel map");
    const auto draws = gRecorder.Slot(kAWSSlot_DrawPixelMap);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->fMapWidth, 8);
    EXPECT_EQ(draws[0]->fMapHeight, 6);
    EXPECT_EQ(draws[0]->fRect.fX, 20);
    EXPECT_EQ(draws[0]->fRect.fWidth, 8);
    EXPECT_EQ(draws[0]->fA, 0);
    TWWWPixelMap_Finalize(&map);
}

TEST_F(PlateDisplayTest, ScrollingAPlateDrawnPaneByMoreThanItsHeightInvalidatesTheWholeArea)
{
    TPLConfig config;
    TPLConfig_Initialize(&config);
    config.fValue[kPLConfig_NoFocusFrame] = 1;
    config.fSet[kPLConfig_NoFocusFrame] = tova_true;
    TPLToolkit_ApplyConfig(fGlobal, &config);
    const TPLPlate frame = NewFramePane({0, 100, 100, 50});
    gRecorder.Clear();
    const TRect r = {0, 0, 100, 50};
    // A shift of 80 in a pane 50 high leaves no old row on screen, so there is nothing for the
    // host to move. The pane instead records one invalid rectangle covering its full height.
    Slot<ScrollProc>(kAWSSlot_ScrollPane)(PWS_PlateWord(frame), kDC, &r, 0, 80);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_ScrollRect).empty());
    ASSERT_EQ(TPLPane_GetInvalRectNum(frame), 1);
    TPLInvalRecord record;
    TPLPane_GetInvalRecord(frame, 0, &record);
    EXPECT_EQ(record.fRect.fHeight, 50);

    // A shift of -10 leaves 40 of the 50 rows reusable, so this time the host does scroll. It gets
    // the pane's top in root coordinates, 100, and the distance with its sign kept.
    Slot<ScrollProc>(kAWSSlot_ScrollPane)(PWS_PlateWord(frame), kDC, &r, 0, -10);
    const auto scrolls = gRecorder.Slot(kAWSSlot_ScrollRect);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0]->fRect.fY, 100);
    EXPECT_EQ(scrolls[0]->fB, -10);
}

TEST_F(PlateDisplayTest, ControlKindsWithoutAPlateGiveNilAndUnknownKindsAreReported)
{
    // These kinds are known but have no plate class behind them, so nil is their ordinary answer.
    // They run before the assertion watcher exists, which keeps the check below about kind 13
    // alone.
    for (int32_t kind : {7, 8, 12}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(NewControl(kind, {0, 0, 10, 10}), kPLPlate_Nil);
    }
    TovaExpectAsserts asserts;
    EXPECT_EQ(NewControl(13, {0, 0, 10, 10}), kPLPlate_Nil);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(PlateDisplayTest, ControlsAreMadeOfTheirKindsClassesAndListedInTheirPane)
{
    struct Row {
        int32_t fKind, fClass;
    };
    // Several kinds share a class, for example 0, 1 and 10 are all of class 9, so the class alone
    // does not tell which kind was asked for. The order of the rows matters: fMade is indexed by
    // it below.
    const Row rows[] = {{0, 9}, {1, 9}, {10, 9}, {2, 8}, {3, 8}, {4, 7}, {5, 7}, {9, 7}, {6, 12}, {11, 11}, {14, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fKind);
        const TPLPlate control = NewControl(r.fKind, {0, 0, 10, 10});
        ASSERT_TRUE(control);
        EXPECT_EQ(TPLPlate_ClassId(control), r.fClass);
        EXPECT_EQ(TPLPlate_GetParent(control), fRoot);
        EXPECT_EQ(TPLPlate_GetPix(control), tova_pix{0x400});
    }
    EXPECT_EQ(TPLPane_ChildCount(fRoot), 2 + 11);  // the two scroll bars and the controls
    // Index 9 is the tenth row, kind 11 of class 11; a row inserted before it would shift this
    // index. The choice's drop-down list has the root as its parent, yet the child count above
    // leaves no room for it among the listed children.
    const TPLPlate choice = fMade[9];
    EXPECT_EQ(TPLPlate_GetParent(TPLChoice_GetDropDownList(choice)), fRoot);
}

// A pane's child list is reached by locking its handle, so the number of locks stands for the
// number of list reads. The counter is global because the notify procedure is a plain function
// with no argument for the test's own data.
int gLocks = 0;
void CountLocks(int32_t event, uintptr_t, void*, intptr_t, int32_t, uint32_t, TTank*, TTank*)
{
    if (event == TOVA_MEMORY_EV_HANDLE_LOCK)
        ++gLocks;
}

// A pane's walks over its children read their list once. Each control a
// page shows sets its pane's bounds, and when every child was found again
// from the list's start a page of 2,000 fields took 20 s to show.
TEST_F(PlateDisplayTest, APanesWalksOverItsControlsCostInProportionToTheirNumber)
{
    // The order of these entries is the first index of `reads`, and the loops below run over
    // exactly three of them.
    const struct {
        const char* fName;
        std::function<void()> fWalk;
    } walks[] = {
        {"its bounds set", [&] {
             const TRect bounds = {0, 0, 240, 320};
             TPLPane_SetBounds(fRoot, &bounds);
         }},
        {"its components moved", [&] { TPLPane_MoveComponents(fRoot, 0, 1); }},
        {"a point on none of them", [&] { EXPECT_EQ(TPLPane_ChildAt(fRoot, -5, -5), kPLPlate_Nil); }},
    };
    // Each doubling of the controls must no more than double the reads.
    int reads[3][2] = {};
    // The second round adds to the controls of the first, so the same pane is measured with 200
    // and then with 400 controls.
    for (int round = 0; round < 2; ++round) {
        while (fMade.size() < (round == 0 ? 200u : 400u))
            ASSERT_TRUE(NewControl(0, {0, 0, 10, 10}));
        for (int w = 0; w < 3; ++w) {
            gLocks = 0;
            // The hook is in place only while the walk runs; otherwise the locks taken to make the
            // controls would be counted as well.
            tova_std_memory_debug_set_notify_proc(CountLocks);
            walks[w].fWalk();
            tova_std_memory_debug_set_notify_proc(nullptr);
            reads[w][round] = gLocks;
        }
    }
    // The limit is 2.2 times rather than 2 to leave room for small fixed costs: 1,000 reads may
    // grow to 2,200. A walk that finds each child from the start of the list would come near 4
    // times and fail.
    for (int w = 0; w < 3; ++w)
        EXPECT_LE(reads[w][1], reads[w][0] * 22 / 10)
            << walks[w].fName << ": " << reads[w][0] << " reads for 200 controls, " << reads[w][1] << " for 400";
}

// Scrolling moves a pane's controls and leaves its scroll bars; a moved
// inline frame takes its own panes along, which lie in its parent's
// coordinates, while its controls lie in its own.
TEST_F(PlateDisplayTest, AMoveCarriesTheChildrenThatLieInThePanesParent)
{
    const auto at = [](TPLPlate plate) {
        TRect b;
        TPLPlate_GetBounds(plate, &b);
        return std::make_pair(b.fX, b.fY);
    };
    const TPLPlate control = NewControl(0, {5, 5, 10, 10});
    const TPLPlate bar = TPLPane_GetScrollBar(fRoot, tova_true);
    ASSERT_TRUE(bar);
    const auto barAt = at(bar);
    TPLPane_MoveComponents(fRoot, 3, 4);
    EXPECT_EQ(at(control), std::make_pair(8, 9));
    EXPECT_EQ(at(bar), barAt);

    const TPLPlate frame = NewFramePane({10, 10, 100, 100});
    TPLPane_SetType(frame, PLATE_PANETYPE_IFRAME);
    const TPLPlate inner = NewFramePane({20, 20, 30, 30});
    // The helper lists the new pane under the root. Moving it takes three steps, since the child
    // lists and the parent link are changed by separate calls.
    TPLPane_RemoveChild(fRoot, inner);
    TPLPane_AddChild(frame, inner);
    TPLPlate_SetParent(inner, frame);
    const TPLPlate own = NewControl(0, {1, 1, 5, 5}, frame);
    const auto ownAt = at(own);
    // The frame goes from (10, 10) to (15, 17), a shift of 5 and 7. The inner pane follows from
    // (20, 20) to (25, 27), while the control keeps its numbers because they are relative to the
    // frame.
    TPLPlate_Move(frame, 15, 17);
    EXPECT_EQ(at(frame), std::make_pair(15, 17));
    EXPECT_EQ(at(inner), std::make_pair(25, 27));
    EXPECT_EQ(at(own), ownAt);
}

// A control that cannot take the page's attributes (its label, its value)
// is not made: the page never shows a control without them.
TEST_F(PlateDisplayTest, AControlThatCannotTakeItsAttributesIsNotMade)
{
    TPWSControlDesc desc{};
    desc.fKind = 4;
    desc.fOwnerPane = fRoot;
    desc.fPix = 0x400;
    desc.fValue = "Submit";
    desc.fValueLength = 6;
    desc.fForeColor = desc.fBackColor = kPL_NoColor;
    const int32_t children = TPLPane_ChildCount(fRoot);
    TPLPlate button = kPLPlate_Nil;
    // The first function is run again with a later allocation failing each time until it succeeds,
    // and the second runs after each failure. A half-made button left in the pane's list would
    // show up as an extra child.
    TovaFailEachAllocation(
        [&] {
            button = PWS_WordPlate(Slot<void* (*)(const TPWSControlDesc*)>(kAWSSlot_CreateControl)(&desc));
            return button != kPLPlate_Nil;
        },
        [&] { EXPECT_EQ(TPLPane_ChildCount(fRoot), children); });
    ASSERT_TRUE(button);
    // This button was made through the slot directly, so it is added by hand to the list that
    // NewControl otherwise fills.
    fMade.push_back(button);
    EXPECT_TRUE(TString_IsEqualCS(TPLButton_GetLabel(button), "Submit"));
}

// The setter answers 0 for an attribute it does not apply, which tells the caller that the control
// was left without it.
TEST_F(PlateDisplayTest, TheAlignmentPropertyIsRefused)
{
    const TPLPlate text = NewControl(0, {0, 0, 60, 20});
    auto set = Slot<int32_t (*)(void*, TPWSAttribute*)>(kAWSSlot_SetControlProperty);
    TPWSAttribute align{PWS_ATTR_ALIGN, {116}};
    EXPECT_EQ(set(PWS_PlateWord(text), &align), 0);
}

TEST_F(PlateDisplayTest, WhileACaptureSurfaceIsActiveDrawingReachesOnlyTheMirror)
{
    TPLOffScreenMirror* mirror = TPLMirror_New(fGlobal, 240, 320);
    ASSERT_NE(mirror, nullptr);
    TPLMirror_SetEnabled(mirror, tova_true);
    TPLToolkit_AddMirror(fGlobal, mirror);
    // Both the enabled mirror and this flag are set up here: the mirror receives the pixels, and
    // the flag keeps the drawing from the host.
    fPL->fCaptureActive = tova_true;
    const TRect r = {10, 10, 4, 4};
    Slot<FillProc>(kAWSSlot_FillRect)(PWS_PlateWord(fRoot), kDC, &r, 0x00ABCDEF);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty());
    // The fill covers 10 to 13 on both axes, so (11, 11) lies inside it and clear of its edges.
    EXPECT_EQ(TOffScreen_PixelAt(TPLMirror_OffScreen(mirror), 11, 11), 0x00ABCDEFu);
    fPL->fCaptureActive = tova_false;
    // The toolkit must let go of the mirror before it is deleted, or its list would keep a pointer
    // to freed memory.
    TPLToolkit_RemoveMirror(fGlobal, mirror);
    TPLMirror_Delete(mirror);
}

TEST_F(PlateDisplayTest, ChangingTheFocusToAFramePaneDrawsItsFrameAndFocusesTheComponent)
{
    const TPLPlate frame = NewFramePane({0, 0, 100, 100});
    const TPLPlate button = NewControl(4, {10, 10, 20, 20}, frame);
    auto change = Slot<void (*)(intptr_t, void*, void*, intptr_t, void*, void*)>(kAWSSlot_ChangeFocus);
    // The first pane and component are those gaining the focus, the last two those losing it;
    // nulls here mean nothing had it before.
    change(0, PWS_PlateWord(frame), PWS_PlateWord(button), 0, nullptr, nullptr);
    EXPECT_EQ(TPL_GetFocusedPane(fPL), frame);
    EXPECT_EQ(TPL_GetFocusedCompo(fPL), button);
    ASSERT_FALSE(gRecorder.Slot(kAWSSlot_ChangeFocus).empty());  // the host heard of it
    // Handing the focus to the root without a component clears it: the focused pane becomes nil,
    // not the root.
    change(0, PWS_PlateWord(fRoot), nullptr, 0, PWS_PlateWord(frame), PWS_PlateWord(button));
    EXPECT_EQ(TPL_GetFocusedPane(fPL), kPLPlate_Nil);
    EXPECT_EQ(TPL_GetFocusedCompo(fPL), kPLPlate_Nil);
}

}  // namespace
