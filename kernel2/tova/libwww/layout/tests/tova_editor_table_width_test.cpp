// Column widths of tables from their cells and at a width, worked by hand:
// spans, percentages, relative widths, captions, fixed widths, squeezing
// into a narrow pane and folding into bands; collapsed-border precedence and
// the sharing of row heights.
#include "tova/libwww/layout/tova_editor_table.h"

#include "tova/libwww/layout/tova_style.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tova2;

namespace {

struct CellSpec {
    int32_t fRow, fCol, fSpan, fMin, fMax, fAutoSpan, fPercent, fAct;
};

struct ColSpec {
    int32_t fMin, fMax, fAuto, fPercent, fRelative, fAct;
};

// A table's working records held in vectors.
struct Table {
    TEditorTableInfo fInfo{};
    std::vector<TEditorTableCell> fCells;
    std::vector<TEditorTableCol> fCols;
    std::vector<TEditorTableCaption> fCaptions;
    TEditorTableView fView{};

    Table(int32_t rows, int32_t cols, int32_t inner_edge)
    {
        fInfo.fRows = rows;
        fInfo.fCols = cols;
        for (int32_t side = 0; side < 4; ++side)
            fInfo.fInnerEdge[side] = inner_edge;
        fCells.resize(size_t(rows * cols));
        fCols.resize(size_t(cols));
        for (auto& col : fCols) {
            col.fAuto = 1;
            col.fRelative = -1;
        }
        Bind();
    }
    void Bind()
    {
        fView.fInfo = &fInfo;
        fView.fCells = fCells.data();
        fView.fCols = fCols.data();
        fView.fCaptions = fCaptions.empty() ? nullptr : fCaptions.data();
        fInfo.fCaptionCount = int32_t(fCaptions.size());
    }
    void Cell(const CellSpec& s)
    {
        TEditorTableCell& c = fCells[size_t(s.fRow * fInfo.fCols + s.fCol)];
        c.fCellFlag = TOVA_EDITOR_CELL_ORIGIN;
        c.fColSpan = s.fSpan;
        c.fRowSpan = 1;
        c.fMinWidthBP = s.fMin;
        c.fMaxWidthBP = s.fMax;
        c.fAutoSpan = s.fAutoSpan;
        c.fPercent = s.fPercent;
        c.fActMaxWidth = s.fAct;
    }
    void Col(int32_t i, const ColSpec& s)
    {
        TEditorTableCol& c = fCols[size_t(i)];
        c.fMinWidth = s.fMin;
        c.fMaxWidth = s.fMax;
        c.fAuto = s.fAuto;
        c.fPercent = s.fPercent;
        c.fRelative = s.fRelative;
        c.fActMaxWidth = s.fAct;
    }
    std::vector<int32_t> Field(int32_t TEditorTableCol::*field) const
    {
        std::vector<int32_t> out;
        for (const auto& col : fCols)
            out.push_back(col.*field);
        return out;
    }
};

using V = std::vector<int32_t>;

TEST(TableSpreadWidthTest, SharesByMaximumWidthAndLeavesTheRemainderToTheLast)
{
    Table t(0, 3, 0);
    t.Col(0, {0, 10, 1, 0, -1, 0});
    t.Col(1, {0, 20, 1, 0, -1, 0});
    t.Col(2, {0, 30, 1, 0, -1, 0});
    TPageEditor_SpreadWidth(t.fCols.data(), 3, 7, &TEditorTableCol::fMinWidth, 60);
    EXPECT_EQ(t.Field(&TEditorTableCol::fMinWidth), (V{1, 2, 4}));
    TPageEditor_SpreadWidth(t.fCols.data(), 3, 7, &TEditorTableCol::fMinWidth, 0);
    EXPECT_EQ(t.Field(&TEditorTableCol::fMinWidth), (V{3, 4, 7}));
}

struct FromCellsCase {
    const char* fName;
    int32_t fRows, fCols, fSpacing, fInner;
    std::vector<CellSpec> fCells;
    std::vector<TEditorTableCaption> fCaptions;
    int32_t fGivenWidth;
    tova_bool fWidthAuto;
    V fMin, fMax, fPercent, fAct;
    int32_t fTableMin, fTableMax;
};

class TableColumnsFromCellsTest : public ::testing::TestWithParam<FromCellsCase> {};

TEST_P(TableColumnsFromCellsTest, GivesColumnAndTableExtents)
{
    const FromCellsCase& c = GetParam();
    Table t(c.fRows, c.fCols, c.fInner);
    for (const auto& cell : c.fCells)
        t.Cell(cell);
    t.fCaptions = c.fCaptions;
    t.Bind();
    TPageEditor_TableColumnsFromCells(&t.fView, c.fSpacing, c.fGivenWidth, c.fWidthAuto);
    EXPECT_EQ(t.Field(&TEditorTableCol::fMinWidth), c.fMin);
    EXPECT_EQ(t.Field(&TEditorTableCol::fMaxWidth), c.fMax);
    EXPECT_EQ(t.Field(&TEditorTableCol::fPercent), c.fPercent);
    EXPECT_EQ(t.Field(&TEditorTableCol::fActMaxWidth), c.fAct);
    EXPECT_EQ(t.fInfo.fMinWidth, c.fTableMin);
    EXPECT_EQ(t.fInfo.fMaxWidth, c.fTableMax);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableColumnsFromCellsTest,
    ::testing::Values(
        // base = 3 x 2 spacing + 1 + 1 inner edges.
        FromCellsCase{"single", 2, 2, 2, 1,
                      {{0, 0, 1, 10, 50, 1, 0, 50}, {0, 1, 1, 20, 30, 1, 0, 30}, {1, 0, 1, 15, 40, 1, 0, 45}},
                      {}, -1, 1, {15, 20}, {50, 30}, {0, 0}, {50, 30}, 43, 88},
        // The span's extra maximum 90 goes by 40 : 20, its minimum 80 by the
        // room 90 : 40 of 130 (55 and 24), the odd pixel to the first.
        FromCellsCase{"span", 2, 2, 0, 0,
                      {{0, 0, 1, 10, 40, 1, 0, 40}, {0, 1, 1, 10, 20, 1, 0, 20}, {1, 0, 2, 100, 150, 2, 0, 300}},
                      {}, -1, 1, {66, 34}, {100, 50}, {0, 0}, {200, 100}, 100, 150},
        // Spacing 5 between the two spanned columns counts against the span.
        FromCellsCase{"span spacing", 2, 2, 5, 0,
                      {{0, 0, 1, 10, 10, 0, 0, 10}, {0, 1, 1, 10, 30, 1, 0, 30}, {1, 0, 2, 25, 65, 2, 0, 65}},
                      {}, -1, 1, {10, 10}, {10, 50}, {0, 0}, {13, 47}, 35, 75},
        // A spanning cell's percentage goes to the columns without one.
        FromCellsCase{"span percent", 2, 2, 0, 0,
                      {{0, 0, 1, 5, 10, 0, 0, 10}, {0, 1, 1, 5, 30, 0, 0, 30}, {1, 0, 2, 10, 40, 0, 60, 40}},
                      {}, -1, 1, {5, 5}, {10, 30}, {15, 45}, {10, 30}, 10, 40},
        // Only the automatic columns share the extra maximum 40 (10 : 30).
        FromCellsCase{"span mixed", 2, 3, 0, 0,
                      {{0, 0, 1, 10, 10, 1, 0, 10}, {0, 1, 1, 10, 30, 1, 0, 30}, {0, 2, 1, 10, 10, 0, 0, 10},
                       {1, 0, 3, 50, 90, 3, 0, 90}},
                      {}, -1, 1, {14, 26, 10}, {20, 60, 10}, {0, 0, 0}, {18, 56, 16}, 50, 90},
        // A span whose columns already hold it leaves them as they are.
        FromCellsCase{"span exact", 2, 2, 0, 0,
                      {{0, 0, 1, 10, 10, 0, 0, 10}, {0, 1, 1, 10, 10, 0, 0, 10}, {1, 0, 2, 20, 20, 2, 0, 20}},
                      {}, -1, 1, {10, 10}, {10, 10}, {0, 0}, {10, 10}, 20, 20},
        // colspan 3 reaching past two columns is cut by the grid.
        FromCellsCase{"span cut", 1, 2, 0, 0, {{0, 0, 3, 20, 40, 3, 0, 40}}, {}, -1, 1, {10, 10}, {20, 20},
                      {0, 0}, {20, 20}, 20, 40},
        // A caption wider than the columns widens them by their maxima.
        FromCellsCase{"caption", 1, 2, 0, 0, {{0, 0, 1, 10, 10, 1, 0, 10}, {0, 1, 1, 10, 30, 1, 0, 30}},
                      {{0, 60, 90}}, -1, 1, {20, 40}, {20, 40}, {0, 0}, {10, 30}, 60, 60},
        FromCellsCase{"caption only", 0, 0, 4, 2, {}, {{0, 60, 90}, {0, 30, 120}}, -1, 1, {}, {}, {}, {}, 60, 120},
        // A fixed width wider than the content fixes both extents.
        FromCellsCase{"fixed", 1, 1, 0, 0, {{0, 0, 1, 10, 40, 1, 0, 40}}, {}, 200, 0, {10}, {40}, {0}, {40}, 200,
                      200},
        // A fixed width narrower than the content keeps its minimum.
        FromCellsCase{"fixed narrow", 1, 1, 0, 0, {{0, 0, 1, 80, 90, 1, 0, 90}}, {}, 50, 0, {80}, {90}, {0}, {90},
                      80, 80}),
    [](const ::testing::TestParamInfo<FromCellsCase>& param) {
        std::string name = param.param.fName;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

struct LayoutCase {
    const char* fName;
    std::vector<ColSpec> fCols;
    int32_t fSpacing, fInner, fTableMin, fTableMax;
    TEditorTableWidths fWidths;
    V fWidth;  // the final widths
    int32_t fC, fSpacingAfter;
    tova_bool fFolded;
};

class TableLayoutColumnWidthsTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TableLayoutColumnWidthsTest, GivesFinalWidths)
{
    const LayoutCase& c = GetParam();
    Table t(0, int32_t(c.fCols.size()), c.fInner);
    for (size_t i = 0; i < c.fCols.size(); ++i)
        t.Col(int32_t(i), c.fCols[i]);
    t.fInfo.fMinWidth = c.fTableMin;
    t.fInfo.fMaxWidth = c.fTableMax;
    TEditorTableWidths w = c.fWidths;
    w.fSpacing = c.fSpacing;
    const auto field = TPageEditor_LayoutColumnWidths(&t.fView, &w);
    EXPECT_EQ(t.Field(field), c.fWidth);
    EXPECT_EQ(w.fWidth, c.fC);
    EXPECT_EQ(w.fSpacing, c.fSpacingAfter);
    EXPECT_EQ((t.fInfo.fTableFlag & TOVA_EDITOR_TABLE_FOLDED) != 0, c.fFolded != 0);
}

// fGivenWidth, fWidthAuto, fSpacing (set from the case), fFitPane, fMayFold,
// fAvailWidth, fLimited, fWidth.
constexpr TEditorTableWidths Auto() { return {-1, 1, 0, 0, 0, -1, 0, 0}; }
constexpr TEditorTableWidths Fixed(int32_t w) { return {w, 0, 0, 0, 0, -1, 0, 0}; }
constexpr TEditorTableWidths Pane(int32_t avail) { return {-1, 1, 0, 1, 0, avail, 1, 0}; }
constexpr TEditorTableWidths Folding(int32_t avail) { return {-1, 1, 0, 0, 1, avail, 1, 0}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, TableLayoutColumnWidthsTest,
    ::testing::Values(
        // Extra 7 over maxima 10, 20, 30: 1, 2 and the rest 4.
        LayoutCase{"widest", {{5, 10, 1, 0, -1, 0}, {5, 20, 1, 0, -1, 0}, {5, 30, 1, 0, -1, 0}}, 0, 0, 15, 60,
                   Fixed(67), {11, 22, 34}, 67, 0, 0},
        // An automatic table takes its maximum.
        LayoutCase{"auto", {{10, 50, 1, 0, -1, 0}, {20, 30, 1, 0, -1, 0}}, 2, 1, 38, 88, Auto(), {50, 30}, 88, 2, 0},
        // Between middle and maximum: 30 by the room 40 : 10.
        LayoutCase{"middle", {{10, 50, 1, 0, -1, 0}, {20, 30, 1, 0, -1, 0}}, 0, 0, 30, 80, Fixed(60), {34, 26}, 60,
                   0, 0},
        // Between minimum and middle: only the fixed column has room.
        LayoutCase{"minimum", {{10, 40, 0, 0, -1, 0}, {10, 60, 1, 0, -1, 0}}, 0, 0, 20, 100, Fixed(35), {25, 10},
                   35, 0, 0},
        // Fixed columns only, wider table: by the maxima.
        LayoutCase{"fixed columns", {{10, 20, 0, 0, -1, 0}, {10, 60, 0, 0, -1, 0}}, 0, 0, 20, 80, Fixed(120),
                   {30, 90}, 120, 0, 0},
        // Narrower than the minimum in a fitting pane: squeezed by minima.
        LayoutCase{"squeeze", {{40, 40, 1, 0, -1, 0}, {60, 60, 1, 0, -1, 0}}, 2, 0, 106, 106, Pane(50), {17, 27},
                   50, 2, 0},
        // Spacing wider than the pane is lowered: 10 - (2 + 10) / 3 = 6.
        LayoutCase{"squeeze spacing", {{10, 10, 1, 0, -1, 0}, {10, 10, 1, 0, -1, 0}}, 10, 0, 50, 50, Pane(20),
                   {1, 1}, 20, 6, 0},
        // Edges alone wider than the pane leave the columns 0, never less.
        LayoutCase{"squeeze edges", {{10, 10, 1, 0, -1, 0}, {10, 10, 1, 0, -1, 0}}, 0, 30, 80, 80, Pane(20),
                   {0, 0}, 20, 0, 0},
        // Without a fitting pane the table stays wider than it may be.
        LayoutCase{"no squeeze", {{40, 40, 1, 0, -1, 0}, {60, 60, 1, 0, -1, 0}}, 0, 0, 100, 100,
                   TEditorTableWidths{-1, 1, 0, 0, 0, 50, 1, 0}, {40, 60}, 50, 0, 0},
        // 30% of 200 for the first; the automatic second takes the rest.
        LayoutCase{"percent", {{10, 10, 0, 30, -1, 0}, {10, 100, 1, 0, -1, 0}}, 0, 0, 200, 200, Fixed(200),
                   {60, 140}, 200, 0, 0},
        // 70% and 50%: the second keeps only 30%.
        LayoutCase{"percent cap", {{0, 0, 0, 70, -1, 0}, {0, 0, 0, 50, -1, 0}}, 0, 0, 100, 100, Fixed(100),
                   {70, 30}, 100, 0, 0},
        // 60% and 41%: the second keeps only 40%.
        LayoutCase{"percent over by one", {{0, 0, 0, 60, -1, 0}, {0, 0, 0, 41, -1, 0}}, 0, 0, 100, 100, Fixed(100),
                   {60, 40}, 100, 0, 0},
        // A fixed column without a percentage keeps its maximum beside one with.
        LayoutCase{"percent beside fixed", {{10, 10, 0, 30, -1, 0}, {10, 50, 0, 0, -1, 0}, {10, 20, 1, 0, -1, 0}}, 0,
                   0, 200, 200, Fixed(200), {60, 50, 90}, 200, 0, 0},
        // A fixed column beside a relative one keeps its own middle width.
        LayoutCase{"relative beside fixed", {{10, 40, 0, 0, 1, 0}, {10, 30, 1, 0, 2, 0}}, 0, 0, 20, 70, Fixed(30),
                   {20, 10}, 30, 0, 0},
        // An automatic table widens until its 50% column gets its maximum.
        LayoutCase{"percent widens", {{10, 80, 0, 50, -1, 0}, {10, 20, 1, 0, -1, 0}}, 0, 0, 20, 100, Auto(),
                   {80, 80}, 160, 0, 0},
        // No automatic column: the percentages' rest goes to the last column.
        LayoutCase{"percent rest", {{10, 10, 0, 30, -1, 0}, {10, 20, 0, 0, -1, 0}}, 0, 0, 200, 200, Fixed(200),
                   {60, 140}, 200, 0, 0},
        // 1* and 2* at a fixed width: the extra goes by the room above the middles.
        LayoutCase{"relative fixed", {{10, 30, 1, 0, 1, 0}, {10, 30, 1, 0, 2, 0}}, 0, 0, 200, 200, Fixed(200),
                   {66, 134}, 200, 0, 0},
        // An automatic width given by the page stops at what the columns like.
        LayoutCase{"relative auto", {{10, 30, 1, 0, 1, 0}, {10, 30, 1, 0, 2, 0}}, 0, 0, 20, 60,
                   TEditorTableWidths{300, 1, 0, 0, 0, -1, 0, 0}, {31, 62}, 93, 0, 0},
        // 1* and 2*: middle widths 10 and 20, final widths 1 : 2.
        LayoutCase{"relative", {{10, 30, 1, 0, 1, 0}, {10, 30, 1, 0, 2, 0}}, 0, 0, 20, 60, Auto(), {31, 62}, 93, 0,
                   0},
        // 0*: the column keeps its minimum; 1* takes the rest.
        LayoutCase{"relative zero", {{10, 30, 1, 0, 0, 0}, {10, 30, 1, 0, 1, 0}}, 0, 0, 20, 60, Auto(), {10, 31}, 41,
                   0, 0},
        // Two wide text columns in a narrow pane fold into two bands.
        LayoutCase{"fold", {{20, 200, 1, 0, -1, 2000}, {20, 200, 1, 0, -1, 2000}}, 0, 0, 40, 400, Folding(100),
                   {100, 100}, 100, 0, 1},
        // Short text fits one band at the width and does not fold.
        LayoutCase{"no fold", {{20, 200, 1, 0, -1, 200}, {20, 200, 1, 0, -1, 200}}, 0, 0, 40, 400, Folding(100),
                   {50, 50}, 100, 0, 0}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
        std::string name = param.param.fName;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(TableColumnsFromCellsTest, ASpanWithAWidthMakesItsColumnsFixed)
{
    for (const int32_t auto_span : {0, 2}) {
        Table t(2, 2, 0);
        t.Cell({0, 0, 1, 10, 10, 1, 0, 10});
        t.Cell({0, 1, 1, 10, 10, 1, 0, 10});
        t.Cell({1, 0, 2, 10, 10, auto_span, 0, 10});
        TPageEditor_TableColumnsFromCells(&t.fView, 0, -1, 1);
        const int32_t expected = auto_span == 0 ? 0 : 1;
        EXPECT_EQ(t.Field(&TEditorTableCol::fAuto), (V{expected, expected})) << auto_span;
    }
}

TEST(TableFoldColumnsTest, SizesEachBandAndMarksWhereBandsBegin)
{
    // Three columns of 60 maximum in 100: the first two share a band when
    // their text is short, the third begins a new one.
    Table t(0, 3, 0);
    for (int32_t i = 0; i < 3; ++i)
        t.Col(i, {10, 60, 1, 0, -1, 400});
    for (auto& col : t.fCols)
        col.fMdlWidth = col.fMinWidth;
    ASSERT_TRUE(TPageEditor_FoldColumns(&t.fView, 100));
    EXPECT_EQ(t.Field(&TEditorTableCol::fColFlag), (V{0, 0, TOVA_EDITOR_COL_BAND}));
    EXPECT_EQ(t.Field(&TEditorTableCol::fMinWidth), (V{50, 50, 60}));
}

TEST(TableFoldColumnsTest, BandBelowItsMinimumIsScaled)
{
    Table t(0, 2, 0);
    t.Col(0, {30, 30, 1, 0, -1, 0});
    t.Col(1, {90, 90, 1, 0, -1, 0});
    TPageEditor_SizeColumnBand(&t.fView, 0, 2, 60, 120, 120, 120);
    EXPECT_EQ(t.Field(&TEditorTableCol::fMinWidth), (V{15, 45}));
}

TEST(TableFoldColumnsTest, ABandFoldsOnceItsMaximaPassTheThreshold)
{
    struct Case {
        V fMax;
        int32_t fWidth;
        bool fFolds;
    } cases[] = {
        {{21, 21}, 41, true},   // 21 above the threshold 20 of a width of 41
        {{20, 30}, 41, false},  // the first band's 20 is not above it
        {{30, 30}, 40, true},   // threshold 20 from half of 40
        {{15, 30}, 30, false},  // threshold 15 from half of 30: 15 is not above it
    };
    for (const Case& c : cases) {
        Table t(0, int32_t(c.fMax.size()), 0);
        for (size_t i = 0; i < c.fMax.size(); ++i) {
            t.Col(int32_t(i), {c.fMax[i], c.fMax[i], 1, 0, -1, 0});
            t.fCols[i].fMdlWidth = c.fMax[i];
        }
        EXPECT_EQ(TPageEditor_FoldColumns(&t.fView, c.fWidth) != 0, c.fFolds) << c.fMax[0] << " in " << c.fWidth;
    }
}

TEST(TableFitColumnBandTest, TextTooNarrowForATenthOfItsLineDoesNotFit)
{
    struct Case {
        int32_t fAct;
        bool fFits;
        int32_t fWidth = 100;
    } cases[] = {{500, true}, {505, false}, {0, true, 40}};
    for (const Case& c : cases) {
        Table t(0, 2, 0);
        for (int32_t i = 0; i < 2; ++i) {
            t.Col(i, {20, 200, 1, 0, -1, c.fAct});
            t.fCols[size_t(i)].fMdlWidth = 20;
        }
        // Trial widths 50 and 50 at 100; the minima exactly at 40.
        EXPECT_EQ(TPageEditor_FitColumnBand(&t.fView, 0, 2, c.fWidth, 40, 40, 400) != 0, c.fFits) << c.fAct;
        EXPECT_EQ(t.Field(&TEditorTableCol::fFoldWidth), c.fWidth == 100 ? (V{50, 50}) : (V{20, 20}));
    }
}

struct BorderCase {
    int32_t fWidth1, fStyle1, fWidth2, fStyle2, fSign;
};

TEST(TableCompareBordersTest, HiddenThenWidthThenStyleWin)
{
    const BorderCase cases[] = {
        {1, TOVA_STYLE_ENUM_HIDDEN, 9, TOVA_STYLE_ENUM_DOUBLE, 1},
        {9, TOVA_STYLE_ENUM_DOUBLE, 1, TOVA_STYLE_ENUM_HIDDEN, -1},
        {1, TOVA_STYLE_ENUM_HIDDEN, 1, TOVA_STYLE_ENUM_HIDDEN, 0},
        {9, TOVA_STYLE_ENUM_NONE, 1, TOVA_STYLE_ENUM_INSET, -1},
        {1, TOVA_STYLE_ENUM_INSET, 9, TOVA_STYLE_ENUM_NONE, 1},
        {0, TOVA_STYLE_ENUM_NONE, 0, TOVA_STYLE_ENUM_NONE, 0},
        {1, TOVA_STYLE_ENUM_SOLID, 2, TOVA_STYLE_ENUM_DOTTED, -1},
        {3, TOVA_STYLE_ENUM_INSET, 2, TOVA_STYLE_ENUM_DOUBLE, 1},
        {2, TOVA_STYLE_ENUM_DOUBLE, 2, TOVA_STYLE_ENUM_SOLID, 1},
        {2, TOVA_STYLE_ENUM_SOLID, 2, TOVA_STYLE_ENUM_DASHED, 1},
        {2, TOVA_STYLE_ENUM_DASHED, 2, TOVA_STYLE_ENUM_DOTTED, 1},
        {2, TOVA_STYLE_ENUM_DOTTED, 2, TOVA_STYLE_ENUM_RIDGE, 1},
        {2, TOVA_STYLE_ENUM_RIDGE, 2, TOVA_STYLE_ENUM_OUTSET, 1},
        {2, TOVA_STYLE_ENUM_OUTSET, 2, TOVA_STYLE_ENUM_GROOVE, 1},
        {2, TOVA_STYLE_ENUM_GROOVE, 2, TOVA_STYLE_ENUM_INSET, 1},
        {2, TOVA_STYLE_ENUM_INSET, 2, TOVA_STYLE_ENUM_AUTO, 1},
        {2, TOVA_STYLE_ENUM_SOLID, 2, TOVA_STYLE_ENUM_SOLID, 0},
    };
    for (const auto& c : cases) {
        const int32_t r = TPageEditor_CompareBorders(c.fWidth1, c.fStyle1, c.fWidth2, c.fStyle2);
        EXPECT_EQ((r > 0) - (r < 0), c.fSign) << c.fWidth1 << "/" << c.fStyle1 << " vs " << c.fWidth2 << "/"
                                               << c.fStyle2;
    }
}

struct RowSpanCase {
    V fHeights, fPercents;
    int32_t fContent, fPercent, fSpacing;
    V fHeightsAfter, fPercentsAfter;
};

TEST(TableShareRowSpanTest, SharesWhatTheSpanNeedsBeyondItsRows)
{
    const RowSpanCase cases[] = {
        // 50 beyond two empty rows and the spacing 2: 25 each.
        {{0, 0}, {0, 0}, 52, 0, 2, {25, 25}, {0, 0}},
        // Rows of 10 and 30 grow by 12 and 38.
        {{10, 30}, {0, 0}, 92, 0, 2, {22, 68}, {0, 0}},
        // Rows tall enough stay; a percent height is shared likewise.
        {{40, 60}, {0, 0}, 90, 50, 0, {40, 60}, {25, 25}},
        {{10, 10, 10}, {10, 0, 30}, 40, 80, 0, {13, 13, 14}, {20, 0, 60}},
    };
    for (const auto& c : cases) {
        std::vector<TEditorTableRow> rows(c.fHeights.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].fHeight = c.fHeights[i];
            rows[i].fPercentHeight = c.fPercents[i];
        }
        TPageEditor_ShareRowSpan(rows.data(), int32_t(rows.size()), c.fContent, c.fPercent, c.fSpacing, 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].fHeight, c.fHeightsAfter[i]) << i;
            EXPECT_EQ(rows[i].fPercentHeight, c.fPercentsAfter[i]) << i;
            EXPECT_EQ(rows[i].fRowFlag, 1);
        }
    }
}

struct TableHeightCase {
    V fHeights, fPercents, fFlags;
    int32_t fHeight, fSpacing, fInner;
    V fAfter;
};

TEST(TableShareTableHeightTest, PercentRowsFirstThenRowsWithoutHeight)
{
    const TableHeightCase cases[] = {
        // Row 0 asks 50% of 100; the unflagged row 1 takes the rest.
        {{20, 20}, {50, 0}, {1, 0}, 100, 0, 0, {50, 50}},
        // Spacing 3 x 2 and inner edges 1 + 1 come off first.
        {{20, 20}, {50, 0}, {1, 0}, 100, 2, 1, {50, 42}},
        // No row flagged: all share by height (30 x 10 / 40 = 7).
        {{10, 30}, {0, 0}, {0, 0}, 70, 0, 0, {17, 53}},
        // Every row flagged, all empty: equal shares, the last the rest.
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 10, 0, 0, {3, 3, 4}},
        // A percent row already taller than its share keeps its height.
        {{20, 20}, {10, 0}, {1, 0}, 100, 0, 0, {20, 80}},
        // Rows taller than the table stay.
        {{60, 60}, {0, 0}, {0, 0}, 100, 0, 0, {60, 60}},
    };
    for (const auto& c : cases) {
        std::vector<TEditorTableRow> rows(c.fHeights.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].fHeight = c.fHeights[i];
            rows[i].fPercentHeight = c.fPercents[i];
            rows[i].fRowFlag = c.fFlags[i];
        }
        TPageEditor_ShareTableHeight(rows.data(), int32_t(rows.size()), c.fHeight, c.fSpacing, c.fInner, c.fInner);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].fHeight, c.fAfter[i]) << i;
    }
}

}  // namespace
