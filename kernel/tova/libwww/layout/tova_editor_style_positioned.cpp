// Layout styles: positioned boxes, their equations per axis, their containing block and anchor.
#include "tova/libwww/layout/tova_editor_style_positioned.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

// Sums of page lengths are made in 64 bits: a page can give any length.
using editorsteps::Clamp;
int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }
// Makes a value that is not automatic. A solved size of -1 therefore has fAuto off, and code that
// reads it tests for a negative number instead.
TPageEditorBoxValue Px(int64_t v) { return {Clamp(v), TOVA_STYLE_UNIT_PX, 0, 0, 0}; }
// The unit of an automatic value means nothing, so fAuto is tested first.
bool IsPercent(const TPageEditorBoxValue& v) { return !v.fAuto && v.fUnit == TOVA_STYLE_UNIT_PERCENT; }

// Shrink-to-fit in L: the size and the free value that takes the rest.
void ShrinkToFit(int64_t L, int32_t m, int32_t M, int64_t* size, int64_t* free_value)
{
    // A negative M means that the content has not been measured; the size stays -1. Otherwise,
    // with m 50 and M 120, an L of 300 gives size 120 and leaves 180, while an L of 30 gives size
    // 50 and leaves -20: the box may overflow but does not go under m.
    if (M < 0) {
        *size = -1;
        *free_value = 0;
        return;
    }
    *size = Min64(Max64(L, m), M);
    *free_value = L - *size;
}

// The four sides of a group lie next to each other in fSlot, in the order of the side constants,
// so group plus side finds the slot.
int32_t Side(const TPageEditorBoxDesc* d, int32_t group, int32_t side) { return d->fSlot[group + side].fValue; }

// The box's own borders and paddings on one axis.
int32_t Insets(const TPageEditorBoxDesc* d, int32_t first_side, int32_t second_side)
{
    // Adds the bare numbers whatever their unit, so percentages must be resolved in the
    // description before this is called. The sum is made in 64 bits and clamped once at the end.
    return Clamp(int64_t(Side(d, TOVA_EDITOR_BOXDESC_BORDER, first_side)) + Side(d, TOVA_EDITOR_BOXDESC_BORDER, second_side) +
                 Side(d, TOVA_EDITOR_BOXDESC_PADDING, first_side) + Side(d, TOVA_EDITOR_BOXDESC_PADDING, second_side));
}

// Puts left and right, or top and bottom, into the same start and end places, so that one solver
// serves both axes.
TPageEditorPositionAxis AxisOf(const TPageEditorBoxDesc* d, bool horizontal)
{
    TPageEditorPositionAxis a;
    const int32_t start_side = horizontal ? TOVA_EDITOR_SIDE_LEFT : TOVA_EDITOR_SIDE_TOP;
    const int32_t end_side = horizontal ? TOVA_EDITOR_SIDE_RIGHT : TOVA_EDITOR_SIDE_BOTTOM;
    a.fValue[TOVA_EDITOR_AXIS_STARTMARGIN] = d->fSlot[TOVA_EDITOR_BOXDESC_MARGIN + start_side];
    a.fValue[TOVA_EDITOR_AXIS_ENDMARGIN] = d->fSlot[TOVA_EDITOR_BOXDESC_MARGIN + end_side];
    a.fValue[TOVA_EDITOR_AXIS_SIZE] = d->fSlot[horizontal ? TOVA_EDITOR_BOXDESC_WIDTH : TOVA_EDITOR_BOXDESC_HEIGHT];
    a.fValue[TOVA_EDITOR_AXIS_START] = d->fSlot[horizontal ? TOVA_EDITOR_BOXDESC_LEFT : TOVA_EDITOR_BOXDESC_TOP];
    a.fValue[TOVA_EDITOR_AXIS_END] = d->fSlot[horizontal ? TOVA_EDITOR_BOXDESC_RIGHT : TOVA_EDITOR_BOXDESC_BOTTOM];
    return a;
}

