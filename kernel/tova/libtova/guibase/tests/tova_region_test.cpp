// Rectangles and regions: rectangle arithmetic, and regions checked against a pixel model.
#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/guibase/tova_region.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Checks rectangle arithmetic against tables of worked results, and regions against both exact
// rectangle lists and a set of pixels. Rectangles are compared as text, so a failure prints the
// numbers and a list comparison also fixes the order. Region tests take their regions from a
// fixture that deletes them at the end, and read them back through a full visit. The pixel helpers
// turn rectangles into sets, which gives a slow but plain second answer for add, subtract,
// intersect and hit tests. Other tests cover coordinates at the ends of the int32 range, visit
// records and failed allocations.
TRect R(int32_t x, int32_t y, int32_t w, int32_t h) { return TRect{x, y, w, h}; }

// Turns the library's tova_bool into a plain bool, so that it can be combined with && and given to
// EXPECT_TRUE.
bool Same(const TRect& a, const TRect& b) { return TRect_IsEqual(&a, &b) != 0; }

std::string Text(const TRect& r)
{
    return "{" + std::to_string(r.fX) + "," + std::to_string(r.fY) + "," + std::to_string(r.fWidth) + "," +
           std::to_string(r.fHeight) + "}";
}

// Joins the rectangles in list order with nothing between them. Two lists holding the same
// rectangles in a different order therefore compare unequal, and an empty list gives an empty
// string.
std::string Text(const std::vector<TRect>& rects)
{
    std::string out;
    for (const TRect& r : rects)
        out += Text(r);
    return out;
}

// Subtracting B from A leaves up to four pieces, in the order top, right, left, bottom. With the
// 4x4 hole at (2,2) in a 10x10 box they turn round the hole like a pinwheel: the top piece stops
// at x=6 and the right one starts there, so no corner is counted twice. The areas 12+24+16+32 make
// 84, which is 100 less the hole's 16.
TEST(TRectTest, SubRectPieces)
{
    struct Row {
        const char* fName;
        TRect fA, fB;
        std::vector<TRect> fPieces;
    };
    // A B that misses A or only touches its edge gives A back whole, while a B that covers A gives
    // no pieces. B may reach beyond A, as in RightHalf, where only the part inside A counts.
    const Row rows[] = {
        {"HoleInTheMiddle", R(0, 0, 10, 10), R(2, 2, 4, 4),
         {R(0, 0, 6, 2), R(6, 0, 4, 6), R(0, 2, 2, 8), R(2, 6, 8, 4)}},
        {"Covered", R(2, 2, 3, 3), R(0, 0, 10, 10), {}},
        {"Apart", R(0, 0, 4, 4), R(10, 10, 2, 2), {R(0, 0, 4, 4)}},
        {"Touching", R(0, 0, 4, 4), R(4, 0, 4, 4), {R(0, 0, 4, 4)}},
        {"RightHalf", R(0, 0, 10, 10), R(5, -5, 10, 20), {R(0, 0, 5, 10)}},
        {"TopStrip", R(0, 0, 10, 10), R(0, 0, 10, 3), {R(0, 3, 10, 7)}},
    };
    for (const Row& row : rows) {
        // Four is the most pieces one cut can leave, one for each side of B. The call returns how
        // many it wrote, and only those are compared.
        TRect out[4];
        int32_t n = TRect_SubRect(&row.fA, &row.fB, out);
        EXPECT_EQ(Text(std::vector<TRect>(out, out + n)), Text(row.fPieces)) << row.fName;
    }
}

