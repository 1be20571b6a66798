// Table layout, placement: cells and captions across once the widths are
// chosen (with the line breaks of a folded table), then after the cells are
// laid out the row heights with row spans, baselines and specified heights,
// the cells and captions down, the cells' vertical alignment and the stack
// of a folded table's lines.
#include <climits>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::First;
using editorsteps::Max;
using editorsteps::Min;
using editorsteps::Clamp;

using Field = int32_t TTableColumnInfo::*;


// Holds copies of the style values, so a caller can use them after the style record has been
// unlocated.
struct CellBox {
    int32_t fValign;
    int32_t fBorder[4];
    int32_t fPadding[4];
    // Wide: a page's padding and border may each be near the largest size.
    int64_t Inset(int32_t side) const { return int64_t(fBorder[side]) + fPadding[side]; }
};
CellBox CellBoxOf(TPageEditor* e, tova_pix cell)
{
    // The style pointer is used only between locate and unlocate. The loop copies what is needed
    // and the unlocate is reached on the single path out, so an early return added here would
    // leave the record located.
    const TEditorCellBoxStyle* s = TPageEditor_LocateCellBoxStyle(e, cell);
    CellBox b{s->fVerticalAlign, {}, {}};
    for (int32_t side = 0; side < 4; ++side) {
        b.fBorder[side] = s->fBorderWidth[side];
        b.fPadding[side] = s->fPadding[side];
    }
    TPageEditor_UnlocateCellBoxStyle(e, cell);
    return b;
}

// The edge word packs one byte of class bits per side: side 0 is bits 0 to 7, side 2 is bits 16 to
// 23. Callers test single bits such as NORULE in the result.
uint32_t EdgeClasses(TPageEditor* e, tova_pix cell, int32_t side)
{
    return (uint32_t(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_EDGES)) >> (8 * side)) & 0xFF;
}

// Works on the first child of the holder, which must be its float base. The two switches let the
// across pass set x and the down pass set y without overwriting what the other one stored.
void SetBaseOffset(TPageEditor* e, tova_pix holder, int32_t x, int32_t y, bool set_x, bool set_y)
{
    TPageEditor_EditAs<TEditorFloatBase>(e, First(e, holder), [&](TEditorFloatBase* f) {
        if (set_x) f->fX = x;
        if (set_y) f->fY = y;
    });
}


// What stays constant while one table is placed across. fField picks the column member that holds
// the chosen widths. fLeft and fRight already lie one spacing inside the outer edges: with W 100,
// outer edges 2 and spacing 3 they are 5 and 95.
struct Placement {
    TPageEditor* fEditor;
    tova_pix fTable;
    TTableGridState* fState;
    Field fField;
    int32_t fSpacing;
    int32_t fLeft, fRight;  // L and R
    bool fSeparate;
    bool fImageGrid;
};

int32_t FieldOf(const Placement& p, int32_t col) { return p.fState->fColumns[col].*p.fField; }

// Aligns the cells of one line [s, end) of a folded row.
void TPageEditor_AlignFoldedLine(const Placement& p, int32_t row, int32_t s, int32_t end, bool span, int32_t shift)
{
    TPageEditor* e = p.fEditor;
    TTableGridState* st = p.fState;
    const int32_t C = st->fTableInfo->fCols;
    int64_t left = 0, right = 0;
    // Here the extent comes from the column widths. The shift of the line cancels the columns
    // before s, so left comes out as fLeft. Right counts the spacing after the last column too:
    // fLeft 5, spacing 3 and columns 20 and 30 give 5 and 61.
    if (!span && (p.fSeparate || s == 0)) {
        left = int64_t(st->fTableInfo->fOuter[TOVA_EDITOR_SIDE_LEFT]) + p.fSpacing + shift;
        for (int32_t k = 0; k < s; ++k) left += int64_t(FieldOf(p, k)) + p.fSpacing;
        right = left;
        for (int32_t k = s; k < end; ++k) right += int64_t(FieldOf(p, k)) + p.fSpacing;
    } else {
        // Once a span crosses a line start, or in a collapsed table after the first line, the
        // column sums are not used. The extent is measured from the cells themselves, so their X
        // and width words must be written before this call.
        bool any = false;
        for (int32_t k = s; k < end; ++k) {
            const TTableCellInfo& ci = st->fCells[row * C + k];
            if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
            const int64_t x = TPageEditor_CellWord(e, ci.fCell, TOVA_EDITOR_TCELL_X);
            const int64_t w = TPageEditor_CellWord(e, ci.fCell, TOVA_EDITOR_TCELL_WIDTH);
            if (!any || x < left) left = x;
            if (!any || x + w > right) right = x + w;
            any = true;
        }
        // A line made up only of slots covered by other cells has nothing to move.
        if (!any) return;
    }
    // A line wider than the room between fLeft and fRight stays where it was placed. This test is
    // also what makes the assertion on the right end hold for each of the alignments below.
    if (right - left > int64_t(p.fRight) - p.fLeft) return;
    // The older handsets centre every band; the newest align it as the text
    // of its first cell.
    int32_t align = TOVA_STYLE_ENUM_CENTER;
    // The first origin cell with the text flag decides, and cells without it are passed over. If
    // there is none, or it has no content block, the line stays centred.
    if (!p.fImageGrid && !TPageEditor_OlderLineRule(e, TOVA_EDITOR_OLDER_BAND_CENTRED)) {
        for (int32_t k = s; k < end; ++k) {
            const TTableCellInfo& ci = st->fCells[row * C + k];
            if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
            if (!(uint32_t(TPageEditor_CellWord(e, ci.fCell, TOVA_EDITOR_TCELL_FLAGWORD)) & TOVA_EDITOR_TCELL_FLAG_TEXT))
                continue;
            const tova_pix block = TPageEditor_TableContentBlock(e, ci.fCell);
            TOVA_ASSERT_MSG(TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK,
                            "TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK");
            if (!block) break;
            const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
            align = box->fTextAlign;
            TPageEditor_UnlocateBlockBoxStyle(e, block);
            break;
        }
    }
    // With fLeft 5, fRight 95 and a line from 5 to 61, centring moves it by (100 - 66) / 2 = 17,
    // right alignment by 95 - 61 = 34, and the remaining case by 0.
    int64_t dx;
    if (align == TOVA_STYLE_ENUM_CENTER || align == TOVA_STYLE_ENUM_X_CENTER)
        dx = ((int64_t(p.fLeft) + p.fRight) - (left + right)) / 2;
    else if (align == TOVA_STYLE_ENUM_RIGHT || align == TOVA_STYLE_ENUM_X_RIGHT)
        dx = p.fRight - right;
    else
        dx = p.fLeft - left;
    if (dx == 0) return;
    TOVA_ASSERT_MSG(right + dx <= p.fRight, "right + dx <= in_right");
    // The move is added to the X that each origin cell already has, so a line must be aligned once
    // per pass. Widths are left alone.
    for (int32_t k = s; k < end; ++k) {
        const TTableCellInfo& ci = st->fCells[row * C + k];
        if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
        TPageEditor_SetCellWord(e, ci.fCell, TOVA_EDITOR_TCELL_X,
                                Clamp(TPageEditor_CellWord(e, ci.fCell, TOVA_EDITOR_TCELL_X) + dx));
    }
}

