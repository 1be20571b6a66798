// Tests of pane framesets: the frames and borders a pane lists, how a layout shares the pane among them, painting, and
// ending a frameset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plpws.h"
#include "tova/libplate/plcompo.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

class PlateFrameSetTest : public PlateTest {
protected:
    // A schema of the texts (border width `border`); freed in TearDown.
    TFrameSetSchema* Schema(const char* cols, const char* rows, int32_t border)
    {
        TFrameSetSpec spec{};
        spec.fColsStr = FixedString_NewCS(cols);
        spec.fRowsStr = FixedString_NewCS(rows);
        spec.fCols = WWWUtil_ParseMultiLength(cols, int32_t(strlen(cols)), nullptr, nullptr);
        spec.fRows = WWWUtil_ParseMultiLength(rows, int32_t(strlen(rows)), nullptr, nullptr);
        spec.fBorder = border;
        TFrameSetSchema* schema = TFrameSetSchema_New(&spec);
        TFrameSetSpec_Clear(&spec, tova_false);
        fSchemas.push_back(schema);
        return schema;
    }
    void TearDown() override
    {
        for (TPLPlate frameset : fFramesets)
            TPLPane_ClearFrameSet(frameset);
        for (TFrameSetSchema* schema : fSchemas)
            tova_std_memory_free(schema);
        PlateTest::TearDown();
    }
    // A frameset pane at `bounds` with `count` frame panes (none shown yet).
    TPLPlate NewFrameSet(const TRect& bounds, int32_t count, std::vector<TPLPlate>* frames)
    {
        const TPLPlate set = NewFramePane(bounds);
        fFramesets.push_back(set);
        for (int32_t i = 0; i < count; ++i) {
            frames->push_back(NewFramePane({0, 0, 0, 0}));
            TPLPane_RemoveChild(fRoot, frames->back());
        }
        return set;
    }
    static std::vector<TPLPlate> Borders(TPLPlate pane)
    {
        std::vector<TPLPlate> found;
        for (int32_t i = 0; i < TPLPane_ChildCount(pane); ++i)
            if (TPLPlate_IsClassId(TPLPane_ChildAtIndex(pane, i), PLATE_CLASSID_BORDER))
                found.push_back(TPLPane_ChildAtIndex(pane, i));
        return found;
    }
    static TRect Bounds(TPLPlate plate)
    {
        TRect r;
        TPLPlate_GetBounds(plate, &r);
        return r;
    }
    std::vector<TFrameSetSchema*> fSchemas;
    std::vector<TPLPlate> fFramesets;
};

std::string Text(const TRect& r)
{
    return std::to_string(r.fX) + "," + std::to_string(r.fY) + " " + std::to_string(r.fWidth) + "x" +
           std::to_string(r.fHeight);
}