TEST(TRectTest, Operations)
{
    TRect r = R(0, 0, 100, 100);
    // The insets run top, right, bottom, left. Left 4 and top 1 move the origin, the width loses
    // 4+2 and becomes 94, and the height loses 1+3 and becomes 96.
    TRect_InsetEdges(&r, 1, 2, 3, 4);
    EXPECT_TRUE(Same(r, R(4, 1, 94, 96)));
    r = R(1, 1, 3, 3);
    // Scales from an old size of 2x2 to a new one of 3x3. The left edge 1 becomes 1.5 and is
    // expected as 2, and the right edge 4 becomes 6, which leaves a width of 4.
    TRect_Resize(&r, 2, 2, 3, 3);
    EXPECT_TRUE(Same(r, R(2, 2, 4, 4)));
    r = R(10, 10, 5, 5);
    TRect_Resize(&r, 0, 0, 3, 3);  // no scale from a zero size
    EXPECT_TRUE(Same(r, R(10, 10, 5, 5)));
    r = R(10, 20, 30, 40);
    TRect_Inset(&r, 2, 3);
    EXPECT_TRUE(Same(r, R(12, 23, 26, 34)));
    // Inflate changes only the size and leaves the origin alone, unlike Inset: 26+4 and 34-4 both
    // give 30.
    TRect_Inflate(&r, 4, -4);
    EXPECT_TRUE(Same(r, R(12, 23, 30, 30)));
    // Offset and Offset0 return the rectangle they were given, which lets the result be read in
    // the same expression. Offset0 moves the origin to (0,0) and keeps the size.
    EXPECT_TRUE(Same(*TRect_Offset(&r, -2, 7), R(10, 30, 30, 30)));
    EXPECT_TRUE(Same(*TRect_Offset0(&r), R(0, 0, 30, 30)));
    // Takes two corners and does not put them in order: x from 5 to 2 gives the width -3.
    TRect_SetXYXY(&r, 5, 6, 2, 10);
    EXPECT_TRUE(Same(r, R(5, 6, -3, 4)));
    TRect a = R(1, 2, 3, 4), b = R(5, 6, 7, 8);
    TRect_Swap(&a, &b);
    EXPECT_TRUE(Same(a, R(5, 6, 7, 8)) && Same(b, R(1, 2, 3, 4)));

    // Only a zero size counts as empty here; a negative width does not.
    TRect negative = R(0, 0, -5, 3), flat = R(3, 3, 0, 9);
    EXPECT_FALSE(TRect_IsEmpty(&negative));
    EXPECT_TRUE(TRect_IsEmpty(&flat));
    TRect box = R(0, 0, 10, 10);
    // The left and top edges belong to the box and the right and bottom ones do not: x=0 and y=9
    // are in, x=10 is out.
    EXPECT_TRUE(TRect_IsPointIn(&box, 0, 9));
    EXPECT_FALSE(TRect_IsPointIn(&box, 10, 5));
    // A rectangle may share the box's far edges: 2+8 ends at 10 and fits, 2+9 ends at 11 and does
    // not.
    TRect inner = R(2, 2, 8, 8), outside = R(2, 2, 9, 8);
    EXPECT_TRUE(TRect_IsRectIn(&box, &inner));
    EXPECT_FALSE(TRect_IsRectIn(&box, &outside));
}

// A rectangle moved past the coordinate range stays at its end: wrapped
// round, one far below the page came back at its top.
TEST(TRectTest, AnOffsetPastTheRangeHoldsAtItsEnd)
{
    struct Row {
        const char* fName;
        TRect fFrom;
        int32_t fDx, fDy;
        TRect fTo;
    };
    // The two axes are held separately, so in "down" x still moves by 3 while y stops at
    // INT32_MAX. The last row shows that a sum within the range stays exact, even from the very
    // end: INT32_MAX + INT32_MIN is -1.
    const Row rows[] = {
        {"down", R(0, INT32_MAX - 10, 5, 5), 3, 100, R(3, INT32_MAX, 5, 5)},
        {"right", R(INT32_MAX, 0, 5, 5), INT32_MAX, -7, R(INT32_MAX, -7, 5, 5)},
        {"up and left", R(INT32_MIN + 5, -20, 5, 5), -6, INT32_MIN, R(INT32_MIN, INT32_MIN, 5, 5)},
        {"back from the end", R(INT32_MAX, INT32_MIN, 5, 5), INT32_MIN, INT32_MAX, R(-1, -1, 5, 5)},
    };
    for (const Row& row : rows) {
        TRect r = row.fFrom;
        EXPECT_EQ(Text(*TRect_Offset(&r, row.fDx, row.fDy)), Text(row.fTo)) << row.fName;
    }
}