// Walks the grid row by row and writes X, width and a Y for each origin cell, then sizes the
// captions and stores the table's widths. If sizing a cell's content fails it returns false at
// once, with later cells, captions and table words not yet written.
bool PlaceAcross(TPageEditor* e, tova_pix table, TTableGridState* s, Field F, int32_t W)
{
    TTableInfo* t = s->fTableInfo;
    const int32_t R = t->fRows, C = t->fCols;
    const uint32_t flags = uint32_t(TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_FLAGWORD));
    const bool folded = flags & TOVA_TABLE_FOLDED;
    const int32_t hs = TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_HSPACING);
    const int32_t vs = TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_VSPACING);
    Placement p{e, table, s, F, hs, Clamp(int64_t(t->fOuter[TOVA_EDITOR_SIDE_LEFT]) + hs),
                Clamp(int64_t(W) - t->fOuter[TOVA_EDITOR_SIDE_RIGHT] - hs),
                TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_COLLAPSE) != TOVA_STYLE_ENUM_COLLAPSE,
                (flags & TOVA_TABLE_IMAGEGRID) != 0};
    int64_t y = int64_t(t->fOuter[TOVA_EDITOR_SIDE_TOP]) + vs;
    int64_t x_end = p.fLeft;
    for (int32_t r = 0; r < R; ++r) {
        // x runs on as if the row were never folded, and shift carries it back to the current
        // line. line is the first column of that line. span, once set, holds for the rest of the
        // row.
        int64_t next_y = y, x = p.fLeft, shift = 0;
        int32_t line = 0;
        bool span = false;
        for (int32_t c = 0; c < C; ++c) {
            TTableCellInfo& ci = s->fCells[r * C + c];
            const bool origin = ci.fFlags & TOVA_TABLECELL_ORIGIN;
            // The span is cut to the columns that are left and is at least 1: a span of 5 at
            // column 3 of 6 counts as 3, and a span of 0 as 1. Covered slots count as one column.
            const int32_t n = origin ? Max(Min(ci.fColSpan, C - c), 1) : 1;
            // A cell also covers the spacing between its columns: widths 10, 20 and 30 with
            // spacing 2 give 64.
            int64_t w = int64_t(n - 1) * hs;
            for (int32_t k = c; k < c + n; ++k) w += FieldOf(p, k);
            if (folded) {
                // A column marked as a line start breaks the row here. With no room between the
                // edges, each column gets a line of its own.
                bool start = (s->fColumns[c].fFlags & TOVA_TABLECOL_LINESTART) || p.fRight <= p.fLeft;
                if (origin) {
                    // A cell that covers a later line start cannot be broken there, so from this
                    // cell on the row also breaks by measure. With fRight 95, a cell 50 wide that
                    // would begin at 50 ends at 100 and starts a new line.
                    for (int32_t k = c + 1; k < c + n; ++k)
                        if (s->fColumns[k].fFlags & TOVA_TABLECOL_LINESTART) span = true;
                    start = start || (span && p.fRight < x + shift + w);
                }
                if (start) {
                    // The finished line must be aligned before line and shift change, since the
                    // call needs the old values. The test skips the empty line that would
                    // otherwise end at column 0.
                    if (line < c) TPageEditor_AlignFoldedLine(p, r, line, c, span, int32_t(shift));
                    line = c;
                    // Makes x + shift equal to fLeft, so the new line begins at the left edge
                    // while x keeps its unfolded value.
                    shift = p.fLeft - x;
                    // TPageEditor_StackFoldedRows finds the lines by this mark. It is set on
                    // covered slots as well, because a line may begin at one.
                    ci.fFlags |= TOVA_TABLECELL_LINESTART;
                }
            }
            if (origin) {
                const tova_pix cell = ci.fCell;
                // The cell reaches over its edges on both sides, and its X moves left by the left
                // edge to match: a w of 64 with edges of 1 gives a width of 66 that starts 1
                // earlier.
                int64_t width = w + ci.fEdge[TOVA_EDITOR_SIDE_LEFT] + ci.fEdge[TOVA_EDITOR_SIDE_RIGHT];
                // With this class on the right edge the cell also takes the gap that follows it.
                if (EdgeClasses(e, cell, TOVA_EDITOR_SIDE_RIGHT) & TOVA_TABLEEDGE_NORULE) width += hs;
                if (folded) {
                    // The order matters: the width is first cut to the line and then raised to the
                    // fit width, so a cell whose fit width exceeds the line still gets it and
                    // sticks out.
                    if (width > int64_t(p.fRight) - p.fLeft) width = int64_t(p.fRight) - p.fLeft;
                    if (width < ci.fFitWidth) width = ci.fFitWidth;
                }
                const uint32_t cell_flags = uint32_t(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD));
                TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_X, Clamp(x + shift - ci.fEdge[TOVA_EDITOR_SIDE_LEFT]));
                TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_WIDTH, Clamp(width));
                // A cell not yet through the vertical pass gets a provisional Y from the running
                // row top. A cell that has been through it keeps its Y and height, and the row top
                // and the next row are worked out from those instead.
                if (!(cell_flags & TOVA_EDITOR_TCELL_FLAG_PLACED)) {
                    TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_Y, Clamp(y - ci.fEdge[TOVA_EDITOR_SIDE_TOP]));
                } else {
                    const int64_t cy = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_Y);
                    const int64_t ch = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_HEIGHT);
                    y = cy + ci.fEdge[TOVA_EDITOR_SIDE_TOP];
                    const int64_t bottom = cy + ch - ci.fEdge[TOVA_EDITOR_SIDE_BOTTOM];
                    // Only a cell of one row tells where its row ends. A cell that spans rows
                    // merely keeps next_y from falling above the row top.
                    next_y = ci.fRowSpan == 1 ? bottom : (next_y > y ? next_y : y);
                }
                if (!TPageEditor_SizeCellContent(e, cell)) return false;
            }
            // Advances by one column even after a wide cell, because the slots it covers are
            // visited too and add their own widths.
            x += int64_t(FieldOf(p, c)) + hs;
        }
        if (folded && line > 0 && line < C) TPageEditor_AlignFoldedLine(p, r, line, C, span, int32_t(shift));
        // Keeps this row from being grouped with its neighbours when the folded lines are stacked.
        if (span) s->fRows[r].fFlags |= TOVA_TABLEROW_SPANSFOLD;
        y = next_y + vs;
        x_end = x;
    }
    // Without rows the loop above never summed the columns, so their extent is taken here.
    if (R == 0) {
        x_end = p.fLeft;
        for (int32_t c = 0; c < C; ++c) x_end += int64_t(FieldOf(p, c)) + hs;
    }
    const int32_t inner_l = t->fInner[TOVA_EDITOR_SIDE_LEFT] - t->fOuter[TOVA_EDITOR_SIDE_LEFT];
    const int32_t inner_r = t->fInner[TOVA_EDITOR_SIDE_RIGHT] - t->fOuter[TOVA_EDITOR_SIDE_RIGHT];
    // x_end already includes the spacing after the last column. Columns 20 and 30, spacing 3 and
    // outer edges 2 give 61 + 2 = 63. With inner edges 4 the grid then starts at 2 and the table
    // is 63 + 2 + 2 = 67 wide.
    int64_t V = x_end + t->fOuter[TOVA_EDITOR_SIDE_RIGHT];
    // The column sum says nothing about the width of a folded table, whose columns lie on several
    // lines, so the available width less the inner parts is used.
    if (C == 0 || folded) V = int64_t(W) - (int64_t(inner_l) + inner_r);
    for (int32_t k = 0; k < t->fCaptionCount; ++k) {
        const tova_pix caption = s->fCaptions[k].fCaption;
        if (!caption) continue;
        TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(e, caption);
        c.fX = c.fMargin[TOVA_EDITOR_SIDE_LEFT];
        // Margins wider than the table give a width of 0, not a negative one: 63 less margins of
        // 40 and 40 would be -17.
        c.fWidth = Max(Clamp(V - c.fMargin[TOVA_EDITOR_SIDE_LEFT] - c.fMargin[TOVA_EDITOR_SIDE_RIGHT]), 0);
        TPageEditor_EditAs<TEditorTCaption>(e, caption, [&](TEditorTCaption* r) { *r = c; });
        SetBaseOffset(e, caption, c.fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + c.fPadding[TOVA_EDITOR_SIDE_LEFT], 0, true, false);
        // Reads the caption's width back from the tree, so it must follow the edit that stores c.
        TPageEditor_SizeCaptionContent(e, caption);
    }
    TPageEditor_SetTableWord(e, table, TOVA_EDITOR_TABLE_GRIDX, inner_l);
    TPageEditor_SetTableWord(e, table, TOVA_EDITOR_TABLE_DRAWNWIDTH, Clamp(V));
    TPageEditor_SetTableWord(e, table, TOVA_EDITOR_TABLE_WIDTH, Clamp(V + inner_l + inner_r));
    return true;
}

