// The glue's layout: zoom settings, the three layouts over real documents,
// and points mapped between page space and the layout.
#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin.h"
#include "tova_docjoin_glue_support.h"

// Rectangles compared and printed whole.
static bool operator==(const TRect& a, const TRect& b)
{
    return a.fX == b.fX && a.fY == b.fY && a.fWidth == b.fWidth && a.fHeight == b.fHeight;
}

static std::ostream& operator<<(std::ostream& out, const TRect& r)
{
    return out << r.fX << "," << r.fY << " " << r.fWidth << "x" << r.fHeight;
}

namespace tova2 {
namespace {

// The document is closed before the base class's TearDown runs, so whatever the base checks there
// finds the handle, the cache and the library start already given back.
class DocJoinLayoutTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        // Close nulls its pointers and clears its flag, so the second Close from fDoc's destructor
        // finds nothing to free.
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    TRect Rect(int32_t page)
    {
        TRect r{};
        TDocJoin_PageRect(fDoc.fHandle, page, &r);
        return r;
    }
    GlueTestDocument fDoc;
};

TEST_F(DocJoinLayoutTest, ScaleZoomAndRotationSettingsAreClamped)
{
    ASSERT_TRUE(fDoc.Open({"/MediaBox[0 0 100 100]"}, 100, 100, 10));
    TDocJoin* h = fDoc.fHandle;
    struct Case {
        int32_t percent;
        int32_t scale;
        int32_t back;
    };
    // Scales are 16.16 fixed point: 150 percent is 1.5 * 65536 = 98304. The low limit is 2
    // percent, 1310.72 cut to 1310, and reading it back gives 2 and not 1, so the way back does
    // not truncate. The high limit is 1000 percent, 10 * 65536 = 0xA0000.
    const Case scales[] = {{1, 1310, 2}, {100, 0x10000, 100}, {150, 98304, 150}, {5000, 0xA0000, 1000}, {-20, 1310, 2}};
    for (const Case& c : scales) {
        // Set to a fitting mode before each call, so the check for the fixed mode shows that
        // SetScale itself switches it.
        h->fZoomType = TOVA_DOCJOIN_ZOOM_FIT_PAGE;
        EXPECT_TRUE(TDocJoin_SetScale(h, c.percent));
        EXPECT_EQ(h->fScale, c.scale) << c.percent;
        EXPECT_EQ(h->fZoomType, TOVA_DOCJOIN_ZOOM_FIXED);
        EXPECT_EQ(TDocJoin_Scale(h), c.back) << c.percent;
    }
    // The maximum is clamped as well: 2000000 percent stops at 10000 * 65536, which is 1000000
    // percent, and 0 rises to the 2 percent floor.
    TDocJoin_SetMaxScale(h, 2000000);
    EXPECT_EQ(h->fMaxScale, 655360000);
    TDocJoin_SetMaxScale(h, 0);
    EXPECT_EQ(h->fMaxScale, 1310);
    TDocJoin_SetMaxScale(h, 300);
    // The asked scale of 4.0 is cut to the maximum of 3.0 set just before, 3 * 65536 = 196608.
    TDocJoin_SetZoom(h, TOVA_DOCJOIN_ZOOM_FIT_WIDTH, 0x40000);
    EXPECT_EQ(h->fScale, 196608);
    EXPECT_EQ(h->fZoomType, TOVA_DOCJOIN_ZOOM_FIT_WIDTH);
    // Changing the zoom type alone puts the scale back to 100 percent; the fitted scale comes
    // later, from a layout.
    TDocJoin_SetZoomType(h, TOVA_DOCJOIN_ZOOM_FIT_HEIGHT);
    EXPECT_EQ(h->fScale, 0x10000);
    // Angles are brought into 0 to 359 by whole turns: -90 + 360 = 270 and 719 - 360 = 359. An
    // angle that is no quarter turn, such as 45, is stored as given.
    const int32_t turns[][2] = {{-90, 270}, {450, 90}, {45, 45}, {-360, 0}, {719, 359}};
    for (const auto& t : turns) {
        TDocJoin_SetRotation(h, t[0]);
        EXPECT_EQ(TDocJoin_Rotation(h), t[1]) << t[0];
    }
}

TEST_F(DocJoinLayoutTest, TheColumnTakesTheSmallestPageScaleForAllPages)
{
    ASSERT_TRUE(fDoc.Open({"/MediaBox[0 0 200 300]", "/MediaBox[0 0 400 300]"}, 300, 400, 10));
    // The zoom type is set before the layout because the layout works out the fitting scale and
    // writes it to fScale.
    TDocJoin_SetZoomType(fDoc.fHandle, TOVA_DOCJOIN_ZOOM_FIT_WIDTH);
    ASSERT_EQ(TDocJoin_LayoutContinuous(fDoc.fHandle), 0);
    EXPECT_TRUE(TDocJoin_Flag(fDoc.fHandle) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
    // The wide page fits 279 pixels into 400 points: both pages take 0.6975.
    EXPECT_EQ(fDoc.fHandle->fScale, 279 * 65536 / 400);
    // At 0.6975 the page is 139.5 by 209.25, and both sides round up to 140 by 210. It is centred
    // across the device at (300 - 140) / 2 = 80, below one gutter.
    EXPECT_EQ(Rect(0), (TRect{80, 10, 140, 210}));
    // The second page starts at 10 + 210 + 10 = 230, and a last gutter below it makes the layout
    // 230 + 210 + 10 = 450 high.
    EXPECT_EQ(Rect(1), (TRect{10, 230, 279, 210}));
    int32_t w = 0, h = 0, first = -1, end = -1;
    TDocJoin_LayoutSize(fDoc.fHandle, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 450);
    // The range is half open: end is one past the last page laid out.
    TDocJoin_LayoutPageRange(fDoc.fHandle, &first, &end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 2);
    TRect reference{};
    TDocJoin_ReferencePageRect(fDoc.fHandle, &reference);
    EXPECT_EQ(reference, Rect(0));
    // A page without a layout entry answers a 1 by 1 rectangle at the origin and not an empty one.
    EXPECT_EQ(Rect(2), (TRect{0, 0, 1, 1}));
}

TEST_F(DocJoinLayoutTest, TheFacingSpreadHoldsTheCurrentPage)
{
    const std::vector<std::string> five(5, "/MediaBox[0 0 100 100]");
    ASSERT_TRUE(fDoc.Open(five, 500, 200, 10));
    struct Case {
        int32_t current;
        int32_t first, end;
        std::vector<int32_t> xs;
    };
    // Page 0 stands in the right-hand slot; the row is centred on the device.
    const Case cases[] = {{0, 0, 1, {255}}, {3, 3, 5, {145, 255}}, {4, 3, 5, {145, 255}}, {1, 1, 3, {145, 255}}};
    for (const Case& c : cases) {
        // The current page is set first, since the layout picks its spread from it: page 0 alone,
        // then 1 with 2, then 3 with 4.
        ASSERT_TRUE(TDocJoin_SetCurrentPage(fDoc.fHandle, c.current));
        ASSERT_EQ(TDocJoin_LayoutFacing(fDoc.fHandle), 0);
        int32_t first = -1, end = -1;
        TDocJoin_LayoutPageRange(fDoc.fHandle, &first, &end);
        EXPECT_EQ(first, c.first) << c.current;
        EXPECT_EQ(end, c.end) << c.current;
        // Two pages and the gutter between them take 210 pixels, so the left one starts at (500 -
        // 210) / 2 = 145 and the right one at 145 + 100 + 10 = 255. Down the device, (200 - 100) /
        // 2 = 50.
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(Rect(first + int32_t(i)), (TRect{c.xs[i], 50, 100, 100})) << c.current;
        // For page 0 this asks about page -1, which must be answered with false as well.
        EXPECT_FALSE(TDocJoin_PageInLayout(fDoc.fHandle, first - 1));
        EXPECT_FALSE(TDocJoin_PageInLayout(fDoc.fHandle, end));
    }
    // A row taller than the device: the pages with their gutters set its height.
    TDocJoin_SetDeviceSize(fDoc.fHandle, 500, 50);
    // The last case left page 1 current, so this lays out pages 1 and 2 again, now 100 + 2 * 10 =
    // 120 high on a device of 50. The row starts at the gutter and is not centred to a negative
    // position.
    ASSERT_EQ(TDocJoin_LayoutFacing(fDoc.fHandle), 0);
    EXPECT_EQ(Rect(1).fY, 10);
    int32_t height = 0;
    // Either size may be left out by passing null.
    TDocJoin_LayoutSize(fDoc.fHandle, nullptr, &height);
    EXPECT_EQ(height, 120);
}

TEST_F(DocJoinLayoutTest, ATurnedPageMapsItsBoxOntoItsRectangle)
{
    ASSERT_TRUE(fDoc.Open({"/MediaBox[0 0 200 300]"}, 100, 100, 10));
    TDocJoin* h = fDoc.fHandle;
    struct Case {
        int32_t degrees;
        TRect rect;
        int32_t corner[2];  // where the page's lower-left corner lands
    };
    // Page space has y upwards and the layout has it downwards, so at 0 degrees the lower-left
    // corner lands at the bottom, 10 + 300 = 310. Clockwise quarter turns take it to the top left,
    // the top right and the bottom right. 45 degrees is laid out like 0.
    const Case cases[] = {{0, {10, 10, 200, 300}, {10, 310}},
                          {90, {10, 10, 300, 200}, {10, 10}},
                          {180, {10, 10, 200, 300}, {210, 10}},
                          {270, {10, 10, 300, 200}, {310, 210}},
                          {45, {10, 10, 200, 300}, {10, 310}}};
    for (const Case& c : cases) {
        TDocJoin_SetRotation(h, c.degrees);
        TDocJoin_LayoutSinglePage(h);
        ASSERT_TRUE(TDocJoin_Flag(h) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
        EXPECT_EQ(Rect(0), c.rect) << c.degrees;
        const TRect box{0, 0, 200, 300};
        TRect mapped{};
        TDocJoin_MapPageRectToPageViewRect(h, 0, &box, &mapped);
        EXPECT_EQ(mapped, c.rect) << c.degrees;
        int32_t x = 0, y = 0;
        TDocJoin_MapPagePointToPageViewPoint(h, 0, &x, &y);
        EXPECT_EQ(x, c.corner[0]) << c.degrees;
        EXPECT_EQ(y, c.corner[1]) << c.degrees;
        // The point is mapped in place, so x and y still hold the view position and must come back
        // to the page's origin.
        TDocJoin_MapPageViewPointToPagePoint(h, 0, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}

TEST_F(DocJoinLayoutTest, PointsRoundToTheNearestPixelAtAScale)
{
    ASSERT_TRUE(fDoc.Open({"/MediaBox[0 0 100 100]"}, 10, 10, 0));
    TDocJoin_SetScale(fDoc.fHandle, 150);
    TDocJoin_LayoutSinglePage(fDoc.fHandle);
    EXPECT_EQ(Rect(0), (TRect{0, 0, 150, 150}));
    // Each y is 100 - x, so after the flip both coordinates fall on the same half pixel. 4.5 is
    // the telling one: rounding halves to even would give 4, not 5.
    const int32_t points[][4] = {{1, 99, 2, 2}, {3, 97, 5, 5}, {5, 95, 8, 8}};  // 1.5, 4.5, 7.5: up
    for (const auto& p : points) {
        int32_t x = p[0], y = p[1];
        TDocJoin_MapPagePointToPageViewPoint(fDoc.fHandle, 0, &x, &y);
        EXPECT_EQ(x, p[2]) << p[0];
        EXPECT_EQ(y, p[3]) << p[0];
    }
    // Without an entry nothing moves.
    int32_t x = 7, y = 9;
    TDocJoin_MapPagePointToPageViewPoint(fDoc.fHandle, 1, &x, &y);
    TDocJoin_MapPageViewPointToPagePoint(fDoc.fHandle, 1, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(DocJoinLayoutTest, FailedLayoutsLeaveNoLayout)
{
    ASSERT_TRUE(fDoc.Open({"/MediaBox[0 0 100 100]", "/MediaBox[0 0 100 100]"}, 100, 100, 10));
    TDocJoin* h = fDoc.fHandle;
    ASSERT_EQ(TDocJoin_LayoutContinuous(h), 0);
    // A refresh leaves the pages for the next layout to measure again.
    TDocJoin_Refresh(h);
    EXPECT_FALSE(TDocJoin_Flag(h) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
    ASSERT_EQ(TDocJoin_LayoutContinuous(h), 0);
    EXPECT_TRUE(TDocJoin_Flag(h) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
    // A page table short of a page fails the layout and frees the old one.
    h->fPageTableCount = 1;
    EXPECT_EQ(TDocJoin_LayoutContinuous(h), -1);
    EXPECT_FALSE(TDocJoin_Flag(h) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
    // The entry must be gone and not just flagged, or a caller could still read positions from the
    // layout before.
    EXPECT_EQ(TDocJoin_LayoutEntry(h, 0), nullptr);
    EXPECT_EQ(TDocJoin_LayoutFacing(h), -1);
    // The true count goes back first, so that in the runs below a failed allocation is what makes
    // the layout fail.
    h->fPageTableCount = 2;
    // Each run that fails for memory must end as the short page table did, with no valid flag and
    // no entries. The last callback is empty because such a failure leaves nothing to put back.
    Tova2FailEachAllocation([&] { return TDocJoin_LayoutContinuous(h) == 0; },
                            [&] {
                                EXPECT_FALSE(TDocJoin_Flag(h) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
                                EXPECT_EQ(TDocJoin_LayoutEntry(h, 0), nullptr);
                            },
                            [] {});
    // The handle outlives its document: the calls after this must answer -8 or do nothing, and the
    // layout size falls back to 1 by 1.
    TDocJoin_DeleteDoc(h);
    EXPECT_EQ(TDocJoin_LayoutContinuous(h), -8);
    EXPECT_EQ(TDocJoin_LayoutFacing(h), -8);
    TDocJoin_LayoutSinglePage(h);
    EXPECT_FALSE(TDocJoin_Flag(h) & TOVA_DOCJOIN_FLAG_LAYOUT_VALID);
    int32_t w = 0, ht = 0;
    TDocJoin_LayoutSize(h, &w, &ht);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(ht, 1);
}

}  // namespace
}  // namespace tova2
