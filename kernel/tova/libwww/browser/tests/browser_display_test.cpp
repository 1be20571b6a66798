// The pane display wrappers' clip guards, over a recording display interface.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libcodec/tova_wwwpixmap.h"

namespace {

// One call that reached the display. What fA and fB hold depends on the slot: the colour for text,
// the source offset for images and pixel maps, the width for an outline, the distance for a
// scroll, and 0 for the rest.
struct Call {
    std::string fSlot;
    TRect fRect;
    int32_t fA;
    int32_t fB;
};
// The recorders below are plain functions kept in untyped words, so they have no test object to
// write to and share this list. SetUp empties it for each test.
std::vector<Call> gCalls;

// The slot is stored as a void*, so the compiler does not check this parameter list against the
// call that the wrapper makes; a change to the slot's arguments has to be repeated here by hand.
// The same holds for the other recorders.
void DrawText(void*, void*, void*, const char*, int32_t, int32_t, int32_t x, int32_t y, int32_t w, int32_t h,
              uint32_t color, int32_t)
{
    gCalls.push_back({"text", {x, y, w, h}, int32_t(color), 0});
}
void FillRect(void*, void*, const TRect* rect, uint32_t) { gCalls.push_back({"fill", *rect, 0, 0}); }
void DrawImage(void*, void*, const void*, const TRect* rect, int32_t sx, int32_t sy)
{
    gCalls.push_back({"image", *rect, sx, sy});
}
void Outline(void*, void*, const TRect* rect, int32_t width) { gCalls.push_back({"outline", *rect, width, 0}); }
void SetClip(void*, void*, const TRect* rect) { gCalls.push_back({"clip", *rect, 0, 0}); }
void Invalidate(void*, const TRect* rect) { gCalls.push_back({"invalidate", *rect, 0, 0}); }
void Update(void*) { gCalls.push_back({"update", {}, 0, 0}); }
void Scroll(void*, void*, const TRect* rect, int32_t dx, int32_t dy) { gCalls.push_back({"scroll", *rect, dx, dy}); }
void PixelMap(void*, void*, const void*, const TRect* rect, int32_t sx, int32_t sy, intptr_t, intptr_t)
{
    gCalls.push_back({"pixelmap", *rect, sx, sy});
}
void Frame(void*, void*, const TRect* rect, intptr_t, intptr_t) { gCalls.push_back({"frame", *rect, 0, 0}); }

class PaneDisplayTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // Only the slots named below get recorders. A test that needs another one, such as the
        // fonts or the scroll bars, fills it itself.
        TAWSInterface_Init(&fDisplay);
        fDisplay.fWords[kAWSSlot_DrawText] = reinterpret_cast<void*>(DrawText);
        fDisplay.fWords[kAWSSlot_FillRect] = reinterpret_cast<void*>(FillRect);
        fDisplay.fWords[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(DrawImage);
        fDisplay.fWords[kAWSSlot_DrawFocusRing] = reinterpret_cast<void*>(Outline);
        fDisplay.fWords[kAWSSlot_SetClip] = reinterpret_cast<void*>(SetClip);
        fDisplay.fWords[kAWSSlot_InvalidateRect] = reinterpret_cast<void*>(Invalidate);
        fDisplay.fWords[kAWSSlot_Update] = reinterpret_cast<void*>(Update);
        fDisplay.fWords[kAWSSlot_ScrollRect] = reinterpret_cast<void*>(Scroll);
        fDisplay.fWords[kAWSSlot_DrawPixelMapAt] = reinterpret_cast<void*>(PixelMap);
        fDisplay.fWords[kAWSSlot_PaneOperation67] = reinterpret_cast<void*>(Frame);
        // A wrapper finds the display through the pane's window, that window's browser and the
        // window's device, so these links must stand before the first call. A window in its
        // starting state uses device 0.
        fBrowser.fAWSDisplay[0] = &fDisplay;
        fWindow.fBrowser = &fBrowser;
        fPane = &fWindow.fRootPane;
        fPane->fWindow = &fWindow;
        // The cuts in the tests are worked out from this view: columns and rows 0 to 99 are
        // inside, 100 is the first one outside. Where a test sets no clip of its own, drawing is
        // cut to this rectangle.
        const TRect view{0, 0, 100, 100};
        TBrowserPane_SetViewRect(fPane, &view);
        // Whatever the setup itself may have sent to the display is not counted.
        gCalls.clear();
    }
    // Gives just the names, in the order of the calls. The tests assert on this list before they
    // index gCalls, so a call that did not arrive ends the test instead of reading past the end.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> slots;
        for (const Call& call : gCalls)
            slots.push_back(call.fSlot);
        return slots;
    }

    // Members are destroyed in reverse order, so the window goes before the browser it points to,
    // and the browser before the display table. fPane points into fWindow and owns nothing.
    TAWSInterface fDisplay{};
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPane* fPane = nullptr;
};

