// Style application: computed element styles with their font and pixel
// lengths, and the box-style records of blocks.
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_width.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <cstring>

namespace tova2 {

namespace {

// Element styles are turned into usable values in two stages. First a computed style is built in
// the style store, either inherited and merged or merged again in place, and a private copy of it
// gets its font size, its font and its lengths in pixels, in that order, before it is stored as
// the element's. Then the block functions read that computed style through a view and write
// margins and widths into the block item and the rest into shared style records. Items may move
// during allocation, so they are copied out, and changed references are written back through short
// edits.
bool PaneFlag(const TPageEditor* self, uint32_t flag)
{
    return self->fPane && (self->fPane->fSettings.fFlagA & flag) != 0;
}

// Goes into every font request made here; 0 is used when the editor has no pane.
int32_t PageCharset(const TPageEditor* self) { return self->fPane ? self->fPane->fCharset : 0; }

// The depot's font of the request; 0 without a depot or memory.
uint32_t DepotFont(TPageEditor* self, uint32_t family, const TElementFontStyle* request)
{
    return self->fPageDepot ? TPageDepot_GetFont(self->fPageDepot, TFixedString{family}, request, PageCharset(self))
                            : 0;
}

// With font 0 or no depot, `out` is left as the caller set it, so callers zero their record first.
tova_bool ReadFont(TPageEditor* self, uint32_t font, TPageFont* out)
{
    return font && self->fPageDepot ? TPageDepot_ReadFont(self->fPageDepot, font, out) : tova_false;
}

// A font that cannot be looked up gives four zeros, and em and ex lengths measured against it then
// come to 0.
TEditorFontMetrics MetricsOf(TPageEditor* self, uint32_t font)
{
    TPageFont item{};
    ReadFont(self, font, &item);
    return TEditorFontMetrics{item.fMetrics[0], item.fMetrics[1], item.fMetrics[2], item.fMetrics[3]};
}

TEditorParentFont ParentFontOf(TPageEditor* self, uint32_t font)
{
    TPageFont item{};
    if (!ReadFont(self, font, &item)) {
        // No parent font: the defaults' font stands in.
        uint32_t family = 0;
        TElementFontStyle request;
        TElementStyle_DefaultFontStyle(self->fElementStyles, &family, &request);
        // If the defaults yield no font either, the record is still zeroed and the parent's size
        // and weight are given as 0.
        ReadFont(self, DepotFont(self, family, &request), &item);
    }
    return TEditorParentFont{item.fStyle.fFontSize, item.fMetrics[2], item.fMetrics[3], item.fStyle.fWeight};
}

// Drops a copy view without storing it.
void DiscardCopy(TElementStyleView* view)
{
    // The copy's memory belongs to the view until it is closed or dropped here; both pointers are
    // cleared so that nothing reads it afterwards.
    if (view->fItem)
        tova_std_memory_free(view->fItem);
    view->fItem = nullptr;
    view->fTuples = nullptr;
}

// A pair keeps a unit for each axis, while the resolver takes one length with one unit. The axis
// is therefore dressed as a single tuple, resolved like any other, and its value and unit are
// copied back, so "2em 50%" can change in x and stay a percentage in y.
void ResolvePairAxis(TPageEditor* self, TStyleTuple* pair, uint16_t* flag_axis, int32_t* value,
                     const TEditorFontMetrics* font)
{
    const int32_t unit = *flag_axis & TOVA_STYLE_UNITMASK;
    TStyleTuple one{};
    one.fName = pair->fName;
    // The em and ex conversions assert a float tuple, the percentage one an integer tuple, so the
    // type has to follow the unit.
    one.fType = unit == TOVA_STYLE_UNIT_EM || unit == TOVA_STYLE_UNIT_EX ? TOVA_STYLE_TUPLE_FLOAT
                                                                          : TOVA_STYLE_TUPLE_INTEGER;
    // The pair's other flags go along, above all the inherited-copy mark, without which an
    // inherited pair in pixels would be magnified again.
    one.fFlag = uint8_t((pair->fFlag & ~TOVA_STYLE_UNITMASK) | unit);
    one.fEnum = pair->fEnum;
    one.uObject.fInteger = *value;
    TPageEditor_ResolveTupleLength(self, &one, font);
    *value = one.uObject.fInteger;
    *flag_axis = uint16_t((*flag_axis & ~TOVA_STYLE_UNITMASK) | (one.fFlag & TOVA_STYLE_UNITMASK));
}

}  // namespace

// The result is 0 when no font can be had, which both computations of an element's style treat as
// failure.
uint32_t TPageEditor_FontOfStyle(TPageEditor* self, const TElementStyleView* view)
{
    uint32_t family = 0;
    TElementFontStyle request;
    TElementStyle_FontStyle(view, &family, &request);
    return DepotFont(self, family, &request);
}

// ---- Conversions ----------------------------------------------------------------------
void TPageEditor_FloatTupleToPixels(TPageEditor*, TStyleTuple* inout_tuple, int32_t in_factor)
{
    TStyleTuple* in_tuple = inout_tuple;
    TOVA_ASSERT(in_tuple->fType == TOVA_STYLE_TUPLE_FLOAT);
    // Floats are held in 256ths: 1.5em is 384, and with a font height of 16 it becomes 16 * 384 /
    // 256 = 24 pixels.
    in_tuple->uObject.fInteger = WWWUtil_ScaleRatio(in_factor, in_tuple->uObject.fInteger, 256);
    // Type and unit change together with the value; otherwise the pixels would later be read as an
    // em or ex count.
    in_tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
    in_tuple->fFlag = uint8_t(in_tuple->fFlag & ~TOVA_STYLE_UNITMASK);
}

int32_t TPageEditor_ScaleIntegerTuple(TPageEditor*, TStyleTuple* inout_tuple, int32_t in_factor, int32_t in_divisor)
{
    TStyleTuple* in_tuple = inout_tuple;
    TOVA_ASSERT(in_tuple->fType == TOVA_STYLE_TUPLE_INTEGER);
    // A zero divisor leaves the number alone and only the unit is dropped. In the normal case 120
    // percent of 20 is 20 * 120 / 100 = 24.
    if (in_divisor != 0)
        in_tuple->uObject.fInteger = WWWUtil_ScaleRatio(in_factor, in_tuple->uObject.fInteger, in_divisor);
    in_tuple->fFlag = uint8_t(in_tuple->fFlag & ~TOVA_STYLE_UNITMASK);
    return in_tuple->uObject.fInteger;
}

void TPageEditor_ResolveTupleLength(TPageEditor* self, TStyleTuple* inout_tuple, const TEditorFontMetrics* in_font)
{
    TStyleTuple* tuple = inout_tuple;
    const bool inherited_copy = (tuple->fFlag & TOVA_STYLE_FLAG_INHERITED_COPY) != 0;
    switch (tuple->fFlag & TOVA_STYLE_UNITMASK) {
    case TOVA_STYLE_UNIT_PX:
        // Inherited copies hold the parent's pixels already: never twice.
        if (inherited_copy)
            break;
        // Font size is left out because TPageEditor_ResolveFontSize deals with it before the
        // lengths are resolved.
        if (PaneFlag(self, TOVA_SETTINGS_MAG) && tuple->fName != TOVA_STYLE_NAME_FONT_SIZE &&
            tuple->fName != TOVA_STYLE_NAME_TEXT_DECORATION)
            tuple->uObject.fInteger = TBrowserPane_MagScale(self->fPane, tuple->uObject.fInteger);
        // Comes on top of the scaling above: with both settings on, a line height in pixels is
        // magnified twice, first with the page and then with the text.
        if (PaneFlag(self, TOVA_SETTINGS_TEXT_MAG) && tuple->fName == TOVA_STYLE_NAME_LINE_HEIGHT)
            tuple->uObject.fInteger = TBrowserPane_TextMagScale(self->fPane, tuple->uObject.fInteger);
        break;
    case TOVA_STYLE_UNIT_EM:
        // No magnification is added in the em and ex cases; the result follows the metrics of the
        // font passed in.
        TPageEditor_FloatTupleToPixels(self, tuple, in_font->fHeight);
        break;
    case TOVA_STYLE_UNIT_EX:
        TPageEditor_FloatTupleToPixels(self, tuple, in_font->fXHeight);
        break;
    case TOVA_STYLE_UNIT_PERCENT:
        // Other percentages wait for the containing block at format time.
        if (tuple->fName == TOVA_STYLE_NAME_LINE_HEIGHT)
            TPageEditor_ScaleIntegerTuple(self, tuple, in_font->fHeight, 100);
        break;
    default:
        break;
    }
}

void TPageEditor_ResolveStyleLengths(TPageEditor* self, TElementStyleView* inout_copy, uint32_t in_font)
{
    // Read once for the whole style: all its em, ex and line-height percentages refer to the same
    // font.
    const TEditorFontMetrics font = MetricsOf(self, in_font);
    for (TStyleTuple* tuple = inout_copy->fTuples; tuple && tuple->fType != TOVA_STYLE_TUPLE_EOL;) {
        // Tuples lie packed with sizes that depend on their type. A size of 0 gives no way to the
        // next one, and going on would loop on the same tuple for ever.
        const int32_t size = TElementStyle_TupleSize(tuple->fType);
        if (size == 0)
            return;
        // Any other enum means the value is a keyword, so there is no number to convert.
        if (tuple->fEnum == TOVA_STYLE_ENUM_ANON) {
            if (tuple->fType == TOVA_STYLE_TUPLE_INTEGER || tuple->fType == TOVA_STYLE_TUPLE_FLOAT) {
                TPageEditor_ResolveTupleLength(self, tuple, &font);
            } else if (tuple->fType == TOVA_STYLE_TUPLE_INTEGERPAIR) {
                ResolvePairAxis(self, tuple, &tuple->uObject.fPair.fFlagX, &tuple->uObject.fPair.fX, &font);
                ResolvePairAxis(self, tuple, &tuple->uObject.fPair.fFlagY, &tuple->uObject.fPair.fY, &font);
            }
        }
        // The step is in bytes, since tuple sizes differ and plain pointer arithmetic would land
        // inside a record.
        tuple = reinterpret_cast<TStyleTuple*>(reinterpret_cast<uint8_t*>(tuple) + size);
    }
}

namespace {

// The end of both computations: a private copy of the computed style gets
// its font size and weight resolved against `against_font`, the font of the
// result and its lengths in pixels, and is stored as the element's.
tova_bool ResolveComputedCopy(TPageEditor* self, tova_pix in_element, tova_pix computed, uint32_t against_font)
{
    TElementStyleView copy;
    TElementStyle_OpenCopy(&copy, &computed, self->fElementStyles);
    // A style that exists but gave no copy means the copy failed. A nil style may go on, as it has
    // nothing to copy.
    if (computed != tova_pix_nil && !copy.fItem)
        return tova_false;
    const TEditorParentFont against = ParentFontOf(self, against_font);
    // The order matters: the size and weight choose the font, and that font's metrics are what the
    // em and ex lengths below are measured with.
    TPageEditor_ResolveFontSize(self, &copy, &against);
    const uint32_t font = TPageEditor_FontOfStyle(self, &copy);
    if (font == 0) {
        // The stored style keeps its unresolved values; only the private copy is lost.
        DiscardCopy(&copy);
        return tova_false;
    }
    // Kept in the style because child elements take it from here as the parent font when their own
    // style is computed.
    copy.fFont = font;
    TPageEditor_ResolveStyleLengths(self, &copy, font);
    // Closing may change `computed`, which the copy was opened on, so the element's reference is
    // written after it, and also when closing failed.
    const tova_bool ok = TElementStyle_CloseCopy(&copy);
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) { r->fComputedStyle = computed; });
    return ok;
}

}  // namespace

