// Table boxes: the style words of a TABLE and its wrapper, the width of a
// table in the flow, the box records of cells, caption sizes and column
// widths; and the table steps of the formatting walk.
#include <climits>
#include <initializer_list>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_format_table.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::First;
using editorsteps::Max;
using editorsteps::Min;
// Works in 64 bits so that sums of several 32-bit widths can be compared before they are narrowed
// again.
int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }
// Narrows a 64-bit sum to a usable px size: a negative sum becomes 0 and one past INT_MAX becomes
// INT_MAX, so an overflow can't turn into a negative width.
int32_t Clamp64(int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : (v < 0 ? 0 : v)); }

// Reads the element's computed style with the box description; false without a store.
struct StyleRead {
    TStyleReader fReader;
    TPageEditorBoxDesc fDesc;
    // Tells whether fReader was opened and fDesc filled. Users of this type must test it before
    // they touch either one, and the destructor closes the reader on the strength of it.
    bool fOpen = false;
    // A missing store or a nil element leaves fOpen false. The box description is read in full
    // here, so later calls to Slot and Px work from fDesc and not from the store.
    StyleRead(TPageEditor* e, tova_pix element)
    {
        TElementStyleStore* store = TPageEditor_StyleStore(e);
        if (!store || !element) return;
        const TElementStyleRef computed = TPageEditor_Read(e, element, &TEditorElement::fComputedStyle);
        TStyleReader_Open(&fReader, &computed, store);
        TPageEditor_ReadBoxDescription(&fReader, TPageEditor_MediumBorder(e), &fDesc);
        fOpen = true;
    }
    ~StyleRead()
    {
        if (fOpen) TStyleReader_Close(&fReader);
    }
    // The pane's spacing limits on the margins and paddings: the element's
    // own limits, or none (all spacing goes on a limited side).
    void LimitSpacing(TPageEditor* e, bool own_limits)
    {
        if (!fOpen) return;
        int32_t limits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        if (own_limits) TPageEditor_ReadSpacingLimits(&fReader, limits);
        TPageEditor_LimitBoxSpacing(e->fPane ? e->fPane->fOptionWords[1] : 0, limits, &fDesc);
    }
    // The index is a TOVA_EDITOR_BOXDESC base, plus the side for the slots that come in fours. The
    // result points into fDesc, so it lives no longer than this object.
    const TPageEditorBoxValue& Slot(int32_t i) const { return fDesc.fSlot[i]; }
    // A length in px: a percentage or auto gives `other`.
    int32_t Px(int32_t i, int32_t other) const
    {
        const TPageEditorBoxValue& v = Slot(i);
        return v.fAuto || v.fUnit == TOVA_STYLE_UNIT_PERCENT || v.fValue == -1 ? other : v.fValue;
    }
};

// The auto test comes first, as the unit of an auto value says nothing.
bool IsPercent(const TPageEditorBoxValue& v) { return !v.fAuto && v.fUnit == TOVA_STYLE_UNIT_PERCENT; }

// The background image of a table or cell box with its attachment, position
// and repeat; false when the image cannot be asked for for lack of memory.
bool ReadBackground(TPageEditor* editor, tova_pix element, const TStyleReader* reader, TEditorBackgroundStyle* io_back)
{
    for (int32_t which = 0; which < 2; ++which)
        io_back->fPosition[which] = TStyleReader_BackgroundPosition(reader, which, &io_back->fPositionUnit[which]);
    io_back->fRepeat = TStyleReader_BackgroundRepeat(reader);
    return TPageEditor_UpdateBackgroundImage(editor, element, reader, &io_back->fImage, &io_back->fAttachment) !=
           TOVA_E_NOMEM;
}

// A side's border width: none for a side without a border style.
int32_t BorderOf(const TPageEditorBoxDesc& d, int32_t side)
{
    const int32_t style = d.fSlot[TOVA_EDITOR_BOXDESC_BORDERSTYLE + side].fValue;
    if (style == TOVA_STYLE_ENUM_NONE || style == TOVA_STYLE_ENUM_HIDDEN) return 0;
    return Max(d.fSlot[TOVA_EDITOR_BOXDESC_BORDER + side].fValue, 0);
}
// A padding or margin in px: a percentage or auto counts 0.
int32_t PxOf(const TPageEditorBoxDesc& d, int32_t slot)
{
    const TPageEditorBoxValue& v = d.fSlot[slot];
    return v.fAuto || v.fUnit == TOVA_STYLE_UNIT_PERCENT || v.fValue == -1 ? 0 : v.fValue;
}
// Margins are left out on purpose: they belong to the wrapper block, which the flow places, while
// borders and paddings are words of the table itself.
void SetTableBox(TEditorTable* t, const TPageEditorBoxDesc& d)
{
    for (int32_t side = 0; side < 4; ++side) {
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BORDER + side, BorderOf(d, side));
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_PADDING + side, Max(PxOf(d, TOVA_EDITOR_BOXDESC_PADDING + side), 0));
    }
}

// An element's box is the wrapper block, and the table is the last child of that block. The
// wrapper is handed out even when its last child is no table, so callers judge success by the
// returned table.
tova_pix TableOfElement(TPageEditor* e, tova_pix element, tova_pix* out_wrapper)
{
    const tova_pix wrapper = TPageEditor_ElementBoxPix(e, element);
    *out_wrapper = TypeOf(e, wrapper) == TOVA_EDITOR_TYPEID_BLOCK ? wrapper : tova_pix_nil;
    const tova_pix table = *out_wrapper ? TTree_LastChild(&e->fTree, wrapper) : tova_pix_nil;
    return TypeOf(e, table) == TOVA_EDITOR_TYPEID_TABLE ? table : tova_pix_nil;
}

// The block whose content width contains the wrapper (out of marquee and scroll inner blocks).
tova_pix ContainingBlock(TPageEditor* e, tova_pix wrapper) { return TPageEditor_TableRoomBlock(e, Parent(e, wrapper)); }

// For cells and captions this block is the innermost of three boxes: its parent is a float base,
// and the parent of that is the cell or caption. Callers climb two levels and check the type they
// reach.
tova_pix ContentBlockOfElement(TPageEditor* e, tova_pix element)
{
    const tova_pix block = TPageEditor_ElementBoxPix(e, element);
    return TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK ? block : tova_pix_nil;
}

}  // namespace