TEST_F(PaneDisplayTest, DrawingOutsideTheClipOrWithTheNoneColourReachesNothing)
{
    // The place is well inside the view, so only the colour can stop this call. The next one has a
    // drawable colour but starts at column 100, just past the right edge.
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, 0, 10, 10, 5, 5, kAWSColor_None, 0);
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, 0, 100, 10, 5, 5, 0, 0);
    EXPECT_TRUE(gCalls.empty());
    // Columns 98 to 102: two of the five are visible, which is enough for the whole text to be
    // passed on.
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, 0, 98, 10, 5, 5, 0, 0);
    ASSERT_EQ(Slots(), std::vector<std::string>{"text"});
    EXPECT_EQ(gCalls[0].fRect.fWidth, 5) << "text is passed uncut";

    gCalls.clear();
    // Covers columns -10 to 19 and rows 90 to 119, so the view cuts ten columns off the left and
    // twenty rows off the bottom.
    const TRect overhang{-10, 90, 30, 30};
    TBrowserPane_FillRect(fPane, nullptr, &overhang, 0);
    TBrowserPane_DrawImage(fPane, nullptr, nullptr, &overhang, 2, 3);
    ASSERT_EQ(Slots(), (std::vector<std::string>{"fill", "image"}));
    const TRect cut{0, 90, 20, 10};
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &cut));
    // Ten columns are cut from the left, so the source x goes from 2 to 2 + 10 = 12. The cut at
    // the bottom does not move the origin, so y stays 3.
    EXPECT_EQ(gCalls[1].fA, 12) << "the source moves by the cut";
    EXPECT_EQ(gCalls[1].fB, 3);
}

TEST_F(PaneDisplayTest, ShiftJISTextAsksForItsPictogramsInTheirOwnColours)
{
    struct Row {
        const char* fName;
        int32_t fCharset;
        uint32_t fColor, fPassed;
    };
    // For Shift_JIS a colour whose high byte is 0 gets 0x01 there: 0x123456 becomes 0x01123456,
    // and black, which is 0, becomes the bare pictogram constant. A high byte that is already set
    // is kept, and the other two charsets pass their colour unchanged.
    const Row rows[] = {
        {"Shift_JIS", TOVA_CHARSET_SHIFT_JIS, 0x123456, 0x01123456},
        {"black Shift_JIS", TOVA_CHARSET_SHIFT_JIS, 0, kAWSColor_Pictograms},
        {"white Shift_JIS", TOVA_CHARSET_SHIFT_JIS, 0xFFFFFF, 0x01FFFFFF},
        {"a colour that already has its high byte", TOVA_CHARSET_SHIFT_JIS, 0x02000010, 0x02000010},
        {"ISO-8859-1", TOVA_CHARSET_ISO_8859_1, 0x123456, 0x123456},
        {"UTF-8", TOVA_CHARSET_UTF_8, 0x123456, 0x123456},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        gCalls.clear();
        TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, row.fCharset, 10, 10, 5, 5, row.fColor, 0);
        ASSERT_EQ(Slots(), std::vector<std::string>{"text"});
        // The recorder keeps the colour as a signed number; the cast back gives the unsigned value
        // the row is written in.
        EXPECT_EQ(uint32_t(gCalls[0].fA), row.fPassed);
    }
    gCalls.clear();
    // The none colour has to be recognised for this charset as well, or marking it for pictograms
    // could turn it into a colour that is drawn.
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, TOVA_CHARSET_SHIFT_JIS, 10, 10, 5, 5, kAWSColor_None, 0);
    EXPECT_TRUE(gCalls.empty()) << "the none colour still draws nothing";
}

