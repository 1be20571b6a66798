// Image maps in the page depot: how an area's shape and coordinates are read,
// how a map is found by name, the USEMAP listener an image gets, and what the
// removal of a map and the depot's tidy undo.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tova/libwww/depot/tests/depot_event_support.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_page_depot_map.h"

namespace {

class DepotMapTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        fTree.Bind(&fDepot);
    }
    tova_pix Target(uintptr_t node)
    {
        fTree.Add(node, 9);
        const tova_pix t = TPageDepot_NewEventTarget(&fDepot, node, 0, 0);
        fTree.fNodes[node].fTarget = t;
        return t;
    }
    std::vector<int32_t> Coords(tova_pix area)
    {
        const TPageMapArea a = TPageDepot_ReadMapArea(&fDepot, area);
        return std::vector<int32_t>(a.fCoords, a.fCoords + a.fCoordsLen);
    }
    tova_pix Area(tova_pix map, const char* shape, const char* coords)
    {
        return TPageDepot_NewMapArea(&fDepot, map, 0, shape, shape ? int32_t(strlen(shape)) : 0, coords,
                                     coords ? int32_t(strlen(coords)) : 0, tova_true, tova_false);
    }
    FakeLayoutTree fTree;
};

TEST_F(DepotMapTest, AreasTakeTheirShapesCountsAndCoordinates)
{
    const tova_pix map = TPageDepot_NewMap(&fDepot, "m", 1, 1);
    ASSERT_NE(map, tova_pix_nil);
    struct Row {
        const char* fShape;
        const char* fCoords;
        int32_t fKind;
        std::vector<int32_t> fValues;
    } const rows[] = {
        {"rect", "50,40,10,20", TOVA_MAPAREA_RECT, {10, 20, 50, 40}},  // each pair in order
        {nullptr, "1 2, 3,4", TOVA_MAPAREA_RECT, {1, 2, 3, 4}},       // no shape: a rectangle; blanks split too
        {"CIRCLE", "5,6", TOVA_MAPAREA_CIRCLE, {5, 6, 5}},             // a missing radius repeats the first x
        {"Default", "1,2,3,4", TOVA_MAPAREA_DEFAULT, {}},
        {"polygon", "1,2,3,4,5,6,7", TOVA_MAPAREA_POLY, {1, 2, 3, 4, 5, 6}},  // rounded down to even
        {"poly", "1,2,3", TOVA_MAPAREA_POLY, {1, 2, 3, 2, 1, 2}},             // raised to 6 from the first x, y
        {"poly", "", TOVA_MAPAREA_POLY, {0, 0, 0, 0, 0, 0}},
        {"star", "-3,x4", TOVA_MAPAREA_RECT, {-3, 0, -3, 0}},  // an unknown shape is a rectangle
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fShape ? row.fShape : "(none)");
        const tova_pix area = Area(map, row.fShape, row.fCoords);
        ASSERT_NE(area, tova_pix_nil);
        EXPECT_EQ(TPageDepot_ReadMapArea(&fDepot, area).fShape, row.fKind);
        EXPECT_EQ(Coords(area), row.fValues);
    }
    // Values past what a page can place are held at a bound, so an area's
    // width, corners and diameter are no overflowing sums; the area still
    // covers what it names.
    const int32_t sizes[4] = {0, 0, 0, 0};
    const struct {
        const char* fShape;
        const char* fCoords;
        int32_t fX, fY;
    } huge[] = {
        {"rect", "-2147483647,0,2147483647,10", 5, 5},
        {"rect", "-99999999999999,-1,99999999999999,1", -60000000, 0},
        {"circle", "0,0,2147483647", 1000000, -1000000},
        {"poly", "-2147483647,-2147483647,2147483647,-2147483647,0,2147483647", 0, 0},
    };
    for (const auto& h : huge) {
        SCOPED_TRACE(h.fCoords);
        const tova_pix alone = TPageDepot_NewMap(&fDepot, "huge", 4, 9);
        const tova_pix area = Area(alone, h.fShape, h.fCoords);
        ASSERT_NE(area, tova_pix_nil);
        EXPECT_EQ(TPageDepot_HitMapArea(&fDepot, alone, h.fX, h.fY, sizes), area);
        TPageDepot_RemoveMapsOf(&fDepot, 9);
    }
    // A polygon keeps at most 50 coordinates.
    std::string many;
    for (int32_t i = 0; i < 60; ++i) many += std::to_string(i) + ",";
    EXPECT_EQ(TPageDepot_ReadMapArea(&fDepot, Area(map, "poly", many.c_str())).fCoordsLen, 50);
    // The areas stay in the order they were added.
    int32_t count = 0;
    for (tova_pix a = TTree_FirstChild(&fDepot.fTree, map); a; a = TTree_Next(&fDepot.fTree, a)) ++count;
    EXPECT_EQ(count, int32_t(std::size(rows)) + 1);
    TPageDepot_ClearMapAreas(&fDepot, map);
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, map), tova_pix_nil);
}