// The borders come after the frames, vertical first; each frame takes its
// cell row after row, the columns shared by their lengths after the borders.
// Without a border table no border has the frame-border look.
TEST_F(PlateFrameSetTest, ALayoutPlacesTheFramesAndTheBordersBetweenThem)
{
    struct Row {
        const char* name;
        const char* cols;
        const char* rows;
        int32_t border;
        std::vector<std::string> frames;  // root coordinates
        std::vector<std::string> borders;  // pane-local
        std::vector<uint32_t> flags;
    };
    const Row rows[] = {
        {"three columns share 300 after two borders of 6", "100,*,2*", "*", 6,
         {"10,20 100x100", "116,20 63x100", "185,20 125x100"},
         {"100,0 6x100", "169,0 6x100"}, {0x1, 0x1}},
        {"one column and three rows: two horizontal borders", "*", "20,*,20", 5,
         {"10,20 300x20", "10,45 300x50", "10,100 300x20"},
         {"0,20 300x5", "0,75 300x5"}, {0x0, 0x0}},
        {"a border of the largest width leaves the columns nothing and ends at the largest place", "*,*,*", "*",
         2147483647, {"10,20 0x100", "2147483647,20 0x100", "2147483647,20 0x100"},
         {"0,0 2147483647x100", "2147483647,0 2147483647x100"}, {0x1, 0x1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TPLPlate> frames;
        const TPLPlate set = NewFrameSet({10, 20, 300, 100}, int32_t(row.frames.size()), &frames);
        const TFrameSetSchema* schema = Schema(row.cols, row.rows, row.border);
        ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), int32_t(frames.size())));
        TPLPane_LayoutFrameSet(set, 300, 100);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(Text(Bounds(frames[i])), row.frames[i]) << "frame " << i;
            EXPECT_EQ(TPLPlate_GetParent(frames[i]), set);
            EXPECT_TRUE(TPLPlate_IsShow(frames[i]));
        }
        const std::vector<TPLPlate> borders = Borders(set);
        ASSERT_EQ(borders.size(), row.borders.size());
        for (size_t i = 0; i < borders.size(); ++i) {
            EXPECT_EQ(Text(Bounds(borders[i])), row.borders[i]) << "border " << i;
            EXPECT_EQ(TPLBorder_GetIndex(borders[i]), int32_t(i));
            EXPECT_EQ(TPLBorder_Flags(borders[i]) & 0x7u, row.flags[i]);
        }
    }
}

// A border takes its colour from the column or row before it, the
// frame-border look and no-resize from either side; border width 0 leaves
// the borders where they were.
TEST_F(PlateFrameSetTest, BordersTakeTheirLookFromTheirEntriesAndWidthZeroMovesNone)
{
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 200, 100}, 2, &frames);
    TFrameSetSchema* schema = Schema("*,*", "*", 4);
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
    entries[0] = {entries[0].fLength, entries[0].fKind, 0x336699, 0, 0, 0, 0};
    entries[1] = {entries[1].fLength, entries[1].fKind, 0x000000, 1, 1, 0, 0};
    ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), 2));
    TPLPane_LayoutFrameSet(set, 200, 100);
    const std::vector<TPLPlate> borders = Borders(set);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_EQ(TPLBorder_Color(borders[0]), 0x336699u);
    EXPECT_EQ(TPLBorder_Flags(borders[0]) & 0x7u, 0x7u) << "vertical, frame border and no-resize from the second";
    EXPECT_TRUE(TPLPlate_IsDisabled(borders[0]));
    const TRect before = Bounds(borders[0]);

    TFrameSetSchema* flat = Schema("*,*", "*", 0);
    ASSERT_TRUE(TPLPane_SetFrameSet(set, flat, frames.data(), 2));
    const TRect made = Bounds(Borders(set)[0]);
    TPLPane_LayoutFrameSet(set, 200, 100);
    EXPECT_EQ(Text(Bounds(Borders(set)[0])), Text(made)) << "a border of no width keeps its place and size";
    EXPECT_NE(Text(before), Text(made));
    EXPECT_EQ(Text(Bounds(frames[1])), "100,0 100x100");
}

// A frame whose browser pane waits to be taken up again keeps its bounds.
TEST_F(PlateFrameSetTest, AFrameWaitingForReuseKeepsItsPlace)
{
    TBrowserPane waiting{};
    waiting.fWindow = &fWindow;
    waiting.fPage.fFlags = TOVA_PANE_WAITING_REUSE;
    const TPLPlate set = NewFramePane({0, 0, 200, 100});
    fFramesets.push_back(set);
    std::vector<TPLPlate> frames{NewFramePane({0, 0, 0, 0}), NewFramePane({7, 8, 9, 10}, &waiting)};
    for (TPLPlate frame : frames)
        TPLPane_RemoveChild(fRoot, frame);
    ASSERT_TRUE(TPLPane_SetFrameSet(set, Schema("*,*", "*", 0), frames.data(), 2));
    TPLPane_LayoutFrameSet(set, 200, 100);
    EXPECT_EQ(Text(Bounds(frames[0])), "0,0 100x100");
    EXPECT_EQ(Text(Bounds(frames[1])), "7,8 9x10");
}

