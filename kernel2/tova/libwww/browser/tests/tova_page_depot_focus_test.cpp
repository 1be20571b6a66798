// The page depot's focus targets: rectangles and frames, chains, the focus
// after layout, and image maps.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_depot_layout_fake.h"

#include "kernel/generation.h"

using namespace page_depot_fake;

namespace {

// A fixture that turns short calls into depot targets, maps and areas. Item numbers such as 21 or
// 10 are the keys by which a test sets that item's layout answers in gFake.items, so a target and
// its gFake entry have to use the same number.
class FocusTest : public DepotPageTest {
protected:
    // A focusable target in document order with its box at (x, y).
    tova_pix Target(tova_pix item, int32_t x, int32_t y, int32_t tab_index = 0)
    {
        // Element makes the target and Place gives it a box. The tab index needs a read, a change
        // and a write, because ReadEventTarget returns the record by value and a change to t alone
        // would not reach the depot.
        const tova_pix target = Element(item, kDocument, true, TOVA_EVENTTARGET_FOCUSABLE);
        Place(target, x, y);
        TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, target);
        t.fTabIndex = tab_index;
        TPageDepot_WriteEventTarget(fDepot, target, &t);
        return target;
    }
    // Follows one direction's links from its head in fFocusOrder until a nil link. The limit of 20
    // ends the walk if the links form a loop; the result is then 20 entries long and fails the
    // comparison instead of hanging the run.
    std::vector<tova_pix> Walk(int32_t d)
    {
        std::vector<tova_pix> order;
        for (tova_pix pix = fDepot->fFocusOrder[d]; pix && order.size() < 20;
             pix = TPageDepot_ReadEventTarget(fDepot, pix).fLinks[d])
            order.push_back(pix);
        return order;
    }
    // The anchor is made with a nil target, since a map is looked up by its name and has no focus
    // target itself.
    tova_pix Map(const char* name)
    {
        return TPageDepot_AddAnchor(fDepot, name, int32_t(std::strlen(name)), TOVA_DEPOT_ANCHOR_MAP, tova_pix_nil);
    }
    // By default an area has an "href" and no "nohref". Tests pass false for href to get an area
    // that makes no target, and false, true for one that blocks the areas behind it.
    tova_pix Area(tova_pix map, tova_pix item, const char* shape, const char* coords, bool href = true,
                  bool nohref = false)
    {
        return TPageDepot_AddMapArea(fDepot, map, item, shape, int32_t(std::strlen(shape)), coords,
                                     int32_t(std::strlen(coords)), href, nohref);
    }
    // Copies exactly fCoordsLen values, so a comparison with the expected vector checks the stored
    // count as well as the values.
    std::vector<int32_t> Coords(tova_pix area)
    {
        const TDepotMapArea a = TPageDepot_ReadMapArea(fDepot, area);
        return std::vector<int32_t>(a.fCoords, a.fCoords + a.fCoordsLen);
    }
    // Zeroed, so no chain bit and no tab order is set. It has no effect until a test points
    // gTova2DepotSettings at it; later changes to its fields are then seen through that pointer.
    TDepotBrowserSettings fSettings{};
};

// ---- Image maps -------------------------------------------------------------------------------

struct AreaCase {
    // The attribute text as a page would write it, in any case, empty or unknown.
    const char* shape;
    const char* coords;
    // The TOVA_MAPAREA_ kind expected from that text.
    int32_t kind;
    // The coordinates expected after parsing: ordered, clamped, cut or filled up as the kind
    // requires.
    std::vector<int32_t> stored;
};

class AreaTest : public FocusTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaTest, AnAreaKeepsItsShapesCoordinates)
{
    const tova_pix map = Map("m");
    const tova_pix area = Area(map, 1, GetParam().shape, GetParam().coords);
    // Fatal, because the checks below read the record behind this pix.
    ASSERT_NE(area, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadMapArea(fDepot, area).fShape, GetParam().kind);
    EXPECT_EQ(Coords(area), GetParam().stored);
}

// The numbers 1 to n, the parsed counterpart of the text that Values(n) makes.
std::vector<int32_t> Count(int32_t n)
{
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= n; ++i)
        v.push_back(i);
    return v;
}

// The text "1,2,...,n" without a trailing comma; Values(3) gives "1,2,3".
std::string Values(int32_t n)
{
    std::string text;
    for (int32_t i = 1; i <= n; ++i)
        text += (i > 1 ? "," : "") + std::to_string(i);
    return text;
}

// A rectangle's corners are sorted: 30,40,10,20 becomes 10,20,30,40. An empty or unknown shape
// counts as a rectangle, and a default area drops its coordinates. A polygon loses an unpaired
// last value, so seven become six, and two points are filled up to three with the first. Values
// are clamped to 16 bits before sorting: 99999 becomes 32767 and moves to the right edge, while
// -99999 becomes -32768 and stays on top.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AreaTest,
    ::testing::Values(AreaCase{"rect", "30, 40, 10, 20", TOVA_MAPAREA_RECT, {10, 20, 30, 40}},
                      AreaCase{"", "1 2 3 4", TOVA_MAPAREA_RECT, {1, 2, 3, 4}},
                      AreaCase{"Circle", "50,60,7", TOVA_MAPAREA_CIRCLE, {50, 60, 7}},
                      AreaCase{"DEFAULT", "1,2", TOVA_MAPAREA_DEFAULT, {}},
                      AreaCase{"poly", "1,2,3,4,5,6,7", TOVA_MAPAREA_POLY, Count(6)},
                      AreaCase{"polygon", "1,2,3,4", TOVA_MAPAREA_POLY, {1, 2, 3, 4, 1, 2}},
                      // A missing value repeats the first x or the first y.
                      AreaCase{"rect", "5,6", TOVA_MAPAREA_RECT, {5, 6, 5, 6}},
                      AreaCase{"circles", "1,2,3,4", TOVA_MAPAREA_RECT, {1, 2, 3, 4}},
                      AreaCase{"rect", "99999,-99999,0,0", TOVA_MAPAREA_RECT, {0, -32768, 32767, 0}}));

TEST_F(FocusTest, CoordinatesFollowTheMagnificationOnlyWhenThePaneMagnifies)
{
    const tova_pix map = Map("m");
    // A magnification of 512 doubles the values, so 256 stands for normal size. It is set before
    // the first area is added, which shows that the number alone changes nothing while the flag is
    // off.
    fRoot->fSettings.fMag = 512;
    EXPECT_EQ(Coords(Area(map, 1, "circle", "10,20,5")), (std::vector<int32_t>{10, 20, 5}));
    // With the flag on, the radius is scaled like the centre: 10,20,5 becomes 20,40,10.
    fRoot->fSettings.fFlagA |= TOVA_SETTINGS_MAG;
    EXPECT_EQ(Coords(Area(map, 1, "circle", "10,20,5")), (std::vector<int32_t>{20, 40, 10}));
}

TEST_F(FocusTest, APolygonKeepsAtMostFiftyCoordinates)
{
    const tova_pix map = Map("m");
    const std::string sixty = Values(60);
    // Fifty values make 25 whole points; the ten values after them are dropped without rejecting
    // the area.
    EXPECT_EQ(Coords(Area(map, 1, "POLY", sixty.c_str())), Count(50));
}