// Collects the style first, then writes the table's words, then the wrapper's clearance and
// margins, and last the block around an inline, floated or positioned table. Percentages are not
// resolved here: SolveTableWidth overwrites the width, height, border and padding words and the
// margins, so it has to run after this step.
tova_bool TPageEditor_ApplyTableStyle(TPageEditor* editor, tova_pix element)
{
    tova_pix wrapper = tova_pix_nil;
    const tova_pix table = TableOfElement(editor, element, &wrapper);
    TOVA_ASSERT_MSG(table, "table_pix");
    StyleRead s(editor, element);
    // Without a style store there is nothing to apply.
    if (!table || !s.fOpen) return tova_true;
    // Has to come before the slots are read below, as it changes the margins and paddings in the
    // description.
    s.LimitSpacing(editor, false);
    const TPageEditorBoxValue& width = s.Slot(TOVA_EDITOR_BOXDESC_WIDTH);
    // A percentage counts as auto at this point, because the width it refers to isn't looked up
    // until SolveTableWidth.
    const bool width_auto = width.fAuto || IsPercent(width) || width.fValue == -1;
    const int32_t collapse = TStyleReader_BorderCollapse(&s.fReader);
    int32_t hs = 0, vs = 0;
    TStyleReader_BorderSpacing(&s.fReader, &hs, &vs);
    // Collapsed borders leave no gap between cells, so both spacings drop to 0 whatever the style
    // gives.
    if (collapse == TOVA_STYLE_ENUM_COLLAPSE) hs = vs = 0;
    int32_t layout = TStyleReader_TableLayout(&s.fReader);
    // Another table layout than auto is kept only together with a width in px.
    if (width_auto) layout = TOVA_STYLE_ENUM_AUTO;
    uint32_t colors[4];
    TStyleReader_BorderColors(&s.fReader, colors);
    const int32_t visibility = TStyleReader_Visibility(&s.fReader);
    const uint32_t background = TStyleReader_BackgroundColor(&s.fReader);
    // Auto margins decide the alignment before any inherited one: both auto centre the table, an
    // auto left margin pushes it to the right, and an auto right margin keeps it at the left.
    const bool left_auto = s.Slot(TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_LEFT).fAuto;
    const bool right_auto = s.Slot(TOVA_EDITOR_BOXDESC_MARGIN + TOVA_EDITOR_SIDE_RIGHT).fAuto;
    int32_t align;
    if (left_auto && right_auto) {
        align = TOVA_STYLE_ENUM_CENTER;
    } else if (left_auto) {
        align = TOVA_STYLE_ENUM_RIGHT;
    } else if (right_auto) {
        align = TOVA_STYLE_ENUM_LEFT;
    } else {
        // With no auto margin the table follows the text alignment of its containing block. The
        // value is copied out between locate and unlocate, so the located record isn't used after
        // its release.
        const tova_pix parent = ContainingBlock(editor, wrapper);
        const TEditorBlockBoxStyle* pbox = TPageEditor_LocateBlockBoxStyle(editor, parent);
        const int32_t text_align = pbox->fTextAlign;
        TPageEditor_UnlocateBlockBoxStyle(editor, parent);
        // A class may honour only the alignments that the page's attributes gave.
        const bool plain = !(editor->fClass && (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_200));
        // The X_ values are honoured for every class. An ordinary right alignment gives RIGHT when
        // plain is true and LEFT when the class has the flag; any value not listed, or none at
        // all, gives LEFT.
        switch (text_align) {
        case TOVA_STYLE_ENUM_X_CENTER: align = TOVA_STYLE_ENUM_CENTER; break;
        case TOVA_STYLE_ENUM_X_RIGHT: align = TOVA_STYLE_ENUM_RIGHT; break;
        case TOVA_STYLE_ENUM_CENTER:
        case TOVA_STYLE_ENUM_RIGHT: align = plain ? text_align : TOVA_STYLE_ENUM_LEFT; break;
        default: align = TOVA_STYLE_ENUM_LEFT; break;
        }
    }
    // Starts from the image the table holds now, which ReadBackground may keep or replace.
    TEditorBackgroundStyle back{};
    back.fImage = tova_pix(uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_BGIMAGE)));
    // Leaves before the edit below, so on lack of memory the table's words stay as they were.
    if (!ReadBackground(editor, element, &s.fReader, &back)) return tova_false;
    const TEditorOutline outline = TPageEditor_ReadOutline(&s.fReader);
    // Whatever can fail or needs another item has been fetched by now. The callback merely stores
    // values, so the table's words change together or not at all.
    TPageEditor_EditAs<TEditorTable>(editor, table, [&](TEditorTable* t) {
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGIMAGE, int32_t(uint32_t(back.fImage)));
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGATTACHMENT, back.fAttachment);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGREPEAT, back.fRepeat);
        for (int32_t which = 0; which < 2; ++which) {
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGPOSITION + which, back.fPosition[which]);
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGUNIT + which, back.fPositionUnit[which]);
        }
        // A first value until SolveTableWidth runs: 0 with SHRINK at 1 for an auto or percentage
        // width, otherwise the px width with SHRINK at 0.
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_AVAILWIDTH, width_auto ? 0 : width.fValue);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_SHRINK, width_auto ? 1 : 0);
        // -1 stands for no height in px, which covers both auto and percentages.
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_SPECHEIGHT, s.Px(TOVA_EDITOR_BOXDESC_HEIGHT, -1));
        SetTableBox(t, s.fDesc);
        for (int32_t side = 0; side < 4; ++side) {
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BORDERSTYLE + side, s.Slot(TOVA_EDITOR_BOXDESC_BORDERSTYLE + side).fValue);
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BORDERCOLOR + side, int32_t(colors[side]));
        }
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_HSPACING, Max(hs, 0));
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_VSPACING, Max(vs, 0));
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_COLLAPSE, collapse);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_ALIGN, align);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_LAYOUT, layout);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_VISIBILITY, visibility);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGCOLOR, int32_t(background));
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_OUTLINECOLOR, int32_t(outline.fColor));
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_OUTLINESTYLE, outline.fStyle);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_OUTLINEWIDTH, outline.fWidth);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_OUTLINEOFFSET, outline.fOffset);
    });
    // The wrapper is the block the flow places, so the table's clearance is its.
    TEditorBlockBoxStyle box;
    // The box style is a shared kind of record behind a handle: copy it out, change the copy,
    // store it, then write the handle back. StoreStyleEx gets the handle's address and may change
    // it, so skipping the write-back could leave the block with the earlier record.
    tova_pix field = TPageEditor_Read(editor, wrapper, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fClear = TStyleReader_Clear(&s.fReader);
    if (!TPageEditor_StoreStyleEx(editor, &field, &box)) return tova_false;
    TPageEditor_EditAs<TEditorBlock>(editor, wrapper, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        // Auto and percentage margins go in as 0 here. SolveTableWidth replaces all four once the
        // parent's width is known.
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = s.Px(TOVA_EDITOR_BOXDESC_MARGIN + side, 0);
    });
    return TPageEditor_ApplyTableWrapperStyle(editor, element);
}