TEST_F(PaneDisplayTest, PixelMapsNeedASizeAndMoveTheirSourceAgainstTheCut)
{
    TWWWPixelMap map{};
    // Only the width is set, so the height is still 0 and the first call must be dropped although
    // its rectangle is partly visible.
    map.fWidth = 8;
    const TRect overhang{-10, 90, 30, 30}, outside{0, 100, 5, 5};
    TBrowserPane_DrawPixelMapAt(fPane, nullptr, &map, &overhang, 2, 3, 0, 0);
    EXPECT_TRUE(gCalls.empty()) << "no height";
    map.fHeight = 8;
    // This rectangle starts at row 100, the first one below the view. The map now has both sizes,
    // so the place alone stops the call.
    TBrowserPane_DrawPixelMapAt(fPane, nullptr, &map, &outside, 0, 0, 0, 0);
    TBrowserPane_DrawPixelMapAt(fPane, nullptr, &map, &overhang, 2, 3, 0, 0);
    ASSERT_EQ(Slots(), std::vector<std::string>{"pixelmap"});
    const TRect cut{0, 90, 20, 10};
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &cut));
    // The same cut of ten columns gives 2 - 10 = -8 here, where DrawImage gave 12. The two slots
    // take their source offset with opposite signs, so their cutting code can't be shared as it
    // stands.
    EXPECT_EQ(gCalls[0].fA, -8) << "the source moves the other way";
    EXPECT_EQ(gCalls[0].fB, 3);

    gCalls.clear();
    // A frame is dropped when it lies wholly outside, but one that is partly visible keeps its
    // full rectangle, since a cut one would put an edge where the frame has none.
    TBrowserPane_DrawFrame(fPane, nullptr, &outside, 0, 0);
    TBrowserPane_DrawFrame(fPane, nullptr, &overhang, 0, 0);
    ASSERT_EQ(Slots(), std::vector<std::string>{"frame"});
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &overhang)) << "passed uncut";
}

TEST_F(PaneDisplayTest, OutlinesNeedAWidthAndMayLieTheirWidthOutside)
{
    // An outline may reach its width beyond the rectangle. With width 3, the one at column 102
    // reaches back to 99, the last visible column, and is passed; the one at 104 reaches only to
    // 101 and is dropped.
    const TRect visible{10, 10, 20, 20}, justOutside{102, 10, 20, 20}, farOutside{104, 10, 20, 20};
    TBrowserPane_DrawOutline(fPane, nullptr, &visible, 0);
    EXPECT_TRUE(gCalls.empty()) << "width 0 is never drawn";
    TBrowserPane_DrawOutline(fPane, nullptr, &justOutside, 3);
    TBrowserPane_DrawOutline(fPane, nullptr, &farOutside, 3);
    ASSERT_EQ(Slots(), std::vector<std::string>{"outline"});
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &justOutside)) << "passed ungrown";
}

TEST_F(PaneDisplayTest, ScrollsShorterThanTheRectangleOnly)
{
    const TRect rect{0, 0, 50, 40};
    // A move by the full width of 50, or by the full height of 40 in the next call, leaves no
    // pixel of the rectangle to carry over. The sign makes no difference.
    TBrowserPane_ScrollRect(fPane, nullptr, &rect, 50, 0);
    TBrowserPane_ScrollRect(fPane, nullptr, &rect, 0, -40);
    EXPECT_TRUE(gCalls.empty()) << "a scroll of the whole width is not passed on";
    // One less each way, 49 of 50 and 39 of 40, still leaves a single pixel to move, so the scroll
    // is passed on.
    TBrowserPane_ScrollRect(fPane, nullptr, &rect, -49, 39);
    EXPECT_EQ(Slots(), std::vector<std::string>{"scroll"});
}

