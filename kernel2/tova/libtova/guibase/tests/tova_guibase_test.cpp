// Second-line GUI base: rectangles, colours and regions.
#include <vector>

#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/guibase/tova_color.h"
#include "tova/libtova/guibase/tova_guibase_region.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Takes references, so expected rectangles can be written in place although the comparison wants
// pointers.
bool Same(const TRect& a, const TRect& b) { return TRect_IsEqual(&a, &b); }

TEST(Tova2RectTest, EmptinessOverlapAndTheFourPartsOfACut)
{
    // Rectangles are x, y, width and height. Only a side of 0 makes one empty; a negative side
    // does not.
    const TRect negative{0, 0, -3, 5}, flat{0, 0, 0, 5};
    EXPECT_FALSE(TRect_IsEmpty(&negative));
    EXPECT_TRUE(TRect_IsEmpty(&flat));

    // The first rectangle covers x from 0 up to but not including 10, so one that begins at 10
    // shares no point with it. The result is started at ones to show that a miss clears it.
    const TRect a{0, 0, 10, 10}, touching{10, 0, 5, 5};
    TRect out{1, 1, 1, 1};
    EXPECT_FALSE(TRect_IntersectRect(&a, &touching, &out));
    EXPECT_TRUE(Same(out, TRect{0, 0, 0, 0}));

    const TRect cut{2, 2, 3, 3};
    TRect parts[4];
    // The parts turn round the hole like a pinwheel: top, right, left, bottom. Their areas 10 + 25
    // + 16 + 40 make 91, which is 100 less the 9 cut out, so none overlaps another.
    ASSERT_EQ(TRect_SubRect(&a, &cut, parts), 4);
    EXPECT_TRUE(Same(parts[0], TRect{0, 0, 5, 2}));
    EXPECT_TRUE(Same(parts[1], TRect{5, 0, 5, 5}));
    EXPECT_TRUE(Same(parts[2], TRect{0, 2, 2, 8}));
    EXPECT_TRUE(Same(parts[3], TRect{2, 5, 8, 5}));
}

TEST(Tova2ColorTest, HueSaturationValueBothWays)
{
    // Hue has 256 steps to a degree, so a sixth of the circle is 15360 and a full turn 92160.
    // Saturation and value run from 0 to 255.
    struct Row {
        const char* name;
        int32_t h, s, v;
        TColor color;
    };
    // Rows that come back to the same hue, saturation and value.
    const Row rows[] = {
        {"red", 0, 255, 255, 0xFF0000},
        {"green", 30720, 255, 255, 0x00FF00},
        {"blue", 61440, 255, 255, 0x0000FF},
        {"black", 0, 0, 0, 0x000000},
        {"grey", 0, 0, 128, 0x808080},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Color_FromHSV(r.h, r.s, r.v), r.color);
        int32_t h = -1, s = -1, v = -1;
        // The saturation comes back as the return value as well as through its pointer.
        EXPECT_EQ(TColor_ToHSV(r.color, &h, &s, &v), r.s);
        EXPECT_EQ(h, r.h);
        EXPECT_EQ(s, r.s);
        EXPECT_EQ(v, r.v);
    }
    // Sectors 1, 3 and 5 and a hue past red (magenta's hue is negative first).
    EXPECT_EQ(Color_FromHSV(15360 + 7680, 255, 255), 0x80FF00u);
    // Half a sector past cyan at 46080, so green has fallen halfway to 80 while blue is full.
    EXPECT_EQ(Color_FromHSV(46080 + 7680, 255, 255), 0x0080FFu);
    EXPECT_EQ(Color_FromHSV(76800 + 7680, 255, 255), 0xFF0080u);
    int32_t h = 0;
    // Results that are not wanted may be null. Magenta first comes out as -15360, and adding a
    // turn of 92160 gives 76800.
    TColor_ToHSV(0xFF00FF, &h, nullptr, nullptr);
    EXPECT_EQ(h, 76800);
    // A saturation past the scale makes negative components: they stay 0
    // rather than spill into the neighbouring bytes.
    EXPECT_EQ(Color_FromHSV(0, 300, 255), 0xFF0000u);
    // A hue of one more turn is the same colour.
    EXPECT_EQ(Color_FromHSV(92160 + 15360, 200, 100), Color_FromHSV(15360, 200, 100));
}