// ---- Computed styles ------------------------------------------------------------------
tova_bool TPageEditor_PrepareElementStyle(TPageEditor* self, tova_pix in_element)
{
    if (!self->fNetDoc || !self->fElementStyles)
        return tova_false;
    TElementStyleStore* store = self->fElementStyles;
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    const tova_pix parent_pix = TTree_Parent(&self->fTree, in_element);
    tova_pix parent_style = tova_pix_nil;
    // Only an element has a computed style to pass on; under any other kind of parent the new
    // style starts without one.
    if (parent_pix != tova_pix_nil && TPageEditor_ItemTypeID(self, parent_pix) == TOVA_EDITOR_TYPEID_ELEMENT)
        parent_style = ReadItem<TEditorElementItem>(self, parent_pix).fComputedStyle;
    // The new style is built in a local reference: the item may move while
    // the stores allocate.
    tova_pix computed = element.fComputedStyle;
    // The old style is given up and the element's reference cleared before anything can fail, so
    // an early return leaves nil and not a released style.
    TElementStyle_Release(&computed, store);
    EditItem<TEditorElementItem>(self, in_element, [](TEditorElementItem* r) { r->fComputedStyle = tova_pix_nil; });
    TElementStyleEdit edit{};
    if (!TElementStyle_BeginEdit(&edit, store, &computed, parent_style))
        return tova_false;
    // Inherited values go in first and the element's own style is merged over them, so its own
    // declarations win.
    TElementStyle_InheritAll(&edit);
    TElementStyle_Merge(&edit, element.fStyle);
    // Taken while the edit is open, since its parent view is not to be used after
    // TElementStyle_EndEdit.
    const uint32_t parent_font = edit.fParent.fFont;
    const tova_bool stored = TElementStyle_EndEdit(&edit);
    // Written back before the result is tested, so the element holds the current reference even
    // when storing failed.
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) { r->fComputedStyle = computed; });
    if (!stored)
        return tova_false;
    return ResolveComputedCopy(self, in_element, computed, parent_font);
}