// Adds `amount` to the heights of rows [first, end) equally or by their heights; the last takes the rest.
template <typename Take>
void SpreadRows(TTableRowInfo* rows, int32_t first, int32_t end, int64_t amount, int32_t TTableRowInfo::*field, Take take)
{
    int64_t total = 0;
    int32_t count = 0, last = -1;
    // Finds the last row that qualifies, which later takes the rounding remainder. If no row
    // qualifies, nothing is handed out. take is asked again in the second loop and must answer the
    // same, so it must not depend on the field being changed.
    for (int32_t k = first; k < end; ++k)
        if (take(rows[k])) total += rows[k].*field, ++count, last = k;
    if (count == 0) return;
    int64_t given = 0;
    for (int32_t k = first; k < end; ++k) {
        if (!take(rows[k]) || k == last) continue;
        // Shares follow the values from before the spreading, rounded down: 10 over heights 10, 20
        // and 30 gives 1 and 3, and the last row gets 6. When the values sum to 0 the split is
        // even: 3, 3 and 4.
        const int64_t share = total == 0 ? amount / count : amount * (rows[k].*field) / total;
        rows[k].*field = Clamp(rows[k].*field + share);
        given += share;
    }
    rows[last].*field = Clamp(rows[last].*field + (amount - given));
}