// Insetting or growing a box past the coordinate range holds its edges and
// sizes at the range's ends, as an offset does: wrapped round, a focus ring
// one pixel outside a box of the largest width came out negative.
TEST(TRectTest, AnInsetOrGrowthPastTheRangeHoldsAtItsEnd)
{
    struct Row {
        const char* fName;
        TRect fFrom;
        int32_t fTop, fRight, fBottom, fLeft;
        TRect fTo;
    };
    // Sizes follow from the insets and not from the held edges. In the second row the left edge
    // wants INT32_MIN-3 and stops at INT32_MIN, yet the width still grows by the full 5, to 15. In
    // the third the width is 4-9, so a negative size comes out as it is and is not raised to zero.
    const Row rows[] = {
        {"ring outside the largest box", R(0, 0, INT32_MAX, INT32_MAX), -1, -1, -1, -1,
         R(-1, -1, INT32_MAX, INT32_MAX)},
        {"left edge past the far left", R(INT32_MIN + 2, INT32_MIN + 2, 10, 10), -5, 0, 0, -5,
         R(INT32_MIN, INT32_MIN, 15, 15)},
        {"edges moved past the far right", R(INT32_MAX - 1, INT32_MAX - 1, 4, 4), 9, 0, 0, 9,
         R(INT32_MAX, INT32_MAX, -5, -5)},
        {"insets larger than the range", R(0, 0, INT32_MIN + 1, 8), 2, INT32_MAX, 0, 2,
         R(2, 2, INT32_MIN, 6)},
    };
    for (const Row& row : rows) {
        TRect r = row.fFrom;
        TRect_InsetEdges(&r, row.fTop, row.fRight, row.fBottom, row.fLeft);
        EXPECT_EQ(Text(r), Text(row.fTo)) << row.fName;
    }
    TRect r = R(0, 0, INT32_MAX, 10);
    TRect_Inset(&r, -1, 0);
    EXPECT_EQ(Text(r), Text(R(-1, 0, INT32_MAX, 10))) << "the even inset is the edges' own";
    // The height starts at -5 so that growing by INT32_MIN passes the lower end, while the width
    // passes the upper one in the same call.
    r = R(3, 4, INT32_MAX - 1, -5);
    TRect_Inflate(&r, 2, INT32_MIN);
    EXPECT_EQ(Text(r), Text(R(3, 4, INT32_MAX, INT32_MIN))) << "growth holds alike";
}

TEST(TRectTest, IntersectAndUnion)
{
    struct Row {
        TRect fA, fB;
        bool fMeets;
        TRect fIntersection;
        bool fUnionNotEmpty;
        TRect fUnion;
    };
    // Boxes that only touch do not meet, but their union still spans both. An empty box adds
    // nothing to a union, wherever it lies: (0,0,0,0) with (3,4,5,6) gives the second box alone,
    // not one stretched to the origin. Two empty boxes give a false result and a zero rectangle.
    const Row rows[] = {
        {R(0, 0, 10, 10), R(5, 5, 10, 10), true, R(5, 5, 5, 5), true, R(0, 0, 15, 15)},
        {R(0, 0, 10, 10), R(10, 0, 5, 5), false, R(0, 0, 0, 0), true, R(0, 0, 15, 10)},
        {R(0, 0, 0, 0), R(3, 4, 5, 6), false, R(0, 0, 0, 0), true, R(3, 4, 5, 6)},
        {R(7, 7, 0, 3), R(1, 1, 5, 0), false, R(0, 0, 0, 0), false, R(0, 0, 0, 0)},
        // Edges past the int32 range are compared without overflow.
        {R(INT_MAX - 10, 0, 20, 10), R(INT_MAX - 5, 0, 3, 3), true, R(INT_MAX - 5, 0, 3, 3), true,
         R(INT_MAX - 10, 0, 20, 10)},
        // A union wider or taller than a size holds keeps the largest size
        // instead of wrapping to a negative one.
        {R(0, 0, INT_MAX, INT_MAX), R(0, INT_MAX, 240, 12), false, R(0, 0, 0, 0), true, R(0, 0, INT_MAX, INT_MAX)},
        {R(-10, 0, INT_MAX, 5), R(INT_MAX - 1, 0, 5, 5), false, R(0, 0, 0, 0), true,
         R(-10, 0, INT_MAX, 5)},
    };
    for (const Row& row : rows) {
        // Filled with nines so that a call which returns false without writing its result is
        // caught: the expected rectangle is then all zeros.
        TRect out = R(9, 9, 9, 9);
        EXPECT_EQ(TRect_IntersectRect(&row.fA, &row.fB, &out) != 0, row.fMeets) << Text(row.fA) << Text(row.fB);
        EXPECT_EQ(Text(out), Text(row.fIntersection));
        // The result pointer is optional for an intersection, and the answer must be the same
        // without it.
        EXPECT_EQ(TRect_IntersectRect(&row.fA, &row.fB, nullptr) != 0, row.fMeets);
        out = R(9, 9, 9, 9);
        EXPECT_EQ(TRect_UnionRect(&row.fA, &row.fB, &out) != 0, row.fUnionNotEmpty);
        EXPECT_EQ(Text(out), Text(row.fUnion));
    }
}