// Unlike the preparation from scratch, this keeps the present computed style, merges the element's
// own style into it again and inherits nothing. Relative font sizes are then resolved against the
// font the merged style itself asks for, not against the parent's.
tova_bool TPageEditor_RecomputeElementStyle(TPageEditor* self, tova_pix in_element)
{
    if (!self->fNetDoc || !self->fElementStyles)
        return tova_false;
    TElementStyleStore* store = self->fElementStyles;
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    tova_pix computed = element.fComputedStyle;
    TElementStyleEdit edit{};
    if (!TElementStyle_BeginEdit(&edit, store, &computed, tova_pix_nil))
        return tova_false;
    TElementStyle_Merge(&edit, element.fStyle);
    const tova_bool stored = TElementStyle_EndEdit(&edit);
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) { r->fComputedStyle = computed; });
    if (!stored)
        return tova_false;
    // The view is open just long enough to pick the font and is closed before the style is copied
    // and stored anew.
    TElementStyleView view;
    TElementStyle_OpenView(&view, &computed, store);
    const uint32_t first_font = TPageEditor_FontOfStyle(self, &view);
    TElementStyle_CloseView(&view);
    if (first_font == 0)
        return tova_false;
    return ResolveComputedCopy(self, in_element, computed, first_font);
}

// ---- Block styles ---------------------------------------------------------------------
tova_bool TPageEditor_FillBlockEx(TPageEditor* self, tova_pix in_box, const TElementStyleView* in_view,
                                  TEditorBlockExStyle* inout_record)
{
    // The background colour is not touched here, so callers set it in the record themselves.
    TEditorStyleExBackground& back = inout_record->fBack;
    back.fBackgroundAttachment = TElementStyle_BackgroundAttachment(in_view);
    for (int32_t axis = TOVA_STYLE_X; axis <= TOVA_STYLE_Y; ++axis)
        back.fBackgroundPosition[axis] =
            TElementStyle_BackgroundPosition(in_view, axis, &back.fBackgroundPositionUnit[axis]);
    back.fBackgroundRepeat = TElementStyle_BackgroundRepeat(in_view);
    TElementStyle_BorderColors(in_view, back.fBorderColor);
    TElementStyle_BorderStyles(in_view, back.fBorderStyle);
    for (int32_t& word : inout_record->fZero)
        word = 0;
    inout_record->fOverflow = TElementStyle_Overflow(in_view);
    inout_record->fVisibility = TPageEditor_VisibilityHook(self, in_view);
    uint32_t image = 0;
    // Only this one result counts as failure. With any other the image is whatever the request
    // left, 0 if it set none.
    if (TPageEditor_RequestBackgroundImage(self, in_view, in_box, in_box, &image) == -6)
        return tova_false;
    // On failure the record is already partly filled, so callers must drop it and not store it, as
    // those in this file do.
    back.fBackgroundImage = image;
    return tova_true;
}