TEST_F(FocusTest, TheFirstAreaThatHoldsAClickDecidesIt)
{
    const tova_pix image = Element(10, kDocument);
    const tova_pix map = Map("m");
    // Added first and lying over the corner of the next area. A hit here ends the search with nil
    // instead of falling through to rect.
    const tova_pix hidden = Area(map, 1, "rect", "0,0,10,10", false, true);
    const tova_pix rect = Area(map, 2, "rect", "0,0,40,40");
    const tova_pix circle = Area(map, 3, "circle", "100,100,10");
    const tova_pix poly = Area(map, 4, "poly", "200,0,300,0,250,50");
    // The default area holds every point, so it has to come last to leave the other areas their
    // clicks.
    const tova_pix whole = Area(map, 5, "default", "");
    // The circle's centre is 100,100 with radius 10: a click 9 below it is inside, one 10 below it
    // is not and falls to the default area. The triangle narrows towards 250,50: at y 10 it spans
    // x 210 to 290 and holds 250, at y 40 it spans 240 to 260 and misses 210.
    struct Click {
        int32_t x, y;
        tova_pix area;
    } const clicks[] = {{5, 5, tova_pix_nil},  // the "nohref" area over the other one hides it
                        {20, 20, rect},        {100, 109, circle}, {100, 110, whole},  // the rim is outside
                        {250, 10, poly},       {210, 40, whole}};
    for (const Click& c : clicks)
        EXPECT_EQ(TPageDepot_FindMapArea(fDepot, map, c.x, c.y, image), c.area) << c.x << "," << c.y;
    (void)hidden;
}

TEST_F(FocusTest, APolygonWithANotchHoldsOnlyWhatLiesInsideIt)
{
    const tova_pix image = Element(10, kDocument);
    const tova_pix map = Map("m");
    // A square with a notch cut up to its middle from the bottom edge.
    const tova_pix notched = Area(map, 1, "poly", "0,0,100,0,100,100,50,50,0,100");
    // At y 90 the notch spans x 10 to 90, so 5 and 95 are inside and 50 is not. At y 60 it spans
    // 40 to 60. The points at y 50 lie level with the notch's tip, a row that passes exactly
    // through a corner, where a crossing counted twice or missed would turn the answer round.
    struct Point {
        int32_t x, y;
        bool in;
    } const points[] = {{50, 40, true}, {50, 90, false}, {5, 90, true}, {95, 90, true},
                        {30, 50, true},  {70, 50, true},  {50, 60, false}, {150, 50, false}};
    // Comparing the hit with the notched area reduces each lookup to inside or outside, since the
    // map has no other area.
    for (const Point& p : points)
        EXPECT_EQ(TPageDepot_FindMapArea(fDepot, map, p.x, p.y, image) == notched, p.in) << p.x << "," << p.y;
}

TEST_F(FocusTest, AnImageShownAtHalfItsSizeHalvesItsMap)
{
    // The image item (10) names map "m"; the areas' items (11, 12) have targets of their own.
    const tova_pix image = Element(10, kDocument);
    // Chaining a listener that names the map is what marks the image with HAS_MAP; the map itself
    // is added later under the same name.
    TPageDepot_ChainEventTarget(fDepot, image, TPageDepot_NewUsemapListener(fDepot, "m", 1));
    EXPECT_TRUE(Flags(image) & TOVA_EVENTTARGET_HAS_MAP);
    // Shown at 50 by 50 with an own size of 100 by 100, so the map's coordinates are halved when
    // they are compared with a click or turned into a target.
    gFake.items[10].shown[0] = gFake.items[10].shown[1] = 50;
    gFake.items[10].own[0] = gFake.items[10].own[1] = 100;
    const tova_pix first = Element(11, kDocument);
    Element(12, kDocument);
    const tova_pix map = Map("m");
    Area(map, 11, "rect", "20,20,40,60");
    Area(map, 12, "rect", "0,0,9,9", false);  // without "href": no target
    Element(13, kDocument);
    Area(map, 13, "circle", "60,60,10");
    // The first area starts at 20,20 in the map and at 10,10 on the screen, so 5,5 misses it and
    // 11,11 hits it.
    EXPECT_EQ(TPageDepot_FindMapArea(fDepot, map, 5, 5, image), tova_pix_nil);
    EXPECT_NE(TPageDepot_FindMapArea(fDepot, map, 11, 11, image), tova_pix_nil);
    // The element that belongs to the area's item is marked too, before any area target has been
    // made.
    EXPECT_TRUE(Flags(first) & TOVA_EVENTTARGET_MAP_HAS_AREAS);

    TRect image_rect;
    TRect_SetXYWH(&image_rect, 100, 200, 50, 50);
    // The image's rectangle supplies the origin: each area target gets the halved coordinates plus
    // 100,200.
    ASSERT_TRUE(TPageDepot_MakeAreaTargets(fDepot, image, &image_rect));
    // Area targets are put in the tree directly before the image in map order, so the nearest one
    // is the last area. The circle 60,60,10 halves to centre 30,30 and radius 5, a box from 25 to
    // 35, which lands at 125,225 with size 10 by 10.
    const TRect circle = TPageDepot_ReadEventTarget(fDepot, TTree_Prev(&fDepot->fTree, image)).fBoundRect;
    TRect expected_circle;
    TRect_SetXYWH(&expected_circle, 125, 225, 10, 10);
    EXPECT_TRUE(TRect_IsEqual(&circle, &expected_circle));
    // Two steps back is the rectangle, not item 12: an area without "href" leaves no target
    // between them.
    const tova_pix area = TTree_Prev(&fDepot->fTree, TTree_Prev(&fDepot->fTree, image));
    ASSERT_NE(area, tova_pix_nil);
    const TDepotEventTarget a = TPageDepot_ReadEventTarget(fDepot, area);
    EXPECT_EQ(a.fEventTargetFlag & (TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE),
              TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE);
    TRect expected;
    // The corners 20,20 and 40,60 halve to 10,10 and 20,30. Moved by 100,200 that is 110,210 with
    // size 10 by 20.
    TRect_SetXYWH(&expected, 110, 210, 10, 20);
    EXPECT_TRUE(TRect_IsEqual(&a.fBoundRect, &expected));
    // The focus point is the area's lower left corner: x 110 and y 210 + 20 = 230.
    EXPECT_EQ(a.fFocusX, 110);
    EXPECT_EQ(a.fFocusY, 230);

    // Made again, the area keeps the focus it had.
    fRoot->fFocusedEventTarget = int32_t(area);
    // The second call replaces the area targets. A focus held by an old one has to be passed to
    // its replacement, or fFocusedEventTarget would name a removed item.
    ASSERT_TRUE(TPageDepot_MakeAreaTargets(fDepot, image, &image_rect));
    const tova_pix again = TTree_Prev(&fDepot->fTree, TTree_Prev(&fDepot->fTree, image));
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(again));
    // The image was the first element made, so nothing but area targets can precede it. Nil here
    // shows that just one new pair is left.
    EXPECT_EQ(TTree_Prev(&fDepot->fTree, again), tova_pix_nil);  // the old one went
    // An image of one pixel shown at one scales nothing.
    gFake.items[10].shown[0] = gFake.items[10].shown[1] = 1;
    gFake.items[10].own[0] = gFake.items[10].own[1] = 1;
    // Unscaled, the rectangle starts at 20, so 12,12 misses it. With an own size of 2 shown at 1
    // the halving is back, the rectangle starts at 10 and the same click hits.
    EXPECT_EQ(TPageDepot_FindMapArea(fDepot, map, 12, 12, image), tova_pix_nil);
    gFake.items[10].own[0] = gFake.items[10].own[1] = 2;
    EXPECT_NE(TPageDepot_FindMapArea(fDepot, map, 12, 12, image), tova_pix_nil);
    // The image moves and its areas with it.
    TPageDepot_MoveTarget(fDepot, image, 5, 0);
    // The area stood at x 110 and takes over the image's shift of 5.
    EXPECT_EQ(TPageDepot_ReadEventTarget(fDepot, again).fBoundRect.fX, 115);
}