// ---- Regions --------------------------------------------------------------------------------
class TRegionTest : public TovaTankTest {
protected:
    // Deletes the regions before the base class tears down, so they are gone by the time its own
    // TearDown runs.
    void TearDown() override
    {
        for (TRegion r : fRegions)
            TRegion_Delete(r);
        TovaTankTest::TearDown();
    }

    // Creates a region that TearDown deletes, so tests must not delete it themselves. It uses
    // EXPECT because the ASSERT macros only work in functions returning void.
    TRegion New()
    {
        TRegion r = Region_New();
        EXPECT_TRUE(r);
        fRegions.push_back(r);
        return r;
    }

    // Copies each rectangle while the visit is open, since the pointers belong to the visit. An
    // empty region refuses to begin a visit, and the result is then an empty list with no visit to
    // end.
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

    std::vector<TRegion> fRegions;
};

using Pixels = std::set<std::pair<int, int>>;

// Takes the far edges as outside, like the library, so a rectangle with a zero size gives no
// pixels.
Pixels PixelsOf(const TRect& r)
{
    Pixels p;
    for (int x = r.fX; x < r.fX + r.fWidth; ++x)
        for (int y = r.fY; y < r.fY + r.fHeight; ++y)
            p.insert({x, y});
    return p;
}

// The region's pixels; fails the test when two of its rectangles overlap.
Pixels PixelsOf(const std::vector<TRect>& rects)
{
    Pixels all;
    // Adds up the pixel counts of the single rectangles. A pixel covered twice is counted twice
    // here but is stored once in the set, so the two totals differ exactly when rectangles
    // overlap.
    size_t area = 0;
    for (const TRect& r : rects) {
        EXPECT_GT(r.fWidth, 0);
        EXPECT_GT(r.fHeight, 0);
        Pixels p = PixelsOf(r);
        area += p.size();
        all.insert(p.begin(), p.end());
    }
    EXPECT_EQ(all.size(), area) << "rectangles overlap: " << Text(rects);
    return all;
}

TEST_F(TRegionTest, AddingCoversTheUnionWithoutOverlap)
{
    TRegion region = New();
    TRect a = R(0, 0, 10, 10), b = R(5, 0, 10, 10);
    EXPECT_TRUE(TRegion_AddRect(region, &a));
    // Adding the same rectangle again succeeds but leaves nothing to store, so the length stays 1.
    EXPECT_TRUE(TRegion_AddRect(region, &a));
    EXPECT_EQ(TRegion_Length(region), 1);
    EXPECT_TRUE(TRegion_AddRect(region, &b));
    // The second box spans x 5 to 15, and only the part from 10 on is new. What the region already
    // holds is kept, and the added rectangle is the one that is cut.
    EXPECT_EQ(Text(Rects(region)), "{0,0,10,10}{10,0,5,10}");
    TRect empty = R(3, 3, 0, 5);
    // An empty rectangle is accepted as a success that changes nothing.
    EXPECT_TRUE(TRegion_AddRect(region, &empty));
    EXPECT_EQ(TRegion_Length(region), 2);
}