tova_bool TPageEditor_FillBlockExOffsets(TPageEditor* self, tova_pix in_box, tova_pix in_block,
                                         const TElementStyleView* in_view, TEditorBlockExStyle* inout_record)
{
    uint32_t image = 0;
    if (TPageEditor_RequestBackgroundImage(self, in_view, in_box, in_box, &image) == -6)
        return tova_false;
    if (!TPageEditor_FillBlockEx(self, in_box, in_view, inout_record))
        return tova_false;
    // The offsets come last, worked out from a copy of the block, which may be a different item
    // from the box that the background image is requested for.
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_block);
    TPageEditor_SetRelativeOffsets(self, &block, in_view, inout_record);
    return tova_true;
}

namespace {

// Shared by normal and positioned blocks, which differ in one value: a positioned block ignores
// the style's clear and gets none.
tova_bool ApplyBlock(TPageEditor* self, tova_pix in_element, bool positioned)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    const tova_pix block_pix = element.fBox;
    const auto block = ReadItem<TEditorBlockItem>(self, block_pix);
    tova_pix style = element.fComputedStyle;
    TElementStyleView view;
    TElementStyle_LockView(&view, &style, self->fElementStyles);
    TEditorBlockBoxStyle box;
    // Starting from the present record keeps the fields not set below, such as padding and height.
    TPageEditor_CopyStyleEx(self, block.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fTextAlign = TElementStyle_TextAlign(&view);
    TElementStyle_BorderWidths(&view, box.fBorderWidth);
    box.fClear = positioned ? int32_t(TOVA_STYLE_ENUM_NONE) : TElementStyle_Clear(&view);
    box.fWhiteSpace = TElementStyle_WhiteSpace(&view);
    // Storing may hand back another reference. It works on a local, as the block item may move
    // meanwhile, and the block gets the result through a short edit.
    tova_pix box_ref = block.fBoxStyle;
    TPageEditor_StoreStyleEx(self, &box_ref, &box);
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { r->fBoxStyle = box_ref; });
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(self, block.fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    ex.fBack.fBackgroundColor = TElementStyle_BackgroundColor(&view);
    const tova_bool filled = TPageEditor_FillBlockEx(self, block_pix, &view, &ex);
    // Unlocked before the result is tested, so the failing path gives up the view as well.
    TElementStyle_UnlockView(&view);
    // The box style is already stored by now; a failure leaves only the background record as it
    // was.
    if (!filled)
        return tova_false;
    tova_pix ex_ref = block.fExStyle;
    TPageEditor_StoreStyleEx(self, &ex_ref, &ex);
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { r->fExStyle = ex_ref; });
    return tova_true;
}

