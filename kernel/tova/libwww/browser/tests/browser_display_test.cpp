// The pane display wrappers' clip guards, over a recording display interface.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libcodec/tova_wwwpixmap.h"

namespace {

struct Call {
    std::string fSlot;
    TRect fRect;
    int32_t fA;
    int32_t fB;
};
std::vector<Call> gCalls;

void DrawText(void*, void*, void*, const char*, int32_t, int32_t, int32_t x, int32_t y, int32_t w, int32_t h,
              uint32_t, int32_t)
{
    gCalls.push_back({"text", {x, y, w, h}, 0, 0});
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
        fBrowser.fAWSDisplay[0] = &fDisplay;
        fWindow.fBrowser = &fBrowser;
        fPane = &fWindow.fRootPane;
        fPane->fWindow = &fWindow;
        const TRect view{0, 0, 100, 100};
        TBrowserPane_SetViewRect(fPane, &view);
        gCalls.clear();
    }
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> slots;
        for (const Call& call : gCalls)
            slots.push_back(call.fSlot);
        return slots;
    }

    TAWSInterface fDisplay{};
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPane* fPane = nullptr;
};

TEST_F(PaneDisplayTest, DrawingOutsideTheClipOrWithTheNoneColourReachesNothing)
{
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, 0, 10, 10, 5, 5, kAWSColor_None, 0);
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, 0, 100, 10, 5, 5, 0, 0);
    EXPECT_TRUE(gCalls.empty());
    TBrowserPane_DrawText(fPane, nullptr, nullptr, "a", 1, 0, 98, 10, 5, 5, 0, 0);
    ASSERT_EQ(Slots(), std::vector<std::string>{"text"});
    EXPECT_EQ(gCalls[0].fRect.fWidth, 5) << "text is passed uncut";

    gCalls.clear();
    const TRect overhang{-10, 90, 30, 30};
    TBrowserPane_FillRect(fPane, nullptr, &overhang, 0);
    TBrowserPane_DrawImage(fPane, nullptr, nullptr, &overhang, 2, 3);
    ASSERT_EQ(Slots(), (std::vector<std::string>{"fill", "image"}));
    const TRect cut{0, 90, 20, 10};
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &cut));
    EXPECT_EQ(gCalls[1].fA, 12) << "the source moves by the cut";
    EXPECT_EQ(gCalls[1].fB, 3);
}

TEST_F(PaneDisplayTest, PixelMapsNeedASizeAndMoveTheirSourceAgainstTheCut)
{
    TWWWPixelMap map{};
    map.fWidth = 8;
    const TRect overhang{-10, 90, 30, 30}, outside{0, 100, 5, 5};
    TBrowserPane_DrawPixelMapAt(fPane, nullptr, &map, &overhang, 2, 3, 0, 0);
    EXPECT_TRUE(gCalls.empty()) << "no height";
    map.fHeight = 8;
    TBrowserPane_DrawPixelMapAt(fPane, nullptr, &map, &outside, 0, 0, 0, 0);
    TBrowserPane_DrawPixelMapAt(fPane, nullptr, &map, &overhang, 2, 3, 0, 0);
    ASSERT_EQ(Slots(), std::vector<std::string>{"pixelmap"});
    const TRect cut{0, 90, 20, 10};
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &cut));
    EXPECT_EQ(gCalls[0].fA, -8) << "the source moves the other way";
    EXPECT_EQ(gCalls[0].fB, 3);

    gCalls.clear();
    TBrowserPane_DrawFrame(fPane, nullptr, &outside, 0, 0);
    TBrowserPane_DrawFrame(fPane, nullptr, &overhang, 0, 0);
    ASSERT_EQ(Slots(), std::vector<std::string>{"frame"});
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &overhang)) << "passed uncut";
}

TEST_F(PaneDisplayTest, OutlinesNeedAWidthAndMayLieTheirWidthOutside)
{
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
    TBrowserPane_ScrollRect(fPane, nullptr, &rect, 50, 0);
    TBrowserPane_ScrollRect(fPane, nullptr, &rect, 0, -40);
    EXPECT_TRUE(gCalls.empty()) << "a scroll of the whole width is not passed on";
    TBrowserPane_ScrollRect(fPane, nullptr, &rect, -49, 39);
    EXPECT_EQ(Slots(), std::vector<std::string>{"scroll"});
}

TEST_F(PaneDisplayTest, ClipIsTheViewPartAndRepaintsWaitForTheHold)
{
    const TRect large{-50, -50, 300, 300};
    TBrowserPane_SetClipRect(fPane, nullptr, &large);
    EXPECT_TRUE(TRect_IsEqual(TBrowserPane_ClipRect(fPane), &fPane->fViewRect));
    ASSERT_EQ(Slots(), std::vector<std::string>{"clip"});
    EXPECT_TRUE(TRect_IsEqual(&gCalls[0].fRect, &large)) << "the display gets the whole rectangle";

    gCalls.clear();
    const TRect outside{200, 0, 10, 10}, inside{10, 10, 10, 10};
    TBrowserPane_InvalidateRect(fPane, &outside);
    TBrowserPane_UpdateDisplay(fPane);
    EXPECT_TRUE(gCalls.empty());
    TBrowserPane_HoldPaint(fPane, 1);
    TBrowserPane_InvalidateRect(fPane, &inside);
    TBrowserPane_UpdateDisplay(fPane);
    EXPECT_EQ(Slots(), std::vector<std::string>{"invalidate"}) << "held";
    TBrowserPane_HoldPaint(fPane, -1);
    TBrowserPane_UpdateDisplay(fPane);
    TBrowserPane_UpdateDisplay(fPane);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"invalidate", "update"})) << "once after the hold";
}

}  // namespace