// Rectangles of the region that the added one misses change nothing: its
// pieces come out in the order the cuts by the others give, last piece first.
TEST_F(TRegionTest, AddedPiecesKeepTheirOrderPastRectanglesTheyMiss)
{
    struct Case {
        std::vector<TRect> before;
        TRect added;
        // In the last case the first cut leaves (10,0,10,4). The box at (12,0,3,3) then cuts that
        // into right (15,0,5,3), left (10,0,2,4) and bottom (12,3,8,1), which are appended in
        // reverse.
        const char* expected;
    } cases[] = {
        {{R(0, 0, 10, 10), R(50, 50, 5, 5)}, R(5, 5, 20, 10), "{0,0,10,10}{50,50,5,5}{5,10,20,5}{10,5,15,5}"},
        {{R(50, 50, 5, 5), R(0, 0, 10, 10)}, R(5, 5, 20, 10), "{50,50,5,5}{0,0,10,10}{5,10,20,5}{10,5,15,5}"},
        // Touching edges do not meet: the added rectangle stays whole.
        {{R(0, 0, 10, 10), R(20, 0, 5, 5)}, R(10, 0, 10, 10), "{0,0,10,10}{20,0,5,5}{10,0,10,10}"},
        // Cut by the first, a piece is cut again by a later one past a miss.
        {{R(0, 0, 10, 10), R(90, 90, 1, 1), R(12, 0, 3, 3)},
         R(0, 0, 20, 4),
         "{0,0,10,10}{90,90,1,1}{12,0,3,3}{12,3,8,1}{10,0,2,4}{15,0,5,3}"},
    };
    for (const Case& c : cases) {
        TRegion region = New();
        for (const TRect& r : c.before)
            ASSERT_TRUE(TRegion_AddRect(region, &r));
        ASSERT_TRUE(TRegion_AddRect(region, &c.added));
        EXPECT_EQ(Text(Rects(region)), c.expected) << Text(c.added);
        // Called for the checks inside it, which fail on overlapping or empty rectangles; the
        // returned set is not needed.
        PixelsOf(Rects(region));
    }
}

// Region operations against a model of pixel sets, over a fixed run of rectangles.
TEST_F(TRegionTest, OperationsAgreeWithPixelModel)
{
    uint32_t seed = 12345;
    auto next = [&](int limit) {
        // A linear congruential step on an unsigned value, where overflow wraps by definition. The
        // result comes from the upper 16 bits, as the low bits of such a generator repeat after
        // short periods.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(limit));
    };
    // Positions run from -2 to 17 and sizes from 0 to 8, so negative coordinates and empty
    // rectangles both turn up.
    auto random_rect = [&] { return R(next(20) - 2, next(20) - 2, next(9), next(9)); };
    for (int round = 0; round < 40; ++round) {
        TRegion region = New();
        Pixels model;
        for (int step = 0; step < 12; ++step) {
            TRect r = random_rect();
            // Half the steps add and a quarter subtract. The last quarter intersects only one time
            // in three, since an intersection throws away most of the region; otherwise the step
            // changes nothing and is still compared.
            int op = next(4);
            if (op <= 1) {
                ASSERT_TRUE(TRegion_AddRect(region, &r));
                Pixels p = PixelsOf(r);
                model.insert(p.begin(), p.end());
            } else if (op == 2) {
                ASSERT_TRUE(TRegion_SubRect(region, &r));
                for (const auto& px : PixelsOf(r))
                    model.erase(px);
            } else if (next(3) == 0) {
                // Widened by 4 on each side, so it is at least 8x8 and leaves something to go on
                // with more often than a bare random rectangle would.
                TRect wide = R(r.fX - 4, r.fY - 4, r.fWidth + 8, r.fHeight + 8);
                ASSERT_TRUE(TRegion_IntersectRect(region, &wide));
                Pixels keep, p = PixelsOf(wide);
                for (const auto& px : model)
                    if (p.count(px))
                        keep.insert(px);
                model = keep;
            }
            // Comparing after each step names the operation that first went wrong. The region may
            // split its rectangles in any way, as long as they cover the same pixels without
            // overlap.
            ASSERT_EQ(PixelsOf(Rects(region)), model) << "round " << round << " step " << step;
            TRect probe = random_rect();
            Pixels pp = PixelsOf(probe);
            // An empty probe has no pixels, so the model expects no meeting even inside the
            // region.
            bool meets = std::any_of(pp.begin(), pp.end(), [&](const auto& px) { return model.count(px) > 0; });
            EXPECT_EQ(TRegion_IsIntersectRect(region, &probe) != 0, meets);
        }
        // Intersecting with another region keeps the common pixels.
        TRegion other = New();
        Pixels other_model;
        for (int k = 0; k < 4; ++k) {
            TRect r = random_rect();
            ASSERT_TRUE(TRegion_AddRect(other, &r));
            Pixels p = PixelsOf(r);
            other_model.insert(p.begin(), p.end());
        }
        ASSERT_TRUE(TRegion_IntersectRegion(region, other));
        Pixels common;
        for (const auto& px : model)
            if (other_model.count(px))
                common.insert(px);
        EXPECT_EQ(PixelsOf(Rects(region)), common);
    }
}