TEST_F(FocusTest, AreaTargetsMadeWithoutMemoryReportIt)
{
    const tova_pix image = Element(10, kDocument);
    TPageDepot_ChainEventTarget(fDepot, image, TPageDepot_NewUsemapListener(fDepot, "m", 1));
    Element(11, kDocument);
    const tova_pix map = Map("m");
    Area(map, 11, "rect", "0,0,10,10");
    TRect image_rect;
    TRect_SetXYWH(&image_rect, 0, 0, 50, 50);
    // The first function reports whether the call succeeded and the second checks what a failed
    // call left behind: no area target may remain before the image.
    Tova2FailEachAllocation([&] { return TPageDepot_MakeAreaTargets(fDepot, image, &image_rect) != 0; },
                            [&] { EXPECT_FALSE(Flags(TTree_Prev(&fDepot->fTree, image)) & TOVA_EVENTTARGET_AREA); });
}

// ---- Rectangles and frames ------------------------------------------------------------------------

struct FrameCase {
    // The target's flag bits, kept as plain numbers so that single bits and combinations can be
    // listed.
    uint32_t flags;
    // The width expected out of the four class widths, or 0 for no frame.
    int32_t width;
};

// Takes the flags and the expected width as its parameter and shares the browser set up by the
// base fixture.
class FrameWidthTest : public FocusTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameWidthTest, TheFrameWidthFollowsTheKindBits)
{
    // Four different widths, so a result tells which entry was chosen: 10 is entry 0 and 13 is
    // entry 3.
    for (int32_t i = 0; i < 4; ++i)
        fBrowser.fDepotClass.fFocusFrameWidths[i] = 10 + i;
    // A record on the stack is enough, since the width is worked out from the record that is
    // passed in and needs no target in the tree.
    TDepotEventTarget t{};
    t.fCommon.fType = TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
    t.fEventTargetFlag = GetParam().flags;
    EXPECT_EQ(TPageDepot_FocusFrameWidth(fDepot, &t), GetParam().width);
    // Back to 1, the width that the rectangle tests below count on.
    for (int32_t i = 0; i < 4; ++i)
        fBrowser.fDepotClass.fFocusFrameWidths[i] = 1;
}

// The bits are not judged one by one: 0x8 alone gives entry 2 and 0x20 alone entry 0, but together
// as 0x28 they give no frame. Likewise 0x18 gives entry 0 instead of entry 2.
INSTANTIATE_TEST_SUITE_P(Kinds, FrameWidthTest,
                         ::testing::Values(FrameCase{0x8, 12}, FrameCase{0x18, 10}, FrameCase{0x20, 10},
                                           FrameCase{0x80, 10}, FrameCase{0x200, 13}, FrameCase{0x10000, 11},
                                           FrameCase{0x28, 0}, FrameCase{0, 0}, FrameCase{0x1, 0}));