// Solves an axis, then again with the size bounded by the limits.
bool SolveBounded(const TPageEditorBoxDesc* d, bool horizontal, int32_t available, int32_t base, int32_t m, int32_t M,
                  TPageEditorPositionAxis* out)
{
    // The solver overwrites its input, so the values as read are kept for a second pass.
    const TPageEditorPositionAxis read = AxisOf(d, horizontal);
    *out = read;
    bool depends = TPageEditor_SolvePositionAxis(available, base, m, M, out) != 0;
    const int32_t minimum = d->fSlot[horizontal ? TOVA_EDITOR_BOXDESC_MINWIDTH : TOVA_EDITOR_BOXDESC_MINHEIGHT].fValue;
    const int32_t maximum = d->fSlot[horizontal ? TOVA_EDITOR_BOXDESC_MAXWIDTH : TOVA_EDITOR_BOXDESC_MAXHEIGHT].fValue;
    const int32_t size = out->fValue[TOVA_EDITOR_AXIS_SIZE].fValue;
    int32_t bounded = size;
    // A size of -1 is not known yet and is left alone, since the second test asks for zero or
    // more.
    if (size > maximum) bounded = maximum;
    else if (size >= 0 && size < minimum) bounded = minimum;
    // The whole axis is solved again because the limited size frees length for the others. With
    // 600 available, both offsets 0, automatic margins and width and a maximum of 400, the first
    // pass gives 600; the second has a given size and splits the remaining 200 into margins of
    // 100.
    if (bounded != size) {
        *out = read;
        out->fValue[TOVA_EDITOR_AXIS_SIZE] = Px(bounded);
        // The call stands first so that it runs even when the first pass already found a
        // dependency; the other way round the short circuit would skip it.
        depends = TPageEditor_SolvePositionAxis(available, base, m, M, out) != 0 || depends;
    }
    return depends;
}