int32_t HeightMode(TPageEditor* e) { return TPageEditor_PaneHeightMode(e); }

}  // namespace

// ---- Horizontal pass ---------------------------------------------------------------------------
tova_bool TPageEditor_LayoutTableWidth(TPageEditor* editor, tova_pix table)
{
    // A table without grid info, or whose info cannot be locked, has nothing to place and counts
    // as done. False comes only from a cell whose content could not be sized.
    const tova_pix info = TPageEditor_TableInfoOf(editor, table);
    if (!info) return tova_true;
    TTableGridState s;
    if (!TPageEditor_LockTableInfo(editor, info, &s)) return tova_true;
    int32_t W = 0;
    const Field F = TPageEditor_TableColumnWidths(editor, table, &s, &W);
    // The result is kept in a variable so that the grid is unlocked on failure as well as on
    // success.
    const bool placed = PlaceAcross(editor, table, &s, F, W);
    TPageEditor_UnlockTableInfo(editor, info, &s);
    return placed ? tova_true : tova_false;
}

// ---- Vertical pass -------------------------------------------------------------------------------
tova_bool TPageEditor_TableHeightsStretch(TPageEditor* editor, tova_pix table, tova_pix cell)
{
    // Decides whether specified heights may enlarge rows. A nil cell asks about the table as a
    // whole; with a cell given, the pane's option for framed cells is tested too.
    if (uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD)) & TOVA_TABLE_IMAGEGRID) return tova_false;
    const int32_t mode = HeightMode(editor);
    if (mode == 1 || mode == 3) return tova_false;
    // The option is bits 4 to 7 of the word, so 0x10 reads as 1. Without a pane it is 0 and the
    // framed-cell test below cannot apply.
    const int32_t frame_option =
        editor->fPane ? int32_t((editor->fPane->fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD] >> 4) & 0xF) : 0;
    if (cell && (uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD)) & TOVA_EDITOR_TCELL_FLAG_FRAME) &&
        frame_option == 1)
        return tova_false;
    return tova_true;
}