TEST_F(FocusTest, ATargetsRectangleGrowsByItsFrameAndLinksHaveNone)
{
    const tova_pix button = Target(20, 10, 10);
    // All flag changes below are made to this copy and passed straight to TargetBounds; the stored
    // target keeps its own flags.
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, button);
    t.fEventTargetFlag |= TOVA_PAGEEVENT_TARGET_BUTTON;
    TRect rect;
    int32_t width = -1;
    // A scroll offset that differs from 0 separates the modes: the framed rectangle ignores it,
    // the pane rectangle subtracts it.
    fRoot->fPageLayout.fScrollY = 5;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    TRect expected;
    // The box 10,10,20,10 grows by the frame width of 1 on each side: 9,9 with size 22 by 12.
    TRect_SetXYWH(&expected, 9, 9, 22, 12);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected));
    EXPECT_EQ(width, 1);
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, nullptr, TOVA_TARGETBOUNDS_PANE));
    // In pane coordinates y is 10 - 5 = 5 and no frame is added.
    TRect_SetXYWH(&expected, 10, 5, 20, 10);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected));
    t.fEventTargetFlag = TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_LINK;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    EXPECT_EQ(width, 0);
    TRect_SetXYWH(&expected, 10, 10, 20, 10);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected));
    // A link whose frame kind asks for it takes the layout's frame.
    t.fEventTargetFlag |= TOVA_EVENTTARGET_FRAME_1;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    // These numbers come from the layout's answer, five on each side, and not from the class
    // widths, which are 1.
    TRect_SetXYWH(&expected, 5, 5, 30, 20);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected));
    // The second kind only with the class's feature bit 0x10.
    t.fEventTargetFlag ^= TOVA_EVENTTARGET_FRAME_1 | TOVA_EVENTTARGET_FRAME_2;
    // The exclusive or has just cleared the first frame kind and set the second. Without the
    // feature bit the link falls back to its own width of 20.
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    EXPECT_EQ(rect.fWidth, 20);
    fBrowser.fDepotClass.fFeature |= 0x10;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    fBrowser.fDepotClass.fFeature &= ~0x10u;
    EXPECT_EQ(rect.fWidth, 30);
    t.fEventTargetFlag |= TOVA_EVENTTARGET_NO_BOX;
    // A target without a box is refused, and the caller must not use the rectangle.
    EXPECT_FALSE(TPageDepot_TargetBounds(fDepot, &t, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    // A scrolling box asks the layout, for the whole box tree when the target says so.
    t.fEventTargetFlag = TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_SCROLLING;
    // The layout's box differs from the stored rectangle at 10,10, so an x of 50 proves that the
    // layout was asked.
    TRect_SetXYWH(&gFake.items[20].box.fBox, 50, 60, 5, 5);
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    EXPECT_EQ(rect.fX, 50);
    t.fEventTargetFlag |= TOVA_EVENTTARGET_WHOLE_TREE;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &t, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    // The layout answers 150 instead of 50 when asked about the whole tree, which shows that the
    // flag reached it.
    EXPECT_EQ(rect.fX, 150);
}

// The older handsets frame a form control by the widest of its enabled frame
// classes around its own rectangle, and an image inside its border.
TEST_F(FocusTest, OlderHandsetsFrameAControlByItsWidestEnabledClass)
{
    // One call of TargetBounds: the flags, the class features and the mode go in, and the answer,
    // rectangle and frame width come out. Where measured is false, rect and width are not
    // compared.
    struct Row {
        uint32_t flags;
        uint32_t feature;
        int32_t mode;
        bool measured;
        TRect rect;
        int32_t width;
    };
    constexpr uint32_t kLink = TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_LINK;
    // The base rectangle is 10,10,20,10 and the widths are 10 to 13. With width 11 it becomes 10 -
    // 11 = -1 and 20 + 22 = 42 by 10 + 22 = 32. With both classes enabled by 0x60 the wider 13
    // wins; 0x20 alone leaves 12. The first frame kind has no effect on a link here. In page mode
    // a 0x200 target keeps its bare rectangle but still reports its width, while a link reports 0.
    const Row rows[] = {
        {kLink, 0, TOVA_TARGETBOUNDS_FRAMED, true, {10, 10, 20, 10}, 0},
        {kLink | TOVA_EVENTTARGET_FRAME_1, 0, TOVA_TARGETBOUNDS_FRAMED, true, {10, 10, 20, 10}, 0},
        {kLink | TOVA_EVENTTARGET_FRAME_2, 0, TOVA_TARGETBOUNDS_FRAMED, true, {10, 10, 20, 10}, 0},
        {kLink | TOVA_EVENTTARGET_FRAME_2, 0x10, TOVA_TARGETBOUNDS_FRAMED, true, {-1, -1, 42, 32}, 11},
        {kLink | TOVA_EVENTTARGET_FRAME_2, 0x10, TOVA_TARGETBOUNDS_PAGE, true, {10, 10, 20, 10}, 0},
        {kLink | TOVA_EVENTTARGET_FRAME_3 | TOVA_EVENTTARGET_FRAME_4, 0x60, TOVA_TARGETBOUNDS_FRAMED, true,
         {-3, -3, 46, 36}, 13},
        {kLink | TOVA_EVENTTARGET_FRAME_3 | TOVA_EVENTTARGET_FRAME_4, 0x20, TOVA_TARGETBOUNDS_FRAMED, true,
         {-2, -2, 44, 34}, 12},
        {kLink | TOVA_EVENTTARGET_MAP_HAS_AREAS, 0, TOVA_TARGETBOUNDS_FRAMED, true, {0, 0, 40, 30}, 10},
        {TOVA_EVENTTARGET_FOCUSABLE | 0x200, 0, TOVA_TARGETBOUNDS_FRAMED, true, {-3, -3, 46, 36}, 13},
        {TOVA_EVENTTARGET_FOCUSABLE | 0x200, 0, TOVA_TARGETBOUNDS_PAGE, true, {10, 10, 20, 10}, 13},
        {kLink | TOVA_EVENTTARGET_NO_BOX, 0, TOVA_TARGETBOUNDS_PANE, false, {}, 0},
        {kLink | TOVA_EVENTTARGET_NO_BOX, 0, TOVA_TARGETBOUNDS_PAGE, false, {}, 0},
        {kLink | TOVA_EVENTTARGET_NO_BOX, 0, TOVA_TARGETBOUNDS_FRAMED, false, {}, 0},
    };
    const tova_pix button = Target(20, 10, 10);
    const TDepotEventTarget placed = TPageDepot_ReadEventTarget(fDepot, button);
    for (int32_t i = 0; i < 4; ++i)
        fBrowser.fDepotClass.fFocusFrameWidths[i] = 10 + i;
    fBrowser.fDepotClass.fOlderRules = tova_true;
    for (const Row& row : rows) {
        // Each row starts again from the placed target, so flags from one row cannot leak into the
        // next.
        TDepotEventTarget t = placed;
        t.fEventTargetFlag = row.flags;
        fBrowser.fDepotClass.fFeature = row.feature;
        TRect rect{};
        // A start value that no row expects, so a width that was not written shows up as a
        // failure.
        int32_t width = -1;
        ASSERT_EQ(TPageDepot_TargetBounds(fDepot, &t, &rect, &width, row.mode), row.measured ? tova_true : tova_false)
            << std::hex << row.flags << " mode " << row.mode;
        if (!row.measured)
            continue;
        EXPECT_TRUE(TRect_IsEqual(&rect, &row.rect))
            << std::hex << row.flags << std::dec << " mode " << row.mode << ": " << rect.fX << "," << rect.fY << " "
            << rect.fWidth << "x" << rect.fHeight;
        EXPECT_EQ(width, row.width) << std::hex << row.flags << " mode " << row.mode;
    }
    // An image map whose areas are all empty has no framed rectangle, but
    // measures in view and page coordinates.
    TDepotEventTarget map = placed;
    map.fEventTargetFlag = TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_MAP_HAS_AREAS;
    // An empty rectangle at a valid position: framed mode refuses it, while the other two modes
    // still report it.
    TRect_SetXYWH(&map.fBoundRect, 10, 10, 0, 0);
    TRect rect{};
    EXPECT_FALSE(TPageDepot_TargetBounds(fDepot, &map, &rect, nullptr, TOVA_TARGETBOUNDS_FRAMED));
    EXPECT_TRUE(TPageDepot_TargetBounds(fDepot, &map, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    EXPECT_TRUE(TPageDepot_TargetBounds(fDepot, &map, &rect, nullptr, TOVA_TARGETBOUNDS_PANE));
    // The areas of the map's own image widen it in mode 2, another image's do not.
    const tova_pix own_area = TPageDepot_NewEventTarget(fDepot, 20, 20, TOVA_EVENTTARGET_AREA);
    const tova_pix other_area = TPageDepot_NewEventTarget(fDepot, 30, 30, TOVA_EVENTTARGET_AREA);
    // This area ends at y 35, below the image's bottom edge at 20. It shares item 20 with the map
    // target; the area at 100,100 belongs to item 30.
    Place(own_area, 10, 30, 5, 5);
    Place(other_area, 100, 100, 5, 5);
    TRect_SetXYWH(&gFake.items[20].box.fBox, 10, 10, 20, 10);
    map.fBoundRect = placed.fBoundRect;
    // A map with areas is framed with entry 0. Setting that entry to 0 leaves just the union of
    // image and areas to compare.
    fBrowser.fDepotClass.fFocusFrameWidths[0] = 0;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &map, &rect, nullptr, TOVA_TARGETBOUNDS_FRAMED));
    TRect expected;
    // From the image's top at 10 to its own area's bottom at 35 gives height 25. Had the foreign
    // area counted, the rectangle would have reached 105.
    TRect_SetXYWH(&expected, 10, 10, 20, 25);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected)) << rect.fX << "," << rect.fY << " " << rect.fWidth << "x"
                                                 << rect.fHeight;
    // An image target loses its padding and border inside its rectangle in
    // page coordinates, each side by at most half the rectangle.
    for (int32_t i = 0; i < 4; ++i)
        fBrowser.fDepotClass.fFocusFrameWidths[i] = 1;
    // A copy of the current table with one entry replaced, so the other layout questions are still
    // answered by the fake.
    TDepotLayoutProcs padded = *gTova2DepotLayout;
    padded.fImagePadding = [](TBrowserPane*, tova_pix, int32_t out[4]) {
        const int32_t padding[4] = {1, 2, 3, 40};  // top, right, bottom, left
        std::memcpy(out, padding, sizeof padding);
    };
    const TDepotLayoutProcs* const saved_layout = gTova2DepotLayout;
    TDepotEventTarget image = placed;
    // The bits 0x18 select class width 0, now 1, for the framed mode.
    image.fEventTargetFlag = TOVA_EVENTTARGET_FOCUSABLE | 0x18;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &image, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    // One is lost on each side: 10,10,20,10 becomes 11,11,18,8. The framed mode then adds a frame
    // of 1 around that, which leads back to the full rectangle.
    TRect_SetXYWH(&expected, 11, 11, 18, 8);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected)) << rect.fX << "," << rect.fY << " " << rect.fWidth;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &image, &rect, nullptr, TOVA_TARGETBOUNDS_FRAMED));
    TRect_SetXYWH(&expected, 10, 10, 20, 10);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected));
    gTova2DepotLayout = &padded;
    TRect_SetXYWH(&gFake.items[20].image, 10, 10, 20, 10);
    // The sides lost are 10 on the left, 3 on the right, 2 on top and 4 below. That leaves x 20, y
    // 12, width 20 - 10 - 3 = 7 and height 10 - 2 - 4 = 4. The oversized left padding is capped,
    // so it cannot push the rectangle past its own middle.
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &image, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    // top 1 + 1, right 2 + 1, bottom 3 + 1 (at most 5), left 40 + 1 (at most 10)
    TRect_SetXYWH(&expected, 20, 12, 7, 4);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected)) << rect.fX << "," << rect.fY << " " << rect.fWidth << "x"
                                                 << rect.fHeight;
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &image, &rect, nullptr, TOVA_TARGETBOUNDS_PANE));
    TRect_SetXYWH(&expected, 10, 10, 20, 10);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected)) << "no padding in view coordinates";
    // Without a layout an image has no padding to lose.
    gTova2DepotLayout = nullptr;
    // The border of 1 is still taken off, because it does not come from the layout table.
    ASSERT_TRUE(TPageDepot_TargetBounds(fDepot, &image, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE));
    TRect_SetXYWH(&expected, 11, 11, 18, 8);
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected));
    // The table padded lives on this function's stack, so the global pointer has to leave it
    // before the test returns.
    gTova2DepotLayout = saved_layout;
    fBrowser.fDepotClass.fOlderRules = tova_false;
    fBrowser.fDepotClass.fFeature = 0;
}