// Deals with the extra block around the wrapper of an inline, floated or positioned table. That
// block merely carries the table, so it must not repeat the element's borders, paddings and
// margins. Elements without a table and other bind types are left alone with a success result.
tova_bool TPageEditor_ApplyTableWrapperStyle(TPageEditor* editor, tova_pix element)
{
    tova_pix wrapper = tova_pix_nil;
    if (!TableOfElement(editor, element, &wrapper)) return tova_true;
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    // A range test, so it depends on the numeric order of the bind types. A new table kind placed
    // elsewhere in that order would be passed over here and in TPageEditor_ApplyTableEntryStyle.
    if (bind < TOVA_EDITOR_BIND_INLINETABLE || bind > TOVA_EDITOR_BIND_POSITIONEDTABLE) return tova_true;
    const tova_pix outer = Parent(editor, wrapper);
    if (TypeOf(editor, outer) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    TEditorBlockBoxStyle box;
    tova_pix field = TPageEditor_Read(editor, outer, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // The table's own words already hold the borders and paddings. Keeping them on this block too
    // would count them twice.
    for (int32_t side = 0; side < 4; ++side) box.fBorderWidth[side] = box.fPadding[side] = 0;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    TPageEditor_EditAs<TEditorBlock>(editor, outer, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        // The positioned solver sets its own block's width and margins.
        if (bind == TOVA_EDITOR_BIND_POSITIONEDTABLE) return;
        // The wrapper inside carries the margins, so this block has none of its own.
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = 0;
        // Sized anew from the table at each layout: the table's pass sets it.
        b->fSpecifiedWidth = -1;
    });
    return stored;
}

namespace {

// The width step against the parent's width, or against `room` when the
// floats beside the table leave less.
tova_bool SolveTableWidth(TPageEditor* editor, tova_pix element, int32_t room)
{
    tova_pix wrapper = tova_pix_nil;
    const tova_pix table = TableOfElement(editor, element, &wrapper);
    TOVA_ASSERT_MSG(table, "table_pix");
    StyleRead s(editor, element);
    // Without a style store there is nothing to apply.
    if (!table || !s.fOpen) return tova_true;
    // An inline or floated table takes its percentages and room from the
    // block that holds its float base, a positioned one from its containing
    // block; the block around it follows the table.
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    const bool floated = bind == TOVA_EDITOR_BIND_INLINETABLE || bind == TOVA_EDITOR_BIND_FLOATTABLE;
    const bool positioned = bind == TOVA_EDITOR_BIND_POSITIONEDTABLE;
    const tova_pix outer = Parent(editor, wrapper);
    // A positioned table gets no parent block here; its sizes are asked for through the float base
    // below instead.
    const tova_pix parent = floated ? TPageEditor_FloatTableHolder(editor, wrapper)
                            : positioned ? tova_pix_nil
                                         : ContainingBlock(editor, wrapper);
    TOVA_ASSERT_MSG(parent || positioned, "parent_block_pix");
    // H at -1 means that no definite height is known, which later makes a percentage height count
    // as none.
    int32_t W = 0, H = -1;
    // The available size is asked of the parent of the block around the wrapper, and a negative
    // width is raised to 0.
    if (positioned) {
        (void)TPageEditor_FloatBaseAvailableSize(editor, Parent(editor, outer), &W, &H);
        W = Max(W, 0);
    } else if (parent) {
        // The walk goes from the outside in, so the parent's width must be settled before its
        // table is solved. A parent still marked as auto width would give a meaningless base for
        // percentages.
        TOVA_ASSERT_MSG(!(TPageEditor_Read(editor, parent, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_AUTOWIDTH),
                        "!(in_parent->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH)");
        W = Max(TPageEditor_Read(editor, parent, &TEditorBlock::fSpecifiedWidth), 0);
        const TEditorBlockBoxStyle* pbox = TPageEditor_LocateBlockBoxStyle(editor, parent);
        // Copied before the unlocate. It serves as the starting height, and for percentage heights
        // the search through the ancestors may replace it.
        H = pbox->fHeight;
        TPageEditor_UnlocateBlockBoxStyle(editor, parent);
    }
    // The older handsets take a percentage of the whole parent's width, and
    // only an auto width from the room the floats leave.
    const bool older = TPageEditor_OlderBoxes(editor, TOVA_EDITORCLASS_BOXES_TABLES);
    // Kept before the room beside floats replaces W. With a parent of 400, a room of 250 and a
    // width of 50 percent, older boxes work from 400 and the others from 250, which gives 125.
    const int32_t parent_width = W;
    if (room >= 0) W = room;
    s.LimitSpacing(editor, false);
    // Percentages are resolved in this copy, and s.fDesc keeps them as styled, because the
    // relative offsets further down are worked out from the unresolved description.
    TPageEditorBoxDesc desc = s.fDesc;
    if (older)
        for (int32_t slot : {TOVA_EDITOR_BOXDESC_WIDTH, TOVA_EDITOR_BOXDESC_HEIGHT})
            if (IsPercent(desc.fSlot[slot])) desc.fSlot[slot].fValue = TPageEditor_WholePercent(desc.fSlot[slot].fValue);
    // Percentage heights are of the height found through the ancestors of
    // the wrapper (of the float base, for a table out of the flow), as a
    // block's are; a positioned table's are of its containing block.
    const bool percent_height = IsPercent(desc.fSlot[TOVA_EDITOR_BOXDESC_HEIGHT]) ||
                                IsPercent(desc.fSlot[TOVA_EDITOR_BOXDESC_MINHEIGHT]) ||
                                IsPercent(desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT]);
    // A positioned table keeps the height that came with its available size; the others search
    // from the wrapper or from the float base around it.
    if (percent_height && !positioned)
        H = TPageEditor_PercentHeightBase(
            editor, floated ? TPageEditor_AncestorOfType(editor, wrapper, TOVA_EDITOR_TYPEID_FLOATBASE) : wrapper, H);
    (void)TPageEditor_ResolveBoxPercentages(&desc, W, H);
    int32_t margins[4];
    for (int32_t side = 0; side < 4; ++side) {
        const TPageEditorBoxValue& m = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side];
        // Auto margins take no room in the sums below. Their effect on the position is already in
        // the table's ALIGN word.
        margins[side] = m.fAuto ? 0 : m.fValue;
    }
    const TPageEditorBoxValue& wv = desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH];
    // Unlike in TPageEditor_ApplyTableStyle, a percentage is no longer auto here, since W is
    // known. This also turns SHRINK to 0 for such a table.
    const bool width_auto = wv.fAuto || wv.fValue == -1;
    // Percentages are in thousandths, so 25 percent is 25000 and the divisor is 100000. An auto
    // width fills what the margins leave: W of 320 with margins of 10 and 10 gives 300. The sum
    // runs in 64 bits so that large margins can't overflow it.
    int64_t width;
    if (IsPercent(wv) && older) width = TPageEditor_ScalePercent(parent_width, wv.fValue / 1000, 100);
    else if (IsPercent(wv)) width = WWWUtil_MulDiv(W, wv.fValue, 100000);
    else if (width_auto) width = int64_t(W) - margins[TOVA_EDITOR_SIDE_LEFT] - margins[TOVA_EDITOR_SIDE_RIGHT];
    else width = wv.fValue;
    // A value below 0 means the surrounding block has no solved width yet, and then the width from
    // W and the margins stands.
    if (positioned && width_auto && TPageEditor_Read(editor, outer, &TEditorBlock::fSpecifiedWidth) >= 0)
        // The solved width of the block around it, which holds the table's box.
        width = TPageEditor_Read(editor, outer, &TEditorBlock::fSpecifiedWidth);
    if (width < 0) width = 0;
    // The older handsets' tables know no min or max sizes.
    if (!width_auto && !older) {
        width = width < desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fValue ? width : desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fValue;
        width = width > desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH].fValue ? width : desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH].fValue;
    }
    const TPageEditorBoxValue& hv = desc.fSlot[TOVA_EDITOR_BOXDESC_HEIGHT];
    int32_t height = -1;
    // A percentage without a definite base gives -1, the same as no height. With H at 200, a
    // height of 25 percent gives 50.
    if (!hv.fAuto && hv.fValue != -1) height = IsPercent(hv) ? (H >= 0 ? WWWUtil_MulDiv(H, hv.fValue, 100000) : -1) : hv.fValue;
    // The -1 for no height must not reach the limits, or a minimum height would turn it into a
    // specified height.
    if (height >= 0 && !older) {
        height = Min(height, desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT].fValue);
        height = Max(height, desc.fSlot[TOVA_EDITOR_BOXDESC_MINHEIGHT].fValue);
    }
    // Only the upper end needs a check, as negative widths were raised to 0 above.
    int32_t w32 = int32_t(width > INT_MAX ? INT_MAX : width);
    int32_t borders[4], paddings[4];
    for (int32_t side = 0; side < 4; ++side) {
        borders[side] = BorderOf(desc, side);
        paddings[side] = Max(PxOf(desc, TOVA_EDITOR_BOXDESC_PADDING + side), 0);
    }
    // Has to come before the stores below: it changes the borders, paddings and margins in place,
    // and the returned width matches the changed values.
    if (TPageEditor_FitToWidth(editor))
        w32 = TPageEditor_CompactTable(editor, W, width_auto, w32, borders, paddings, margins);
    // A relatively positioned table moves by its offsets, which its wrapper carries.
    tova_bool offsets_stored = tova_true;
    // The offsets go in the wrapper's own record, by the same copy, store and write-back of the
    // handle as for its clearance. A failed store doesn't stop the step: the width is still
    // written, and the failure is reported at the end.
    if (TPageEditor_Read(editor, wrapper, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_RELATIVE) {
        TEditorBlockBoxStyle box;
        tova_pix field = TPageEditor_Read(editor, wrapper, &TEditorBlock::fBoxStyle);
        TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        TPageEditor_BlockRelativeOffsets(editor, wrapper, &s.fDesc, W, H, &box);
        offsets_stored = TPageEditor_StoreStyleEx(editor, &field, &box);
        TPageEditor_EditAs<TEditorBlock>(editor, wrapper, [&](TEditorBlock* b) { b->fBoxStyle = field; });
    }
    // The wrapper and the table must agree on the width, so both take w32. These stores replace
    // the first values from TPageEditor_ApplyTableStyle.
    TPageEditor_EditAs<TEditorBlock>(editor, wrapper, [&](TEditorBlock* b) {
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = margins[side];
        b->fSpecifiedWidth = w32;
    });
    TPageEditor_EditAs<TEditorTable>(editor, table, [&](TEditorTable* t) {
        for (int32_t side = 0; side < 4; ++side) {
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BORDER + side, borders[side]);
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_PADDING + side, paddings[side]);
        }
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_AVAILWIDTH, w32);
        // Auto and specified widths both end up in AVAILWIDTH, and this word is what tells them
        // apart.
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_SHRINK, width_auto ? 1 : 0);
        // Already resolved and limited, with -1 for no specified height.
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_SPECHEIGHT, height);
    });
    return offsets_stored;
}

}  // namespace