// Reads the element's computed style into a box description. Without a style store or an element
// it returns false and leaves desc untouched. The indent is optional: a null indent skips it, and
// indent_unit is then not used either.
bool ReadDescription(TPageEditor* e, tova_pix element, TPageEditorBoxDesc* desc, int32_t* indent, int32_t* indent_unit)
{
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (!store || !element) return false;
    const TElementStyleRef computed = TPageEditor_Read(e, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    TPageEditor_ReadBoxDescription(&reader, TPageEditor_MediumBorder(e), desc);
    if (indent) *indent = TStyleReader_TextIndent(&reader, indent_unit);
    TStyleReader_Close(&reader);
    return true;
}

uint32_t KindOf(TPageEditor* e, tova_pix base)
{
    return TPageEditor_Read(e, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
}

// A nil block has no border and gives 0, which is what fixed boxes need, as they have no
// containing block. The width is copied out before the record is unlocated.
int32_t BorderOf(TPageEditor* e, tova_pix block, int32_t side)
{
    if (!block) return 0;
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const int32_t width = box->fBorderWidth[side];
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    return width;
}

}  // namespace

tova_bool TPageEditor_ReadElementBoxDescription(TPageEditor* editor, tova_pix element, TPageEditorBoxDesc* out_desc)
{
    return ReadDescription(editor, element, out_desc, nullptr, nullptr) ? tova_true : tova_false;
}

// Solves start margin + start + size + end + end margin against the available length and replaces
// the automatic values with pixels. available has the box's own borders and paddings taken off
// already, while base is the full length that percentages refer to. m and M are the measured
// content widths, negative when unknown. The result tells whether the solution must be made again
// when the containing block changes.
tova_bool TPageEditor_SolvePositionAxis(int32_t available, int32_t base, int32_t m, int32_t M, TPageEditorPositionAxis* io)
{
    TPageEditorBoxValue* v = io->fValue;
    bool depends = false;
    for (int32_t i = 0; i < 5; ++i) {
        if (!IsPercent(v[i])) continue;
        // Percentages are stored in thousandths: 50 percent is 50000, and of a base of 320 it
        // makes 160. A negative base, a length not known, counts as 0.
        v[i] = Px(int64_t(base > 0 ? base : 0) * v[i].fValue / 100000);
        depends = true;
    }
    TPageEditorBoxValue& ms = v[TOVA_EDITOR_AXIS_STARTMARGIN];
    TPageEditorBoxValue& me = v[TOVA_EDITOR_AXIS_ENDMARGIN];
    const bool sa = v[TOVA_EDITOR_AXIS_START].fAuto, za = v[TOVA_EDITOR_AXIS_SIZE].fAuto, ea = v[TOVA_EDITOR_AXIS_END].fAuto;
    int64_t A = available;
    int64_t start = sa ? 0 : v[TOVA_EDITOR_AXIS_START].fValue;
    // An automatic size starts at -1, so it stays recognisable as unknown if no branch below can
    // fill it.
    int64_t size = za ? -1 : v[TOVA_EDITOR_AXIS_SIZE].fValue;
    int64_t end = ea ? 0 : v[TOVA_EDITOR_AXIS_END].fValue;
    // A size or start taken from the available length follows the containing
    // block too: the box is laid out again when that block changes.
    if (sa && za && ea) {
        if (ms.fAuto) ms = Px(0);
        if (me.fAuto) me = Px(0);
        // The start is only a placeholder here. TPageEditor_SetFloatBaseAnchor takes the static
        // place from the mark instead when there is one.
        start = 0;
        ShrinkToFit(A, m, M, &size, &end);
        // Without measured widths the size is -1 whatever the length, so nothing here depends on
        // the containing block yet.
        if (M >= 0) depends = true;
    } else if (!sa && !za && !ea) {
        depends = true;
        // With all three given, the length left over goes to automatic margins. Of 300 available
        // with start 20, size 200 and end 30, 50 remain and two automatic margins get 25 each.
        const int64_t rest = A - start - size - end;
        if (ms.fAuto && me.fAuto) {
            ms = Px(rest / 2);
            // The second half is made by subtraction, so an odd pixel is not lost: 51 splits into
            // 25 and 26.
            me = Px(rest - rest / 2);
        } else if (ms.fAuto) {
            ms = Px(rest);
        } else {
            ms = Px(0);
            me = Px(rest);
        }
    } else {
        if (ms.fAuto) ms = Px(0);
        if (me.fAuto) me = Px(0);
        // From here on an automatic margin is 0 and both margins are taken off the length first,
        // so the branches below share out only what start, size and end can use.
        A -= int64_t(ms.fValue) + me.fValue;
        if (sa && za) {
            // Anchored at the end: with A 400, end 40 and M 120, L is 360, the size becomes 120
            // and the start 240.
            const int64_t L = A - end;
            int64_t unused = 0;
            ShrinkToFit(L, m, M, &size, &unused);
            // While the size is unknown no start can be worked out from it, so it stays at 0 until
            // the widths are measured.
            start = size < 0 ? 0 : L - size;
            depends = true;
        } else if (sa && ea) {
            // Both sides auto with a size: the box is centred.
            const int64_t rest = Max64(A - size, 0);
            // A box larger than the room gets a rest of 0 and stands at the start, not at a
            // negative offset. An odd pixel goes to the end.
            start = rest / 2;
            end = rest - rest / 2;
            depends = true;
        } else if (za && ea) {
            ShrinkToFit(A - start, m, M, &size, &end);
            if (M >= 0) depends = true;
        } else if (sa) {
            // The start may go negative: a size of 250 in 200 with end 0 starts at -50, which
            // keeps the end edge on its offset.
            start = A - size - end;
            depends = true;
        } else if (za) {
            // With both offsets given, the size stretches between them and stops at 0 when they
            // cross.
            size = Max64(0, A - start - end);
            depends = true;
        } else {
            // Start and size were given, so the box does not move with the containing length; the
            // end is just what remains, and no dependency is recorded.
            end = Max64(0, A - start - size);
        }
    }
    v[TOVA_EDITOR_AXIS_START] = Px(start);
    v[TOVA_EDITOR_AXIS_SIZE] = Px(size);
    v[TOVA_EDITOR_AXIS_END] = Px(end);
    return depends ? tova_true : tova_false;
}

// Resolves the percentages in desc itself, so callers can afterwards read its edges and limits as
// resolved values. W and H are the sizes of the containing block, with a negative H for a height
// not known; m and M apply to the horizontal axis only.
void TPageEditor_ResolvePositionedBox(TPageEditorBoxDesc* desc, int32_t W, int32_t H, int32_t m, int32_t M,
                                      TPageEditorPositionedBox* out)
{
    bool depends = TPageEditor_ResolveBoxPercentages(desc, W, H) != 0;
    // Without a known height a percentage height is automatic.
    TPageEditorBoxValue& height = desc->fSlot[TOVA_EDITOR_BOXDESC_HEIGHT];
    if (H < 0 && IsPercent(height)) height = {-1, TOVA_STYLE_UNIT_PX, 1, 0, 0};
    // A box whose size is given is centred between two auto sides, not at its static place.
    out->fHorizontalAuto = desc->fSlot[TOVA_EDITOR_BOXDESC_LEFT].fAuto && desc->fSlot[TOVA_EDITOR_BOXDESC_RIGHT].fAuto &&
                                   desc->fSlot[TOVA_EDITOR_BOXDESC_WIDTH].fAuto
                               ? tova_true
                               : tova_false;
    // Tested after the height was settled above, so a percentage height that turned automatic
    // counts as automatic here as well.
    out->fVerticalAuto = desc->fSlot[TOVA_EDITOR_BOXDESC_TOP].fAuto && desc->fSlot[TOVA_EDITOR_BOXDESC_BOTTOM].fAuto &&
                                 height.fAuto
                             ? tova_true
                             : tova_false;
    // The solver needs real lengths, so an unknown size counts as 0.
    const int32_t w = W > 0 ? W : 0, h = H > 0 ? H : 0;
    // The equation gets the length without the box's own edges, while percentages refer to the
    // whole: with W 320 and insets of 20, available is 300 and base 320.
    depends = SolveBounded(desc, true, Clamp(int64_t(w) - Insets(desc, TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT)), w,
                           m, M, &out->fX) ||
              depends;
    // No content height is measured at this point, hence -1 for both. An automatic height stays -1
    // unless the top and bottom offsets both fix it.
    depends = SolveBounded(desc, false, Clamp(int64_t(h) - Insets(desc, TOVA_EDITOR_SIDE_TOP, TOVA_EDITOR_SIDE_BOTTOM)), h,
                           -1, -1, &out->fY) ||
              depends;
    out->fDependsOnContaining = depends ? tova_true : tova_false;
}

// Gives the lengths a float base's offsets are solved against and returns the block they count
// from. Nil means the view itself. The height can come back as -1, so callers must allow for an
// unknown one.
tova_pix TPageEditor_FloatBaseAvailableSize(TPageEditor* editor, tova_pix base, int32_t* out_width, int32_t* out_height)
{
    const TPageLayout* layout = editor->fPageLayout;
    *out_width = layout ? layout->fViewWidth : 0;
    *out_height = layout ? layout->fViewHeight : -1;
    // The view's size is already in the out values as a default, so a fixed box with neither a
    // host hook nor a layout keeps it.
    if (KindOf(editor, base) == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS) {
        // A host that shows fixed boxes over more than the view tells their
        // room; else they stand in what of the view the page is laid out in.
        if (editor->fClass && editor->fClass->fViewSizeOf) editor->fClass->fViewSizeOf(editor, out_width, out_height);
        else if (layout) {
            *out_width = std::min(layout->fViewWidth, layout->fContentWidth);
            *out_height = std::min(layout->fViewHeight, layout->fContentHeight);
        }
        return tova_pix_nil;
    }
    const tova_pix containing = TPageEditor_Read(editor, base, &TEditorFloatBase::fCoordRelativeTo);
    TOVA_ASSERT_MSG(containing != tova_pix_nil, "in_cont_pix != tova_pix_nil");
    // A containing item that is not a block has no box record to read, so the size of the view
    // stands.
    if (TPageEditor_ItemTypeID(editor, containing) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
    const TEditorBlock c = TPageEditor_CopyOf<TEditorBlock>(editor, containing);
    // The block that spans the pane is the view, however long its page is.
    if ((c.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_ROOT && layout) return containing;
    // A block 300 wide with borders of 2 gives 296. A negative height means that the block is not
    // laid out yet and is passed on as -1, not as 0.
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, containing);
    // The padding box: what lies inside the borders.
    *out_width = Clamp(Max64(int64_t(c.fWidth) - box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] -
                                 box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT],
                             0));
    *out_height = c.fHeight < 0 ? -1
                                : Clamp(Max64(int64_t(c.fHeight) - box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] -
                                                  box->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM],
                                              0));
    TPageEditor_UnlocateBlockBoxStyle(editor, containing);
    return containing;
}