TEST_F(PaneDisplayTest, ClipIsTheViewPartAndRepaintsWaitForTheHold)
{
    // Reaches past the view on all four sides, so the part the pane keeps as its clip is the view
    // itself.
    const TRect large{-50, -50, 300, 300};
    TBrowserPane_SetClipRect(fPane, nullptr, &large);
    EXPECT_TRUE(TRect_IsEqual(TBrowserPane_ClipRect(fPane), &fPane->fViewRect));
    ASSERT_EQ(Slots(), std::vector<std::string>{"clip"});
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &large)) << "the display gets the whole rectangle";

    gCalls.clear();
    const TRect outside{200, 0, 10, 10}, inside{10, 10, 10, 10};
    // The rectangle lies outside the view, so it is dropped and leaves no repaint due; the update
    // after it therefore has nothing to pass on either.
    TBrowserPane_InvalidateRect(fPane, &outside);
    TBrowserPane_UpdateDisplay(fPane);
    EXPECT_TRUE(gCalls.empty());
    // The +1 here and the -1 below open and close the hold. While it lasts, invalidations still go
    // to the display and only the update is kept back.
    TBrowserPane_HoldPaint(fPane, 1);
    TBrowserPane_InvalidateRect(fPane, &inside);
    TBrowserPane_UpdateDisplay(fPane);
    EXPECT_EQ(Slots(), std::vector<std::string>{"invalidate"}) << "held";
    TBrowserPane_HoldPaint(fPane, -1);
    // The held repaint is still due, so the first update goes through. It settles the debt, and
    // the second one finds nothing to do.
    TBrowserPane_UpdateDisplay(fPane);
    TBrowserPane_UpdateDisplay(fPane);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"invalidate", "update"})) << "once after the hold";
}

// A paint leaves the pane's clip at the last box it narrowed to (a marquee's
// box): what changes beside it afterwards must still be drawn again.
TEST_F(PaneDisplayTest, InvalidationIsCutToTheViewNotToTheClipLeftByAPaint)
{
    // The clip is rows 20 to 29. The first row of the table ends at row 11, so it would be lost if
    // invalidation were cut to the clip instead of the view.
    const TRect narrowed{0, 20, 100, 10};
    TBrowserPane_SetClipRect(fPane, nullptr, &narrowed);
    // Setting the clip has itself recorded a call, which must not count.
    gCalls.clear();
    const struct {
        const char* fName;
        TRect fRect, fCut;  // an empty cut: nothing reaches the display
    } rows[] = {
        {"beside the clip", {0, 0, 18, 12}, {0, 0, 18, 12}},
        {"across the view's edge", {90, 95, 20, 20}, {90, 95, 10, 5}},
        {"of no width, in the view", {10, 10, 0, 12}, {}},
    };
    // In the second row, columns 90 to 109 and rows 95 to 114 keep only what is below 100, which
    // leaves 10 by 5. The third lies inside the view but has no width, so nothing is sent.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        gCalls.clear();
        TBrowserPane_InvalidateRect(fPane, &row.fRect);
        if (TRect_IsEmpty(&row.fCut)) {
            EXPECT_TRUE(gCalls.empty());
            continue;
        }
        ASSERT_EQ(Slots(), std::vector<std::string>{"invalidate"});
        EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &row.fCut));
    }
}

// What a slot was called with: its number, the first word and up to three values.
struct SlotCall {
    int32_t fSlot;
    intptr_t fFirst;
    // Values a recorder has no use for stay 0 and are compared like the others, so an expected
    // entry has to give them as 0 too.
    intptr_t fValues[3];
    bool operator==(const SlotCall&) const = default;
};
// SetUp does not empty this list; the test that uses it does so before its first call.
std::vector<SlotCall> gSlotCalls;
intptr_t Word(const void* p) { return reinterpret_cast<intptr_t>(p); }