// Gives each test an empty region of its own, and offers helpers that read regions back and use up
// the memory area.
class Tova2RegionTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fRegion = Region_New();
        ASSERT_TRUE(fRegion);
    }
    void TearDown() override
    {
        TRegion_Delete(fRegion);
        Tova2MemoryTest::TearDown();
    }

    void Add(TRect r) { ASSERT_TRUE(TRegion_AddRect(fRegion, &r)); }

    // Copies the rectangles out, so tests may change the region afterwards. An empty region
    // refuses the visit and gives an empty vector.
    static std::vector<TRect> Rects(TRegion region)
    {
        std::vector<TRect> out;
        TRegionVisit visit;
        if (!TRegion_BeginVisit(region, &visit))
            return out;
        for (TRect* r = TRegion_VisitFirst(region, &visit); r; r = TRegion_VisitNext(region, &visit))
            out.push_back(*r);
        TRegion_EndVisit(region, &visit);
        return out;
    }

    // Covered area, and a check that no two rectangles overlap.
    static int64_t Area(TRegion region)
    {
        // The sum equals the covered area only if no rectangles overlap, so every pair is checked
        // as well.
        const std::vector<TRect> rects = Rects(region);
        int64_t area = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            area += int64_t(rects[i].fWidth) * rects[i].fHeight;
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(TRect_IntersectRect(&rects[i], &rects[j], nullptr)) << i << " overlaps " << j;
        }
        return area;
    }

    // Takes every block the area has left, largest first.
    static std::vector<void*> TakeAll()
    {
        // Each size is asked for until it fails, ending with single bytes, so that the smallest
        // request finds nothing left. The blocks must go back through GiveBack.
        std::vector<void*> taken;
        for (int32_t size : {1 << 20, 65536, 4096, 1024, 256, 64, 16, 1})
            while (void* p = tova2::tova_std_memory_alloc(size))
                taken.push_back(p);
        return taken;
    }
    static void GiveBack(const std::vector<void*>& taken)
    {
        for (void* p : taken)
            tova2::tova_std_memory_free(p);
    }

    TRegion fRegion{};
};

TEST_F(Tova2RegionTest, AddingCoversEachPointOnce)
{
    Add({0, 0, 10, 10});
    Add({0, 0, 10, 10});
    EXPECT_EQ(TRegion_Length(fRegion), 1);
    // Half of this rectangle is covered already; only the strip from x 10 to 15 is added, and 100
    // + 50 makes 150.
    Add({5, 0, 10, 10});
    EXPECT_EQ(TRegion_Length(fRegion), 2);
    EXPECT_EQ(Area(fRegion), 150);
    Add({0, 0, 0, 99});  // empty: nothing changes
    // Covers all that is there, so the area becomes its own 30 by 30 whatever pieces it was cut
    // into.
    Add({-5, -5, 30, 30});
    EXPECT_EQ(Area(fRegion), 900);
}

TEST_F(Tova2RegionTest, SubtractAndIntersect)
{
    Add({0, 0, 10, 10});
    Add({20, 0, 10, 10});
    const TRect hole{2, 2, 3, 3};
    ASSERT_TRUE(TRegion_SubRect(fRegion, &hole));
    EXPECT_EQ(Area(fRegion), 200 - 9);
    // The first rectangle falls into four parts round the hole; the second is untouched.
    EXPECT_EQ(TRegion_Length(fRegion), 5);

    // Begins at x 15, right of everything left of the first rectangle, and keeps the upper half of
    // the second.
    const TRect right{15, 0, 100, 5};
    ASSERT_TRUE(TRegion_IntersectRect(fRegion, &right));
    const std::vector<TRect> left = Rects(fRegion);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(Same(left[0], TRect{20, 0, 10, 5}));

    // The region is now x 20 to 30, y 0 to 5. The first probe begins where it ends, the second is
    // its last point, and the third lies inside but has no area.
    const TRect touching{30, 0, 5, 5}, inside{29, 4, 1, 1}, empty{21, 1, 0, 0};
    EXPECT_FALSE(TRegion_IsIntersectRect(fRegion, &touching));
    EXPECT_TRUE(TRegion_IsIntersectRect(fRegion, &inside));
    EXPECT_FALSE(TRegion_IsIntersectRect(fRegion, &empty));

    // Intersecting with an empty rectangle succeeds and leaves nothing, where adding one changes
    // nothing.
    ASSERT_TRUE(TRegion_IntersectRect(fRegion, &empty));
    EXPECT_TRUE(TRegion_IsEmpty(fRegion));
}