// Works on the caller's view, which must stay open throughout. Borders, alignment and clear keep
// their stored values, while the padding, the size limits and the white space are read from the
// style again.
void ResetBoxStyle(TPageEditor* self, tova_pix block_pix, const TElementStyleView* view)
{
    const auto block = ReadItem<TEditorBlockItem>(self, block_pix);
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(self, block.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    TPageEditor_ReadFourLengths(view, box.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
    // Height and indent are put back to fixed starting values, not to what the style says.
    box.fHeight = -1;
    box.fTextIndent = 0;
    box.fMaxWidth = TElementStyle_MaxWidth(view, nullptr);
    box.fMinWidth = TElementStyle_MinWidth(view, nullptr);
    box.fMaxHeight = TElementStyle_MaxHeight(view, nullptr);
    box.fMinHeight = TElementStyle_MinHeight(view, nullptr);
    box.fWhiteSpace = TElementStyle_WhiteSpace(view);
    tova_pix ref = block.fBoxStyle;
    TPageEditor_StoreStyleEx(self, &ref, &box);
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { r->fBoxStyle = ref; });
}

}  // namespace

tova_bool TPageEditor_ApplyBlockStyle(TPageEditor* self, tova_pix in_element)
{
    return ApplyBlock(self, in_element, false);
}