TEST_F(TRegionTest, EmptyArgumentsAndOffset)
{
    TRegion region = New();
    TRect a = R(0, 0, 4, 4), none = R(1, 1, 0, 0);
    ASSERT_TRUE(TRegion_AddRect(region, &a));
    // Subtracting nothing succeeds and keeps the region, whereas intersecting with nothing,
    // further down, succeeds and empties it.
    EXPECT_TRUE(TRegion_SubRect(region, &none));
    EXPECT_EQ(TRegion_Length(region), 1);
    EXPECT_FALSE(TRegion_IsIntersectRect(region, &none));
    TRegion_Offset(region, 3, -1);
    EXPECT_EQ(Text(Rects(region)), "{3,-1,4,4}");
    EXPECT_TRUE(TRegion_IntersectRect(region, &none));
    EXPECT_TRUE(TRegion_IsEmpty(region));

    TRegion empty = New();
    ASSERT_TRUE(TRegion_AddRect(region, &a));
    EXPECT_TRUE(TRegion_IntersectRegion(region, empty));
    EXPECT_TRUE(TRegion_IsEmpty(region));
    EXPECT_TRUE(TRegion_IntersectRegion(empty, region));
    ASSERT_TRUE(TRegion_AddRect(region, &a));
    TRegion_MakeEmpty(region);
    EXPECT_EQ(TRegion_Length(region), 0);
}

TEST_F(TRegionTest, SortKeepsEqualKeysInOrder)
{
    TRegion region = New();
    const TRect rects[] = {R(5, 0, 1, 1), R(1, 4, 1, 1), R(5, 2, 1, 1), R(0, 9, 1, 1), R(1, 1, 1, 1)};
    for (const TRect& r : rects)
        ASSERT_TRUE(TRegion_AddRect(region, &r));
    // The true flag sorts by x. The rectangles at x=1 keep the order they were added in, y 4
    // before y 1, and so do the two at x=5.
    TRegion_Sort(region, tova_true);
    EXPECT_EQ(Text(Rects(region)), "{0,9,1,1}{1,4,1,1}{1,1,1,1}{5,0,1,1}{5,2,1,1}");
    // The false flag sorts by y, here 0, 1, 2, 4, 9.
    TRegion_Sort(region, tova_false);
    EXPECT_EQ(Text(Rects(region)), "{5,0,1,1}{1,1,1,1}{5,2,1,1}{1,4,1,1}{0,9,1,1}");
}