// ---- Chains -----------------------------------------------------------------------------------

TEST_F(FocusTest, WithTabOrderTheTargetsOfPositiveIndexComeFirstInIndexOrder)
{
    // Bit 0x1 puts the document chain on directions 2 and 3, where 3 runs forwards and 2
    // backwards.
    fSettings.fFocusChain = 0x1;
    fSettings.fTabOrder = 1;
    gTova2DepotSettings = &fSettings;
    // Two targets share index 1 to show that equal indexes keep document order, and c has index 0
    // and goes to the end although its box lies above d.
    const tova_pix a = Target(21, 0, 0, 2), b = Target(22, 0, 20, 1), c = Target(23, 0, 40, 0),
                   d = Target(24, 0, 60, 1);
    // The update also rebuilds the chains; the heads in fFocusOrder are read after it.
    TPageDepot_UpdateTargetBounds(fDepot);
    EXPECT_EQ(Walk(3), (std::vector<tova_pix>{b, d, a, c}));
    EXPECT_EQ(Walk(2), (std::vector<tova_pix>{c, a, d, b}));
    EXPECT_TRUE(Walk(0).empty());  // bit 0x1 alone builds no position chain
}

TEST_F(FocusTest, ChainsBuiltWithoutMemoryHaveNoHeads)
{
    gTova2DepotSettings = &fSettings;
    Target(21, 0, 0);
    Target(22, 0, 20);
    // Left uninitialised on purpose of the check: the heads can be nil after a failed build only
    // if the builder writes all four outputs on that path as well.
    tova_pix heads[4];
    Tova2FailEachAllocation(
        [&] {
            // The outputs are passed from direction 3 down to 0, so each array index equals its
            // direction.
            TPageDepot_BuildFocusChains(fDepot, &heads[3], &heads[2], &heads[1], &heads[0]);
            return heads[3] != tova_pix_nil;
        },
        [&] {
            for (const tova_pix head : heads)
                EXPECT_EQ(head, tova_pix_nil);
        });
}

TEST_F(FocusTest, ThePositionChainRunsUpFromTheBottomTarget)
{
    gTova2DepotSettings = &fSettings;  // no bits: only the position chain, on directions 2 and 3
    // Made in an order that differs from their places on the page, so document order and position
    // order cannot be confused. Two of them share the row at y 40.
    const tova_pix low = Target(21, 0, 80), top = Target(22, 50, 0), middle = Target(23, 0, 40),
                   beside = Target(24, 80, 40);
    TPageDepot_UpdateTargetBounds(fDepot);
    EXPECT_EQ(Walk(2), (std::vector<tova_pix>{low, beside, middle, top}));
    // Top to bottom by y, and within a row from left to right: middle at x 0 comes before beside
    // at x 80. Direction 2 is the exact reverse.
    EXPECT_EQ(Walk(3), (std::vector<tova_pix>{top, middle, beside, low}));
    // Without bit 0x4 the other pair of directions has no chain at all.
    EXPECT_TRUE(Walk(1).empty());
    // Both chains with bit 0x4; the document chain on 0 and 1 without bit 0x1.
    fSettings.fFocusChain = 0x4;
    TPageDepot_UpdateTargetBounds(fDepot);
    // Direction 1 is the order in which the targets were made, and direction 0 its reverse.
    EXPECT_EQ(Walk(1), (std::vector<tova_pix>{low, top, middle, beside}));
    EXPECT_EQ(Walk(0), (std::vector<tova_pix>{beside, middle, top, low}));
    EXPECT_EQ(Walk(3).size(), 4u);
}

TEST_F(FocusTest, AHiddenTargetIsPassedByAndNeverTakesTheFirstFocus)
{
    fSettings.fFocusChain = 0x1;
    gTova2DepotSettings = &fSettings;
    // The hidden target is first both in the document and on the page, so a search that did not
    // test visibility would return it.
    const tova_pix hidden = Target(21, 0, 0), shown = Target(22, 0, 20);
    gFake.items[21].visibility = 139;
    // Boxes of the inline kinds and blocks can be shown; others never are.
    for (const auto& [type, can_show] : std::vector<std::pair<uint32_t, bool>>{
             {6, true}, {7, false}, {10, true}, {19, true}, {21, true}, {24, true}, {25, false}}) {
        // The box type is changed in the layout's answers while the target stays the same, so the
        // result follows what the layout reports at each call.
        gFake.items[22].type = type;
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, shown);
        EXPECT_EQ(TPageDepot_IsFocusTargetShown(fDepot, &t) != 0, can_show) << type;
    }
    // Back to a type that can be shown, since the loop ended on 25 and the target would otherwise
    // be passed by as well.
    gFake.items[22].type = 19;
    TPageDepot_UpdateTargetBounds(fDepot);
    tova_bool in_view = tova_false;
    // A nil starting target means that the search begins at the head of direction 3.
    EXPECT_EQ(TPageDepot_NextTargetInView(fDepot, tova_pix_nil, 3, 0, 0, &in_view, nullptr), shown);
    EXPECT_TRUE(in_view);
    TPageDepot_InitialFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(shown));
    // Backwards from the shown target there is nothing but the hidden one, so the search ends with
    // nil.
    EXPECT_EQ(TPageDepot_NextTargetFrom(fDepot, shown, 2, 0, 0, nullptr, &in_view, nullptr), tova_pix_nil);
    (void)hidden;
}

