// Frameset lengths and layout of the second-line kernel.
#include "tova/libtova/util/tova_www_frameset.h"

#include <climits>
#include <string>
#include <vector>

#include "kernel/generation.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

class FrameSet2Test : public Tova2MemoryTest {
protected:
    // A layout record of the cols (horizontal) and rows (vertical) texts.
    struct Schema {
        // The record is a run of int32_t: four for the head and seven for each entry. The address
        // is taken from the vector at each use, so a copied or moved Schema still points at its
        // own block.
        std::vector<int32_t> fBlock;
        TFrameSetSchema* operator->() { return reinterpret_cast<TFrameSetSchema*>(fBlock.data()); }
        TFrameSetSchema* get() { return reinterpret_cast<TFrameSetSchema*>(fBlock.data()); }
    };
    static Schema Make(const std::string& cols, const std::string& rows, int32_t spacing)
    {
        // The first pass, without output arrays, just counts the entries so that the block can be
        // sized; the second pass below fills in values and kinds.
        const int32_t h = WWWUtil_ParseFrameLengths(cols.data(), int32_t(cols.size()), nullptr, nullptr);
        const int32_t v = WWWUtil_ParseFrameLengths(rows.data(), int32_t(rows.size()), nullptr, nullptr);
        Schema s;
        // The -1 fill makes a size that the layout forgot to write visible in the results. The
        // head fields are then set one by one, with fFixed at 0 because a record marked as fixed
        // is not sized.
        s.fBlock.assign(size_t(4 + 7 * (h + v)), -1);
        s->fFixed = 0;
        s->fHorizontalCount = h;
        s->fVerticalCount = v;
        s->fSpacing = spacing;
        std::vector<int32_t> values(size_t(h + v)), kinds(size_t(h + v));
        WWWUtil_ParseFrameLengths(cols.data(), int32_t(cols.size()), values.data(), kinds.data());
        // The rows' entries follow the columns' in the same array, so they are written from index
        // h on.
        WWWUtil_ParseFrameLengths(rows.data(), int32_t(rows.size()), values.data() + h, kinds.data() + h);
        for (int32_t i = 0; i < h + v; ++i) {
            TFrameSetSchemaEntry& e = TFrameSetSchema_Entries(s.get())[i];
            e.fLength = values[size_t(i)];
            // The parser gives the kind as the character that followed the number, or 0 for plain
            // pixels; the record has its own constants for the three kinds.
            e.fKind = kinds[size_t(i)] == '%' ? TOVA_FRAMESIZE_PERCENT
                      : kinds[size_t(i)] == '*' ? TOVA_FRAMESIZE_RELATIVE
                                                : TOVA_FRAMESIZE_PIXELS;
        }
        return s;
    }
    // The columns' "layout/screen" sizes of cols over a screen and a layout
    // width (one row, of the height 50).
    static std::string ColumnSizes(const char* cols, int32_t spacing, int32_t screen, int32_t layout)
    {
        // The empty row text parses to a single relative length, so the one row must take the full
        // height of 50.
        Schema s = Make(cols, "", spacing);
        TFrameSetSchema_ToPixelSizeX(s.get(), screen, 50, layout, 50);
        EXPECT_EQ(Sizes(s, false), "50/50");
        return Sizes(s, true);
    }
    // "layout/screen" of each entry of a group.
    static std::string Sizes(Schema& s, bool horizontal)
    {
        std::string out;
        // Entries of both groups share one array, columns first, so the rows start at the column
        // count.
        const int32_t first = horizontal ? 0 : s->fHorizontalCount;
        const int32_t count = horizontal ? s->fHorizontalCount : s->fVerticalCount;
        for (int32_t i = first; i < first + count; ++i) {
            const TFrameSetSchemaEntry& e = TFrameSetSchema_Entries(s.get())[i];
            out += (out.empty() ? "" : " ") + std::to_string(e.fLayoutSize) + "/" + std::to_string(e.fScreenSize);
        }
        return out;
    }
};