TEST_F(Tova2RegionTest, IntersectRegionKeepsTheCommonArea)
{
    Add({0, 0, 10, 10});
    Add({10, 0, 10, 10});
    TRegion other = Region_New();
    ASSERT_TRUE(other);
    // The first rectangle spans the seam at x 10 and so comes back in two pieces. The second lies
    // below the region and adds none.
    const TRect a{5, 5, 10, 10}, b{0, 15, 3, 3};
    ASSERT_TRUE(TRegion_AddRect(other, &a));
    ASSERT_TRUE(TRegion_AddRect(other, &b));
    ASSERT_TRUE(TRegion_IntersectRegion(fRegion, other));
    const std::vector<TRect> rects = Rects(fRegion);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(Same(rects[0], TRect{5, 5, 5, 5}));
    EXPECT_TRUE(Same(rects[1], TRect{10, 5, 5, 5}));

    TRegion_MakeEmpty(other);
    ASSERT_TRUE(TRegion_IntersectRegion(fRegion, other));
    EXPECT_TRUE(TRegion_IsEmpty(fRegion));
    TRegion_Delete(other);
}

TEST_F(Tova2RegionTest, DuplicateOffsetAndAStableSort)
{
    Add({30, 0, 1, 1});
    Add({10, 5, 1, 1});
    Add({20, 0, 1, 1});
    Add({10, 9, 1, 1});
    TRegion copy = TRegion_Duplicate(fRegion);
    ASSERT_TRUE(copy);
    TRegion_Offset(copy, 1, 2);
    // A true flag sorts by x, a false one by y. The two rectangles at x 11 keep the order in which
    // they were added.
    TRegion_Sort(copy, tova_true);
    const std::vector<TRect> by_x = Rects(copy);
    ASSERT_EQ(by_x.size(), 4u);
    const TRect want[] = {{11, 7, 1, 1}, {11, 11, 1, 1}, {21, 2, 1, 1}, {31, 2, 1, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(by_x[i], want[i])) << i;
    TRegion_Sort(copy, tova_false);
    const std::vector<TRect> by_y = Rects(copy);
    // Both have y 2. In the copy's first order 31 came before 21, so this order can only come from
    // the sort by x just before.
    EXPECT_EQ(by_y[0].fX, 21);  // equal keys keep their order
    EXPECT_EQ(by_y[1].fX, 31);
    EXPECT_EQ(by_y[3].fY, 11);
    EXPECT_EQ(Rects(fRegion)[0].fX, 30);  // the original is untouched
    TRegion_Delete(copy);
}

TEST_F(Tova2RegionTest, WithoutMemoryTheRegionStaysAsItWas)
{
    Add({0, 0, 10, 10});
    Add({20, 0, 10, 10});
    const std::vector<TRect> before = Rects(fRegion);
    // Taken after the rectangles were noted, so that from here on each change to the region has to
    // do without new memory.
    const std::vector<void*> taken = TakeAll();

    const TRect overlapping{5, 5, 20, 20};
    EXPECT_FALSE(TRegion_AddRect(fRegion, &overlapping));
    EXPECT_FALSE(TRegion_SubRect(fRegion, &overlapping));
    EXPECT_FALSE(TRegion_IntersectRect(fRegion, &overlapping));
    EXPECT_FALSE(TRegion_Duplicate(fRegion));
    const std::vector<TRect> after = Rects(fRegion);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(Same(after[i], before[i])) << i;

    GiveBack(taken);
    // The failures left the region usable, and the same call works once memory is back. The new
    // 400 overlaps each old rectangle by 25.
    EXPECT_TRUE(TRegion_AddRect(fRegion, &overlapping));
    EXPECT_EQ(Area(fRegion), 200 + 400 - 25 - 25);
}

TEST_F(Tova2RegionTest, AddingTakesBackItsPartsWhenTheRegionCannotGrow)
{
    // The region's first list page one holder short of full; its last
    // rectangle cuts the one added below into four parts.
    const int32_t per_page = TOVA_BAG_PAGE_ROOM / int32_t(sizeof(TListLinks) + sizeof(TRect));
    // These and the one added next make per_page - 1 rectangles, which leaves a single holder
    // free.
    for (int32_t i = 0; i < per_page - 2; ++i)
        Add({2 * i, 0, 1, 1});
    Add({1001, 1, 1, 1});
    const std::vector<TRect> before = Rects(fRegion);

    // Room for the working list alone: a list of the same shape made before
    // the area is taken and released after.
    TList room;
    // Reserves what a working list with one item needs. Given back after TakeAll, it is the only
    // memory an operation can still get.
    ASSERT_TRUE(TSpecList_Init(&room, int32_t(sizeof(TRect))));
    ASSERT_TRUE(TSpecList_AddBefore(&room, tova_pix_nil, nullptr));
    const std::vector<void*> taken = TakeAll();
    TMemNode_Done(&room.fBag.fNode);

    // The first part takes the last holder, the second finds no page.
    const TRect cut{1000, 0, 3, 3};
    // The cut surrounds the point at 1001, 1, so four parts are wanted while one holder is left.
    // The part already added must come out again.
    EXPECT_FALSE(TRegion_AddRect(fRegion, &cut));
    const std::vector<TRect> after = Rects(fRegion);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(Same(after[i], before[i])) << i;
    // The working list could be made: one part fits.
    const TRect single{5000, 0, 1, 1};
    // Succeeds only if the failed call gave back both its working list and the region's last
    // holder.
    EXPECT_TRUE(TRegion_AddRect(fRegion, &single));
    EXPECT_EQ(TRegion_Length(fRegion), per_page);

    GiveBack(taken);
    EXPECT_TRUE(TRegion_AddRect(fRegion, &cut));
    // The four parts now fit. They cover 9 - 1 = 8 points, and the per_page rectangles before them
    // one point each.
    EXPECT_EQ(TRegion_Length(fRegion), per_page + 4);
    EXPECT_EQ(Area(fRegion), per_page + 8);
}

TEST_F(Tova2RegionTest, VisitsWalkBothWaysAndCheckTheirRegion)
{
    TRegionVisit visit;
    // An empty region has nothing to visit, and no EndVisit follows a refused visit.
    EXPECT_FALSE(TRegion_BeginVisit(fRegion, &visit));
    Add({0, 0, 1, 1});
    Add({5, 0, 1, 1});
    ASSERT_TRUE(TRegion_BeginVisit(fRegion, &visit));
    EXPECT_EQ(TRegion_VisitLast(fRegion, &visit)->fX, 5);
    // Running off the end returns null but keeps the place at the last rectangle, so the step back
    // below gives the one before it.
    EXPECT_EQ(TRegion_VisitNext(fRegion, &visit), nullptr);
    EXPECT_EQ(TRegion_VisitPrev(fRegion, &visit)->fX, 0);
    EXPECT_EQ(TRegion_VisitPrev(fRegion, &visit), nullptr);

    TRegion other = Region_New();
    ASSERT_TRUE(other);
    {
        TovaExpectAsserts asserts;
        // A visit may be ended only by the region it was begun on. The mismatch raises an
        // assertion, which is collected here, and the visit is then ended properly below.
        TRegion_EndVisit(other, &visit);
        EXPECT_TRUE(asserts.Saw("in_visit->fLockPtr == TRegion_Locate(self)"));
    }
    TRegion_EndVisit(fRegion, &visit);
    TRegion_Delete(other);
}

}  // namespace