TEST_F(TRegionTest, VisitsWalkBothWaysAndCheckTheirRecord)
{
    TRegion region = New();
    TRegionVisit visit;
    EXPECT_FALSE(TRegion_BeginVisit(region, &visit));
    // A refused visit must still clear the record's lock pointer.
    EXPECT_EQ(visit.fLockPtr, nullptr);
    const TRect rects[] = {R(0, 0, 1, 1), R(2, 0, 1, 1), R(4, 0, 1, 1)};
    for (const TRect& r : rects)
        ASSERT_TRUE(TRegion_AddRect(region, &r));
    ASSERT_TRUE(TRegion_BeginVisit(region, &visit));
    EXPECT_EQ(TRegion_VisitLast(region, &visit)->fX, 4);
    EXPECT_EQ(TRegion_VisitPrev(region, &visit)->fX, 2);
    EXPECT_EQ(TRegion_VisitPrev(region, &visit)->fX, 0);
    EXPECT_EQ(TRegion_VisitPrev(region, &visit), nullptr);
    // Stepping back from the first returned nil without moving, so the next step forward gives the
    // second rectangle and not the first.
    EXPECT_EQ(TRegion_VisitNext(region, &visit)->fX, 2) << "a step off the front leaves the visit where it was";
    EXPECT_EQ(TRegion_VisitNext(region, &visit)->fX, 4);
    EXPECT_EQ(TRegion_VisitNext(region, &visit), nullptr);
    EXPECT_EQ(TRegion_VisitPrev(region, &visit)->fX, 2) << "a step off the end leaves the visit where it was";
    EXPECT_EQ(TRegion_VisitFirst(region, &visit)->fX, 0);
    {
        TovaExpectAsserts asserts;
        // A record that never went through BeginVisit: its lock pointer is nil and its position is
        // 0. Both calls must report the mismatch, and the step still moves from position 0 to the
        // rectangle at x=2.
        TRegionVisit stranger{nullptr, 0};
        EXPECT_EQ(TRegion_VisitNext(region, &stranger)->fX, 2) << "the step still runs";
        EXPECT_TRUE(asserts.Saw("inout_visit->fLockPtr == TRegion_Locate(self)"));
        TRegion_EndVisit(region, &stranger);
        EXPECT_TRUE(asserts.Saw("in_visit->fLockPtr == TRegion_Locate(self)"));
    }
    TRegion_EndVisit(region, &visit);
    EXPECT_EQ(visit.fLockPtr, nullptr);
}

TEST_F(TRegionTest, OutOfMemoryLeavesRegionUnchanged)
{
    TRegion region = New();
    const TRect start[] = {R(0, 0, 10, 10), R(20, 0, 10, 10), R(0, 20, 30, 5)};
    for (const TRect& r : start)
        ASSERT_TRUE(TRegion_AddRect(region, &r));
    const std::string before = Text(Rects(region));
    struct Op {
        const char* fName;
        tova_bool (*fRun)(TRegion, const TRect*);
    };
    const Op ops[] = {{"add", TRegion_AddRect}, {"sub", TRegion_SubRect}, {"intersect", TRegion_IntersectRect}};
    // Spans x 5 to 25 and y 5 to 23, so it partly covers all three starting rectangles and each
    // operation has something to change.
    const TRect cut = R(5, 5, 20, 18);
    for (const Op& op : ops) {
        // Each operation works on its own duplicate, because it changes the region once it
        // succeeds. The duplicate is not in the fixture's list and is deleted by hand below.
        TRegion work = TRegion_Duplicate(region);
        ASSERT_TRUE(work);
        // The first function runs the operation and reports success; the second checks what must
        // hold after a failure, namely the same rectangles in the same order.
        TovaFailEachAllocation([&] { return TRegion_Length(work) >= 0 && op.fRun(work, &cut); },
                               [&] { EXPECT_EQ(Text(Rects(work)), before) << op.fName; });
        EXPECT_NE(Text(Rects(work)), before) << op.fName;
        TRegion_Delete(work);
    }
    TRegion copy = tova_handle_nil;
    // The assignment is inside the condition so that the check can see what a failed duplicate
    // returned, which must be nil.
    TovaFailEachAllocation([&] { return bool(copy = TRegion_Duplicate(region)); },
                           [&] { EXPECT_FALSE(copy); });
    EXPECT_EQ(Text(Rects(copy)), before);
    TRegion_Delete(copy);
}

TEST_F(TRegionTest, ChargesItsMemoryToTheRegionCategory)
{
    TRegion region = New();
    TovaLocked<TRegionRecord, tova_handle> rec(region);
    // The category is in the low byte of fFrom, so the other bits are masked off. The lock is
    // released when rec goes out of scope, before TearDown deletes the region.
    EXPECT_EQ(rec->fFrom & 0xFF, uint32_t(TOVA_MEMFROM_TREGION));
}

TEST_F(TRegionTest, DebugPrintListsRectangles)
{
    TRegion region = New();
    const TRect rects[] = {R(1, 2, 3, 4), R(10, 20, 30, 40)};
    for (const TRect& r : rects)
        ASSERT_TRUE(TRegion_AddRect(region, &r));
    // Drops earlier debug text so that the comparison sees only what this print writes.
    TovaClearDebugText();
    TRegion_DebugPrint(region);
    EXPECT_EQ(TovaDebugText(), "(1, 2, 3, 4)(10, 20, 30, 40)");
}

}  // namespace