// Solves against the parent's full width, with no regard to floats. TPageEditor_RefreshTableWidth
// narrows the result afterwards where floats stand beside the table.
tova_bool TPageEditor_ApplyTableWidth(TPageEditor* editor, tova_pix element) { return SolveTableWidth(editor, element, -1); }

namespace {

// The flow table of an element, with its wrapper and the block holding it; nil otherwise.
tova_pix FlowTable(TPageEditor* editor, tova_pix element, tova_pix* out_wrapper, tova_pix* out_parent)
{
    const tova_pix table = TableOfElement(editor, element, out_wrapper);
    if (!table || TPageEditor_ElementBindType(editor, element) != TOVA_EDITOR_BIND_TABLE) return tova_pix_nil;
    *out_parent = ContainingBlock(editor, *out_wrapper);
    return *out_parent ? table : tova_pix_nil;
}

}  // namespace

// Solves the width again when floats leave less than the parent's content width: with 300 of
// content and 180 beside the floats, the table is solved against 180. In any other case the width
// from TPageEditor_ApplyTableWidth stands, which is why that step runs first.
tova_bool TPageEditor_RefreshTableWidth(TPageEditor* editor, tova_pix element)
{
    tova_pix wrapper = tova_pix_nil, parent = tova_pix_nil;
    if (!FlowTable(editor, element, &wrapper, &parent)) return tova_true;
    int32_t left = 0, room = 0, content = 0;
    if (!TPageEditor_RoomBesideFloats(editor, wrapper, parent, &left, &room, &content) || room >= content) return tova_true;
    return SolveTableWidth(editor, element, room);
}

// Moves a flow table down when even its minimum width doesn't fit beside the floats, for example a
// minimum of 200 in a room of 120. The minimum comes from the table info, so the table must have
// been measured first. After a move the caller has to measure it again, because its width was
// solved anew.
tova_bool TPageEditor_MoveTableBelowFloats(TPageEditor* editor, tova_pix element, tova_bool* out_moved)
{
    *out_moved = tova_false;
    tova_pix wrapper = tova_pix_nil, parent = tova_pix_nil;
    const tova_pix table = FlowTable(editor, element, &wrapper, &parent);
    if (!table) return tova_true;
    int32_t left = 0, room = 0, content = 0;
    // Without floats that narrow the content there is nothing to move away from.
    if (!TPageEditor_RoomBesideFloats(editor, wrapper, parent, &left, &room, &content) || room >= content) return tova_true;
    const tova_pix info = TPageEditor_TableInfoOf(editor, table);
    if (!info) return tova_true;
    TTableGridState state;
    const TTableInfo* t = TPageEditor_LockTableInfo(editor, info, &state);
    // Copied while the info is locked. A minimum of 0, when there is no info record to read, lets
    // the table stay where it is, unless the room is negative.
    const int32_t minimum = t ? t->fMinWidth : 0;
    TPageEditor_UnlockTableInfo(editor, info, &state);
    if (room >= minimum) return tova_true;
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, wrapper);
    const int32_t clear = box->fClear;
    TPageEditor_UnlocateBlockBoxStyle(editor, wrapper);
    // Such a table already had to clear the floats on both sides, so another move would gain
    // nothing.
    if (clear == TOVA_STYLE_ENUM_BOTH) return tova_true;
    int32_t y = 0;
    // Asks where the wrapper would stand if it cleared both sides. The move goes downwards only: a
    // place at or above the present one leaves the table as it is.
    if (!TPageEditor_BlockTopWithClearance(editor, wrapper, parent, TOVA_STYLE_ENUM_BOTH, &y) ||
        y <= TPageEditor_Read(editor, wrapper, &TEditorBlock::fY))
        return tova_true;
    // The new position is stored before the width is solved, because the room beside floats
    // depends on where the wrapper stands. The CLEARED flag records that the wrapper was pushed
    // down.
    TPageEditor_EditAs<TEditorBlock>(editor, wrapper, [&](TEditorBlock* b) {
        b->fY = y;
        b->fBlockFlag |= TOVA_EDITOR_BLOCK_CLEARED;
    });
    *out_moved = tova_true;
    // Below the floats the table takes its width from the whole block again.
    return TPageEditor_ApplyTableWidth(editor, element) && TPageEditor_RefreshTableWidth(editor, element) ? tova_true
                                                                                                      : tova_false;
}