// Ending a frameset unlists its frames, which stay and can be listed again;
// a frameset that cannot be made leaves the pane as it was.
TEST_F(PlateFrameSetTest, AnEndedFramesetsFramesStayAndAFailedOneChangesNothing)
{
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 200, 100}, 4, &frames);
    const TFrameSetSchema* schema = Schema("*,*", "*,*", 2);
    const int32_t children = TPLPane_ChildCount(set);
    TovaFailEachAllocation([&] { return TPLPane_SetFrameSet(set, schema, frames.data(), 4) != 0; },
                           [&] {
                               EXPECT_EQ(TPLPane_ChildCount(set), children);
                               EXPECT_EQ(TPLPane_GetFrameSetSchema(set), tova_handle_nil);
                           });
    EXPECT_EQ(TPLPane_ChildCount(set), children + 4 + 2) << "four frames and two borders";
    TPLPane_ClearFrameSet(set);
    EXPECT_EQ(TPLPane_ChildCount(set), children);
    EXPECT_EQ(TPLPane_GetFrameStart(set), -1);
    for (TPLPlate frame : frames)
        EXPECT_TRUE(TPLPlate_IsClassId(frame, PLATE_CLASSID_PANE)) << "the frames still exist";
    EXPECT_FALSE(TPLPane_SetFrameSet(set, schema, frames.data(), 3)) << "a cell without its frame";
    EXPECT_EQ(TPLPane_ChildCount(set), children);
    ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), 4));
    EXPECT_EQ(TPLPane_GetFrameStart(set), children);
}

// The browser makes framesets of up to 1,024 cells; the display interface
// applies a grid of more than 64 as it applies a small one.
TEST_F(PlateFrameSetTest, TheDisplayInterfaceAppliesAFramesetOfManyCells)
{
    constexpr int32_t kCols = 9, kRows = 8;
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 180, 160}, kCols * kRows, &frames);
    std::string cols = "*", rows = "*";
    for (int32_t i = 1; i < kCols; ++i)
        cols += ",*";
    for (int32_t i = 1; i < kRows; ++i)
        rows += ",*";
    const TFrameSetSchema* schema = Schema(cols.c_str(), rows.c_str(), 0);
    std::vector<void*> words;
    for (TPLPlate frame : frames)
        words.push_back(PWS_PlateWord(frame));
    using ApplyProc = int32_t (*)(void*, void*, void*, const TFrameSetSchema*, void*, void* const*);
    const int32_t children = TPLPane_ChildCount(set);
    TovaFailEachAllocation(
        [&] {
            return Slot<ApplyProc>(kAWSSlot_ApplyFrameSetSchema)(nullptr, nullptr, PWS_PlateWord(set), schema,
                                                                 nullptr, words.data()) != 0;
        },
        [&] { EXPECT_EQ(TPLPane_ChildCount(set), children); });
    EXPECT_EQ(TPLPane_ChildCount(set), children + kCols * kRows + (kCols - 1) + (kRows - 1)) << "frames and borders";
    EXPECT_EQ(TPLPlate_GetParent(frames.back()), set);
    EXPECT_EQ(Text(Bounds(frames.back())), "160,140 20x20");
}

// Painting fills the rectangle white and draws the borders within it in their colours.
// Lays a 200 × 100 frameset out and paints it whole, recording only the painting.
void PaintWhole(TPLPlate set)
{
    TPLPane_LayoutFrameSet(set, 200, 100);
    gRecorder.Clear();
    const TRect all{0, 0, 200, 100};
    void* dc = TPLPane_BeginDraw(set, &all);
    TPLPane_PaintFrameSet(set, dc, &all);
    TPLPane_EndDraw(set, dc);
}