TEST_F(FrameSet2Test, ParsesLengthLists)
{
    const struct {
        const char* text;
        const char* expected;  // value and kind of each entry
    } cases[] = {
        {"100,*,2*", "100 1* 2*"}, {"", "1*"},           {" , ", "1*"},         {"50%, 50%", "50% 50%"},
        {"0*,3*", "1* 3*"},        {"99999", "32767"},   {"10 20\t30", "10 20 30"}, {"abc,7", "0 7"},
        {"5.5%", "5"},
    };
    for (const auto& c : cases) {
        const int32_t length = int32_t(__builtin_strlen(c.text));
        // The parser is given no array size and writes each entry it finds, so a text in the table
        // may hold at most eight lengths.
        int32_t values[8];
        int32_t kinds[8];
        const int32_t count = WWWUtil_ParseFrameLengths(c.text, length, values, kinds);
        EXPECT_EQ(WWWUtil_ParseFrameLengths(c.text, length, nullptr, nullptr), count);
        std::string seen;
        for (int32_t i = 0; i < count; ++i)
            seen += (i ? " " : "") + std::to_string(values[i]) + (kinds[i] ? std::string(1, char(kinds[i])) : "");
        EXPECT_EQ(seen, c.expected) << c.text;
    }
    EXPECT_EQ(WWWUtil_ParseFrameLengths(nullptr, 0, nullptr, nullptr), 1);
    int32_t value = 0;
    int32_t kind = -1;
    // Length 2 cuts off the percent sign, which turns the value into 50 pixels.
    EXPECT_EQ(WWWUtil_ParseFrameLengths("50%", 2, &value, &kind), 1);  // nothing read past the length
    EXPECT_EQ(kind, TOVA_FRAMELEN_PIXELS);
}

TEST_F(FrameSet2Test, SharesThePaneAmongTheFrames)
{
    const struct {
        const char* cols;
        int32_t spacing, screen, layout;
        const char* expected;
    } cases[] = {
        {"100,*,2*", 0, 400, 400, "100/100 100/100 200/200"},
        {"50%,50%", 0, 301, 0, "150/150 151/151"},
        {"10%,10%", 0, 400, 400, "200/200 200/200"},  // percentages scaled up to fill
        {"", 0, 400, 0, "400/400"},
        {"100,300", 0, 800, 800, "200/200 600/600"},
        {"0,0,0", 0, 100, 100, "33/33 33/33 34/34"},
        {"300,50%", 0, 400, 400, "300/300 100/100"},
        {"500,50%", 0, 400, 400, "400/400 0/0"},
        {"60%,*", 0, 400, 400, "240/240 160/160"},
        {"*,*", 10, 210, 0, "100/100 100/100"},
        {"*,*,*", 0, 101, 200, "66/33 66/33 68/35"},
        {"*,*", 50, 40, 0, "0/0 0/0"},
        {"*,*", 20, 20, 0, "0/0 0/0"},  // the spacing takes the whole pane
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnSizes(c.cols, c.spacing, c.screen, c.layout), c.expected) << c.cols << " on " << c.screen;
}