// Keeps a table inside W by giving up horizontal spacing before content, and returns the width
// with borders and paddings included. The three arrays are changed in place, so callers must store
// them along with the result.
int32_t TPageEditor_CompactTable(TPageEditor* editor, int32_t W, tova_bool width_is_auto, int32_t width,
                                 int32_t borders[4], int32_t paddings[4], int32_t margins[4])
{
    constexpr int32_t L = TOVA_EDITOR_SIDE_LEFT, R = TOVA_EDITOR_SIDE_RIGHT;
    // Negative margins are raised to 0 even if nothing else changes, since they would widen the
    // table past W.
    margins[L] = Max(margins[L], 0);
    margins[R] = Max(margins[R], 0);
    // Without a known width there is nothing to fit into.
    if (W < 0) return width;
    const int64_t c = int64_t(borders[L]) + borders[R] + paddings[L] + paddings[R];
    const int64_t b = int64_t(margins[L]) + margins[R];
    // Nothing shrinks when the table fits with its margins, has room for its borders and paddings,
    // and spends at most half of W on spacing. With W at 240, a width of 200, 10 of borders and
    // paddings and 10 of margins, all three tests hold and 200 comes back.
    if (W >= b + width && width - c >= 0 && W / 2 >= c + b) return width;
    // Spacing may use up to half of W: with W at 100 and paddings of 30 and 30, the allowance is
    // 50 and not 60.
    const int32_t allowed = int32_t(W / 2 >= c + b ? c + b : W / 2);
    const int32_t wanted = int32_t(Max64(int64_t(width) - c, 0));
    const int32_t content = TPageEditor_ShrinkBoxSpacing(editor, W, width_is_auto, wanted, allowed, borders, paddings, margins);
    // Summed from the arrays after the shrinking, so the returned width matches the spacing that
    // is left.
    return Clamp64(int64_t(content) + borders[L] + borders[R] + paddings[L] + paddings[R]);
}

// Records what column sizing needs from a cell: its specified width and height with their units,
// and its borders and paddings. TPageEditor_SizeCellContent later takes the borders and paddings
// from this box record and not from the style.
tova_bool TPageEditor_ApplyCellBoxStyle(TPageEditor* editor, tova_pix element)
{
    const tova_pix block = ContentBlockOfElement(editor, element);
    const tova_pix base = Parent(editor, block);
    const tova_pix cell = Parent(editor, base);
    if (TypeOf(editor, cell) != TOVA_EDITOR_TYPEID_TCELL) return tova_true;
    StyleRead s(editor, element);
    if (!s.fOpen) return tova_true;
    s.LimitSpacing(editor, true);
    // The table is three levels above the cell.
    const tova_pix table = Parent(editor, Parent(editor, Parent(editor, cell)));
    // Read from the table afresh on each run, so a change in either word reaches the widths
    // computed here when this step runs again for the cell.
    const uint32_t mask = uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_PARAM1)) |
                          uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_PARAM2));
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t width = TStyleReader_WidthValue(&s.fReader, &unit);
    int32_t hunit = TOVA_STYLE_UNIT_PX;
    const int32_t height = TStyleReader_HeightValue(&s.fReader, &hunit);
    int32_t widths[4], styles[4];
    TStyleReader_CellBorderWidths(&s.fReader, mask, widths, styles);
    uint32_t flags = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD));
    // Clears all four unit flags first, so that a cell whose width goes from percent to px doesn't
    // end up with both flags set.
    flags &= ~uint32_t(TOVA_EDITOR_TCELL_FLAG_WIDTHPX | TOVA_EDITOR_TCELL_FLAG_WIDTHPERCENT | TOVA_EDITOR_TCELL_FLAG_HEIGHTPX |
                       TOVA_EDITOR_TCELL_FLAG_HEIGHTPERCENT);
    // A width of 0 counts as none, but a height of 0 counts as given: width 0 stores -1 without a
    // flag, while height 0 stores 0 with one.
    if (width > 0) flags |= unit == TOVA_STYLE_UNIT_PERCENT ? TOVA_EDITOR_TCELL_FLAG_WIDTHPERCENT : TOVA_EDITOR_TCELL_FLAG_WIDTHPX;
    if (height != -1 && height >= 0)
        flags |= hunit == TOVA_STYLE_UNIT_PERCENT ? TOVA_EDITOR_TCELL_FLAG_HEIGHTPERCENT : TOVA_EDITOR_TCELL_FLAG_HEIGHTPX;
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD, int32_t(flags));
    // A percentage is stored as it came from the style; the flag set above tells how to read the
    // number.
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_SPECWIDTH, width > 0 ? width : -1);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_SPECHEIGHT, height >= 0 ? height : -1);
    TEditorCellBoxStyle box;
    tova_pix field = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_BOXSTYLE)));
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
    for (int32_t side = 0; side < 4; ++side) {
        // Same rule as BorderOf, applied to the widths and styles that were read with the table's
        // mask.
        const bool none = styles[side] == TOVA_STYLE_ENUM_NONE || styles[side] == TOVA_STYLE_ENUM_HIDDEN;
        box.fBorderWidth[side] = none ? 0 : Max(widths[side], 0);
        box.fPadding[side] = Max(s.Px(TOVA_EDITOR_BOXDESC_PADDING + side, 0), 0);
    }
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_BOXSTYLE, int32_t(uint32_t(field)));
    tova_pix ex_field = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_EXSTYLE)));
    TEditorCellExStyle ex;
    TPageEditor_CopyStyleEx(editor, ex_field, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
    // The styles go with the widths computed above. TPageEditor_ApplyCellStyle fills the same four
    // fields from the box description, so the step that runs last decides them.
    for (int32_t side = 0; side < 4; ++side) ex.fBack.fBorderStyle[side] = styles[side];
    const tova_bool stored_ex = TPageEditor_StoreStyleEx(editor, &ex_field, &ex);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_EXSTYLE, int32_t(uint32_t(ex_field)));
    // Both stores are tried and both handles written back before a failure of either is reported.
    return stored && stored_ex ? tova_true : tova_false;
}