// Tells TPageEditor_ApplyPositionedBox whether the widths measured in the base's mark may be used
// for shrink-to-fit. The flag alone is not enough: the base must also hold a block whose element
// has a suitable binding.
tova_bool TPageEditor_FloatBaseSizesItself(TPageEditor* editor, tova_pix base)
{
    if (!(TPageEditor_Read(editor, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_SIZESITSELF)) return tova_false;
    const tova_pix block = TTree_FirstChild(&editor->fTree, base);
    if (TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_false;
    // The block that carries an atomic inline never takes the flag: its style step is not a block's.
    const tova_pix element = TPageEditor_Read(editor, block, &TEditorBlock::fElement);
    return TPageEditor_ElementBindType(editor, element) != TOVA_EDITOR_BIND_POSITIONEDMARQUEE ? tova_true : tova_false;
}

// Solves the block on both axes, stores its box, margins and width, and then anchors the float
// base. The block must already be a child of its float base, as the parent is read as one without
// a check.
tova_bool TPageEditor_ApplyPositionedBox(TPageEditor* editor, tova_pix element, tova_pix block)
{
    TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(editor, block) == TOVA_EDITOR_TYPEID_BLOCK,
                    "TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK");
    if (TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    TPageEditorBoxDesc desc;
    int32_t indent = 0, indent_unit = TOVA_STYLE_UNIT_PX;
    if (!ReadDescription(editor, element, &desc, &indent, &indent_unit)) return tova_false;
    const tova_pix base = TTree_Parent(&editor->fTree, block);
    // A copy taken before the edits below; its flags and mark are those the base had on entry.
    const TEditorFloatBase f = TPageEditor_CopyOf<TEditorFloatBase>(editor, base);
    // Both stay -1 when the base does not size itself or has no mark, and the solver then leaves
    // the automatic width open for the fallback below.
    int32_t m = -1, M = -1;
    if (TPageEditor_FloatBaseSizesItself(editor, base) &&
        TPageEditor_ItemTypeID(editor, f.fMark) == TOVA_EDITOR_TYPEID_ABSOLUTEMARK) {
        const TEditorAbsoluteMark mark = TPageEditor_CopyOf<TEditorAbsoluteMark>(editor, f.fMark);
        m = mark.fFormat[TOVA_EDITOR_ABSMARK_MINWIDTH];
        // INT_MAX as the widest content makes shrink-to-fit take the whole room, since the upper
        // bound then has no effect.
        M = (f.fFlag & TOVA_EDITOR_FLOATBASE_UNBOUNDED) ? INT_MAX : mark.fFormat[TOVA_EDITOR_ABSMARK_MAXWIDTH];
    }
    int32_t W = 0, H = -1;
    const tova_pix containing = TPageEditor_FloatBaseAvailableSize(editor, base, &W, &H);
    const bool table = TPageEditor_ElementBindType(editor, element) == TOVA_EDITOR_BIND_POSITIONEDTABLE;
    if (table && M >= 0) {
        // A table is measured with its own borders and paddings, which the
        // solver keeps apart: counted twice they would move it off its offsets.
        TPageEditorBoxDesc edges = desc;
        (void)TPageEditor_ResolveBoxPercentages(&edges, W, H);
        // The percentages are resolved in a copy. The solver call below must still find them
        // unresolved in desc, or it could not report that the box depends on its containing block.
        const int32_t insets = Insets(&edges, TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT);
        // A measured minimum of 150 with insets of 10 becomes 140; the 10 are added back once the
        // width is solved.
        m = Clamp(Max64(int64_t(m) - insets, 0));
        // INT_MAX stands for unbounded and is no measured width, so no insets come off it.
        if (M != INT_MAX) M = Clamp(Max64(int64_t(M) - insets, 0));
    }
    TPageEditorPositionedBox solved;
    TPageEditor_ResolvePositionedBox(&desc, W, H, m, M, &solved);
    const bool absolute = (f.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISABSOLUTE;
    // Without measured widths the width is the room the containing block leaves.
    if (solved.fX.fValue[TOVA_EDITOR_AXIS_SIZE].fValue < 0) solved.fDependsOnContaining = tova_true;
    // The flag is cleared as well as set, so a restyle that removes the dependency also ends the
    // repeated layout. Bases of another kind than absolute do not get it here.
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* r) {
        if (solved.fDependsOnContaining && absolute) r->fFlag |= TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING;
        else r->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING);
    });

    // A positioned table's block only places it: the table draws its own
    // borders and paddings, its wrapper stands at the margins, and the
    // table's box, borders included, is the solved width.
    int32_t width = solved.fX.fValue[TOVA_EDITOR_AXIS_SIZE].fValue;
    // Example: W 320, insets 20, a left offset of 10 and no margins leave a width of 290.
    if (width < 0) {
        // Nothing measured: the room between both offsets, within the
        // box's own limits (a table's are its layout's).
        const int64_t rest = int64_t(W) - Insets(&desc, TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT) -
                             solved.fX.fValue[TOVA_EDITOR_AXIS_START].fValue -
                             solved.fX.fValue[TOVA_EDITOR_AXIS_END].fValue -
                             solved.fX.fValue[TOVA_EDITOR_AXIS_STARTMARGIN].fValue -
                             solved.fX.fValue[TOVA_EDITOR_AXIS_ENDMARGIN].fValue;
        width = Clamp(Max64(rest, 0));
        if (!table) {
            // The maximum first, then the minimum, so the minimum wins if the two conflict.
            width = std::min(width, desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fValue);
            width = std::max(width, desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH].fValue);
        }
    }
    if (table) {
        // Must come before the loop below sets the borders and paddings to 0, or the width would
        // lose the edges that were taken off m and M.
        width = Clamp(int64_t(width) + Insets(&desc, TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT));
        for (int32_t side = 0; side < 4; ++side) {
            desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER + side].fValue = 0;
            desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + side].fValue = 0;
        }
        TPageEditorPositionAxis* axes[2] = {&solved.fX, &solved.fY};
        for (TPageEditorPositionAxis* axis : axes)
            axis->fValue[TOVA_EDITOR_AXIS_STARTMARGIN].fValue = axis->fValue[TOVA_EDITOR_AXIS_ENDMARGIN].fValue = 0;
        // The wrapper's height is left automatic, so it follows the table inside it.
        solved.fY.fValue[TOVA_EDITOR_AXIS_SIZE].fValue = -1;
    }
    TEditorBlockBoxStyle box;
    // Reads the edges from desc, so the zeroed slots of a table have to be in place by now. held
    // is the handle that the store below starts from.
    const tova_pix held = TPageEditor_ReadBlockBoxEdges(editor, block, &desc, &box);
    // Still -1 for an automatic height; TPageEditor_ResolveBottomAnchor tests exactly this to know
    // that the layout decides the height.
    box.fHeight = solved.fY.fValue[TOVA_EDITOR_AXIS_SIZE].fValue;
    box.fMinWidth = desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH].fValue;
    box.fMaxWidth = desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fValue;
    box.fMinHeight = desc.fSlot[TOVA_EDITOR_BOXDESC_MINHEIGHT].fValue;
    box.fMaxHeight = desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT].fValue;
    // Of the containing block, as the box's other percentages are.
    box.fTextIndent = indent_unit == TOVA_STYLE_UNIT_PERCENT ? Clamp(int64_t(Max64(W, 0)) * indent / 100000) : indent;
    tova_pix field = held;
    // A failed store does not stop the step: margins, width and anchor are still set, and the
    // result reports the failure at the end.
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        b->fMargin[TOVA_EDITOR_SIDE_TOP] = solved.fY.fValue[TOVA_EDITOR_AXIS_STARTMARGIN].fValue;
        b->fMargin[TOVA_EDITOR_SIDE_BOTTOM] = solved.fY.fValue[TOVA_EDITOR_AXIS_ENDMARGIN].fValue;
        b->fMargin[TOVA_EDITOR_SIDE_LEFT] = solved.fX.fValue[TOVA_EDITOR_AXIS_STARTMARGIN].fValue;
        b->fMargin[TOVA_EDITOR_SIDE_RIGHT] = solved.fX.fValue[TOVA_EDITOR_AXIS_ENDMARGIN].fValue;
        b->fSpecifiedWidth = width;
    });
    // A restyle that only redraws leaves the box where it stands; one that
    // repositions anchors a bottom-anchored box at once, as no format follows.
    if (!(editor->fEditorFlag & TOVA_EDITOR_RESTYLE_REDRAW)) TPageEditor_SetFloatBaseAnchor(editor, base, containing, &solved);
    // Must follow the anchoring above, because it overwrites the fY set there: for an automatic
    // height the solver's top is only the placeholder 0.
    if (editor->fEditorFlag & TOVA_EDITOR_RESTYLE_REPOSITION) TPageEditor_ResolveBottomAnchor(editor, base);
    return stored;
}