TEST_F(FocusTest, TheFirstFocusIsTheFirstTargetInView)
{
    fSettings.fFocusChain = 0x1;
    gTova2DepotSettings = &fSettings;
    Target(21, 0, 300);
    const tova_pix second = Target(22, 0, 500);
    TPageDepot_UpdateTargetBounds(fDepot);
    TPageDepot_InitialFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, 0);  // none is in view
    // Scrolled to 450, the target at 300 lies above the view and the one at 500 inside it. The
    // first chain entry is therefore skipped and the second taken.
    fRoot->fPageLayout.fScrollY = 450;
    TPageDepot_InitialFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(second));
    // The view kept inside the document: a move past its end looks at its last screen.
    tova_bool in_view = tova_false;
    EXPECT_EQ(TPageDepot_NextTargetInView(fDepot, tova_pix_nil, 3, 0, 5000, &in_view, nullptr), tova_pix_nil);
}

TEST_F(FocusTest, AFocusGivenOutsideTheWindowsPaneLeavesAnotherPendingTarget)
{
    gTova2DepotSettings = &fSettings;
    const tova_pix first = Target(21, 0, 0);
    TPageDepot_UpdateTargetBounds(fDepot);
    // The window has no focused pane, so the focus is recorded for this pane without touching a
    // pending target other than the one focused.
    fWindow->fFocusedPane = nullptr;
    fRoot->fPageLayout.fPendingFocusTarget = 77;
    TPageDepot_InitialFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(first));
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusTarget, 77);
    // The focus it replaces becomes the last focused and stops being pending.
    const tova_pix second = Target(22, 0, 20);
    TPageDepot_UpdateTargetBounds(fDepot);
    fRoot->fPageLayout.fPendingFocusTarget = int32_t(first);
    // Index 1 would name the second target, but the pending target is also set and wins. The index
    // is cleared all the same, so it cannot take effect later.
    fRoot->fPageLayout.fPendingFocusIndex = 1;
    fRoot->fFocusedEventTarget = 0;
    TPageDepot_RestoreFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(first));
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, -1);
    (void)second;
}

TEST_F(FocusTest, WithTabOrderTheFirstFocusIsTheLowestPositiveTabIndex)
{
    fSettings.fFocusChain = 0x1;
    fSettings.fTabOrder = 1;
    gTova2DepotSettings = &fSettings;
    // First in the document and in view, but with index 0 it does not count when the lowest
    // positive index is sought.
    Target(21, 0, 0, 0);
    const tova_pix three = Target(22, 0, 20, 3);
    Target(23, 0, 40, 5);
    TPageDepot_UpdateTargetBounds(fDepot);
    tova_bool in_view = tova_false;
    EXPECT_EQ(TPageDepot_LowestTabIndexTarget(fDepot, &in_view, nullptr, tova_false), three);
    // With the last argument true, just an index of exactly 1 qualifies; the lowest here is 3.
    EXPECT_EQ(TPageDepot_LowestTabIndexTarget(fDepot, &in_view, nullptr, tova_true), tova_pix_nil);
    fWindow->fFocusedPane = nullptr;
    TPageDepot_InitialFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(three));
    // From a focused target of a positive index the focus goes on in tab order.
    TPageDepot_InitialFocus(fDepot);
    // The chain runs through index 3, index 5 and then index 0, so the next link is the target of
    // index 5.
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(TPageDepot_ReadEventTarget(fDepot, three).fLinks[3]));
}

TEST_F(FocusTest, AnUpdateKeepsTheLayoutsFocusPointAndMovesAreasWithTheirImage)
{
    gTova2DepotSettings = &fSettings;
    const tova_pix target = Target(21, 0, 0);
    gFake.items[21].box.fFocusX = int32_t(0x80000000u);  // the layout gives none
    TPageDepot_UpdateTargetBounds(fDepot);
    // The marker for a missing focus point must not be stored as a coordinate.
    EXPECT_EQ(TPageDepot_ReadEventTarget(fDepot, target).fFocusX, 0);
    // An image with a map moves; refreshed, its areas move by as much.
    const tova_pix image = Element(10, kDocument, true, TOVA_EVENTTARGET_FOCUSABLE);
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, image);
    t.fEventTargetFlag |= TOVA_EVENTTARGET_HAS_MAP;
    TRect_SetXYWH(&t.fBoundRect, 100, 100, 50, 50);
    TPageDepot_WriteEventTarget(fDepot, image, &t);
    // A new event target is not yet in the tree. It has to be chained directly before the image,
    // the place where the image's areas are looked for.
    const tova_pix area = TPageDepot_NewEventTarget(fDepot, 11, 11, TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE);
    TTree_ChainChildBefore(&fDepot->fTree, fDepot->fFocusTargetRoot, image, area);
    TDepotEventTarget a = TPageDepot_ReadEventTarget(fDepot, area);
    TRect_SetXYWH(&a.fBoundRect, 110, 110, 5, 5);
    TPageDepot_WriteEventTarget(fDepot, area, &a);
    // The layout now reports the image at 130,90 instead of 100,100, a shift of +30 and -10. The
    // area at 110,110 follows to 140,100.
    TRect_SetXYWH(&gFake.items[10].image, 130, 90, 50, 50);
    TPageDepot_RefreshTargetBounds(fDepot);
    a = TPageDepot_ReadEventTarget(fDepot, area);
    EXPECT_EQ(a.fBoundRect.fX, 140);
    EXPECT_EQ(a.fBoundRect.fY, 100);
    // The tree holds target, area, image in that order. Going back from the image, the search
    // stops at the first target that is not an area, so this one stays at 0.
    EXPECT_EQ(TPageDepot_ReadEventTarget(fDepot, target).fBoundRect.fX, 0);  // the run of areas ends before it
}

TEST_F(FocusTest, ALowestTabIndexOutOfViewTakesNoFirstFocus)
{
    fSettings.fFocusChain = 0x1;
    fSettings.fTabOrder = 1;
    gTova2DepotSettings = &fSettings;
    Target(21, 0, 0, 0);
    // The lowest positive index lies at y 600, outside the view. There is no fallback to the
    // visible target of index 0, so no focus is set.
    Target(22, 0, 600, 3);
    TPageDepot_UpdateTargetBounds(fDepot);
    TPageDepot_InitialFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, 0);
}

TEST_F(FocusTest, AutoFocusGivesTheFocusBackOnlyToATargetInView)
{
    gTova2DepotSettings = &fSettings;
    Target(21, 0, 0);
    const tova_pix far = Target(22, 0, 600);
    TPageDepot_UpdateTargetBounds(fDepot);
    fRoot->fSettings.fFlagB |= TOVA_SETTINGS_AUTO_FOCUS;
    // Pending but at y 600, so with the auto-focus setting it is not given the focus back. The
    // check rules out this target without saying which other one may take it.
    fRoot->fPageLayout.fPendingFocusTarget = int32_t(far);
    fWindow->fFocusedPane = nullptr;
    TPageDepot_RestoreFocus(fDepot);
    EXPECT_NE(fRoot->fFocusedEventTarget, int32_t(far));
    // A pane that keeps its focus only forgets the pending index.
    fRoot->fPageLayout.fPendingFocusIndex = 1;
    fRoot->fSettings.fFlagB &= ~uint32_t(TOVA_SETTINGS_AUTO_FOCUS);
    fRoot->fFocusedEventTarget = int32_t(far);
    TPageDepot_RestoreFocus(fDepot);
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, -1);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(far));
}