// The oldest handsets size a frame set in the view alone: a layout area
// larger than the view changes nothing, and both columns hold one size.
TEST_F(FrameSet2Test, TheOldestBuildSizesInTheViewAlone)
{
    // The changed generation must be in place before ColumnSizes runs, as the layout code looks it
    // up by itself and takes no parameter for it.
    TKernelGeneration oldest{};
    oldest.fFrameSetOneSize = true;
    TKernelGenerationStandIn as_oldest(oldest);
    const struct {
        const char* cols;
        int32_t spacing, screen, layout;
        const char* expected;
    } cases[] = {
        {"30%,*", 0, 200, 200, "60/60 140/140"},
        {"30%,*", 0, 200, 400, "60/60 140/140"},
        {"100,100", 0, 300, 300, "150/150 150/150"},
        {"60%,60%", 0, 100, 250, "50/50 50/50"},
        {"*,*,*", 0, 101, 200, "33/33 33/33 35/35"},
        {"*,*", 10, 210, 500, "100/100 100/100"},
        {"*,*", 20, 20, 300, "0/0 0/0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnSizes(c.cols, c.spacing, c.screen, c.layout), c.expected) << c.cols << " on " << c.screen;
}

TEST_F(FrameSet2Test, RowsTakeTheHeightAndAFixedRecordStays)
{
    Schema s = Make("*", "20%,*", 0);
    // One column and two rows make three entries of 28 bytes behind the 16 bytes of the head, the
    // same form Make builds.
    EXPECT_EQ(TFrameSetSchema_StructSize(s.get()), 3 * 28 + 16);
    TFrameSetSchema_ToPixelSizeX(s.get(), 300, 200, 300, 200);
    EXPECT_EQ(Sizes(s, true), "300/300");
    EXPECT_EQ(Sizes(s, false), "40/40 160/160");

    // A fixed record ignores further sizing. Without that the rows would shrink to share the 10
    // pixels.
    s->fFixed = 1;
    TFrameSetSchema_ToPixelSizeX(s.get(), 10, 10, 10, 10);
    EXPECT_EQ(Sizes(s, false), "40/40 160/160");
}

TEST_F(FrameSet2Test, DraggingADivider)
{
    Schema same = Make("*,*", "*", 0);
    TFrameSetSchema_ToPixelSizeX(same.get(), 200, 100, 200, 100);
    // Moving divider 0 by 30 gives to the first frame what it takes from the second: 100 + 30 and
    // 100 - 30.
    EXPECT_TRUE(TFrameSetSchema_RepartitionX(same.get(), 0, 30, 200, 200, tova_true));
    EXPECT_EQ(Sizes(same, true), "130/130 70/70");
    // Each refusal must leave the sizes alone. A move of 70 would leave the second frame nothing,
    // index 1 has no frame behind it, and the single row has no divider to drag.
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(same.get(), 0, 70, 200, 200, tova_true));
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(same.get(), 1, 5, 200, 200, tova_true));
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(same.get(), 0, 5, 100, 100, tova_false));
    EXPECT_EQ(Sizes(same, true), "130/130 70/70");

    // A screen size may grow to the largest number, never past it.
    Schema wide = Make("*,*", "*", 0);
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(wide.get());
    // The sizes are written straight into the entries, since no pane of this width is laid out.
    // The equal pane widths passed below stand for a ratio of one to one.
    entries[0].fScreenSize = entries[0].fLayoutSize = INT_MAX - 10;
    entries[1].fScreenSize = entries[1].fLayoutSize = 20;
    // Adding 11 would go one past INT_MAX, so the move is refused before the sum is stored; adding
    // 10 lands exactly on it.
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(wide.get(), 0, 11, 5, 5, tova_true));
    EXPECT_TRUE(TFrameSetSchema_RepartitionX(wide.get(), 0, 10, 5, 5, tova_true));
    EXPECT_EQ(entries[0].fScreenSize, INT_MAX);
    EXPECT_EQ(entries[1].fScreenSize, 10);
    // The same limit for the other frame: INT_MAX + INT_MIN + 11 = 10 for the first, and 10 -
    // (INT_MIN + 11) = INT_MAX for the second.
    EXPECT_TRUE(TFrameSetSchema_RepartitionX(wide.get(), 0, INT_MIN + 11, 5, 5, tova_true));
    EXPECT_EQ(entries[0].fScreenSize, 10);
    EXPECT_EQ(entries[1].fScreenSize, INT_MAX);

    // The layout is wider than the screen: A follows by the ratio, B takes the rest.
    Schema scaled = Make("*,*", "*", 0);
    TFrameSetSchema_ToPixelSizeX(scaled.get(), 100, 100, 200, 100);
    EXPECT_EQ(Sizes(scaled, true), "100/50 100/50");
    // The distance is in screen pixels: 50 + 10 = 60. The first layout size becomes 60 * 200 / 100
    // = 120, and the second takes the other 80 of the pair's 200, so the sum does not drift
    // through rounding.
    EXPECT_TRUE(TFrameSetSchema_RepartitionX(scaled.get(), 0, 10, 100, 200, tova_true));
    EXPECT_EQ(Sizes(scaled, true), "120/60 80/40");
}