// Places a block whose content is one inline object. The object's full size is worked out first
// and given to the solver as a fixed size, so no shrink-to-fit takes place.
tova_bool TPageEditor_ApplyInlinePositionedBox(TPageEditor* editor, tova_pix element, tova_pix block)
{
    TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(editor, block) == TOVA_EDITOR_TYPEID_BLOCK,
                    "TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK");
    if (TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    TPageEditorBoxDesc read;
    if (!ReadDescription(editor, element, &read, nullptr, nullptr)) return tova_false;
    // The object's own margins, borders and paddings are its inline's; its
    // box is the object with them, placed by the element's offsets alone.
    const tova_pix inline_item = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    const tova_pix base = TTree_Parent(&editor->fTree, block);
    int32_t W = 0, H = -1;
    const tova_pix containing = TPageEditor_FloatBaseAvailableSize(editor, base, &W, &H);
    // Sized first: its record has no size before its line is first made (a
    // control measured since, a picture whose header came since), and a box
    // anchored at the right or the bottom stands off by that size.
    const tova_pix item = TPageEditor_Read(editor, inline_item, &TEditorInline::fContent);
    // An object that is not in a line yet has no paragraph; measuring is then skipped and the size
    // falls back on the style below.
    const tova_pix paragraph = item ? TTree_Parent(&editor->fTree, item) : tova_pix_nil;
    if (TPageEditor_ItemTypeID(editor, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH &&
        !TPageEditor_ApplyParagraphObjects(editor, paragraph, W, item))
        return tova_false;
    // Located after the paragraph's objects were measured, so that the sizes read here are the
    // fresh ones.
    const TEditorInlineStyle* own = TPageEditor_LocateInlineStyle(editor, inline_item);
    int64_t size[2] = {own->fAtomicWidth, own->fAtomicHeight};
    int64_t spacing[2] = {0, 0};
    for (int32_t side = 0; side < 4; ++side) {
        const int64_t edge = int64_t(own->fMargin[side]) + own->fBorderWidth[side] + own->fPadding[side];
        // Left and right add to index 0, top and bottom to index 1. With margin 4, border 1 and
        // padding 5 on both sides, an axis gets 20.
        spacing[side == TOVA_EDITOR_SIDE_LEFT || side == TOVA_EDITOR_SIDE_RIGHT ? 0 : 1] += edge;
    }
    TPageEditor_UnlocateInlineStyle(editor, inline_item);
    // Until the object knows its size, the size its style gives stands for it.
    const int32_t styled[2] = {TOVA_EDITOR_BOXDESC_WIDTH, TOVA_EDITOR_BOXDESC_HEIGHT};
    for (int32_t axis = 0; axis < 2; ++axis) {
        const TPageEditorBoxValue& v = read.fSlot[styled[axis]];
        // A negative size is not known yet. A pixel length from the style replaces it; an
        // automatic or percentage one gives 0 for now.
        if (size[axis] < 0) size[axis] = !v.fAuto && v.fUnit == TOVA_STYLE_UNIT_PX ? v.fValue : 0;
    }
    TPageEditorBoxDesc desc{};
    // Borders, paddings, margins and minimums become 0, because the object's own are already in
    // the size passed below and would otherwise count twice.
    for (int32_t slot = 0; slot < TOVA_EDITOR_BOXDESC_SLOTS; ++slot) desc.fSlot[slot] = Px(0);
    // A maximum of 0 would squeeze the box to nothing, so both maximums are lifted again after the
    // loop.
    desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fAuto = desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT].fAuto = 1;
    desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fValue = desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT].fValue = INT_MAX;
    for (int32_t slot : {TOVA_EDITOR_BOXDESC_LEFT, TOVA_EDITOR_BOXDESC_RIGHT, TOVA_EDITOR_BOXDESC_TOP, TOVA_EDITOR_BOXDESC_BOTTOM})
        desc.fSlot[slot] = read.fSlot[slot];
    // An object 100 wide with 20 of spacing is solved as a box of 120.
    desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH] = Px(Clamp(size[0] + spacing[0]));
    desc.fSlot[TOVA_EDITOR_BOXDESC_HEIGHT] = Px(Clamp(size[1] + spacing[1]));

    TPageEditorPositionedBox solved;
    // Width and height are given, so neither static place is used. With left and right both
    // automatic, a box of 120 in a W of 320 stands centred at 100.
    TPageEditor_ResolvePositionedBox(&desc, W, H, -1, -1, &solved);
    const bool absolute = (TPageEditor_Read(editor, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) ==
                          TOVA_EDITOR_FLOATBASE_ISABSOLUTE;
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* r) {
        // Set for an absolute base whatever the solver reported, unlike in
        // TPageEditor_ApplyPositionedBox.
        if (absolute) r->fFlag |= TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING;
        else r->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING);
    });
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        // The block's own margins stay at 0 because the inline's margins are part of the width.
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = 0;
        const int32_t width = solved.fX.fValue[TOVA_EDITOR_AXIS_SIZE].fValue;
        b->fSpecifiedWidth = width > 0 ? width : 0;
    });
    // The size is known: a box anchored at its bottom stands there at once.
    if (!(editor->fEditorFlag & TOVA_EDITOR_RESTYLE_REDRAW)) TPageEditor_SetFloatBaseAnchor(editor, base, containing, &solved);
    return tova_true;
}