tova_bool TPageEditor_ApplyPositionedBlockStyle(TPageEditor* self, tova_pix in_element)
{
    return ApplyBlock(self, in_element, true);
}

tova_bool TPageEditor_ApplyRootBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    const tova_pix block_pix = element.fBox;
    // The root block spans the canvas whatever its style asks for, and has no margins; without a
    // page layout the width is 0.
    const int32_t width = self->fPageLayout ? self->fPageLayout->fCanvasWidth : 0;
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) {
        r->fMarginTop = r->fMarginRight = r->fMarginBottom = r->fMarginLeft = 0;
        r->fContentWidth = width;
    });
    const tova_pix ex_before = ReadItem<TEditorBlockItem>(self, block_pix).fExStyle;
    tova_pix style = element.fComputedStyle;
    TElementStyleView view;
    TElementStyle_LockView(&view, &style, self->fElementStyles);
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(self, ex_before, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    ex.fBack.fBackgroundColor = TElementStyle_BackgroundColor(&view);
    // The root block serves both as the box for the background image and as the block for the
    // offsets.
    const tova_bool filled = TPageEditor_FillBlockExOffsets(self, block_pix, block_pix, &view, &ex);
    TElementStyle_UnlockView(&view);
    if (!filled)
        return tova_false;
    // Reached only after a full fill. On failure the block keeps its old background record, though
    // its width and margins have already been changed.
    tova_pix ex_ref = ex_before;
    TPageEditor_StoreStyleEx(self, &ex_ref, &ex);
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { r->fExStyle = ex_ref; });
    return tova_true;
}

tova_bool TPageEditor_ApplyReplacedBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    const auto inline_item = ReadItem<TEditorInlineItem>(self, element.fBox);
    if (TEditorItem_TypeRecord(inline_item.fHeader.fType)->fID != TOVA_EDITOR_TYPEID_INLINE)
        tovaDebugAssertFailPeer("inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE", __FILE__, __LINE__, nullptr,
                                nullptr);
    // The element's box is an inline item here, so the block is reached by way of its paragraph
    // item: that item's parent is the paragraph, and the paragraph's parent is the block.
    const tova_pix paragraph = TTree_Parent(&self->fTree, inline_item.fParaItem);
    const tova_pix block_pix = paragraph != tova_pix_nil ? TTree_Parent(&self->fTree, paragraph) : tova_pix_nil;
    if (block_pix == tova_pix_nil || TPageEditor_ItemTypeID(self, block_pix) != TOVA_EDITOR_TYPEID_BLOCK) {
        tovaDebugAssertFailPeer("block->fType->fID == TOVA_EDITOR_TYPEID_BLOCK", __FILE__, __LINE__, nullptr,
                                nullptr);
        if (block_pix == tova_pix_nil)
            return tova_false;
    }
    tova_pix style = element.fComputedStyle;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &style, self->fElementStyles);
    TEditorBlockBoxStyle box;
    // Copied from a nil reference and not from the block's own, so nothing of the block's earlier
    // box style is carried over; of the element's style only the clear is added.
    TPageEditor_CopyStyleEx(self, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fClear = TElementStyle_Clear(&view);
    TElementStyle_CloseView(&view);
    // The block's present reference is still the one handed to the store, so that it is this one
    // that gets replaced.
    tova_pix ref = ReadItem<TEditorBlockItem>(self, block_pix).fBoxStyle;
    TPageEditor_StoreStyleEx(self, &ref, &box);
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) {
        r->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH | 0x2;
        // The width of -1 goes together with the automatic-width flag set above it.
        r->fContentWidth = -1;
        r->fMarginTop = r->fMarginRight = r->fMarginBottom = r->fMarginLeft = 0;
        r->fBoxStyle = ref;
    });
    return tova_true;
}