// A font made for a pane with a view plate is registered with the plate
// with the values it was made from, and forgotten before it goes.
TEST_F(PaneDisplayTest, FontsOfAViewPlateAreRegisteredAfterTheMakingAndForgottenBeforeTheRelease)
{
    // A lambda turns into a plain function pointer only if it captures nothing, and a static can
    // be used without a capture. It outlives the test body, so it is cleared first in case the
    // test is run again in the same process.
    static std::vector<std::string> calls;
    calls.clear();
    fDisplay.fWords[kAWSSlot_CreateFont] = reinterpret_cast<void*>(
        +[](void*, const void*, int32_t, const char*, const void*, intptr_t) -> void* {
            calls.push_back("make");
            // A made-up font, handed on but not followed. It is 240 in decimal, which is how it
            // shows in the recorded strings.
            return reinterpret_cast<void*>(0xF0);
        });
    fDisplay.fWords[kAWSSlot_DisposeFont] = reinterpret_cast<void*>(+[](void*) { calls.push_back("release"); });
    static const TBrowserPlateFontProcs procs = {
        [](tova_handle plate, void* font, const void*, int32_t size, const char* name, const void*,
           intptr_t extra) -> tova_bool {
            calls.push_back("register " + std::to_string(plate.fId) + " " + std::to_string(Word(font)) + " " +
                            std::to_string(size) + " " + name + " " + std::to_string(extra));
            // Refuses each font, so the test also shows that a refusal does not cost the caller
            // the font.
            return tova_false;
        },
        [](tova_handle plate, void* font) {
            calls.push_back("unregister " + std::to_string(plate.fId) + " " + std::to_string(Word(font)));
        },
    };
    fBrowser.fPlateFontProcs = &procs;
    // The pane has no plate yet, so neither registration procedure may be called for this font.
    void* font = TBrowserPane_NewFont(fPane, nullptr, 12, "x", nullptr, 3);
    EXPECT_EQ(Word(font), 0xF0) << "made without a plate";
    TBrowserPane_DeleteFont(fPane, font);
    fPane->fPlate = tova_handle{77};
    font = TBrowserPane_NewFont(fPane, nullptr, 12, "x", nullptr, 3);
    EXPECT_EQ(Word(font), 0xF0) << "a refused registration keeps the font";
    TBrowserPane_DeleteFont(fPane, font);
    // The first two entries belong to the pane without a plate. With one, registering comes after
    // the making, because it needs the finished font, and unregistering comes before the release,
    // so the plate is not left with a font that is gone. The refused font is unregistered all the
    // same.
    EXPECT_EQ(calls, (std::vector<std::string>{"make", "release", "make", "register 77 240 12 x 3", "unregister 77 240",
                                               "release"}));
}