TEST_F(PlateFrameSetTest, PaintingFillsWhiteAndDrawsTheBorders)
{
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 200, 100}, 2, &frames);
    TFrameSetSchema* schema = Schema("*,*", "*", 6);
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
    entries[0].fBorderColor = 0x112233;
    entries[0].fFrameBorder = 1;
    ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), 2));
    PaintWhole(set);
    std::vector<uint32_t> colors;
    for (const HostCall* call : gRecorder.Slot(kAWSSlot_FillRect))
        colors.push_back(call->fColor);
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.front(), 0xFFFFFFu);
    EXPECT_NE(std::find(colors.begin(), colors.end(), 0x112233u), colors.end()) << "the border's fill";
}

}  // namespace

namespace {

// A border with the frame-border look is its colour with three lines across
// its length, each drawn only when the border is thick enough: light grey at
// its leading edge, grey two pixels before its end, black at its end.
TEST_F(PlateFrameSetTest, ABorderDrawsTheLinesItsThicknessHasRoomFor)
{
    struct Row {
        int32_t thickness;
        std::vector<std::pair<int32_t, uint32_t>> lines;  // offset from the leading edge, colour
    };
    const Row rows[] = {
        {6, {{0, 0xC0C0C0}, {4, 0x808080}, {5, 0x000000}}},
        {4, {{0, 0xC0C0C0}, {2, 0x808080}, {3, 0x000000}}},
        {3, {{0, 0xC0C0C0}, {2, 0x000000}}},
        {2, {{1, 0x000000}}},
        {1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.thickness);
        std::vector<TPLPlate> frames;
        const TPLPlate set = NewFrameSet({0, 0, 200, 100}, 2, &frames);
        TFrameSetSchema* schema = Schema("100,*", "*", row.thickness);
        TFrameSetSchema_Entries(schema)[0].fBorderColor = 0x224466;
        TFrameSetSchema_Entries(schema)[0].fFrameBorder = 1;
        ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), 2));
        PaintWhole(set);
        std::vector<std::pair<int32_t, uint32_t>> lines;
        int32_t edge = -1;
        for (const HostCall* call : gRecorder.Slot(kAWSSlot_FillRect)) {
            if (call->fColor == 0x224466 && call->fRect.fWidth == row.thickness)
                edge = call->fRect.fX;
            else if (edge >= 0 && call->fRect.fWidth == 1 && call->fRect.fHeight == 100)
                lines.emplace_back(call->fRect.fX - edge, call->fColor);
        }
        EXPECT_GE(edge, 0) << "the border's fill";
        EXPECT_EQ(lines, row.lines);
        TPLPane_ClearFrameSet(set);
    }
    // The colours are the class style's.
    int32_t* style = TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_BORDER));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style[1], 0x808080);
    style[2] = 0x123456;
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 200, 100}, 2, &frames);
    TFrameSetSchema* schema = Schema("100,*", "*", 2);
    TFrameSetSchema_Entries(schema)[0].fFrameBorder = 1;
    ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), 2));
    PaintWhole(set);
    bool drawn = false;
    for (const HostCall* call : gRecorder.Slot(kAWSSlot_FillRect))
        drawn = drawn || (call->fColor == 0x123456 && call->fRect.fWidth == 1);
    EXPECT_TRUE(drawn);
    TPLPane_ClearFrameSet(set);
}

}  // namespace