tova_bool TPageEditor_ResetBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    tova_pix style = element.fComputedStyle;
    TElementStyleView view;
    TElementStyle_LockView(&view, &style, self->fElementStyles);
    // Width and margins are read into locals first, so that the edit, during which the item is
    // pinned, only assigns.
    const int32_t width = TPageEditor_StyleWidthPx(&view);
    int32_t margins[4];
    TPageEditor_ReadFourLengths(&view, margins, TOVA_STYLE_NAME_MARGIN_TOP);
    EditItem<TEditorBlockItem>(self, element.fBox, [&](TEditorBlockItem* r) {
        r->fContentWidth = width;
        r->fMarginTop = margins[TOVA_STYLE_TOP];
        r->fMarginRight = margins[TOVA_STYLE_RIGHT];
        r->fMarginBottom = margins[TOVA_STYLE_BOTTOM];
        r->fMarginLeft = margins[TOVA_STYLE_LEFT];
    });
    // Needs the view still locked, since it reads the padding and size limits from it.
    ResetBoxStyle(self, element.fBox, &view);
    TElementStyle_UnlockView(&view);
    return tova_true;
}

// Only the box record is reset; the block item's own width and margins are left alone, which is
// the difference from TPageEditor_ResetBlockStyle.
tova_bool TPageEditor_ResetInlineBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    tova_pix style = element.fComputedStyle;
    TElementStyleView view;
    TElementStyle_LockView(&view, &style, self->fElementStyles);
    ResetBoxStyle(self, element.fBox, &view);
    TElementStyle_UnlockView(&view);
    return tova_true;
}

tova_bool TPageEditor_ResetOuterBlock(TPageEditor* self, tova_pix in_element)
{
    const tova_pix box_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    if (TPageEditor_ItemTypeID(self, box_pix) == TOVA_EDITOR_TYPEID_INLINE)
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(self, box_pix) != TOVA_EDITOR_TYPEID_INLINE", __FILE__,
                                __LINE__, nullptr, nullptr);
    // Climbs to the nearest float base above the box, whose first child is the outer block. The
    // search starts at the parent, so the box itself is never taken for the base.
    tova_pix base = TTree_Parent(&self->fTree, box_pix);
    while (base != tova_pix_nil && TPageEditor_ItemTypeID(self, base) != TOVA_EDITOR_TYPEID_FLOATBASE)
        base = TTree_Parent(&self->fTree, base);
    const tova_pix block = base != tova_pix_nil ? TTree_FirstChild(&self->fTree, base) : tova_pix_nil;
    if (block == tova_pix_nil || TPageEditor_ItemTypeID(self, block) != TOVA_EDITOR_TYPEID_BLOCK) {
        TOVA_ASSERT(block != tova_pix_nil && TPageEditor_ItemTypeID(self, block) == TOVA_EDITOR_TYPEID_BLOCK);
        return tova_false;
    }
    // The outer block gets an automatic width and no margins, whatever the element's style says;
    // its box style record is not touched.
    EditItem<TEditorBlockItem>(self, block, [](TEditorBlockItem* r) {
        r->fContentWidth = -1;
        r->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
        r->fMarginTop = r->fMarginRight = r->fMarginBottom = r->fMarginLeft = 0;
    });
    return tova_true;
}

}  // namespace tova2