TEST_F(PaneDisplayTest, TheOtherWrappersPassThePlateAndTheirArgumentsOn)
{
    void** w = fDisplay.fWords;
    // The plus turns a lambda without captures into a function pointer, which the cast needs. A
    // lambda that captures would not compile here, so the recorders write to the global list.
    auto set = [w](int32_t slot, auto proc) { w[slot] = reinterpret_cast<void*>(+proc); };
    set(kAWSSlot_CreateFont, [](void* t, const void*, int32_t size, const char*, const void*, intptr_t extra) -> void* {
        gSlotCalls.push_back({kAWSSlot_CreateFont, Word(t), {size, extra, 0}});
        return reinterpret_cast<void*>(0xF0);
    });
    set(kAWSSlot_DisposeFont, [](void* font) { gSlotCalls.push_back({kAWSSlot_DisposeFont, Word(font), {}}); });
    set(kAWSSlot_GetTextWidth, [](void* t, void* font, const char*, int32_t length, int32_t value) -> int32_t {
        gSlotCalls.push_back({kAWSSlot_GetTextWidth, Word(t), {Word(font), length, value}});
        // Six per character makes the answer easy to check: four characters give 24 below.
        return 6 * length;
    });
    set(kAWSSlot_BeginPaint, [](void* t, const TRect* r) -> void* {
        // SaveArea goes through this slot. The 0xA0 it returns must come back as the area in the
        // ScrollPane call of RestoreArea and in the EndPaint call of FreeArea.
        gSlotCalls.push_back({kAWSSlot_BeginPaint, Word(t), {r->fX, r->fWidth, 0}});
        return reinterpret_cast<void*>(0xA0);
    });
    set(kAWSSlot_ScrollPane, [](void* t, void* area, const TRect*, int32_t dx, int32_t dy) {
        gSlotCalls.push_back({kAWSSlot_ScrollPane, Word(t), {Word(area), dx, dy}});
    });
    set(kAWSSlot_EndPaint, [](void* t, void* area) -> int32_t {
        gSlotCalls.push_back({kAWSSlot_EndPaint, Word(t), {Word(area), 0, 0}});
        return 1;
    });
    set(kAWSSlot_GetContentSize, [](void* t, int32_t* width, int32_t* height) {
        gSlotCalls.push_back({kAWSSlot_GetContentSize, Word(t), {}});
        *width = 240;
        *height = 300;
    });
    set(kAWSSlot_SetScrollBarRange, [](void* t, int32_t bar, int32_t position, int32_t page, int32_t) {
        gSlotCalls.push_back({kAWSSlot_SetScrollBarRange, Word(t), {bar, position, page}});
    });
    set(kAWSSlot_CancelFrameSetSchema, [](void* window, void* frame, void*) {
        gSlotCalls.push_back({kAWSSlot_CancelFrameSetSchema, Word(window), {Word(frame), 0, 0}});
    });
    set(kAWSSlot_DestroyPane, [](void* frame, void* view) {
        gSlotCalls.push_back({kAWSSlot_DestroyPane, Word(frame), {Word(view), 0, 0}});
    });
    set(kAWSSlot_ShowPane, [](void* t, void*, void*, int32_t show) {
        gSlotCalls.push_back({kAWSSlot_ShowPane, Word(t), {show, 0, 0}});
    });
    set(kAWSSlot_ResizePane, [](void* t, void*, int32_t width, int32_t height) {
        gSlotCalls.push_back({kAWSSlot_ResizePane, Word(t), {width, height, 0}});
    });
    set(kAWSSlot_SetCursor, [](void* t, void* window, const TAWSCursorRequest* cursor) -> int32_t {
        gSlotCalls.push_back({kAWSSlot_SetCursor, Word(t), {Word(window), cursor->fShape, 0}});
        return 1;
    });
    set(kAWSSlot_SetControlProperty, [](void* widget, TPWSAttribute*) -> int32_t {
        gSlotCalls.push_back({kAWSSlot_SetControlProperty, Word(widget), {}});
        return 1;
    });
    // Both slots share one recorder. It can't capture which slot it stands in, so it records -1,
    // and the two calls are told apart by their order and values.
    for (int32_t slot : {kAWSSlot_Option46, kAWSSlot_Option48})
        set(slot, [](void* widget, intptr_t a, intptr_t b, intptr_t c) -> intptr_t {
            gSlotCalls.push_back({-1, Word(widget), {a, b, c}});
            return 0;
        });
    set(kAWSSlot_PaneOperation66, [](void* t, intptr_t a, intptr_t b, intptr_t, intptr_t, intptr_t, intptr_t) -> intptr_t {
        // Only the first two of the six forwarded values are kept, so the test does not check the
        // other four.
        gSlotCalls.push_back({kAWSSlot_PaneOperation66, Word(t), {a, b, 0}});
        return 7;
    });
    set(kAWSSlot_CreatePane, [](void* holder, void* parent, int32_t* word, void** plate) -> int32_t {
        // The parent is recorded as the first word although the slot takes the holder first.
        gSlotCalls.push_back({kAWSSlot_CreatePane, Word(parent), {Word(holder), 0, 0}});
        *word = 5;
        *plate = reinterpret_cast<void*>(0x88);
        return 1;
    });
    // Each pointer gets its own number, so an entry shows which one the slot received: 77 is the
    // pane's plate, 0x55 the host's window object, 0x66 a frame plate and 0x99 a widget.
    fPane->fPlate = tova_handle{77};
    fWindow.fHostWindowObject = reinterpret_cast<void*>(0x55);
    gSlotCalls.clear();

    EXPECT_EQ(Word(TBrowserPane_NewFont(fPane, nullptr, 12, "x", nullptr, 3)), 0xF0);
    TBrowserPane_DeleteFont(fPane, reinterpret_cast<void*>(0xF0));
    EXPECT_EQ(TBrowserPane_TextWidth(fPane, reinterpret_cast<void*>(0xF0), "abcd", 4, 2), 24);
    const TRect area{5, 0, 50, 20};
    void* saved = TBrowserPane_SaveArea(fPane, &area);
    TBrowserPane_RestoreArea(fPane, saved, &area, 0, -8);
    TBrowserPane_FreeArea(fPane, saved);
    int32_t width = 0, height = 0;
    TBrowserPane_ViewSize(fPane, &width, &height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 300);
    // Both variables still hold 240 and 300 from the call before, so a sum of 0 shows that the
    // wrapper clears its results when the slot is empty.
    TBrowserPane_AWSScrollBarSize(fPane, &width, &height);
    EXPECT_EQ(width + height, 0) << "an empty slot answers nothing";
    // The recorder keeps the bar, the position and the page; the last number, 900, is not checked.
    TBrowserPane_SetScrollBar(fPane, 256, 40, 100, 900);
    TBrowserPane_CancelFrameSetSchema(fPane);  // no frameset: nothing
    TBrowserPane_ChangeFlags(fPane, TOVA_PANE_FRAMESET, 0);
    TBrowserPane_CancelFrameSetSchema(fPane);
    // Until the pane has the flag for its own frame plate, the slot gets nil instead of 0x66.
    // After the flag is set the same call passes 0x66. The pane's plate, 77, goes along both
    // times.
    TBrowserPane_AWSDestroyPane(fPane, reinterpret_cast<void*>(0x66));  // no frame plate of its own
    TBrowserPane_ChangeFlags(fPane, TOVA_PANE_OWN_FRAME_PLATE, 0);
    TBrowserPane_AWSDestroyPane(fPane, reinterpret_cast<void*>(0x66));
    TBrowserPane_AWSShowPane(fPane, nullptr, tova_false);
    TBrowserPane_AWSResizePane(fPane, 120, 80);
    TAWSCursorRequest cursor{3, -1, {0, 0, 0}, 0};
    EXPECT_EQ(TBrowserPane_SetCursor(fPane, &cursor), 1);
    TPWSAttribute checked{PWS_ATTR_CHECKED, {1}};
    EXPECT_EQ(TBrowserPane_SetWidgetProperty(fPane, reinterpret_cast<void*>(0x99), &checked), 1);
    // The same three arguments go to both slots, but slot 46 is expected to receive 0 as the
    // third, while slot 48 receives the 3.
    TBrowserPane_AWSOptionOperation(fPane, kAWSSlot_Option46, reinterpret_cast<void*>(0x99), 1, 2, 3);
    TBrowserPane_AWSOptionOperation(fPane, kAWSSlot_Option48, reinterpret_cast<void*>(0x99), 1, 2, 3);
    const intptr_t values[6] = {4, 5, 6, 7, 8, 9};
    EXPECT_EQ(TBrowserPane_AWSForward(fPane, kAWSSlot_PaneOperation66, values), 7);
    EXPECT_EQ(TBrowserPane_AWSForward(fPane, 28, values), 0) << "an empty slot";
    int32_t paneWord = 0;
    void* plate = nullptr;
    EXPECT_EQ(TBrowserPane_AWSCreatePane(fPane, reinterpret_cast<void*>(0x44), &paneWord, &plate), 1);
    EXPECT_EQ(Word(plate), 0x88);
    EXPECT_EQ(paneWord, 5);
    // Starts as something other than nil, so that the nil found afterwards must have been written
    // by the wrapper.
    void* holder = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(TBrowserPane_AWSCreateInlineFramePane(fPane, &holder, &plate), 0) << "an empty slot makes none";
    EXPECT_EQ(holder, nullptr);

    // In the order of the calls above. Those that must not reach the display have no entry:
    // cancelling without a frameset, and the wrappers whose slot is empty.
    const std::vector<SlotCall> expected = {
        {kAWSSlot_CreateFont, 77, {12, 3, 0}},
        {kAWSSlot_DisposeFont, 0xF0, {}},
        {kAWSSlot_GetTextWidth, 77, {0xF0, 4, 2}},
        {kAWSSlot_BeginPaint, 77, {5, 50, 0}},
        {kAWSSlot_ScrollPane, 77, {0xA0, 0, -8}},
        {kAWSSlot_EndPaint, 77, {0xA0, 0, 0}},
        {kAWSSlot_GetContentSize, 77, {}},
        {kAWSSlot_SetScrollBarRange, 77, {256, 40, 100}},
        {kAWSSlot_CancelFrameSetSchema, 0x55, {77, 0, 0}},
        {kAWSSlot_DestroyPane, 0, {77, 0, 0}},
        {kAWSSlot_DestroyPane, 0x66, {77, 0, 0}},
        {kAWSSlot_ShowPane, 77, {0, 0, 0}},
        {kAWSSlot_ResizePane, 77, {120, 80, 0}},
        {kAWSSlot_SetCursor, 77, {0x55, 3, 0}},
        {kAWSSlot_SetControlProperty, 0x99, {}},
        {-1, 0x99, {1, 2, 0}},
        {-1, 0x99, {1, 2, 3}},
        {kAWSSlot_PaneOperation66, 77, {4, 5, 0}},
        {kAWSSlot_CreatePane, 77, {0x44, 0, 0}},
    };
    // The loop indexes both lists by the expected length, so a difference in size has to end the
    // test here.
    ASSERT_EQ(gSlotCalls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gSlotCalls[i], expected[i]);
    }
}