TEST_F(FocusTest, ATabIndexOneTakesTheFocusWhenTheClassAsksForIt)
{
    gTova2DepotSettings = &fSettings;
    Target(21, 0, 0, 2);
    const tova_pix one = Target(22, 0, 20, 1);
    TPageDepot_UpdateTargetBounds(fDepot);
    tova_bool in_view = tova_false;
    EXPECT_EQ(TPageDepot_LowestTabIndexTarget(fDepot, &in_view, nullptr, tova_true), one);
    // The tab order setting is off in this test; the feature bit 0x4 alone makes the first focus
    // go to index 1 ahead of the earlier target of index 2.
    fBrowser.fDepotClass.fFeature |= 0x4;
    TPageDepot_InitialFocus(fDepot);
    fBrowser.fDepotClass.fFeature &= ~0x4u;
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(one));
}

TEST_F(FocusTest, ATargetOfAPageStillFormattingKeepsNoBoxAndTheUpdateStops)
{
    gTova2DepotSettings = &fSettings;
    const tova_pix first = Target(21, 0, 0), second = Target(22, 0, 20);
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, second);
    // Emptied beforehand, so a rectangle found here after the update would show that the loop had
    // gone on past the first target.
    t.fBoundRect = TRect{};
    TPageDepot_WriteEventTarget(fDepot, second, &t);
    // The layout's answer for a page that is still being formatted. It stops the whole update, and
    // no chain is built from half-known boxes.
    gFake.box_result = -2;
    TPageDepot_UpdateTargetBounds(fDepot);
    EXPECT_TRUE(Flags(first) & TOVA_EVENTTARGET_NO_BOX);
    const TRect kept = TPageDepot_ReadEventTarget(fDepot, second).fBoundRect;
    EXPECT_TRUE(TRect_IsEmpty(&kept));
    EXPECT_EQ(fDepot->fFocusOrder[3], tova_pix_nil);
    gFake.box_result = 0;
    TPageDepot_UpdateTargetBounds(fDepot);
    // A later update that gets its boxes clears the mark again, so NO_BOX is a passing state.
    EXPECT_FALSE(Flags(first) & TOVA_EVENTTARGET_NO_BOX);
    EXPECT_EQ(Walk(3), (std::vector<tova_pix>{first, second}));
}

TEST_F(FocusTest, TheFocusComesBackToThePendingTargetOrIndex)
{
    gTova2DepotSettings = &fSettings;
    Target(21, 0, 0);
    const tova_pix second = Target(22, 0, 20);
    TPageDepot_UpdateTargetBounds(fDepot);
    // Indexes count from 0, so 1 is the second target. The index is used up by the restore and
    // returns to -1.
    fRoot->fPageLayout.fPendingFocusIndex = 1;
    TPageDepot_RestoreFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, int32_t(second));
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, -1);
    EXPECT_EQ(TPageDepot_TargetByIndex(fDepot, 1), second);
    // An index past the last target gives nil. In the other direction, both no focus (0) and an
    // unknown item (9999) give -1.
    EXPECT_EQ(TPageDepot_TargetByIndex(fDepot, 2), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FocusedTargetIndex(fDepot, int32_t(second)), 1);
    EXPECT_EQ(TPageDepot_FocusedTargetIndex(fDepot, 0), -1);
    EXPECT_EQ(TPageDepot_FocusedTargetIndex(fDepot, 9999), -1);
    // With the auto-focus setting, a focus scrolled out of view is dropped.
    fRoot->fSettings.fFlagB |= TOVA_SETTINGS_AUTO_FOCUS;
    // The focused target at y 20 is now far above the view.
    fRoot->fPageLayout.fScrollY = 500;
    fWindow->fFocusedPane = fRoot;
    TPageDepot_RestoreFocus(fDepot);
    EXPECT_EQ(fRoot->fFocusedEventTarget, 0);
}