namespace {

// Dragging a border through the toolkit: the press on it (root coordinates)
// locks the schema and captures the pointer, each move carries the edge
// between its two neighbours with it, and the release unlocks the schema and
// fixes the dragged axis's lengths at what the drag left.
TEST_F(PlateFrameSetTest, DraggingABorderMovesTheEdgeBetweenItsNeighbours)
{
    struct Row {
        const char* name;
        const char* cols;
        const char* rows;
        bool noresize;
        int32_t pressX, pressY, toX, toY;
        std::vector<std::string> frames;  // after the drag, root coordinates
        int32_t lock;                     // the schema's drag lock while the pointer is held
    };
    const Row rows[] = {
        {"a vertical border follows the pointer", "100,*", "*", false, 102, 50, 132, 70,
         {"0,0 130x100", "136,0 164x100"}, 1},
        {"a horizontal border follows the pointer", "*", "40%,*", false, 150, 41, 150, 21,
         {"0,0 300x18", "0,24 300x76"}, 1},
        {"a neighbour that would vanish leaves both as they were", "100,*", "*", false, 102, 50, 400, 50,
         {"0,0 100x100", "106,0 194x100"}, 1},
        {"a noresize border does not move", "100,*", "*", true, 102, 50, 132, 50,
         {"0,0 100x100", "106,0 194x100"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TPLPlate> frames;
        const TPLPlate set = NewFrameSet({0, 0, 300, 100}, 2, &frames);
        TPLPane_SetType(set, PLATE_PANETYPE_FRAMESET);
        // What the border does not take goes to the pane's own listener.
        for (const TPLPlate pane : {set, frames[0], frames[1]})
            TPLPlate_SetPix(pane, 0x888);
        TFrameSetSchema* schema = Schema(row.cols, row.rows, 6);
        for (int32_t i = 0; i < schema->fCols + schema->fRows; ++i)
            TFrameSetSchema_Entries(schema)[i].fNoResize = row.noresize ? 1 : 0;
        ASSERT_TRUE(TPLPane_SetFrameSet(set, schema, frames.data(), 2));
        TPLPane_LayoutFrameSet(set, 300, 100);
        const tova_handle copy = TPLPane_GetFrameSetSchema(set);
        auto lock = [&] {
            const int32_t value = static_cast<TFrameSetSchema*>(tova_std_handle_lock(copy))->fResizing;
            tova_std_handle_unlock(copy);
            return value;
        };
        (void)TPWS_DeliverPointerDown(&fRootListener, row.pressX, row.pressY, 0, 0, 1, 0);
        EXPECT_EQ(lock(), row.lock);
        EXPECT_EQ(TPL_GetCapturing(fPL) != kPLPlate_Nil, row.lock != 0);
        (void)TPWS_DeliverPointerDrag(&fRootListener, row.toX, row.toY, 0x10, 0);
        (void)TPWS_DeliverPointerUp(&fRootListener, row.toX, row.toY, 0, 0, 1, 0);
        EXPECT_EQ(lock(), 0);
        EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(Text(Bounds(frames[i])), row.frames[i]) << "frame " << i;
        // A later layout of the same size keeps what the drag left.
        TPLPane_LayoutFrameSet(set, 300, 100);
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(Text(Bounds(frames[i])), row.frames[i]) << "frame " << i << " laid out again";
        TPLPane_ClearFrameSet(set);
        TPLPane_RemoveChild(fRoot, set);  // the next row's frameset takes its place
    }
}

// A border hidden while it is dragged ends the drag as a release does: the
// pointer is free, the schema unlocked, and later layouts share the pane
// again, keeping what the drag left.
TEST_F(PlateFrameSetTest, HidingABorderInTheMiddleOfADragEndsIt)
{
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 300, 100}, 2, &frames);
    TPLPane_SetType(set, PLATE_PANETYPE_FRAMESET);
    for (const TPLPlate pane : {set, frames[0], frames[1]})
        TPLPlate_SetPix(pane, 0x888);
    ASSERT_TRUE(TPLPane_SetFrameSet(set, Schema("100,*", "*", 6), frames.data(), 2));
    TPLPane_LayoutFrameSet(set, 300, 100);
    (void)TPWS_DeliverPointerDown(&fRootListener, 102, 50, 0, 0, 1, 0);
    // The layout of each move shows the border again: that goes on with the drag.
    for (const int32_t x : {122, 132})
        (void)TPWS_DeliverPointerDrag(&fRootListener, x, 50, 0x10, 0);
    ASSERT_EQ(Text(Bounds(frames[0])), "0,0 130x100");
    const std::vector<TPLPlate> borders = Borders(set);
    ASSERT_EQ(borders.size(), 1u);
    TPLPlate_Show(borders[0], tova_false);
    EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
    const tova_handle copy = TPLPane_GetFrameSetSchema(set);
    EXPECT_EQ(static_cast<TFrameSetSchema*>(tova_std_handle_lock(copy))->fResizing, 0);
    tova_std_handle_unlock(copy);
    // 144 pixels shared as the drag left them, 130 to 164.
    const TRect half = {0, 0, 150, 100};
    TPLPlate_SetBounds(set, &half);
    TPLPane_LayoutFrameSet(set, 150, 100);
    EXPECT_EQ(Text(Bounds(frames[0])), "0,0 64x100");
    EXPECT_EQ(Text(Bounds(frames[1])), "70,0 80x100");
}

// The release fixes the lengths of the dragged axis only: the other axis
// keeps its percentages and relative lengths.
TEST_F(PlateFrameSetTest, AReleasedDragFixesOnlyTheDraggedAxis)
{
    std::vector<TPLPlate> frames;
    const TPLPlate set = NewFrameSet({0, 0, 300, 100}, 4, &frames);
    TPLPane_SetType(set, PLATE_PANETYPE_FRAMESET);
    ASSERT_TRUE(TPLPane_SetFrameSet(set, Schema("30%,*", "50%,*", 6), frames.data(), 4));
    TPLPane_LayoutFrameSet(set, 300, 100);
    (void)TPWS_DeliverPointerDown(&fRootListener, 89, 10, 0, 0, 1, 0);
    (void)TPWS_DeliverPointerDrag(&fRootListener, 109, 10, 0x10, 0);
    (void)TPWS_DeliverPointerUp(&fRootListener, 109, 10, 0, 0, 1, 0);
    const tova_handle copy = TPLPane_GetFrameSetSchema(set);
    auto* schema = static_cast<TFrameSetSchema*>(tova_std_handle_lock(copy));
    const TFrameSetSchemaEntry* e = TFrameSetSchema_Entries(schema);
    EXPECT_EQ(e[0].fKind, TOVA_FRAMESET_PIXELS);
    EXPECT_EQ(e[1].fKind, TOVA_FRAMESET_PIXELS);
    EXPECT_EQ(e[0].fLength, 108);
    EXPECT_EQ(e[1].fLength, 186);
    EXPECT_EQ(e[2].fKind, TOVA_FRAMESET_PERCENT);
    EXPECT_EQ(e[3].fKind, TOVA_FRAMESET_RELATIVE);
    tova_std_handle_unlock(copy);
}

}  // namespace