int32_t TPageEditor_CellBaseline(TPageEditor* editor, tova_pix cell)
{
    // Uses the first line of the first paragraph under the cell. A cell with no paragraph or no
    // lines has baseline 0. The result is relative to the cell's own float base, and the caller
    // adds the top inset.
    const tova_pix paragraph = TPageEditor_WalkDown(editor, cell, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    if (!paragraph) return 0;
    const tova_pix root = TPageEditor_Read(editor, paragraph, &TEditorParagraph::fLineRoot);
    const tova_pix line = root ? TTree_FirstChild(&editor->fTree, root) : tova_pix_nil;
    if (!line) return 0;
    const TEditorLineRecord r = TPageEditor_Read(editor, line, &TEditorLine::fLine);
    int32_t y = r.fY + r.fBaseline;
    TPageEditor_OffsetInFloatBase(editor, paragraph, nullptr, &y);
    // Text of a table nested in the cell stands in that table's cell or
    // caption: its place is carried out through them to this cell's own base.
    const tova_pix own = First(editor, cell);
    tova_pix base = TPageEditor_AncestorOfType(editor, paragraph, TOVA_EDITOR_TYPEID_FLOATBASE);
    // Each step adds the base's own Y and then the offset of its holder in the next base out: a
    // baseline at 12 in an inner cell whose base lies at 4 becomes 16 before the holder's offset.
    // Another kind of base ends the climb.
    while (base && base != own) {
        const uint32_t kind = TPageEditor_Read(editor, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
        if (kind != TOVA_EDITOR_FLOATBASE_ISTABLECELL && kind != TOVA_EDITOR_FLOATBASE_ISTABLECAPTION) break;
        y = Clamp(int64_t(y) + TPageEditor_Read(editor, base, &TEditorFloatBase::fY));
        const tova_pix holder = TTree_Parent(&editor->fTree, base);
        TPageEditor_OffsetInFloatBase(editor, holder, nullptr, &y);
        base = TPageEditor_AncestorOfType(editor, holder, TOVA_EDITOR_TYPEID_FLOATBASE);
    }
    return y;
}

// Turns each line of a folded row into a band and stacks the bands downwards, writing fFoldedY for
// the cells. It needs the line marks from the across pass, the final row heights, and the content
// heights in the cells' height words.
void TPageEditor_StackFoldedRows(TPageEditor* editor, tova_pix table, TTableGridState* state)
{
    const TTableInfo* t = state->fTableInfo;
    const int32_t R = t->fRows, C = t->fCols;
    const uint32_t flags = uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD));
    const bool small_grid = flags & TOVA_TABLE_SMALLIMAGEGRID;
    const int32_t vs = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_VSPACING);
    int64_t y = int64_t(t->fOuter[TOVA_EDITOR_SIDE_TOP]) + vs;
    for (int32_t r = 0; r < R;) {
        int32_t end = r + 1;
        // In a small image grid, neighbouring rows with no span across a fold form one group: the
        // first line of each of them is stacked, then the second line of each. A row with such a
        // span is handled alone.
        if (small_grid && !(state->fRows[r].fFlags & TOVA_TABLEROW_SPANSFOLD))
            while (end < R && !(state->fRows[end].fFlags & TOVA_TABLEROW_SPANSFOLD)) ++end;
        TOVA_ASSERT_MSG(small_grid || r + 1 == end, "j_row + 1 == i_row");
        for (int32_t s = 0; s < C;) {
            // A line runs up to the next marked slot. The marks of the group's first row decide
            // for the whole group, and column 0 begins a line even when unmarked.
            int32_t e = s + 1;
            while (e < C && !(state->fCells[r * C + e].fFlags & TOVA_TABLECELL_LINESTART)) ++e;
            // o is the offset of a row inside the band. With y 10, spacing 4 and two rows 40 and
            // 50 high whose cells fill them, the cells go to 10 and 54, tallest is 94 and the next
            // band starts at 108.
            int64_t tallest = 0, o = 0;
            for (int32_t row = r; row < end; ++row) {
                for (int32_t k = s; k < e; ++k) {
                    TTableCellInfo& ci = state->fCells[row * C + k];
                    if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
                    ci.fFoldedY = Clamp(y + o);
                    const int64_t h = TPageEditor_CellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_HEIGHT);
                    if (o + h > tallest) tallest = o + h;
                }
                o += int64_t(state->fRows[row].fHeight) + vs;
            }
            // In a group of one row the lower cells are stretched to the tallest of their line.
            // Larger groups keep the cells' own heights, because tallest there covers several
            // rows.
            if (end == r + 1)
                for (int32_t k = s; k < e; ++k) {
                    const TTableCellInfo& ci = state->fCells[r * C + k];
                    if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
                    if (TPageEditor_CellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_HEIGHT) < tallest)
                        TPageEditor_SetCellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_HEIGHT, Clamp(tallest));
                }
            y += tallest + vs;
            s = e;
        }
        r = end;
    }
}