TEST_F(FocusTest, FocusEntriesAreFoundByItemElementOrEmbed)
{
    // Each entry has a type, an item, an element and an embed. All values differ, so a match on
    // the wrong field cannot pass unnoticed.
    const TDepotFocusEntry entries[] = {{{TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY}, 7, 70, 0},
                                        {{TOVA_PAGEFOCUSTARGET_TYPE_NPSTREAMENTRY}, 8, 80, 800}};
    tova_pix pix[2];
    for (int i = 0; i < 2; ++i)
        pix[i] = DepotItem_Append(fDepot, fDepot->fFocusEntryRoot, &entries[i]);
    // The last argument selects the field: 0 is the item of a focus entry, 1 the item of a stream
    // entry, 2 the element and 3 the embed. The type counts for 0 and 1, so item 8 is not found
    // with 0. An unknown selector such as 4 finds nothing.
    EXPECT_EQ(TPageDepot_FindFocusEntry(fDepot, 7, 0), pix[0]);
    EXPECT_EQ(TPageDepot_FindFocusEntry(fDepot, 8, 0), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindFocusEntry(fDepot, 8, 1), pix[1]);
    EXPECT_EQ(TPageDepot_FindFocusEntry(fDepot, 80, 2), pix[1]);
    EXPECT_EQ(TPageDepot_FindFocusEntry(fDepot, 800, 3), pix[1]);
    EXPECT_EQ(TPageDepot_FindFocusEntry(fDepot, 7, 4), tova_pix_nil);
    EXPECT_EQ(TPageDepot_TargetElement(fDepot, pix[1]), uintptr_t(80));
    EXPECT_EQ(TPageDepot_FocusEntryItem(fDepot, pix[0], 0), tova_pix(7));
    EXPECT_EQ(TPageDepot_FocusEntryItem(fDepot, pix[1], 0), tova_pix_nil);
    // An entry's smaller item is never read as an event target.
    const TDepotEventTarget as_target = TPageDepot_ReadEventTarget(fDepot, pix[0]);
    // The type is passed on so that a caller can tell what it has, while the fields that an entry
    // does not hold stay zero.
    EXPECT_EQ(as_target.fCommon.fType, TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY);
    EXPECT_EQ(as_target.fElement, uintptr_t(0));
    // Only event targets move.
    TPageDepot_MoveTarget(fDepot, pix[0], 5, 5);
    TDepotFocusEntry moved;
    // Read back in full, because an offset of 5 written as if this were an event target would have
    // changed the entry's own fields.
    ASSERT_TRUE(DepotItem_Read(fDepot, pix[0], &moved));
    EXPECT_EQ(moved.fItem, tova_pix(7));
    EXPECT_EQ(moved.fElement, uintptr_t(70));
    // Their rectangles are the layout's, framed by w0 and w1.
    fBrowser.fDepotClass.fFocusFrameWidths[1] = 3;
    TRect_SetXYWH(&gFake.items[7].box.fBox, 10, 10, 5, 5);
    TRect_SetXYWH(&gFake.items[8].box.fBox, 20, 20, 5, 5);
    TRect rect;
    int32_t width = 0;
    ASSERT_TRUE(TPageDepot_TargetBoundsPix(fDepot, pix[0], &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    EXPECT_EQ(rect.fX, 9);
    EXPECT_EQ(width, 1);
    ASSERT_TRUE(TPageDepot_TargetBoundsPix(fDepot, pix[1], &rect, &width, TOVA_TARGETBOUNDS_FRAMED));
    EXPECT_EQ(rect.fX, 17);
    EXPECT_EQ(width, 3);
    fRoot->fPageLayout.fScrollX = 15;
    ASSERT_TRUE(TPageDepot_TargetBoundsPix(fDepot, pix[1], &rect, &width, TOVA_TARGETBOUNDS_PANE));
    // In pane coordinates the scroll is subtracted, 20 - 15 = 5, and the page coordinates below
    // keep 20.
    EXPECT_EQ(rect.fX, 5);
    ASSERT_TRUE(TPageDepot_TargetBoundsPix(fDepot, pix[1], &rect, &width, TOVA_TARGETBOUNDS_PAGE));
    EXPECT_EQ(rect.fX, 20);
    fRoot->fPageLayout.fScrollX = 0;
    fBrowser.fDepotClass.fFocusFrameWidths[1] = 1;
    EXPECT_FALSE(TPageDepot_TargetBoundsPix(fDepot, tova_pix_nil, &rect, &width, TOVA_TARGETBOUNDS_PAGE));
}

}  // namespace

namespace {

// The document as the depot sees it: an element's position is its item's
// entry here (none: no position).
std::map<uintptr_t, int32_t> gPositions;
// The position that ends a completely loaded document; -1 says that it is not complete.
int32_t gCompleteCount = -1;

// Looks the element up with find, since the map's index operator would insert a 0 and turn a
// missing position into a real one.
int32_t PositionOf(uintptr_t element)
{
    const auto found = gPositions.find(element);
    return found == gPositions.end() ? -1 : found->second;
}

// The neighbours of an element are the numbers next to it. Tests therefore leave gaps between
// their items and fill in a neighbour just where they mean one.
const TDepotDocumentProcs kDocumentProcs{
    .fPosition = [](TBrowserPane*, uintptr_t element) -> int32_t { return PositionOf(element); },
    .fFollowing = [](TBrowserPane*, uintptr_t element) -> int32_t { return PositionOf(element + 1); },
    .fPreceding = [](TBrowserPane*, uintptr_t element) -> int32_t { return PositionOf(element - 1); },
    .fCompleteCount = [](TBrowserPane*) -> int32_t { return gCompleteCount; },
};

struct PendingCase {
    // The document position waiting for a target; -1 when none is waiting.
    int32_t pending;
    std::vector<int32_t> positions;  // of the targets made, in order
    int32_t taken;                   // the index of the target that takes the focus, -1 none
};

// Adds a document to the fixture, so that new targets have positions to be compared with a pending
// one.
class PendingFocusTest : public FocusTest, public ::testing::WithParamInterface<PendingCase> {
protected:
    void SetUp() override
    {
        FocusTest::SetUp();
        // The map is a global and would otherwise carry positions over from the test before.
        gPositions.clear();
        gTova2DepotDocument = &kDocumentProcs;
    }
    void TearDown() override
    {
        // Detached before the base fixture takes the page down, so no position is asked for during
        // that.
        gTova2DepotDocument = nullptr;
        FocusTest::TearDown();
    }
};

TEST_P(PendingFocusTest, TheTargetNearestThePendingPositionTakesTheFocus)
{
    // Set before any element is made, because a target is weighed against the pending position as
    // it is added.
    fRoot->fPageLayout.fPendingFocusOffset = GetParam().pending;
    std::vector<tova_pix> made;
    for (size_t i = 0; i < GetParam().positions.size(); ++i) {
        // Steps of two keep each item's neighbours free, so no target borrows a position from the
        // one beside it.
        const tova_pix item = tova_pix(30 + 2 * i);
        gPositions[item] = GetParam().positions[i];
        made.push_back(Element(item, kDocument));
    }
    const tova_pix expected = GetParam().taken < 0 ? tova_pix_nil : made[size_t(GetParam().taken)];
    // The choice is kept as the pending target; this test does not go on to the step that moves
    // the focus itself.
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusTarget, int32_t(expected));
}

// Distances to position 5: 3 and 7 are both 2 away and the earlier target keeps the tie; 2 and 6
// are 3 and 1 away, so the later one replaces the first. An exact match is not replaced, and 6
// stays ahead of 9.
INSTANTIATE_TEST_SUITE_P(Positions, PendingFocusTest,
                         ::testing::Values(PendingCase{5, {3, 7}, 0}, PendingCase{5, {2, 6}, 1},
                                           PendingCase{5, {5, 6}, 0}, PendingCase{5, {6, 9}, 0},
                                           PendingCase{-1, {5}, -1}));

TEST_F(PendingFocusTest, TheOldestBuildTakesNoTargetByThePendingPosition)
{
    TKernelGeneration oldest{};
    oldest.fDepotOldest = true;
    // Stands in for the running generation as long as this object lives, so it has to exist before
    // the elements are made.
    TKernelGenerationStandIn as_oldest(oldest);
    fRoot->fPageLayout.fPendingFocusOffset = 5;
    gPositions[30] = 5;
    gPositions[32] = 6;
    Element(30, kDocument);
    Element(32, kDocument);
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusTarget, int32_t(tova_pix_nil));
    // The exact match at position 5 is not used, and the pending position is not used up either.
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusOffset, 5);
}

TEST_F(PendingFocusTest, ATargetsPositionsAreItsOwnOrThoseAroundIt)
{
    const tova_pix placed = Element(40, kDocument);
    const tova_pix between = Element(50, kDocument);
    // The positions are filled in after the targets were made; they are looked up at each call and
    // not stored with the target.
    gPositions[40] = 8;
    gPositions[51] = 12;
    gPositions[49] = 9;
    int32_t lower = 0, upper = 0;
    TPageDepot_TargetPositions(fDepot, placed, &lower, &upper);
    EXPECT_EQ(lower, 8);
    EXPECT_EQ(upper, 8);
    // Item 50 has no position of its own, so the lower bound comes from 49 and the upper from 51.
    TPageDepot_TargetPositions(fDepot, between, &lower, &upper);
    EXPECT_EQ(lower, 9);
    EXPECT_EQ(upper, 12);
    // Only a following one: the lower is 0; at the end the complete document's count.
    gPositions.erase(49);
    TPageDepot_TargetPositions(fDepot, between, &lower, &upper);
    EXPECT_EQ(lower, 0);
    // A following position of 0 is a real position and must not be mistaken for a missing one.
    gPositions[51] = 0;
    TPageDepot_TargetPositions(fDepot, between, &lower, &upper);
    EXPECT_EQ(lower, 0);
    gPositions.erase(51);
    // With no neighbour on either side, the count of the complete document serves as the upper
    // bound.
    gCompleteCount = 30;
    TPageDepot_TargetPositions(fDepot, between, &lower, &upper);
    EXPECT_EQ(upper, 30);
    gCompleteCount = -1;
    // A nil target has no place in the document, which is reported as -1 for both bounds instead
    // of leaving the old values in place.
    TPageDepot_TargetPositions(fDepot, tova_pix_nil, &lower, &upper);
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, -1);
}

}  // namespace