// A point level with a polygon's vertex is counted once where the outline
// passes through it and not at all where the vertex is its top; the first
// area that holds the point wins, so a default area first hides the rest.
TEST_F(DepotMapTest, APointIsHitByThePolygonItLiesInAndByTheFirstAreaHoldingIt)
{
    const int32_t sizes[4] = {0, 0, 0, 0};
    const tova_pix map = TPageDepot_NewMap(&fDepot, "poly", 4, 1);
    const tova_pix triangle = Area(map, "poly", "0,0,10,10,0,20");
    const struct {
        int32_t fX, fY;
        bool fHit;
    } points[] = {
        {5, 10, true},    // level with the vertex the outline turns at
        {15, 10, false},  // level with it, outside
        {-5, 0, false},   // level with the top vertex
        {2, 5, true},
        {9, 2, false},
        {2, 19, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(TPageDepot_HitMapArea(&fDepot, map, p.fX, p.fY, sizes), p.fHit ? triangle : tova_pix_nil)
            << p.fX << "," << p.fY;
    const tova_pix covered = TPageDepot_NewMap(&fDepot, "covered", 7, 2);
    const tova_pix all = Area(covered, "default", nullptr);
    Area(covered, "rect", "0,0,10,10");
    EXPECT_EQ(TPageDepot_HitMapArea(&fDepot, covered, 5, 5, sizes), all);
}

TEST_F(DepotMapTest, MapsAreFoundByNameIgnoringCaseAndByElement)
{
    const tova_pix first = TPageDepot_NewMap(&fDepot, "Nav", 3, 1);
    const tova_pix second = TPageDepot_NewMap(&fDepot, "nav", 3, 2);
    ASSERT_NE(second, tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindMapByName(&fDepot, "NAV", 3), first) << "the first of a name";
    EXPECT_EQ(TPageDepot_FindMapByName(&fDepot, "na", 2), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindMapOfElement(&fDepot, 2), second);
    // Setting the element's map again renames its entry.
    EXPECT_EQ(TPageDepot_SetMap(&fDepot, "other", 5, 2), second);
    const TFixedString name = FixedString_NewSS("OTHER", 5);
    EXPECT_EQ(TPageDepot_FindMapByNameString(&fDepot, name), second);
    TFixedString_AddRefCount(name, -1);
}

TEST_F(DepotMapTest, AnAreaMarksItsElementsTargetAndAnImageGetsOneUsemapListenerBeforeItsIsmap)
{
    const tova_pix area_target = Target(3);
    const tova_pix map = TPageDepot_NewMap(&fDepot, "m", 1, 1);
    ASSERT_NE(TPageDepot_NewMapArea(&fDepot, map, 3, "rect", 4, "0,0,4,4", 7, tova_true, tova_false), tova_pix_nil);
    EXPECT_TRUE(TPageDepot_ReadEventTarget(&fDepot, area_target).fFlag & TOVA_EVENTTARGET_AREA_ELEMENT);

    const tova_pix image = Target(4);
    TPageEventTarget record = TPageDepot_ReadEventTarget(&fDepot, image);
    record.fFlag |= TOVA_EVENTTARGET_MAP_UNUSED;
    TPageDepot_WriteEventTarget(&fDepot, image, record);
    const tova_pix ismap = TPageDepot_NewIsmapListener(&fDepot, tova_pix_nil);
    TPageDepot_AddListener(&fDepot, image, ismap);
    const tova_pix usemap = TPageDepot_SetUsemap(&fDepot, image, "m", 1);
    ASSERT_NE(usemap, tova_pix_nil);
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, image), usemap);
    EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, image).fFlag & (TOVA_EVENTTARGET_USEMAP | TOVA_EVENTTARGET_MAP_UNUSED),
              uint32_t(TOVA_EVENTTARGET_USEMAP));
    // Again: the same listener with the new name.
    EXPECT_EQ(TPageDepot_SetUsemap(&fDepot, image, "n", 1), usemap);
    EXPECT_TRUE(TFixedString_IsEqualSS(TFixedString{uint32_t(TPageDepot_ReadListener(&fDepot, usemap).fValue)}, "n", 1));
}

TEST_F(DepotMapTest, RemovingAMapForgetsWhatImagesResolvedAndTakesTheirAreaTargets)
{
    const tova_pix image = Target(4);
    const tova_pix usemap = TPageDepot_SetUsemap(&fDepot, image, "m", 1);
    const tova_pix map = TPageDepot_NewMap(&fDepot, "m", 1, 7);
    const tova_pix kept = TPageDepot_NewMap(&fDepot, "k", 1, 8);
    // As the bounds computation leaves them: the resolution, and an area target before the image.
    TPageListener l = TPageDepot_ReadListener(&fDepot, usemap);
    l.fValue2 = map;
    TTree_WriteItem(&fDepot.fTree, usemap, l);
    const tova_pix area = TPageDepot_NewEventTarget(&fDepot, 3, 0, TOVA_EVENTTARGET_MAPAREA | 1);
    TTree_Unchain(&fDepot.fTree, area);
    TTree_ChainChildBefore(&fDepot.fTree, fDepot.fFocusTargetRoot, image, area);

    TPageDepot_RemoveMapsOf(&fDepot, 7);
    EXPECT_EQ(TPageDepot_FindMapOfElement(&fDepot, 7), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindMapOfElement(&fDepot, 8), kept);
    EXPECT_EQ(TPageDepot_ReadListener(&fDepot, usemap).fValue2, 0u);
    EXPECT_EQ(TTree_Prev(&fDepot.fTree, image), tova_pix_nil) << "the area target went";
    // The depot's tidy releases the names that remain (the fixture checks for leaks).
}

}  // namespace