// Must run after the cells' contents are laid out, since it reads the heights of their blocks.
// Needs are gathered bottom up (cells, rows, row spans, table height), then positions are written
// top down.
tova_bool TPageEditor_LayoutTableHeight(TPageEditor* editor, tova_pix table)
{
    const tova_pix info = TPageEditor_TableInfoOf(editor, table);
    if (!info) return tova_true;
    TTableGridState s;
    TTableInfo* t = TPageEditor_LockTableInfo(editor, info, &s);
    if (!t) return tova_true;
    const int32_t R = t->fRows, C = t->fCols;
    const int32_t vs = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_VSPACING);
    const int32_t Ht = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_SPECHEIGHT);
    const bool folded = uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD)) & TOVA_TABLE_FOLDED;
    const bool stretch = TPageEditor_TableHeightsStretch(editor, table, tova_pix_nil) != 0;
    const int64_t inner_v = int64_t(t->fInner[TOVA_EDITOR_SIDE_TOP]) + t->fInner[TOVA_EDITOR_SIDE_BOTTOM];
    int64_t G = 0;
    auto each_origin = [&](auto visit) {
        for (int32_t r = 0; r < R; ++r)
            for (int32_t c = 0; c < C; ++c) {
                TTableCellInfo& ci = s.fCells[r * C + c];
                if (ci.fFlags & TOVA_TABLECELL_ORIGIN) visit(r, c, ci);
            }
    };
    if (R == 0) {
        G = !(editor->fEditorFlag & 0x4000) && Ht > 0 && stretch ? Ht : 0;
    } else {
        // The steps below raise these values with Max, so they must start from 0. Row flags are
        // not cleared, because the span mark from the across pass is still needed for stacking.
        for (int32_t r = 0; r < R; ++r) s.fRows[r].fHeight = s.fRows[r].fPercentHeight = s.fRows[r].fBaseline = 0;
        // Baselines of the rows.
        each_origin([&](int32_t r, int32_t, TTableCellInfo& ci) {
            // This needs a walk of its own: the next one uses the row's final baseline, which is
            // known only after its last baseline cell has been seen.
            const CellBox box = CellBoxOf(editor, ci.fCell);
            if (box.fValign != TOVA_STYLE_ENUM_BASELINE) return;
            ci.fBaseline = Clamp(TPageEditor_CellBaseline(editor, ci.fCell) + box.Inset(TOVA_EDITOR_SIDE_TOP));
            s.fRows[r].fBaseline = Max(s.fRows[r].fBaseline, ci.fBaseline);
        });
        // What each cell needs.
        each_origin([&](int32_t r, int32_t, TTableCellInfo& ci) {
            const tova_pix cell = ci.fCell;
            const CellBox box = CellBoxOf(editor, cell);
            const tova_pix block = TPageEditor_TableContentBlock(editor, cell);
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, block);
            // A block Y of INT_MIN counts as 0; added as a number it would sink the sum.
            int64_t need = int64_t(b.fY == INT_MIN ? 0 : b.fY) + b.fHeight + box.Inset(TOVA_EDITOR_SIDE_TOP) +
                           box.Inset(TOVA_EDITOR_SIDE_BOTTOM);
            // Stored before the baseline shift and specified height are added. Stacking a folded
            // table works from this plain content height; in an unfolded table the placement loop
            // overwrites it.
            TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_HEIGHT, Clamp(need));
            // Baseline cells are pushed down to the row's baseline and need that much more:
            // baselines 12 and 20 in one row add 8 to the first cell.
            if (box.fValign == TOVA_STYLE_ENUM_BASELINE) need += s.fRows[r].fBaseline - ci.fBaseline;
            const uint32_t flags = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD));
            const int32_t specified = TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_SPECHEIGHT);
            ci.fPercentHeight = 0;
            // The same word holds pixels or a percentage, as the flags tell. Pixels can only raise
            // the need, while a percentage waits until the table's height is shared out.
            if (TPageEditor_TableHeightsStretch(editor, table, cell)) {
                if ((flags & TOVA_EDITOR_TCELL_FLAG_HEIGHTPX) && specified > need) need = specified;
                if (flags & TOVA_EDITOR_TCELL_FLAG_HEIGHTPERCENT) ci.fPercentHeight = Max(ci.fPercentHeight, specified);
            }
            // Row heights are kept without the cell edges, which are added back when the cell's
            // final height is computed.
            need -= int64_t(ci.fEdge[TOVA_EDITOR_SIDE_TOP]) + ci.fEdge[TOVA_EDITOR_SIDE_BOTTOM];
            ci.fHeightNeed = Clamp(need);
            // Cells over several rows are left for the next walk, which compares them with the
            // heights that the single-row cells have settled.
            if (ci.fRowSpan <= 1) {
                TTableRowInfo& row = s.fRows[r];
                row.fHeight = Max(row.fHeight, ci.fHeightNeed);
                if (flags & (TOVA_EDITOR_TCELL_FLAG_HEIGHTPX | TOVA_EDITOR_TCELL_FLAG_HEIGHTPERCENT))
                    row.fFlags |= TOVA_TABLEROW_SPECIFIED;
                row.fPercentHeight = Max(row.fPercentHeight, ci.fPercentHeight);
            }
        });
        // Row spans.
        each_origin([&](int32_t r, int32_t, TTableCellInfo& ci) {
            const int32_t n = Min(ci.fRowSpan, R - r);
            if (n <= 1) return;
            const uint32_t flags = uint32_t(TPageEditor_CellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_FLAGWORD));
            int64_t S = 0, P = 0;
            for (int32_t k = r; k < r + n; ++k) {
                S += s.fRows[k].fHeight;
                P += s.fRows[k].fPercentHeight;
                if (flags & (TOVA_EDITOR_TCELL_FLAG_HEIGHTPX | TOVA_EDITOR_TCELL_FLAG_HEIGHTPERCENT))
                    s.fRows[k].fFlags |= TOVA_TABLEROW_SPECIFIED;
            }
            // What the spanned rows and the gaps between them do not yet cover. A need of 100 over
            // rows of 30 and 40 with spacing 5 leaves 25, spread as 10 and 15.
            const int64_t E = int64_t(ci.fHeightNeed) - S - int64_t(vs) * (n - 1);
            if (E > 0) SpreadRows(s.fRows, r, r + n, E, &TTableRowInfo::fHeight, [](const TTableRowInfo&) { return true; });
            if (ci.fPercentHeight > 0)
                SpreadRows(s.fRows, r, r + n, ci.fPercentHeight, &TTableRowInfo::fPercentHeight,
                           [](const TTableRowInfo&) { return true; });
            (void)P;
        });
        // The table's own height.
        if (stretch && Ht != -1) {
            int64_t sum = 0, percents = 0;
            for (int32_t r = 0; r < R; ++r) sum += s.fRows[r].fHeight, percents += s.fRows[r].fPercentHeight;
            // Room left beside the rows, the R + 1 gaps and the inner edges. Height 200, spacing
            // 5, rows 30 and 50 and inner edges summing to 5 leave 200 - (15 + 5 + 80) = 100.
            int64_t spare = int64_t(Ht) - (int64_t(vs) * (R + 1) + inner_v + sum);
            if (spare > 0 && percents > 0)
                for (int32_t r = 0; r < R && spare >= 1; ++r) {
                    // Percentages are in thousandths, 100000 being the whole height. A row of 30
                    // with 50000 in a table of 200 wants 100 and grows by 70. Upper rows are
                    // served first, and a lower one may find the spare room used up.
                    const int64_t want = int64_t(WWWUtil_MulDiv(Ht, s.fRows[r].fPercentHeight, 100000)) - s.fRows[r].fHeight;
                    if (want <= 0) continue;
                    const int64_t grow = want < spare ? want : spare;
                    s.fRows[r].fHeight = Clamp(s.fRows[r].fHeight + grow);
                    spare -= grow;
                }
            sum = 0;
            bool all_specified = true;
            for (int32_t r = 0; r < R; ++r) {
                sum += s.fRows[r].fHeight;
                if (!(s.fRows[r].fFlags & TOVA_TABLEROW_SPECIFIED)) all_specified = false;
            }
            // What the percentages left over. In the same example rows of 100 and 50 leave 30, and
            // it goes to the second row if that one has no specified height.
            const int64_t E = int64_t(Ht) - (sum + inner_v + int64_t(vs) * (R + 1));
            if (E > 0) {
                // Rows with a specified height keep it as long as another row can take the
                // surplus; they share it only when there is no such row.
                if (all_specified)
                    SpreadRows(s.fRows, 0, R, E, &TTableRowInfo::fHeight, [](const TTableRowInfo&) { return true; });
                else
                    SpreadRows(s.fRows, 0, R, E, &TTableRowInfo::fHeight,
                               [](const TTableRowInfo& row) { return !(row.fFlags & TOVA_TABLEROW_SPECIFIED); });
            }
        }
        // Comes after the last change to the row heights and before the loop below, which reads
        // fFoldedY and the cell heights set here.
        if (folded) TPageEditor_StackFoldedRows(editor, table, &s);
        // Placement down.
        int64_t y = int64_t(t->fOuter[TOVA_EDITOR_SIDE_TOP]) + vs, lowest = 0;
        for (int32_t r = 0; r < R; ++r) {
            for (int32_t c = 0; c < C; ++c) {
                TTableCellInfo& ci = s.fCells[r * C + c];
                if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
                const tova_pix cell = ci.fCell;
                const int32_t n = Max(Min(ci.fRowSpan, R - r), 1);
                int64_t h = int64_t(vs) * (n - 1);
                for (int32_t k = r; k < r + n; ++k) h += s.fRows[k].fHeight;
                const int32_t previous = TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_HEIGHT);
                const uint32_t flags = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD));
                // From now on PlaceAcross keeps this cell's Y and height instead of giving it a
                // provisional Y.
                TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD, int32_t(flags | TOVA_EDITOR_TCELL_FLAG_PLACED));
                TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_Y, Clamp(y - ci.fEdge[TOVA_EDITOR_SIDE_TOP]));
                h += int64_t(ci.fEdge[TOVA_EDITOR_SIDE_TOP]) + ci.fEdge[TOVA_EDITOR_SIDE_BOTTOM];
                const CellBox box = CellBoxOf(editor, cell);
                const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_TableContentBlock(editor, cell));
                // Height left beside the content and insets. A cell of 60 with a block of 20 and
                // insets of 5 and 5 has 30 free: bottom moves the content by 30, top by 0 and the
                // default by 15.
                const int64_t free = h - (int64_t(b.fY == INT_MIN ? 0 : b.fY) + b.fHeight) -
                                     (box.Inset(TOVA_EDITOR_SIDE_TOP) + box.Inset(TOVA_EDITOR_SIDE_BOTTOM));
                int64_t offset;
                switch (box.fValign) {
                case TOVA_STYLE_ENUM_BASELINE: offset = int64_t(s.fRows[r].fBaseline) - ci.fBaseline; break;
                case TOVA_STYLE_ENUM_BOTTOM: offset = free; break;
                case TOVA_STYLE_ENUM_TOP: offset = 0; break;
                default: offset = free / 2; break;
                }
                // Added after free is computed, so taking in the gap below does not move the
                // content.
                if (EdgeClasses(editor, cell, TOVA_EDITOR_SIDE_BOTTOM) & TOVA_TABLEEDGE_NORULE) h += vs;
                // In a folded table the cell keeps its place and height from the stack, and its
                // content starts at the top inset whatever its vertical alignment.
                if (folded) {
                    SetBaseOffset(editor, cell, 0, Clamp(box.Inset(TOVA_EDITOR_SIDE_TOP)), false, true);
                    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_Y, ci.fFoldedY);
                    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_HEIGHT, previous);
                    if (int64_t(ci.fFoldedY) + previous > lowest) lowest = int64_t(ci.fFoldedY) + previous;
                } else {
                    SetBaseOffset(editor, cell, 0, Clamp(box.Inset(TOVA_EDITOR_SIDE_TOP) + offset), false, true);
                    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_HEIGHT, Clamp(h));
                }
            }
            y += int64_t(s.fRows[r].fHeight) + vs;
        }
        // The stacked lines usually reach lower than the plain rows, so the grid ends at whichever
        // is lower.
        if (folded && lowest + vs > y) y = lowest + vs;
        G = y + t->fOuter[TOVA_EDITOR_SIDE_BOTTOM];
    }
    // Captions above and below the grid.
    int64_t above = 0;
    // Fills in the height in the caller's copy and returns the room taken with margins: a block of
    // 20, borders 1 and 1, padding 2 and 2 and margins 3 and 3 give a height of 26 and a step of
    // 32.
    auto caption_height = [&](tova_pix caption, TEditorTCaption& c) {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_TableContentBlock(editor, caption));
        c.fHeight = Clamp(int64_t(b.fHeight) + c.fBorderWidth[TOVA_EDITOR_SIDE_TOP] + c.fPadding[TOVA_EDITOR_SIDE_TOP] +
                          c.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] + c.fPadding[TOVA_EDITOR_SIDE_BOTTOM]);
        return int64_t(c.fMargin[TOVA_EDITOR_SIDE_TOP]) + c.fHeight + c.fMargin[TOVA_EDITOR_SIDE_BOTTOM];
    };
    // The captions above must be summed before any is placed, since the grid's own position
    // depends on them. The copies changed here are dropped; the next loop stores the heights.
    for (int32_t k = 0; k < t->fCaptionCount; ++k) {
        const tova_pix caption = s.fCaptions[k].fCaption;
        if (!caption) continue;
        TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(editor, caption);
        if (c.fCaptionSide != TOVA_STYLE_ENUM_BOTTOM) above += caption_height(caption, c);
    }
    // Caption positions are relative to the grid, so those above it start at -gridy. With 32 of
    // captions above, inner edge 4 and outer edge 2, gridy is 34 and a first caption with margin 3
    // gets Y -31.
    const int64_t gridy = int64_t(t->fInner[TOVA_EDITOR_SIDE_TOP]) - t->fOuter[TOVA_EDITOR_SIDE_TOP] + above;
    int64_t top_y = -gridy;
    int64_t bottom_y = G + t->fInner[TOVA_EDITOR_SIDE_BOTTOM] - t->fOuter[TOVA_EDITOR_SIDE_BOTTOM];
    for (int32_t k = 0; k < t->fCaptionCount; ++k) {
        const tova_pix caption = s.fCaptions[k].fCaption;
        if (!caption) continue;
        TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(editor, caption);
        const int64_t step = caption_height(caption, c);
        // A reference, so the step below advances the side this caption belongs to. Captions on
        // one side stack in grid order.
        int64_t& running = c.fCaptionSide == TOVA_STYLE_ENUM_BOTTOM ? bottom_y : top_y;
        c.fY = Clamp(running + c.fMargin[TOVA_EDITOR_SIDE_TOP]);
        running += step;
        TPageEditor_EditAs<TEditorTCaption>(editor, caption, [&](TEditorTCaption* r) { *r = c; });
        SetBaseOffset(editor, caption, 0, c.fBorderWidth[TOVA_EDITOR_SIDE_TOP] + c.fPadding[TOVA_EDITOR_SIDE_TOP], false, true);
    }
    TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_GRIDY, Clamp(gridy));
    TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_DRAWNHEIGHT, Clamp(G));
    TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_HEIGHT, Clamp(gridy + bottom_y));
    // t and s point into the locked info, so they must not be used past this line. The info is
    // freed once the vertical pass is done with it.
    TPageEditor_UnlockTableInfo(editor, info, &s);
    TPageEditor_FreeTableInfo(editor, info);
    return TPageEditor_TableOverhang(editor, table);
}

void TPageEditor_SizeCaptionContent(TPageEditor* editor, tova_pix caption)
{
    // Relies on the caption's fWidth being stored already, as PlaceAcross does before the call.
    const TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(editor, caption);
    const tova_pix block = TPageEditor_TableContentBlock(editor, caption);
    if (!block) return;
    // The content box is the width without borders and padding: 60 with borders 1 and 1 and
    // padding 4 and 4 leaves 50. Insets wider than the caption give 0.
    const int32_t content = Max(c.fWidth - c.fBorderWidth[TOVA_EDITOR_SIDE_LEFT] - c.fPadding[TOVA_EDITOR_SIDE_LEFT] -
                                    c.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] - c.fPadding[TOVA_EDITOR_SIDE_RIGHT],
                                0);
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fSpecifiedWidth = content;
        b->fWidth = content;
    });
}