// Spreads the style over two places: the content block gets text alignment, limits, indent and
// visibility, while the cell's extra record gets background, border colours and styles, and
// outline. It also decides whether an empty cell is hidden.
tova_bool TPageEditor_ApplyCellStyle(TPageEditor* editor, tova_pix element)
{
    const tova_pix block = ContentBlockOfElement(editor, element);
    const tova_pix cell = Parent(editor, Parent(editor, block));
    if (TypeOf(editor, cell) != TOVA_EDITOR_TYPEID_TCELL) return tova_true;
    StyleRead s(editor, element);
    if (!s.fOpen) return tova_true;
    // The content block carries the cell's alignment and pixel limits; its
    // borders and paddings are the cell's, kept in the cell box record.
    TEditorBlockBoxStyle box;
    // Starts from nil and not from the block's present record, so nothing of an earlier style is
    // carried over, borders and paddings included.
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fTextAlign = TStyleReader_TextAlign(&s.fReader);
    auto px_or = [&](int32_t slot, int32_t other) { return s.Px(slot, other); };
    box.fMinWidth = Max(px_or(TOVA_EDITOR_BOXDESC_MINWIDTH, 0), 0);
    // INT_MAX stands for no maximum, which lets the limit be applied without a special case. A
    // percentage counts as none too.
    box.fMaxWidth = px_or(TOVA_EDITOR_BOXDESC_MAXWIDTH, INT_MAX);
    box.fMinHeight = Max(px_or(TOVA_EDITOR_BOXDESC_MINHEIGHT, 0), 0);
    box.fMaxHeight = px_or(TOVA_EDITOR_BOXDESC_MAXHEIGHT, INT_MAX);
    // A percentage has no width to be taken of before the columns are chosen.
    int32_t indent_unit = TOVA_STYLE_UNIT_PX;
    const int32_t indent = TStyleReader_TextIndent(&s.fReader, &indent_unit);
    box.fTextIndent = indent_unit == TOVA_STYLE_UNIT_PX ? indent : 0;
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    ex.fVisibility = TStyleReader_Visibility(&s.fReader);
    tova_pix box_field = TPageEditor_Read(editor, block, &TEditorBlock::fBoxStyle);
    tova_pix ex_field = TPageEditor_Read(editor, block, &TEditorBlock::fExStyle);
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &box_field, &box) && TPageEditor_StoreStyleEx(editor, &ex_field, &ex);
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = box_field;
        b->fExStyle = ex_field;
        // Dropped until TPageEditor_SizeCellContent sets it from the width its column was given.
        b->fSpecifiedWidth = -1;
    });
    // This record is changed and not rebuilt, because it holds the handle of the present
    // background image, which ReadBackground needs.
    tova_pix cell_ex_field = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_EXSTYLE)));
    TEditorCellExStyle cell_ex;
    TPageEditor_CopyStyleEx(editor, cell_ex_field, &cell_ex, TOVA_EDITOR_STYLEEX_CELLEX);
    cell_ex.fBack.fColor = TStyleReader_BackgroundColor(&s.fReader);
    // On lack of memory the cell keeps its record, although the content block has its new style by
    // then.
    if (!ReadBackground(editor, element, &s.fReader, &cell_ex.fBack)) return tova_false;
    TStyleReader_BorderColors(&s.fReader, cell_ex.fBack.fBorderColor);
    for (int32_t side = 0; side < 4; ++side) cell_ex.fBack.fBorderStyle[side] = s.Slot(TOVA_EDITOR_BOXDESC_BORDERSTYLE + side).fValue;
    cell_ex.fVisibility = ex.fVisibility;
    const TEditorOutline outline = TPageEditor_ReadOutline(&s.fReader);
    cell_ex.fOutlineColor = outline.fColor;
    cell_ex.fOutlineStyle = outline.fStyle;
    cell_ex.fOutlineWidth = outline.fWidth;
    cell_ex.fOutlineOffset = outline.fOffset;
    const tova_bool stored_cell = TPageEditor_StoreStyleEx(editor, &cell_ex_field, &cell_ex);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_EXSTYLE, int32_t(uint32_t(cell_ex_field)));
    const tova_pix table = Parent(editor, Parent(editor, Parent(editor, cell)));
    // Read from the table's word and not from the cell's style, so the table's style has to be
    // applied before that of its cells.
    const bool collapse = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_COLLAPSE) == TOVA_STYLE_ENUM_COLLAPSE;
    constexpr int32_t kHide = 58;  // the empty-cells keyword that hides an empty cell
    uint32_t flags = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD));
    // Hiding empty cells has a meaning only with separate borders; collapsed ones are shared with
    // the neighbours. The else branch removes a flag left by an earlier style.
    if (TStyleReader_EmptyCells(&s.fReader) == kHide && !collapse) flags |= TOVA_EDITOR_TCELL_FLAG_HIDEEMPTY;
    else flags &= ~uint32_t(TOVA_EDITOR_TCELL_FLAG_HIDEEMPTY);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD, int32_t(flags));
    return stored && stored_cell ? tova_true : tova_false;
}

// Gives the caption its background, visibility and outline and the content block its text
// alignment, then leaves the sizes to TPageEditor_ReadCaptionSize. An element that isn't in a
// caption is left alone.
tova_bool TPageEditor_ApplyCaptionStyle(TPageEditor* editor, tova_pix element)
{
    const tova_pix block = ContentBlockOfElement(editor, element);
    if (TypeOf(editor, Parent(editor, Parent(editor, block))) != TOVA_EDITOR_TYPEID_TCAPTION) return tova_true;
    StyleRead s(editor, element);
    if (!s.fOpen) return tova_true;
    const tova_pix caption = Parent(editor, Parent(editor, block));
    // Works on a copy, so a failure to get the image leaves the caption itself unchanged. It also
    // brings along the present image handle.
    TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(editor, caption);
    if (!ReadBackground(editor, element, &s.fReader, &c.fBack)) return tova_false;
    c.fBack.fColor = TStyleReader_BackgroundColor(&s.fReader);
    TStyleReader_BorderColors(&s.fReader, c.fBack.fBorderColor);
    for (int32_t side = 0; side < 4; ++side) c.fBack.fBorderStyle[side] = s.Slot(TOVA_EDITOR_BOXDESC_BORDERSTYLE + side).fValue;
    c.fVisibility = TStyleReader_Visibility(&s.fReader);
    const TEditorOutline outline = TPageEditor_ReadOutline(&s.fReader);
    // Copies back just the fields set here. Width, side, borders, paddings and margins are written
    // by TPageEditor_ReadCaptionSize at the end.
    TPageEditor_EditAs<TEditorTCaption>(editor, caption, [&](TEditorTCaption* r) {
        r->fBack = c.fBack;
        r->fVisibility = c.fVisibility;
        r->fOutlineColor = outline.fColor;
        r->fOutlineStyle = outline.fStyle;
        r->fOutlineWidth = outline.fWidth;
        r->fOutlineOffset = outline.fOffset;
    });
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fTextAlign = TStyleReader_TextAlign(&s.fReader);
    tova_pix field = TPageEditor_Read(editor, block, &TEditorBlock::fBoxStyle);
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        b->fSpecifiedWidth = -1;
    });
    return stored && TPageEditor_ReadCaptionSize(editor, element) ? tova_true : tova_false;
}

