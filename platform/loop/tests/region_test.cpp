// Invalid regions: rectangles invalidated and validated, the one Paint they
// queue, and the region that Paint takes with it.
#include <array>
#include <vector>

#include "loop_test_support.h"

namespace {

using looptest::LoopTest;
using plat::Rect;
using plat::WindowHandle;

// Compares the loop's record of invalid areas with a plain grid of 40 by 40 cells. Sized gives a
// fresh window a client of exactly that size and empties the queue, so that the Paint messages
// counted later come from the test's own calls. Cover turns the rectangles the loop reports back
// into cells and notices overlaps. Comparing cells leaves the loop free to cut a region into
// rectangles as it likes.
constexpr int32_t kSize = 40;
using Grid = std::array<std::array<bool, kSize>, kSize>;

struct Op {
    bool invalidate;  // else validate
    Rect rect;
};

// Paints the rectangles into a grid: false when one overlaps another.
bool Cover(const std::vector<Rect>& region, Grid& grid)
{
    // Rectangles are half-open: {2, 2, 10, 10} fills cells 2 to 9 each way, 64 in all, and one
    // with equal left and right fills none. The coordinates index the grid directly, so they must
    // stay within 0 and kSize.
    for (const Rect& r : region)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                if (grid[y][x])
                    return false;
                grid[y][x] = true;
            }
    return true;
}

WindowHandle Sized(WindowHandle window)
{
    EXPECT_TRUE(plat::WindowSetRect(window, {0, 0, kSize, kSize}));
    plat::Message m;
    // Removes what creating and resizing queued, or a Paint from that would be counted with the
    // test's own.
    while (plat::MessagePeek(m, true)) {
    }
    return window;
}

TEST_F(LoopTest, AnInvalidRegionIsTheDisjointUnionOfWhatIsLeftInvalid)
{
    struct Row {
        const char* name;
        std::vector<Op> ops;
    };
    const Row rows[] = {
        {"one rectangle", {{true, {2, 2, 10, 10}}}},
        {"overlapping rectangles", {{true, {2, 2, 10, 10}}, {true, {5, 5, 20, 20}}, {true, {0, 8, 30, 12}}}},
        {"a hole validated", {{true, {0, 0, 30, 30}}, {false, {10, 10, 20, 20}}}},
        {"a larger one swallows smaller ones", {{true, {4, 4, 6, 6}}, {true, {8, 8, 9, 9}}, {true, {0, 0, 20, 20}}}},
        {"validated across two", {{true, {0, 0, 10, 10}}, {true, {20, 0, 30, 10}}, {false, {5, 5, 25, 8}}}},
        {"empty rectangles change nothing", {{true, {3, 3, 3, 9}}, {true, {1, 1, 5, 5}}, {false, {2, 2, 2, 2}}}},
    };
    for (const Row& row : rows) {
        const WindowHandle w = Sized(make());
        Grid expected{};
        // Later operations overwrite earlier ones, so their order matters. In "validated across
        // two", {5, 5, 25, 8} clears columns 5 to 9 of the first square and 20 to 24 of the second
        // in rows 5 to 7, which leaves 170 of 200 cells.
        for (const Op& op : row.ops) {
            ASSERT_TRUE(op.invalidate ? plat::WindowInvalidateRect(w, op.rect) : plat::WindowValidateRect(w, op.rect));
            for (int32_t y = op.rect.top; y < op.rect.bottom; ++y)
                for (int32_t x = op.rect.left; x < op.rect.right; ++x)
                    expected[y][x] = op.invalidate;
        }
        Grid covered{};
        EXPECT_TRUE(Cover(plat::WindowInvalidRegion(w), covered)) << row.name << ": rectangles overlap";
        EXPECT_EQ(covered, expected) << row.name;
        plat::WindowDestroy(w);
    }
}

TEST_F(LoopTest, ThePaintOfARegionComesOnceAndTakesTheRegion)
{
    struct Row {
        const char* name;
        std::vector<Op> ops;
        bool paint;
    };
    const Row rows[] = {
        {"a part", {{true, {0, 0, 10, 10}}}, true},
        {"wholly validated again", {{true, {0, 0, 10, 10}}, {true, {20, 20, 30, 30}}, {false, {0, 0, 40, 40}}}, false},
        {"partly validated", {{true, {0, 0, 10, 10}}, {false, {0, 0, 10, 5}}}, true},
        {"a validation with nothing pending", {{false, {0, 0, 10, 10}}}, false},
    };
    for (const Row& row : rows) {
        const WindowHandle w = Sized(make());
        for (const Op& op : row.ops)
            ASSERT_TRUE(op.invalidate ? plat::WindowInvalidateRect(w, op.rect) : plat::WindowValidateRect(w, op.rect));
        // Copied before the queue is read, because taking the Paint empties the invalid region and
        // moves it to the paint region.
        const std::vector<Rect> pending = plat::WindowInvalidRegion(w);
        plat::Message m;
        int paints = 0;
        // Reads until the queue is empty, so a second Paint for the same window would show up as a
        // count of 2.
        while (plat::MessagePeek(m, true))
            paints += m.window == w && m.message == plat::msg::Paint;
        EXPECT_EQ(paints, row.paint ? 1 : 0) << row.name;
        EXPECT_TRUE(plat::WindowInvalidRegion(w).empty()) << row.name << ": the Paint took it";
        if (row.paint) {
            EXPECT_EQ(plat::WindowPaintRegion(w), pending) << row.name;
        }
        plat::WindowDestroy(w);
    }
}

TEST_F(LoopTest, AWholeWindowInvalidationCoversTheClientAndManyPiecesMerge)
{
    const WindowHandle w = Sized(make());
    ASSERT_TRUE(plat::WindowInvalidate(w));
    EXPECT_EQ(plat::WindowInvalidRegion(w), (std::vector<Rect>{{0, 0, kSize, kSize}}));
    ASSERT_TRUE(plat::WindowValidate(w));
    // Twenty single cells on the diagonal, from (0, 0) to (38, 38), none touching another. A
    // merged rectangle may also cover cells that were never invalidated, so the check below only
    // asks that each of the twenty is still covered.
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(plat::WindowInvalidateRect(w, {i * 2, i * 2, i * 2 + 1, i * 2 + 1}));
    const std::vector<Rect> region = plat::WindowInvalidRegion(w);
    ASSERT_LE(region.size(), plat::kInvalidRegionRects);
    Grid covered{};
    EXPECT_TRUE(Cover(region, covered));
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_TRUE(covered[i * 2][i * 2]) << "nothing invalid is lost: " << i;
    EXPECT_FALSE(plat::WindowInvalidateRect(0x7777, {0, 0, 1, 1}));
    EXPECT_FALSE(plat::WindowValidateRect(0x7777, {0, 0, 1, 1}));
    plat::WindowDestroy(w);
}

}  // namespace