namespace {

// A border divides only a root, frameset or inline-frame pane: under any
// other a press is reported; one of those it drags.
TEST_F(PlateFrameSetTest, ABorderOutsideAFramesetPaneIsReported)
{
    struct Row {
        int32_t type;
        bool reported;
    };
    const Row rows[] = {{PLATE_PANETYPE_FRAME, true},
                        {PLATE_PANETYPE_ROOT, false},
                        {PLATE_PANETYPE_FRAMESET, false},
                        {PLATE_PANETYPE_IFRAME, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        std::vector<TPLPlate> frames;
        const TPLPlate set = NewFrameSet({0, 0, 300, 100}, 2, &frames);
        TPLPane_SetType(set, row.type);
        for (const TPLPlate pane : {set, frames[0], frames[1]})
            TPLPlate_SetPix(pane, 0x888);
        ASSERT_TRUE(TPLPane_SetFrameSet(set, Schema("100,*", "*", 6), frames.data(), 2));
        TPLPane_LayoutFrameSet(set, 300, 100);
        TovaExpectAsserts asserts;
        (void)TPWS_DeliverPointerDown(&fRootListener, 102, 50, 0, 0, 1, 0);
        (void)TPWS_DeliverPointerUp(&fRootListener, 102, 50, 0, 0, 1, 0);
        EXPECT_EQ(asserts.Count() > 0, row.reported);
        TPLPane_ClearFrameSet(set);
        TPLPane_RemoveChild(fRoot, set);
    }
}

}  // namespace