// Reads no style: the caption's sizes must already have been put in its record by
// TPageEditor_ReadCaptionSize.
tova_bool TPageEditor_ApplyCaptionWidth(TPageEditor* editor, tova_pix element)
{
    const tova_pix caption = Parent(editor, Parent(editor, ContentBlockOfElement(editor, element)));
    if (TypeOf(editor, caption) != TOVA_EDITOR_TYPEID_TCAPTION) return tova_true;
    TPageEditor_SizeCaptionContent(editor, caption);
    return tova_true;
}

// Climbs from the element to its cell and hands over to TPageEditor_SizeCellContent, which can
// also be called with the cell itself when there is no element at hand.
tova_bool TPageEditor_ApplyCellWidth(TPageEditor* editor, tova_pix element)
{
    const tova_pix block = ContentBlockOfElement(editor, element);
    const tova_pix cell = Parent(editor, Parent(editor, block));
    if (TypeOf(editor, cell) != TOVA_EDITOR_TYPEID_TCELL) return tova_true;
    return TPageEditor_SizeCellContent(editor, cell);
}

// Turns the width assigned to a cell into the width and left offset of its content. It relies on
// the cell's WIDTH word and on the box record from TPageEditor_ApplyCellBoxStyle being set before.
tova_bool TPageEditor_SizeCellContent(TPageEditor* editor, tova_pix cell)
{
    constexpr int32_t L = TOVA_EDITOR_SIDE_LEFT, R = TOVA_EDITOR_SIDE_RIGHT;
    const tova_pix base = First(editor, cell);
    const tova_pix block = First(editor, base);
    if (TypeOf(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    tova_pix field = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_BOXSTYLE)));
    TEditorCellBoxStyle box;
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
    const int32_t assigned = TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_WIDTH);
    // Takes the record by reference, so calling it again after the shrinking gives the new sum.
    auto inset = [&] {
        return int64_t(box.fBorderWidth[L]) + box.fBorderWidth[R] + box.fPadding[L] + box.fPadding[R];
    };
    // An assigned width of 100 with borders of 1 and 1 and paddings of 5 and 5 leaves 88 for the
    // content.
    int64_t width = int64_t(assigned) - inset();
    tova_bool stored = tova_true;
    if (width < 0 && TPageEditor_FitToWidth(editor)) {
        // A column squeezed below its cells' borders and paddings: they give
        // way first; what no longer fits leaves the cell its borders alone.
        int32_t margins[4] = {0, 0, 0, 0};
        (void)TPageEditor_ShrinkBoxSpacing(editor, Max(assigned, 0), tova_true, 0, INT_MAX, box.fBorderWidth, box.fPadding,
                                           margins);
        // The shrunk borders and paddings must be stored, or later readers of the record would
        // still use the old ones, which don't fit the column.
        stored = TPageEditor_StoreStyleEx(editor, &field, &box);
        TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_BOXSTYLE, int32_t(uint32_t(field)));
        width = int64_t(assigned) - inset();
        if (width < 0) {
            width = 0;
            // The cell is made wider than its column here: if borders of 1 and 1 remain in an
            // assigned width of 1, the cell's width becomes 2 and its content 0.
            TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_WIDTH, box.fBorderWidth[L] + box.fBorderWidth[R]);
        }
    }
    // Without fitting to the width, a negative width arrives here unchanged and becomes 0.
    const int32_t content = Clamp64(width);
    // The content starts after the left border and padding, at 6 in the case of a border of 1 and
    // a padding of 5.
    const int32_t inside = Clamp64(int64_t(box.fBorderWidth[L]) + box.fPadding[L]);
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) { f->fX = inside; });
    // The column has settled the width, so it goes into both the specified and the used width of
    // the block.
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fSpecifiedWidth = content;
        b->fWidth = content;
    });
    return stored;
}

// Fills the caption's side, width, borders, paddings and margins from the style. It runs at the
// end of TPageEditor_ApplyCaptionStyle but checks the caption's type itself, so it can also be
// called alone.
tova_bool TPageEditor_ReadCaptionSize(TPageEditor* editor, tova_pix element)
{
    const tova_pix block = ContentBlockOfElement(editor, element);
    const tova_pix caption = Parent(editor, Parent(editor, block));
    TOVA_ASSERT_MSG(TypeOf(editor, caption) == TOVA_EDITOR_TYPEID_TCAPTION,
                    "TPageEditor_ItemTypeID(self, tcap_pix) == TOVA_EDITOR_TYPEID_TCAPTION");
    if (TypeOf(editor, caption) != TOVA_EDITOR_TYPEID_TCAPTION) return tova_true;
    StyleRead s(editor, element);
    if (!s.fOpen) return tova_true;
    s.LimitSpacing(editor, true);
    const int32_t side = TStyleReader_CaptionSide(&s.fReader);
    TPageEditor_EditAs<TEditorTCaption>(editor, caption, [&](TEditorTCaption* c) {
        // -1 means no width in px, which includes a percentage.
        c->fSpecifiedWidth = s.Px(TOVA_EDITOR_BOXDESC_WIDTH, -1);
        c->fCaptionSide = side;
        for (int32_t k = 0; k < 4; ++k) {
            c->fBorderWidth[k] = BorderOf(s.fDesc, k);
            c->fPadding[k] = Max(PxOf(s.fDesc, TOVA_EDITOR_BOXDESC_PADDING + k), 0);
            // Margins are not held at 0 or above, unlike the borders and paddings.
            c->fMargin[k] = PxOf(s.fDesc, TOVA_EDITOR_BOXDESC_MARGIN + k);
        }
    });
    return tova_true;
}