// Writes where the base stands. The axes are decided separately, so a box can keep its static x
// and take its y from an offset.
void TPageEditor_SetFloatBaseAnchor(TPageEditor* editor, tova_pix base, tova_pix containing,
                                    const TPageEditorPositionedBox* box)
{
    const tova_pix mark = TPageEditor_Read(editor, base, &TEditorFloatBase::fMark);
    TEditorAbsoluteMark m{};
    tova_pix paragraph = tova_pix_nil;
    if (TPageEditor_ItemTypeID(editor, mark) == TOVA_EDITOR_TYPEID_ABSOLUTEMARK) {
        m = TPageEditor_CopyOf<TEditorAbsoluteMark>(editor, mark);
        paragraph = TTree_Parent(&editor->fTree, mark);
    }
    // The static place counts from the paragraph that holds the mark. Without that paragraph an
    // automatic axis falls back on the solved start.
    const bool static_ok = TPageEditor_ItemTypeID(editor, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH;
    const int32_t left = box->fX.fValue[TOVA_EDITOR_AXIS_START].fValue;
    const int32_t top = box->fY.fValue[TOVA_EDITOR_AXIS_START].fValue;
    // Offsets are solved against the padding box, so the containing block's border is added: left
    // 10 inside a border of 2 gives x 12. For the view, with a nil containing block, nothing is
    // added.
    const int32_t border_left = BorderOf(editor, containing, TOVA_EDITOR_SIDE_LEFT);
    const int32_t border_top = BorderOf(editor, containing, TOVA_EDITOR_SIDE_TOP);
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) {
        if (box->fHorizontalAuto && static_ok) {
            f->fX = m.fFormat[TOVA_EDITOR_ABSMARK_STATICX];
            f->fCoordRelativeToX = paragraph;
        } else {
            f->fX = Clamp(int64_t(left) + border_left);
            // The nil has to be written, or a base that was static before would go on counting
            // from its old paragraph.
            f->fCoordRelativeToX = tova_pix_nil;
        }
        if (box->fVerticalAuto && static_ok) {
            f->fY = m.fFormat[TOVA_EDITOR_ABSMARK_STATICY];
            f->fCoordRelativeToY = paragraph;
        } else {
            f->fY = Clamp(int64_t(top) + border_top);
            f->fCoordRelativeToY = tova_pix_nil;
        }
    });
}