TEST_F(FrameSet2Test, AbstractSizesBecomePixelLengths)
{
    Schema s = Make("25%,*", "*,3*", 0);
    TFrameSetSchema_ToPixelSizeX(s.get(), 400, 400, 400, 400);
    // Turns the sizes just laid out into pixel lengths for the columns alone. It needs the sizing
    // call before it: 25% and the star became 100 and 300 on the pane of 400.
    TFrameSetSchema_ToAbstractSizeX(s.get(), 0, 0, tova_true);
    const TFrameSetSchemaEntry* e = TFrameSetSchema_Entries(s.get());
    EXPECT_EQ(e[0].fLength, 100);
    EXPECT_EQ(e[1].fLength, 300);
    EXPECT_EQ(e[0].fKind, TOVA_FRAMESIZE_PIXELS);
    EXPECT_EQ(e[1].fKind, TOVA_FRAMESIZE_PIXELS);
    EXPECT_EQ(e[3].fKind, TOVA_FRAMESIZE_RELATIVE);  // the other group keeps its lengths
    EXPECT_EQ(e[3].fLength, 3);

    // Sized again on a wider pane, the frames keep their pixels and share it.
    TFrameSetSchema_ToPixelSizeX(s.get(), 800, 400, 800, 400);
    // The lengths 100 and 300 are now pixels and no star is left to take the rest, so both are
    // doubled to fill 800.
    EXPECT_EQ(Sizes(s, true), "200/200 600/600");
}

TEST_F(FrameSet2Test, LengthsMoveAndReset)
{
    TFrameSetLengths source{};
    source.fRows = FixedString_NewCS("*,*");
    source.fCols = FixedString_NewCS("50%,*");
    source.fRowCount = 2;
    source.fColCount = 2;
    source.fLengths = tova2::tova_std_handle_alloc(4 * int32_t(sizeof(TFrameLength)));
    ASSERT_TRUE(source.fRows && source.fCols && source.fLengths);
    // A plain copy of the handles for comparison after the move. It holds no references, so it is
    // not reset.
    const TFrameSetLengths moved = source;

    TFrameSetLengths target{};
    // The target starts with a text of its own, which Move has to give back before it takes over
    // the source's handles.
    target.fRows = FixedString_NewCS("stale");
    TFrameSetLengths_Move(&target, &source);
    EXPECT_EQ(target.fRows, moved.fRows);
    EXPECT_EQ(target.fLengths, moved.fLengths);
    EXPECT_EQ(target.fColCount, 2);
    // The source ends up empty, so resetting it later could not release the moved handles a second
    // time.
    EXPECT_FALSE(source.fRows || source.fCols || source.fLengths || source.fRowCount || source.fColCount);

    // Two records now carry the same handles, but one release is due. The copy is therefore
    // cleared with true, and the length read from target shows that the text is still alive; the
    // reset with false then gives everything back once.
    TFrameSetLengths kept = target;
    TFrameSetLengths_Reset(&kept, tova_true);  // clears without letting go
    EXPECT_FALSE(kept.fRows);
    EXPECT_EQ(TFixedString_Length(target.fCols), 5);
    TFrameSetLengths_Reset(&target, tova_false);  // the fixture sees everything given back
    EXPECT_FALSE(target.fRows || target.fLengths);
}

}  // namespace
}  // namespace tova2