namespace {

// Serves both columns and column groups, which share one record type; the caller names the type it
// expects. An element without a box passes quietly, and a box of another type is asserted and left
// unchanged.
tova_bool ColumnWidth(TPageEditor* editor, tova_pix element, int32_t type)
{
    const tova_pix column = TPageEditor_ElementBoxPix(editor, element);
    const int32_t id = TypeOf(editor, column);
    if (id != type) {
        TOVA_ASSERT_MSG(!column, "a column width step on another kind of box");
        return tova_true;
    }
    StyleRead s(editor, element);
    if (!s.fOpen) return tova_true;
    const TPageEditorBoxValue& w = s.Slot(TOVA_EDITOR_BOXDESC_WIDTH);
    TPageEditor_EditAs<TEditorColumn>(editor, column, [&](TEditorColumn* c) {
        // The number and its unit belong together: 25 percent is stored as 25000 with the percent
        // unit, and auto as -1 with px. The percentage stays unresolved because no table width is
        // known in this step.
        c->fColumn.fWidth = w.fAuto || w.fValue < 0 ? -1 : w.fValue;
        c->fColumn.fWidthUnit = IsPercent(w) ? TOVA_STYLE_UNIT_PERCENT : TOVA_STYLE_UNIT_PX;
    });
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_ApplyColumnGroupWidth(TPageEditor* editor, tova_pix element)
{
    return ColumnWidth(editor, element, TOVA_EDITOR_TYPEID_TCOLGROUP);
}

tova_bool TPageEditor_ApplyColumnWidth(TPageEditor* editor, tova_pix element)
{
    return ColumnWidth(editor, element, TOVA_EDITOR_TYPEID_TCOL);
}

// ---- The formatting walk's table steps -------------------------------------------------------------
namespace {
// An anonymous wrapper stands for no element of its own, so it gives nil, and callers must skip
// the steps that need a style.
tova_pix WrapperElement(TPageEditor* editor, tova_pix wrapper)
{
    return (TPageEditor_ItemVariantFlag(editor, wrapper) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS)
               ? tova_pix_nil
               : TPageEditor_Read(editor, wrapper, &TEditorBlock::fElement);
}
}  // namespace

// Runs the three steps in the order they depend on: the style sets the first values, the width
// step solves them against the parent, and the refresh narrows the result beside floats. A false
// result means that one of them failed.
tova_bool TPageEditor_ApplyTableEntryStyle(TPageEditor* editor, tova_pix table)
{
    const tova_pix wrapper = Parent(editor, table);
    if (TypeOf(editor, wrapper) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    const tova_pix element = WrapperElement(editor, wrapper);
    // A wrapper without an element gets 0, which is meant to fall outside the table range tested
    // next.
    const int32_t bind = element ? TPageEditor_ElementBindType(editor, element) : 0;
    // The wrapper must also be the element's present box, because the steps find the table from
    // the element and could otherwise work on a different one.
    if (bind >= TOVA_EDITOR_BIND_TABLE && bind <= TOVA_EDITOR_BIND_POSITIONEDTABLE &&
        TPageEditor_ElementBoxPix(editor, element) == wrapper &&
        (!TPageEditor_ApplyTableStyle(editor, element) || !TPageEditor_ApplyTableWidth(editor, element) ||
         !TPageEditor_RefreshTableWidth(editor, element)))
        return tova_false;
    return tova_true;
}

// Runs before the rows are formatted, so that cells have their widths when the walk reaches their
// content. The order is fixed: measure, move below floats if needed, lay out the columns, then
// place the table in its wrapper. Heights wait for TPageEditor_LeaveTable.
tova_bool TPageEditor_EnterTable(TPageEditor* editor, tova_pix table, tova_bool* out_skip_children)
{
    *out_skip_children = tova_false;
    const tova_pix wrapper = Parent(editor, table);
    // A table without a wrapper block has no place in the flow, so its children are skipped
    // without an error.
    if (TypeOf(editor, wrapper) != TOVA_EDITOR_TYPEID_BLOCK) {
        *out_skip_children = tova_true;
        return tova_true;
    }
    const tova_pix element = WrapperElement(editor, wrapper);
    // Clears the position of an earlier layout before the table is placed again.
    TPageEditor_EditAs<TEditorTable>(editor, table, [](TEditorTable* t) {
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_X, 0);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_Y, 0);
    });
    // Also provides the minimum width on which the move below floats depends.
    if (!TPageEditor_MeasureTable(editor, table)) return tova_false;
    // Beside floats that leave it less than its minimum, a table moves below
    // them and is measured again for the room there.
    tova_bool moved = tova_false;
    // An anonymous table has no element and so stays beside the floats.
    if (element && TPageEditor_ElementBoxPix(editor, element) == wrapper &&
        (!TPageEditor_MoveTableBelowFloats(editor, element, &moved) || (moved && !TPageEditor_MeasureTable(editor, table))))
        return tova_false;
    // Comes after a possible move, since the move changes the width that the columns share.
    if (!TPageEditor_LayoutTableWidth(editor, table)) return tova_false;
    TPageEditor_PlaceTableInWrapper(editor, wrapper);
    return tova_true;
}

// Runs after the rows, when the heights of the cells' content are known. It lays out the table's
// height and then reports how far the table and its overhanging content reach, so that the boxes
// above can grow.
tova_bool TPageEditor_LeaveTable(TPageEditor* editor, tova_pix table)
{
    // A table that was never measured has no rows to lay out.
    if (!TPageEditor_TableInfoOf(editor, table)) return tova_true;
    if (!TPageEditor_LayoutTableHeight(editor, table)) return tova_false;
    // Always a change: the wrapper is measured again from the table, whatever
    // it held (a re-format lowers it; a table may come out a pixel lower than
    // its last layout), and the walk goes up only as far as heights change.
    // The table's own reach goes up with it: the wrapper took the table's
    // width after it was placed, so a table wider than its parent would
    // otherwise leave the canvas as narrow as the view.
    const TEditorTable t = TPageEditor_CopyOf<TEditorTable>(editor, table);
    // How far the content sticks out of the table on each side. The far sides add to the right and
    // bottom reach, the near sides are taken off x and y.
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(editor, table, &hangs);
    const int64_t x = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_X), y = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_Y);
    // With x at 0, a width of 300 and an overhang of 20, the reach to the right is 320; an
    // underhang of 5 makes the left reach -5.
    const int64_t right = x + TEditorTable_Word(&t, TOVA_EDITOR_TABLE_WIDTH) + hangs.fOverhangWidth;
    const int64_t bottom = y + TEditorTable_Word(&t, TOVA_EDITOR_TABLE_HEIGHT) + hangs.fOverhangHeight;
    // Holds the 64-bit sums between -INT_MAX and INT_MAX. INT_MIN is left out, so the result can
    // be negated without overflow.
    auto held = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : (v < -INT_MAX ? -INT_MAX : v)); };
    return TPageEditor_PropagateOverhang(editor, table, 1, held(x - hangs.fUnderhangWidth), held(right), 0,
                                         held(y - hangs.fUnderhangHeight), held(bottom));
}

// A step of the walk that has no work for tables, as the row heights are settled in
// TPageEditor_LeaveTable.
tova_bool TPageEditor_TableRowsWalked(TPageEditor* editor, tova_pix table)
{
    (void)editor;
    (void)table;
    return tova_true;
}

// Gives the wrapper's view of a table element: the metrics of an ordinary box, but with no width,
// no limits and no borders or paddings. The table's own words carry those, so passing them on here
// would count them a second time. The margins stay as TPageEditor_ReadBoxMetrics gave them.
tova_bool TPageEditor_ReadTableMetrics(TPageEditor* editor, tova_pix element, TPageEditorBlockWidths* out_metrics,
                                       TPageEditorBlockBoxInfo* out_spacing)
{
    if (!TPageEditor_ReadBoxMetrics(editor, element, out_metrics, out_spacing)) return tova_false;
    // -1, 0 and INT_MAX mean auto, no minimum and no maximum.
    out_metrics->fWidth = -1;
    out_metrics->fMinWidth = 0;
    out_metrics->fMaxWidth = INT_MAX;
    for (int32_t side = 0; side < 4; ++side) out_spacing->fBorderWidth[side] = out_spacing->fPadding[side] = 0;
    out_spacing->fBorderBox = tova_false;
    return tova_true;
}