// A display word is looked up, never read: it names the pane whose plate
// or host pane it is, and a word of none (nil included, though a pane
// without either has nil for its word) names no pane.
TEST_F(PaneDisplayTest, ADisplayWordNamesThePaneItStandsFor)
{
    // The lookup starts from the browser's list of windows, which SetUp leaves empty; without this
    // line no word would find a pane.
    fBrowser.fWindows = &fWindow;
    TBrowserPane plated{}, hosted{};
    int host = 0;
    plated.fWindow = hosted.fWindow = &fWindow;
    plated.fPlate = tova_handle{5};
    hosted.fHostPane = &host;
    // The root pane gets both as children, the second as sibling of the first, so the search has
    // to go down and then across. The root has neither a plate nor a host pane, which makes it the
    // pane that nil could wrongly match.
    fPane->fFirstChild = &plated;
    plated.fNextSibling = &hosted;
    int other = 0;
    const struct {
        const char* name;
        const void* word;
        const TBrowserPane* pane;
    } rows[] = {
        {"a plate", reinterpret_cast<void*>(uintptr_t(5)), &plated},
        {"a host pane", &host, &hosted},
        {"nil", nullptr, nullptr},
        {"a word of no pane", &other, nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TBrowser_PaneOfDisplayWord(&fBrowser, row.word), row.pane) << row.name;
    EXPECT_EQ(TBrowser_PaneOfDisplayWord(nullptr, &host), nullptr);
    // The two child panes are locals and the window outlives them, so the links are undone before
    // they go.
    fPane->fFirstChild = nullptr;
    fBrowser.fWindows = nullptr;
}

// The bars' words of a window of the first device are those of the record
// the core was given over it (the toolkit's, where the host wraps them); a
// window of another device keeps its own device's.
TEST_F(PaneDisplayTest, TheBarsOfTheFirstDeviceGoThroughTheCoresRecord)
{
    static std::vector<std::string> calls;
    calls.clear();
    // Sized by the last slot number plus one, so each slot up to that one has a place. Those not
    // filled below are nil.
    void* core[kAWSSlot_PaneOperation68 + 1] = {};
    core[kAWSSlot_SetScrollBarRange] =
        reinterpret_cast<void*>(+[](void*, int32_t, int32_t, int32_t, int32_t) { calls.push_back("core set"); });
    core[kAWSSlot_SetScrollBarMode] =
        reinterpret_cast<void*>(+[](void*, int32_t, int32_t) { calls.push_back("core show"); });
    fDisplay.fWords[kAWSSlot_SetScrollBarRange] =
        reinterpret_cast<void*>(+[](void*, int32_t, int32_t, int32_t, int32_t) { calls.push_back("device set"); });
    // No core record has been given yet, so the first device's bars still use the device's own
    // slot.
    TBrowserPane_SetScrollBar(fPane, 256, 0, 10, 20);
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, core);
    TBrowserPane_SetScrollBar(fPane, 256, 0, 10, 20);
    TBrowserPane_SetScrollBarMode(fPane, 256, 1);
    // The same table now also serves as device 1. The core's record is still set, so a return to
    // "device set" shows that it counts for device 0 only.
    fBrowser.fAWSDisplay[1] = &fDisplay;
    fWindow.fDisplayDevice = 1;
    TBrowserPane_SetScrollBar(fPane, 256, 0, 10, 20);
    // A pane with no window has no device to go to; the call must return without recording
    // anything.
    TBrowserPane lone{};
    TBrowserPane_SetScrollBar(&lone, 256, 0, 10, 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"device set", "core set", "core show", "device set"}));
    // The record is a local array, so the browser must let go of it before the test returns. The
    // cast gives the null the type of the table passed above.
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
}

}  // namespace