// Places a box with a bottom offset, no top and an automatic height. It uses the block's fHeight,
// so the result is right only once the block has been laid out.
void TPageEditor_ResolveBottomAnchor(TPageEditor* editor, tova_pix base)
{
    const tova_pix block = TTree_FirstChild(&editor->fTree, base);
    if (TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, block);
    if (b.fBlockFlag & TOVA_EDITOR_BLOCK_REPEATBOX) return;
    const TEditorBlockBoxStyle* own = TPageEditor_LocateBlockBoxStyle(editor, block);
    const bool auto_height = own->fHeight < 0;
    TPageEditor_UnlocateBlockBoxStyle(editor, block);
    // With a height given by the style the solver already worked out the top from the bottom
    // offset.
    if (!auto_height) return;
    TPageEditorBoxDesc desc;
    if (!ReadDescription(editor, b.fElement, &desc, nullptr, nullptr)) return;
    const TPageEditorBoxValue top = desc.fSlot[TOVA_EDITOR_BOXDESC_TOP];
    const TPageEditorBoxValue bottom = desc.fSlot[TOVA_EDITOR_BOXDESC_BOTTOM];
    // A given top wins over the bottom offset, and with both automatic the static place stays; in
    // either case the y set earlier is kept.
    if (!top.fAuto || bottom.fAuto) return;
    int32_t W = 0, H = -1;
    const tova_pix containing = TPageEditor_FloatBaseAvailableSize(editor, base, &W, &H);
    TOVA_ASSERT_MSG(H >= 0 || !containing, "cont_pix != tova_pix_nil");
    const int32_t h = H > 0 ? H : 0;
    // A percentage refers to the containing height: 10 percent, stored as 10000, of 200 gives 20.
    // Units other than percent and pixels count as 0.
    const int64_t below = bottom.fUnit == TOVA_STYLE_UNIT_PERCENT ? int64_t(h) * bottom.fValue / 100000
                          : bottom.fUnit == TOVA_STYLE_UNIT_PX   ? bottom.fValue
                                                                 : 0;
    // With h 200, a top border of 2, a block 50 high, no margins and a bottom offset of 10, y is
    // 202 - 60 = 142. Content taller than the room makes y negative, so the box grows upwards from
    // its bottom edge.
    const int64_t y = int64_t(h) + BorderOf(editor, containing, TOVA_EDITOR_SIDE_TOP) -
                      (int64_t(b.fMargin[TOVA_EDITOR_SIDE_TOP]) + b.fHeight + b.fMargin[TOVA_EDITOR_SIDE_BOTTOM] + below);
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) {
        f->fY = Clamp(y);
        f->fCoordRelativeToY = tova_pix_nil;
    });
}
