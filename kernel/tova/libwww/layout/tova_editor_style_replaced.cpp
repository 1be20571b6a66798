// Layout styles: replaced element sizes, their limits and aspect ratio, and the fit-to-width shrink.
#include "tova/libwww/layout/tova_editor_style_replaced.h"

#include <climits>
#include <initializer_list>

#include "tova/libplate/pltypes.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

constexpr int32_t kLeft = TOVA_EDITOR_SIDE_LEFT, kRight = TOVA_EDITOR_SIDE_RIGHT;
constexpr int32_t kTop = TOVA_EDITOR_SIDE_TOP, kBottom = TOVA_EDITOR_SIDE_BOTTOM;

using editorsteps::Max;
using editorsteps::Min;
using editorsteps::Clamp;

// a × b / c; a zero divisor (an object of no height or width) leaves `a`
// as it is rather than dividing by it.
int32_t Scale(int32_t a, int32_t b, int32_t c) { return c == 0 ? a : WWWUtil_MulDiv(a, b, c); }

TPageEditorReplacedLength Px(int32_t v) { return {v, TOVA_STYLE_UNIT_PX}; }

// The image item's word: the sides its style gives (the low three bits, the
// box's placeholder minimums and both sides given) under the placeholder's
// flags, which the image's depot state decides.
constexpr uint32_t kImageBothSidesGiven = 0x1;
constexpr uint32_t kImageGivenSides = kImageBothSidesGiven | TOVA_IMAGEBOX_MINWIDTH | TOVA_IMAGEBOX_MINHEIGHT;

// The largest side a replaced item takes. Lines and blocks add an item's
// side to their positions in 32 bits; a page asking for a side near the
// integer limit (width="2147483647") would overflow them and lose the whole
// page's drawing. At this bound a hundred such items still fit on one page.
constexpr int32_t kMaxReplacedSide = 1 << 24;

bool IsPercent(const TPageEditorBoxValue& v) { return !v.fAuto && v.fUnit == TOVA_STYLE_UNIT_PERCENT; }

// One size of the description: auto (or none) gives `unset`.
TPageEditorReplacedLength LengthOf(const TPageEditorBoxValue& v, int32_t unset)
{
    if (v.fAuto) return Px(unset);
    if (v.fUnit == TOVA_STYLE_UNIT_PERCENT) return {v.fValue, TOVA_STYLE_UNIT_PERCENT};
    return Px(v.fValue);
}

int32_t Percent(int32_t base, int32_t thousandths) { return TPageEditor_PercentOf(base, thousandths); }

// One axis of the reading: size, minimum and maximum as read, their
// percentages resolved against `base`; without one (base < 0) a size falls
// back to the object's own (measuring) or auto, a minimum to 0 and a maximum
// to none.
void ResolveAxis(TPageEditorReplacedLength* size, TPageEditorReplacedLength* minimum,
                 TPageEditorReplacedLength* maximum, int32_t intrinsic, int32_t base, bool resolve)
{
    const bool known = resolve && base >= 0;
    auto percent = [](const TPageEditorReplacedLength* v) { return v->fUnit == TOVA_STYLE_UNIT_PERCENT; };
    if (percent(size)) *size = Px(known ? Percent(base, size->fValue) : resolve ? -1 : intrinsic);
    if (percent(minimum)) *minimum = Px(known ? Percent(base, minimum->fValue) : 0);
    if (percent(maximum)) *maximum = Px(known ? Percent(base, maximum->fValue) : INT_MAX);
    if (minimum->fValue < 0) minimum->fValue = 0;
    maximum->fValue = Max(maximum->fValue, minimum->fValue);
}

// The CSS sizes into the record; an image's are scaled first (the host's
// hook or the pane's image magnification), its own size with them only when
// it keeps its aspect.
void Read(TPageEditor* e, const TPageEditorBoxDesc* d, int32_t item_type, bool resolve, TPageEditorReplacedSize* s)
{
    const int32_t own_width = s->fIntrinsicWidth, own_height = s->fIntrinsicHeight;
    s->fWidth = LengthOf(d->fSlot[TOVA_EDITOR_BOXDESC_WIDTH], -1);
    s->fMinWidth = LengthOf(d->fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH], 0);
    s->fMaxWidth = LengthOf(d->fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH], INT_MAX);
    s->fHeight = LengthOf(d->fSlot[TOVA_EDITOR_BOXDESC_HEIGHT], -1);
    s->fMinHeight = LengthOf(d->fSlot[TOVA_EDITOR_BOXDESC_MINHEIGHT], 0);
    s->fMaxHeight = LengthOf(d->fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT], INT_MAX);
    // The older handsets size an image by its width and height alone, and
    // the other objects without min-width and max-width.
    if (TPageEditor_OlderLineRule(e, TOVA_EDITOR_OLDER_REPLACED_MINMAX)) {
        s->fMinWidth = Px(0);
        s->fMaxWidth = Px(INT_MAX);
        if (item_type == TOVA_EDITOR_TYPEID_IMAGE) {
            s->fMinHeight = Px(0);
            s->fMaxHeight = Px(INT_MAX);
        }
    }
    if (item_type == TOVA_EDITOR_TYPEID_IMAGE) {
        TPageEditor_ScaleImageSize(e, s);
        if (!s->fKeepAspect) {
            s->fIntrinsicWidth = own_width;
            s->fIntrinsicHeight = own_height;
        }
    }
    ResolveAxis(&s->fWidth, &s->fMinWidth, &s->fMaxWidth, own_width, s->fContainingWidth, resolve);
    ResolveAxis(&s->fHeight, &s->fMinHeight, &s->fMaxHeight, own_height, s->fContainingHeight, resolve);
    // A form control's sizes follow the pane's width and height modes as a block's do.
    if (item_type == TOVA_EDITOR_TYPEID_INPUT) {
        TPageEditor_ApplyWidthMode(TPageEditor_PaneWidthMode(e), &s->fWidth.fValue, &s->fMinWidth.fValue,
                                   &s->fMaxWidth.fValue);
        TPageEditor_ApplyHeightMode(TPageEditor_PaneHeightMode(e), tova_false, &s->fHeight.fValue,
                                    &s->fMinHeight.fValue, &s->fMaxHeight.fValue);
        s->fMaxWidth.fValue = Max(s->fMaxWidth.fValue, s->fMinWidth.fValue);
        s->fMaxHeight.fValue = Max(s->fMaxHeight.fValue, s->fMinHeight.fValue);
    }
}

int32_t ViewWidth(TPageEditor* e) { return e->fPageLayout ? e->fPageLayout->fViewWidth : -1; }

bool FitToWidth(TPageEditor* e) { return e->fPane && (e->fPane->fOptionWords[0] & TOVA_EDITOR_WRAP_FITTOWIDTH); }

// The content width of the block of the nearest table cell above the item, or -1.
int32_t CellContentWidth(TPageEditor* e, tova_pix item)
{
    for (tova_pix p = TTree_Parent(&e->fTree, item); p; p = TTree_Parent(&e->fTree, p)) {
        if (TPageEditor_ItemTypeID(e, p) != TOVA_EDITOR_TYPEID_FLOATBASE) continue;
        if ((TPageEditor_Read(e, p, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) !=
            TOVA_EDITOR_FLOATBASE_ISTABLECELL)
            continue;
        const tova_pix block = TTree_FirstChild(&e->fTree, p);
        if (TPageEditor_ItemTypeID(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return -1;
        const int32_t width = TPageEditor_Read(e, block, &TEditorBlock::fSpecifiedWidth);
        return width >= 0 ? width : -1;
    }
    return -1;
}

// The containing width of an item in a paragraph: its block's content width;
// while that block's width is not known, every float base on the way up
// depends on the view and the view width is taken.
// Every float base above the item depends on the view: it is laid out
// again when the view changes.
void DependOnView(TPageEditor* e, tova_pix item)
{
    for (tova_pix p = TTree_Parent(&e->fTree, item); p; p = TTree_Parent(&e->fTree, p))
        if (TPageEditor_ItemTypeID(e, p) == TOVA_EDITOR_TYPEID_FLOATBASE)
            TPageEditor_EditAs<TEditorFloatBase>(e, p, [](TEditorFloatBase* f) { f->fFlag |= 0x400; });
}

// The block a float's block floats in: the float's block lies in its float
// base, the float base in that block; nil for none.
tova_pix FloatHolder(TPageEditor* e, tova_pix block)
{
    const tova_pix base = TTree_Parent(&e->fTree, block);
    const tova_pix holder =
        TPageEditor_ItemTypeID(e, base) == TOVA_EDITOR_TYPEID_FLOATBASE ? TTree_Parent(&e->fTree, base) : tova_pix_nil;
    return TPageEditor_ItemTypeID(e, holder) == TOVA_EDITOR_TYPEID_BLOCK ? holder : tova_pix_nil;
}

// The width a floated object's percentages take while it is measured: the
// block it floats in, when that width is known; else -1 (its own size
// stands in, as for any measured object). The float shrinks to the measure,
// so an object measured at its own size would make its float that wide.
int32_t FloatedMeasureBase(TPageEditor* e, tova_pix item)
{
    const tova_pix block = TPageEditor_AncestorOfType(e, item, TOVA_EDITOR_TYPEID_BLOCK);
    if (!block) return -1;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    if (!b.fElement || !(b.fBlockType & TOVA_EDITOR_BOX_FLOATMASK) ||
        TPageEditor_EntryBoxOf(b.fBlockType, TPageEditor_ElementBindType(e, b.fElement)) !=
            TPageEditorEntryBox::kCarrierWidth)
        return -1;
    const tova_pix holder = FloatHolder(e, block);
    return holder ? TPageEditor_Read(e, holder, &TEditorBlock::fSpecifiedWidth) : -1;
}

int32_t ContainingWidth(TPageEditor* e, tova_pix item)
{
    tova_pix block = TPageEditor_AncestorOfType(e, item, TOVA_EDITOR_TYPEID_BLOCK);
    // The block of a positioned or floated object is as wide as the object
    // it is sized for: the object's percentages are of the block that
    // contains the box, or the share would feed on itself.
    if (block) {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
        const TPageEditorEntryBox entry =
            b.fElement ? TPageEditor_EntryBoxOf(b.fBlockType, TPageEditor_ElementBindType(e, b.fElement))
                       : TPageEditorEntryBox::kNone;
        if (entry == TPageEditorEntryBox::kPositionedAtomic) {
            int32_t width = 0, height = -1;
            (void)TPageEditor_FloatBaseAvailableSize(e, TTree_Parent(&e->fTree, block), &width, &height);
            return Max(width, 0);
        }
        if (entry == TPageEditorEntryBox::kCarrierWidth && (b.fBlockType & TOVA_EDITOR_BOX_FLOATMASK))
            block = FloatHolder(e, block);
    }
    const int32_t width = block ? TPageEditor_Read(e, block, &TEditorBlock::fSpecifiedWidth) : -1;
    if (width >= 0) return width;
    DependOnView(e, item);
    return ViewWidth(e);
}

// A table cell or caption, or a positioned box, stands between the item
// and the view: its own automatic height is what a percentage would take.
bool HeightOfItsOwnAbove(TPageEditor* e, tova_pix item)
{
    for (tova_pix p = TTree_Parent(&e->fTree, item); p; p = TTree_Parent(&e->fTree, p)) {
        if (TPageEditor_ItemTypeID(e, p) != TOVA_EDITOR_TYPEID_FLOATBASE) continue;
        switch (TPageEditor_Read(e, p, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) {
        case TOVA_EDITOR_FLOATBASE_ISABSOLUTE:
        case TOVA_EDITOR_FLOATBASE_HASFIXEDPOS:
        case TOVA_EDITOR_FLOATBASE_ISTABLECELL:
        case TOVA_EDITOR_FLOATBASE_ISTABLECAPTION: return true;
        default: break;
        }
    }
    return false;
}

// The base of an item's percentage heights: its containing block's height
// (`known`, -1 automatic), a cell's own pixel height or, on an old-style
// page, an ancestor's, as a block's percentages take them; without one the
// view's height in the window's top pane, unless a box of a height of its
// own lies between (a spacer picture of height 100% in a table cell would
// stretch its row to the screen); else none (-1).
int32_t ContainingHeight(TPageEditor* e, tova_pix item, int32_t known)
{
    const tova_pix paragraph = TPageEditor_AncestorOfType(e, item, TOVA_EDITOR_TYPEID_PARAGRAPH);
    const int32_t base = paragraph ? TPageEditor_PercentHeightBase(e, paragraph, known) : known;
    if (base >= 0) return base;
    const TBrowserPane* pane = e->fPane;
    if (!pane || !pane->fWindow || pane->fWindow->fTopPane != pane || !e->fPageLayout || HeightOfItsOwnAbove(e, item))
        return -1;
    DependOnView(e, item);
    return e->fPageLayout->fViewHeight;
}

// Reads the element's computed style; nothing without a style store.
template <typename Read>
void ReadComputedStyle(TPageEditor* e, tova_pix element, Read read)
{
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (!store) return;
    const TElementStyleRef computed = TPageEditor_Read(e, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    read(&reader);
    TStyleReader_Close(&reader);
}

// The handset's spacing limits of the element (all 0 without a style store).
void ElementSpacingLimits(TPageEditor* e, tova_pix element, int32_t out_limits[8])
{
    for (int32_t i = 0; i < 8; ++i) out_limits[i] = 0;
    ReadComputedStyle(e, element, [&](const TStyleReader* r) { TPageEditor_ReadSpacingLimits(r, out_limits); });
}

}  // namespace

void TPageEditor_ReadReplacedSize(TPageEditor* editor, const TPageEditorBoxDesc* desc, int32_t item_type,
                                  TPageEditorReplacedSize* io_size)
{
    Read(editor, desc, item_type, false, io_size);
}

void TPageEditor_ResolveReplacedPercent(TPageEditor* editor, const TPageEditorBoxDesc* desc, tova_pix item,
                                        int32_t item_type, TPageEditorReplacedSize* io_size)
{
    const bool width_percent = IsPercent(desc->fSlot[TOVA_EDITOR_BOXDESC_WIDTH]) ||
                               IsPercent(desc->fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH]) ||
                               IsPercent(desc->fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH]);
    if (io_size->fContainingWidth < 0 && item && (width_percent || item_type == TOVA_EDITOR_TYPEID_IFRAME))
        io_size->fContainingWidth = ContainingWidth(editor, item);
    const bool height_percent = IsPercent(desc->fSlot[TOVA_EDITOR_BOXDESC_HEIGHT]) ||
                                IsPercent(desc->fSlot[TOVA_EDITOR_BOXDESC_MINHEIGHT]) ||
                                IsPercent(desc->fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT]);
    if (item && height_percent) io_size->fContainingHeight = ContainingHeight(editor, item, io_size->fContainingHeight);
    Read(editor, desc, item_type, true, io_size);
}

void TPageEditor_ResolveReplacedSize(TPageEditor* editor, TPageEditorReplacedSize* s)
{
    (void)editor;
    const bool w_auto = s->fWidth.fValue < 0, h_auto = s->fHeight.fValue < 0;
    int32_t w = w_auto ? s->fIntrinsicWidth : s->fWidth.fValue;
    int32_t h = h_auto ? s->fIntrinsicHeight : s->fHeight.fValue;
    const int32_t minw = s->fMinWidth.fValue, maxw = s->fMaxWidth.fValue;
    const int32_t minh = s->fMinHeight.fValue, maxh = s->fMaxHeight.fValue;
    auto clamp_w = [&](int32_t v) { return Max(Min(v, maxw), minw); };
    auto clamp_h = [&](int32_t v) { return Max(Min(v, maxh), minh); };
    // An object of no size has no ratio to keep.
    const bool ratio = s->fKeepAspect && s->fIntrinsicWidth > 0 && s->fIntrinsicHeight > 0;
    if (!ratio || (!w_auto && !h_auto)) {
        w = clamp_w(w);
        h = clamp_h(h);
    } else if (w_auto && h_auto) {
        if (w > maxw) {
            if (h > maxh) {
                const int32_t c = Scale(maxh, w, h);
                if (c < maxw) {
                    w = Max(c, minw);
                    h = maxh;
                } else {
                    h = Max(Scale(maxw, h, w), minh);
                    w = maxw;
                }
            } else if (h < minh) {
                w = maxw;
                h = minh;
            } else {
                h = Max(Scale(maxw, h, w), minh);
                w = maxw;
            }
        } else if (w < minw) {
            if (h < minh) {
                const int32_t c = Scale(minh, w, h);
                if (c < minw) {
                    h = Min(Scale(minw, h, w), maxh);
                    w = minw;
                } else {
                    w = Min(c, maxw);
                    h = minh;
                }
            } else if (h > maxh) {
                w = minw;
                h = maxh;
            } else {
                h = Min(Scale(minw, h, w), maxh);
                w = minw;
            }
        } else if (h > maxh) {
            w = Max(Scale(maxh, w, h), minw);
            h = maxh;
        } else if (h < minh) {
            w = Min(Scale(minh, w, h), maxw);
            h = minh;
        }
    } else if (w_auto) {
        h = clamp_h(h);
        w = clamp_w(Scale(h, s->fIntrinsicWidth, s->fIntrinsicHeight));
    } else {
        w = clamp_w(w);
        h = clamp_h(Scale(w, s->fIntrinsicHeight, s->fIntrinsicWidth));
    }
    s->fWidth = Px(Min(w, kMaxReplacedSide));
    s->fHeight = Px(Min(h, kMaxReplacedSide));
}

void TPageEditor_LimitImageSize(TPageEditorReplacedSize* s, int32_t max_width, int32_t max_height)
{
    int32_t w = s->fWidth.fValue, h = s->fHeight.fValue;
    if (w < 0 || h < 0) return;
    if (max_width > 0 && w > max_width) {
        h = Scale(max_width, h, w);
        w = max_width;
    }
    if (max_height > 0 && h > max_height) {
        w = Scale(max_height, w, h);
        h = max_height;
    }
    s->fWidth = Px(w);
    s->fHeight = Px(h);
}

void TPageEditor_MagnifyReplacedSize(TPageEditor* editor, TPageEditorReplacedSize* s)
{
    const int32_t m = editor->fPageDepot ? editor->fPageDepot->fImageSettings.fMagnification : 256;
    if (m == 256 || m <= 0) return;
    auto magnify = [m](TPageEditorReplacedLength* v) {
        if (v->fUnit == TOVA_STYLE_UNIT_PERCENT || v->fValue <= 0 || v->fValue == INT_MAX) return;
        v->fValue = Max(WWWUtil_MulDiv(v->fValue, m, 256), 1);
    };
    for (TPageEditorReplacedLength* v : {&s->fWidth, &s->fMinWidth, &s->fMaxWidth, &s->fHeight, &s->fMinHeight, &s->fMaxHeight})
        magnify(v);
    for (int32_t* v : {&s->fIntrinsicWidth, &s->fIntrinsicHeight})
        if (*v > 0) *v = Max(WWWUtil_MulDiv(*v, m, 256), 1);
}

void TPageEditor_ScaleImageSize(TPageEditor* editor, TPageEditorReplacedSize* io_size)
{
    if (editor->fClass && editor->fClass->fScaleImageSize) editor->fClass->fScaleImageSize(editor, io_size);
    else TPageEditor_MagnifyReplacedSize(editor, io_size);
}

void TPageEditor_AdjustImageSize(TPageEditor* editor, TPageEditorReplacedSize* io_size)
{
    if (editor->fClass && editor->fClass->fAdjustImageSize) {
        editor->fClass->fAdjustImageSize(editor, io_size);
        return;
    }
    // A depot of no class keeps no limits.
    if (!editor->fPageDepot || !editor->fPageDepot->fClass) return;
    int32_t max_width = -1, max_height = -1;
    TPageDepot_DefaultImageLimits(editor->fPageDepot, &max_width, &max_height);
    TPageEditor_LimitImageSize(io_size, max_width, max_height);
}

tova_bool TPageEditor_FitObjectWidth(TPageEditor* editor, tova_pix item, int32_t item_type, int32_t room,
                                     int32_t* io_width, int32_t* io_height, TEditorInlineStyle* s)
{
    for (int32_t side : {kLeft, kRight})
        if (s->fMargin[side] < 0) s->fMargin[side] = 0;
    const int64_t spacing = int64_t(s->fMargin[kLeft]) + s->fMargin[kRight] + s->fBorderWidth[kLeft] +
                            s->fBorderWidth[kRight] + s->fPadding[kLeft] + s->fPadding[kRight];
    int32_t R = room;
    if (R < 1) R = CellContentWidth(editor, item);
    if (R < 1) R = ViewWidth(editor);
    const int32_t width = Max(*io_width, 0);
    if (R < 1 || int64_t(R) >= int64_t(width) + spacing) return tova_false;
    int32_t fitted = R;
    if (spacing > 0) {
        int32_t borders[4] = {0, s->fBorderWidth[kRight], 0, s->fBorderWidth[kLeft]};
        int32_t paddings[4] = {0, s->fPadding[kRight], 0, s->fPadding[kLeft]};
        int32_t margins[4] = {0, s->fMargin[kRight], 0, s->fMargin[kLeft]};
        fitted = TPageEditor_ShrinkBoxSpacing(editor, R, tova_false, width, INT_MAX, borders, paddings, margins);
        s->fBorderWidth[kLeft] = borders[kLeft];
        s->fBorderWidth[kRight] = borders[kRight];
        s->fPadding[kLeft] = paddings[kLeft];
        s->fPadding[kRight] = paddings[kRight];
        s->fMargin[kLeft] = margins[kLeft];
        s->fMargin[kRight] = margins[kRight];
    }
    // Spacing wider than the room can leave no width at all; never less.
    fitted = Max(fitted, 0);
    // An object of no width has no ratio: its height stays.
    if (item_type == TOVA_EDITOR_TYPEID_EMBED && width > 0 && fitted != width) *io_height = Scale(*io_height, fitted, width);
    const bool changed = fitted != *io_width;
    *io_width = fitted;
    return changed ? tova_true : tova_false;
}

namespace {

// The bind types of a positioned picture and a positioned embed (each
// family: inline, floated, positioned, in a block of its own).
constexpr int32_t kPositionedPictureBind = TOVA_EDITOR_BIND_IMAGE + 2;
constexpr int32_t kPositionedEmbedBind = TOVA_EDITOR_BIND_EMBED + 2;

// Bind types of a replaced item standing in a block of its own in the flow.
bool InFlowBlockBind(int32_t bind)
{
    return bind == 10 || bind == 24 || bind == 28 || bind == 32 || bind == 36;
}

// The frame record's sizing bits as the size step reads them: the frame
// fills its containing block, or takes the whole view width.
constexpr uint32_t kFrameFillsContainingBlock = 0x100;
constexpr uint32_t kFrameTakesViewWidth = 0x200;

// The depot record behind a form control, an embed or an inline frame; nil without one.
tova_pix DepotRecordOf(TPageEditor* e, tova_pix item, int32_t type)
{
    if (!e->fPageDepot) return tova_pix_nil;
    if (type == TOVA_EDITOR_TYPEID_IFRAME) return TPageEditor_Read(e, item, &TEditorIFrame::fPageFrame);
    if (type == TOVA_EDITOR_TYPEID_INPUT || type == TOVA_EDITOR_TYPEID_EMBED)
        return TPageEditor_Read(e, item, &TEditorObject::fDepotObject);
    return tova_pix_nil;
}

// A frame whose pane is not the one being laid out shows in a window of its own.
bool FrameHasOwnPane(TPageEditor* e, const TPageFrame& frame)
{
    return frame.fFramePane && frame.fFramePane != e->fPane;
}

// The element's overflow and text-align tokens, which a host widget is told.
void ControlTokens(TPageEditor* e, tova_pix element, int32_t* out_overflow, int32_t* out_align)
{
    *out_overflow = *out_align = 0;
    ReadComputedStyle(e, element, [&](const TStyleReader* r) {
        *out_overflow = TStyleReader_Overflow(r);
        *out_align = TStyleReader_TextAlign(r);
    });
}

// A form control with a host widget: the widget is asked for the size (it
// may keep another, which then stands), told the element's overflow and
// alignment, and its page input keeps the size.
void HandSizeToWidget(TPageEditor* e, tova_pix input, tova_pix element, int32_t* io_width, int32_t* io_height)
{
    TPageInput record = TPageDepot_ReadInput(e->fPageDepot, input);
    if (!record.fHostWidget || !e->fPane) return;
    TPWSAttribute size{};
    size.fCode = PWS_ATTR_SIZE;
    (void)TBrowserPane_AWSGetControlValue(e->fPane, record.fHostWidget, &size);
    if (size.fValue[0] != *io_width || size.fValue[1] != *io_height) {
        size.fValue[0] = *io_width;
        size.fValue[1] = *io_height;
        (void)TBrowserPane_SetWidgetProperty(e->fPane, record.fHostWidget, &size);
        if (TBrowserPane_AWSGetControlValue(e->fPane, record.fHostWidget, &size)) {
            *io_width = Clamp(size.fValue[0]);
            *io_height = Clamp(size.fValue[1]);
        }
    }
    int32_t overflow = 0, align = 0;
    ControlTokens(e, element, &overflow, &align);
    TPWSAttribute token{};
    token.fCode = PWS_ATTR_OVERFLOW;
    token.fValue[0] = overflow;
    (void)TBrowserPane_SetWidgetProperty(e->fPane, record.fHostWidget, &token);
    token.fCode = PWS_ATTR_ALIGN;
    token.fValue[0] = align;
    (void)TBrowserPane_SetWidgetProperty(e->fPane, record.fHostWidget, &token);
    record.fWidth = *io_width;
    record.fHeight = *io_height;
    TPageDepot_WriteInput(e->fPageDepot, input, record);
}

// The final size, or the measuring one: without the containing block (a
// percentage size is the object's own), without fit-to-width. The final size
// of an inline frame, form control or embed is handed to its window, host
// widget or plug-in instance; `out_changed` (may be nil) tells whether a
// frame's size changed.
tova_bool SizeReplaced(TPageEditor* editor, tova_pix item, int32_t intrinsic_width, int32_t intrinsic_height,
                       tova_bool keep_aspect, int32_t room, bool measuring, tova_bool* out_changed = nullptr)
{
    if (out_changed) *out_changed = tova_false;
    const int32_t type = TPageEditor_ItemTypeID(editor, item);
    const tova_pix inline_item = TPageEditor_Read(editor, item, &TEditorReplaced::fInline);
    const tova_pix element = inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fElement) : tova_pix_nil;
    // An item bound to no element has no style to size it by: it keeps its size.
    if (!element) return tova_true;
    TPageEditorReplacedSize size{};
    const tova_pix record = DepotRecordOf(editor, item, type);
    if (type == TOVA_EDITOR_TYPEID_INPUT && record && (intrinsic_width < 0 || intrinsic_height < 0)) {
        // A control is as large as the host made it; one not measured yet takes the class's size.
        const TPageInput input = TPageDepot_ReadInput(editor->fPageDepot, record);
        if (input.fWidth >= 0 && input.fHeight >= 0) {
            intrinsic_width = input.fWidth;
            intrinsic_height = input.fHeight;
        }
    }
    if (type != TOVA_EDITOR_TYPEID_IMAGE && (intrinsic_width < 0 || intrinsic_height < 0) && editor->fClass) {
        intrinsic_width = editor->fClass->fReplacedWidth;
        intrinsic_height = editor->fClass->fReplacedHeight;
        const TBrowserPane* pane = editor->fPane;
        if (pane && (pane->fOptionWords[0] & 0x1) && pane->fPage.fMagFactor[0] > 0) {
            intrinsic_width = TPageEditor_Magnify(intrinsic_width, pane->fPage.fMagFactor[0]);
            intrinsic_height = TPageEditor_Magnify(intrinsic_height, pane->fPage.fMagFactor[0]);
        }
    }
    size.fIntrinsicWidth = Max(intrinsic_width, 0);
    size.fIntrinsicHeight = Max(intrinsic_height, 0);
    size.fContainingWidth = -1;
    size.fContainingHeight = -1;
    size.fKeepAspect = type == TOVA_EDITOR_TYPEID_IMAGE ? keep_aspect : tova_false;

    TPageEditorBoxDesc desc;
    if (!TPageEditor_ReadElementBoxDescription(editor, element, &desc)) return tova_false;
    if (!measuring) {
        int32_t containing_width = -1;
        (void)TPageEditor_ContainingBlockSize(editor, element, &containing_width, &size.fContainingHeight, nullptr);
    }
    if (measuring) {
        if (const int32_t base = FloatedMeasureBase(editor, item); base >= 0)
            for (const int32_t slot :
                 {TOVA_EDITOR_BOXDESC_WIDTH, TOVA_EDITOR_BOXDESC_MINWIDTH, TOVA_EDITOR_BOXDESC_MAXWIDTH})
                if (TPageEditorBoxValue& v = desc.fSlot[slot]; IsPercent(v)) {
                    v.fValue = Percent(base, v.fValue);
                    v.fUnit = TOVA_STYLE_UNIT_PX;
                }
        TPageEditor_ReadReplacedSize(editor, &desc, type, &size);
    }
    else TPageEditor_ResolveReplacedPercent(editor, &desc, item, type, &size);
    // A picture whose header has not come yet has a size only where the page
    // gives both sides; else it waits, and its line is laid out again once
    // the header tells.
    if (type == TOVA_EDITOR_TYPEID_IMAGE && (intrinsic_width < 0 || intrinsic_height < 0) &&
        (size.fWidth.fValue < 0 || size.fHeight.fValue < 0))
        return tova_true;
    TPageEditor_ResolveReplacedSize(editor, &size);
    if (type == TOVA_EDITOR_TYPEID_IMAGE) TPageEditor_AdjustImageSize(editor, &size);
    int32_t width = size.fWidth.fValue, height = size.fHeight.fValue;
    const bool is_frame = type == TOVA_EDITOR_TYPEID_IFRAME && record;
    TPageFrame frame{};
    int32_t own_width = -1, own_height = -1;  // the record's, written back unchanged
    if (is_frame) {
        frame = TPageDepot_ReadFrame(editor->fPageDepot, record);
        own_width = frame.fFrameWidth;
        own_height = frame.fFrameHeight;
        // The size the frame's own page last asked to grow or shrink to
        // stands for the frame's own.
        if (frame.fGrowWidth >= 0) frame.fFrameWidth = frame.fGrowWidth;
        if (frame.fGrowHeight >= 0) frame.fFrameHeight = frame.fGrowHeight;
        // Its own size stands in for the one its style gave, and keeps to the
        // same largest side.
        frame.fFrameWidth = Min(frame.fFrameWidth, kMaxReplacedSide);
        frame.fFrameHeight = Min(frame.fFrameHeight, kMaxReplacedSide);
        if (FrameHasOwnPane(editor, frame)) {
            if (frame.fFrameWidth >= 0) width = frame.fFrameWidth;
            if (frame.fFrameHeight >= 0) height = frame.fFrameHeight;
            if (frame.fFrameFlag & kFrameTakesViewWidth) width = Max(ViewWidth(editor), 0);
        }
    }

    // Spacing: percentages of the containing width, auto margins none.
    const int32_t containing = measuring                      ? 0
                               : size.fContainingWidth >= 0 ? size.fContainingWidth
                                                            : ContainingWidth(editor, item);
    (void)TPageEditor_ResolveBoxPercentages(&desc, Max(containing, 0), -1);
    // The handset bounds a replaced item's margins and paddings as a block's.
    const uint32_t limit_options = editor->fPane ? editor->fPane->fOptionWords[1] : 0;
    if (limit_options & (TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL | TOVA_EDITOR_OPTION_LIMIT_VERTICAL)) {
        int32_t limits[8];
        ElementSpacingLimits(editor, element, limits);
        TPageEditor_LimitBoxSpacing(limit_options, limits, &desc);
    }
    TEditorInlineStyle s;
    const tova_pix held = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle);
    TPageEditor_CopyStyleEx(editor, held, &s, TOVA_EDITOR_STYLEEX_INLINE);
    const int32_t held_width = held ? s.fAtomicWidth : -1, held_height = held ? s.fAtomicHeight : -1;
    for (int32_t side = 0; side < 4; ++side) {
        const TPageEditorBoxValue margin = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side];
        s.fMargin[side] = margin.fAuto ? 0 : margin.fValue;
        s.fBorderWidth[side] = desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER + side].fValue;
        s.fPadding[side] = desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + side].fValue;
    }
    tova_bool left_auto = tova_false, right_auto = tova_false;
    ReadComputedStyle(editor, element, [&](const TStyleReader* r) {
        int32_t margins[4], left_origin = 0, right_origin = 0;
        TStyleReader_MarginsWithAuto(r, margins, Max(containing, 0), &left_auto, &left_origin, &right_auto, &right_origin);
    });
    if (!measuring && is_frame) {
        // A frame's box may be larger than its CSS size: its own size, the
        // view's width or its containing block's size. The record keeps the
        // CSS size, shrunk as the box is.
        const uint32_t flags = frame.fFrameFlag;
        const int32_t outer_width = frame.fFrameWidth >= 0                          ? frame.fFrameWidth
                                    : (flags & kFrameTakesViewWidth)                ? Max(ViewWidth(editor), 0)
                                    : (flags & kFrameFillsContainingBlock) && size.fContainingWidth >= 0
                                        ? size.fContainingWidth
                                        : width;
        const int32_t outer_height = frame.fFrameHeight >= 0 ? frame.fFrameHeight
                                     : (flags & kFrameFillsContainingBlock) && size.fContainingHeight >= 0
                                         ? size.fContainingHeight
                                         : height;
        int32_t box_width = width, box_height = height;
        if ((outer_width != width || outer_height != height) && FitToWidth(editor)) {
            TEditorInlineStyle resolved = s;
            (void)TPageEditor_FitObjectWidth(editor, item, type, room, &box_width, &box_height, &resolved);
        }
        frame.fBoxWidth = box_width;
        frame.fBoxHeight = box_height;
        width = outer_width;
        height = outer_height;
    }
    // A positioned picture or embed stands out of the flow and keeps its size.
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    const bool positioned =
        type == TOVA_EDITOR_TYPEID_IMAGE ? bind == kPositionedPictureBind : bind == kPositionedEmbedBind;
    if (!measuring && FitToWidth(editor) && !positioned) {
        const int32_t before = width;
        const int64_t spacing = int64_t(Max(s.fMargin[kLeft], 0)) + Max(s.fMargin[kRight], 0) + s.fBorderWidth[kLeft] +
                                s.fBorderWidth[kRight] + s.fPadding[kLeft] + s.fPadding[kRight];
        (void)TPageEditor_FitObjectWidth(editor, item, type, room, &width, &height, &s);
        auto& fit = editor->fImageFit;
        if (type == TOVA_EDITOR_TYPEID_IMAGE && fit.fOn && (fit.fFlag & 0x1) && before > 0 &&
            int64_t(before) + spacing >= fit.fThreshold) {
            // The first picture too wide for the screen: later ones keep to its ratio.
            if (fit.fRatio[0] < 0 || fit.fRatio[1] <= 0) {
                fit.fRatio[0] = width;
                fit.fRatio[1] = before;
            }
            if (const tova_pix base = TPageEditor_AncestorOfType(editor, item, TOVA_EDITOR_TYPEID_FLOATBASE))
                TPageEditor_EditAs<TEditorFloatBase>(editor, base, [](TEditorFloatBase* f) { f->fFlag |= 0x400; });
            height = Scale(height, fit.fRatio[0], fit.fRatio[1]);
            fit.fFlag &= ~0x1u;
        } else if (type == TOVA_EDITOR_TYPEID_IMAGE && size.fKeepAspect && before > 0 && width != before) {
            height = Scale(height, width, before);
        }
    }
    if (!measuring && record) {
        if (type == TOVA_EDITOR_TYPEID_INPUT) {
            HandSizeToWidget(editor, record, element, &width, &height);
        } else if (type == TOVA_EDITOR_TYPEID_EMBED) {
            // Made at a share of the view, the instance takes the box's size.
            TNSPlugin_ResizeEmbed(editor->fPageDepot, record, width, height);
        } else if (is_frame) {
            if (FrameHasOwnPane(editor, frame)) {
                TBrowserPane_AWSResizePane(frame.fFramePane, width, height);
                frame.fFrameFlag &= ~uint32_t(TOVA_PAGEFRAME_FLAG_RESIZE);
            }
            // The frame's page may have told a new size while its pane took this one.
            const TPageFrame now = TPageDepot_ReadFrame(editor->fPageDepot, record);
            frame.fFrameWidth = own_width;
            frame.fFrameHeight = own_height;
            frame.fGrowWidth = now.fGrowWidth;
            frame.fGrowHeight = now.fGrowHeight;
            TPageDepot_WriteFrame(editor->fPageDepot, record, frame);
        }
    }
    // In a block of its own, auto side margins share what the line leaves, as
    // a block's do; after the shrink, which counts them as none. What the line
    // leaves is the band beside the floats at it: shared out of the whole
    // width, the margins would push the object below a float it fits beside.
    if (!measuring && (left_auto || right_auto) && InFlowBlockBind(TPageEditor_ElementBindType(editor, element))) {
        const int64_t used = int64_t(Max(width, 0)) + s.fMargin[kLeft] + s.fMargin[kRight] + s.fBorderWidth[kLeft] +
                             s.fBorderWidth[kRight] + s.fPadding[kLeft] + s.fPadding[kRight];
        // A paragraph not laid out yet has no band, and an object wider than
        // the band goes below the floats, where the whole room is its line:
        // the room given stands in for both (or the object would share no
        // margins before the page's pictures arrive, and some after).
        const int32_t band = TPageEditor_ParagraphRoomAt(editor, tova_pix_nil, item);
        const int32_t line = band > 0 && int64_t(band) >= used ? band : room;
        const int32_t free = line > 0 && int64_t(line) > used ? int32_t(line - used) : 0;
        if (left_auto && right_auto) {
            s.fMargin[kLeft] = free / 2;
            s.fMargin[kRight] = free - free / 2;
        } else if (left_auto) {
            s.fMargin[kLeft] = free;
        } else {
            s.fMargin[kRight] = free;
        }
    }
    if (out_changed && is_frame && (width != held_width || height != held_height)) *out_changed = tova_true;
    s.fAtomicWidth = width;
    s.fAtomicHeight = height;
    s.fLineHeight = s.fAscent =
        Clamp(int64_t(height) + s.fMargin[kTop] + s.fMargin[kBottom] + s.fBorderWidth[kTop] + s.fBorderWidth[kBottom] +
              s.fPadding[kTop] + s.fPadding[kBottom]);
    TPageEditor_ReplacedVerticalAlign(editor, inline_item, TTree_Parent(&editor->fTree, inline_item), &s);
    tova_pix field = held;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s);
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) { i->fInlineStyle = field; });
    return stored;
}

// The natural size of an IMAGE's depot image; false while it is not known,
// and then the size of the placeholder the depot shows in its place. Without
// the placeholder a broken or unsized image would have no box at all and its
// alternative text no room. The item keeps the placeholder's flags for the
// drawing either way: a picture whose header gave its size and whose decode
// then fails shows the broken icon in the box laid out at that size.
bool NaturalSize(TPageEditor* editor, tova_pix image, int32_t* out_width, int32_t* out_height)
{
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix page_image = TPageEditor_Read(editor, image, &TEditorImage::fPageImage);
    if (!depot || !page_image) return false;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    if (!inclusion) return false;
    const TPageInclusionImagePart part = TPageDepot_ImagePart(depot, inclusion);
    const bool known = part.fNaturalWidth > 0 && part.fNaturalHeight > 0;
    const uint32_t placeholder = TPageDepot_ImagePlaceholderSize(depot, page_image, out_width, out_height, tova_true);
    if (known) {
        *out_width = part.fNaturalWidth;
        *out_height = part.fNaturalHeight;
    }
    TPageEditor_EditAs<TEditorImage>(editor, image, [&](TEditorImage* i) {
        i->fWord = int32_t((uint32_t(i->fWord) & kImageGivenSides) | (placeholder & ~kImageGivenSides));
    });
    return known;
}

// The size an IMAGE is laid out from: its natural one, kept in proportion,
// or its placeholder's.
void ImageIntrinsicSize(TPageEditor* editor, tova_pix image, int32_t* out_width, int32_t* out_height,
                        tova_bool* out_keep_aspect)
{
    *out_width = *out_height = -1;
    const bool known = NaturalSize(editor, image, out_width, out_height);
    const bool both_given = uint32_t(TPageEditor_Read(editor, image, &TEditorImage::fWord)) & kImageBothSidesGiven;
    *out_keep_aspect = known || both_given ? tova_true : tova_false;
}

}  // namespace

tova_bool TPageEditor_ApplyReplacedSize(TPageEditor* editor, tova_pix item, int32_t intrinsic_width,
                                        int32_t intrinsic_height, tova_bool keep_aspect, int32_t room)
{
    return SizeReplaced(editor, item, intrinsic_width, intrinsic_height, keep_aspect, room, false);
}

tova_bool TPageEditor_MeasureObjectSize(TPageEditor* editor, tova_pix item, int32_t intrinsic_width,
                                        int32_t intrinsic_height, tova_bool keep_aspect)
{
    return SizeReplaced(editor, item, intrinsic_width, intrinsic_height, keep_aspect, -1, true);
}

tova_bool TPageEditor_ApplyFrameSize(TPageEditor* editor, tova_pix iframe, int32_t room, tova_bool* out_changed)
{
    return SizeReplaced(editor, iframe, -1, -1, tova_false, room, false, out_changed);
}

tova_bool TPageEditor_ApplyImageSize(TPageEditor* editor, tova_pix image, int32_t room)
{
    int32_t w, h;
    tova_bool keep;
    ImageIntrinsicSize(editor, image, &w, &h, &keep);
    // Fitted to the screen, a picture beside floats shrinks to what they leave
    // of its line; one carried by a block of its own has that block's width.
    const tova_pix paragraph = TTree_Parent(&editor->fTree, image);
    const tova_pix block = paragraph ? TTree_Parent(&editor->fTree, paragraph) : tova_pix_nil;
    if (FitToWidth(editor) && TPageEditor_ItemTypeID(editor, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH &&
        TPageEditor_ItemTypeID(editor, block) == TOVA_EDITOR_TYPEID_BLOCK &&
        !(TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_REPEATBOX)) {
        const int32_t beside = TPageEditor_ParagraphRoomAt(editor, block, image);
        if (beside >= 0) room = beside;
    }
    return TPageEditor_ApplyReplacedSize(editor, image, w, h, keep, room);
}

tova_bool TPageEditor_ApplyObjectSize(TPageEditor* editor, tova_pix item, int32_t room)
{
    return SizeReplaced(editor, item, -1, -1, tova_false, room, false);
}

tova_bool TPageEditor_ApplyInputSize(TPageEditor* editor, tova_pix input, int32_t room)
{
    return TPageEditor_ApplyObjectSize(editor, input, room);
}

tova_bool TPageEditor_ApplyEmbedSize(TPageEditor* editor, tova_pix embed, int32_t room)
{
    return TPageEditor_ApplyObjectSize(editor, embed, room);
}

int32_t TPageEditor_ParagraphRoomAt(TPageEditor* editor, tova_pix block, tova_pix item)
{
    tova_pix paragraph = item;
    while (paragraph && TPageEditor_ItemTypeID(editor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        paragraph = TTree_Parent(&editor->fTree, paragraph);
    if (!paragraph) return -1;
    if (!block) block = TTree_Parent(&editor->fTree, paragraph);
    const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(editor, paragraph);
    if (TPageEditor_ItemTypeID(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return p.fWidth;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, block);
    if (b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) return -1;
    // Under float clearing no float narrows a line: the room is the block's content width.
    if (editor->fPane && (editor->fPane->fOptionWords[1] & TOVA_EDITOR_WRAP_FLOATCLEARING)) return p.fWidth;
    // The band the item stands in: its line's, or the paragraph's end before it has a place.
    int32_t y = p.fY;
    const int32_t item_y = item != paragraph ? TPageEditor_Read(editor, item, &TEditorReplaced::fRect).fY : INT_MIN;
    if (item_y != INT_MIN) y = Clamp(int64_t(p.fY) + item_y);
    else if (p.fHeight > 0) y = Clamp(int64_t(p.fY) + p.fHeight);
    if (y < 0) y = 0;
    int32_t left = 0, right = 0;
    TPageEditor_LineInterval(editor, block, y, &left, &right);
    return Min(right - left, Max(p.fWidth, 0));
}

tova_bool TPageEditor_ApplyReplacedStyle(TPageEditor* editor, tova_pix element, int32_t item_type)
{
    const tova_pix inline_item = TPageEditor_ElementBoxPix(editor, element);
    if (!inline_item || TPageEditor_ItemTypeID(editor, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return tova_true;
    const tova_pix item = TPageEditor_Read(editor, inline_item, &TEditorInline::fContent);
    if (!item || TPageEditor_ItemTypeID(editor, item) != item_type) return tova_true;
    if (item_type == TOVA_EDITOR_TYPEID_IMAGE) {
        // The sides the page gives: a box of a given side shows a placeholder
        // only where that side is large enough for one, and a picture given
        // both keeps their proportion before its own size is known.
        TPageEditorBoxDesc desc;
        uint32_t given = 0;
        if (TPageEditor_ReadElementBoxDescription(editor, element, &desc)) {
            const bool width = !desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH].fAuto;
            const bool height = !desc.fSlot[TOVA_EDITOR_BOXDESC_HEIGHT].fAuto;
            given = (width ? TOVA_IMAGEBOX_MINWIDTH : 0u) | (height ? TOVA_IMAGEBOX_MINHEIGHT : 0u) |
                    (width && height ? kImageBothSidesGiven : 0u);
        }
        TPageEditor_EditAs<TEditorImage>(editor, item, [&](TEditorImage* i) {
            i->fWord = int32_t((uint32_t(i->fWord) & ~kImageGivenSides) | given);
        });
    }
    if (!TPageEditor_ApplyInlineStyle(editor, element, inline_item)) return tova_false;
    // An object is all ascent and sets no text: it spaces no letters, draws
    // no lines of its own and carries those of the text around it, with the
    // focus state of its own as well.
    TEditorInlineStyle style;
    tova_pix field = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle);
    TPageEditor_CopyStyleEx(editor, field, &style, TOVA_EDITOR_STYLEEX_INLINE);
    style.fDescent = style.fLetterSpacing = style.fWordSpacing = 0;
    TEditorInlineBoxStyle box;
    tova_pix box_field = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineBoxStyle);
    TPageEditor_CopyStyleEx(editor, box_field, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
    box.fOverlineColor = box.fLineThroughColor = TOVA_STYLE_COLOR_TRANSPARENT;
    const tova_bool stored =
        TPageEditor_StoreStyleEx(editor, &field, &style) && TPageEditor_StoreStyleEx(editor, &box_field, &box);
    const tova_pix parent = TTree_Parent(&editor->fTree, inline_item);
    const uint32_t around = parent && TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_INLINE
                                ? TPageEditor_Read(editor, parent, &TEditorInline::fTextDecor)
                                : 0u;
    constexpr uint32_t kOwnState = TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED;
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) {
        i->fInlineStyle = field;
        i->fInlineBoxStyle = box_field;
        i->fUnderlineColor = TOVA_STYLE_COLOR_TRANSPARENT;
        i->fTextDecor = (around & ~TOVA_EDITOR_TEXTDECOR_BLINKPHASE) | (i->fTextDecor & kOwnState);
    });
    return stored;
}

tova_bool TPageEditor_ApplyImageStyle(TPageEditor* editor, tova_pix element)
{
    return TPageEditor_ApplyReplacedStyle(editor, element, TOVA_EDITOR_TYPEID_IMAGE);
}

tova_bool TPageEditor_ApplyInputStyle(TPageEditor* editor, tova_pix element)
{
    return TPageEditor_ApplyReplacedStyle(editor, element, TOVA_EDITOR_TYPEID_INPUT);
}

tova_bool TPageEditor_ApplyFrameInlineStyle(TPageEditor* editor, tova_pix element)
{
    return TPageEditor_ApplyReplacedStyle(editor, element, TOVA_EDITOR_TYPEID_IFRAME);
}

tova_bool TPageEditor_ApplyEmbedStyle(TPageEditor* editor, tova_pix element)
{
    return TPageEditor_ApplyReplacedStyle(editor, element, TOVA_EDITOR_TYPEID_EMBED);
}

tova_bool TPageEditor_ImageBoxChanges(TPageEditor* editor, tova_pix image, tova_pix paragraph)
{
    const tova_pix inline_item = TPageEditor_Read(editor, image, &TEditorReplaced::fInline);
    if (!inline_item) return tova_false;
    // The room the format walk sizes the paragraph's objects in (its width before the wrap).
    const int32_t room = TPageEditor_ParagraphRoomAt(editor, TTree_Parent(&editor->fTree, paragraph), image);
    TEditorInlineStyle was, now;
    TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle), &was,
                            TOVA_EDITOR_STYLEEX_INLINE);
    if (!TPageEditor_ApplyImageSize(editor, image, room)) return tova_false;
    TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle), &now,
                            TOVA_EDITOR_STYLEEX_INLINE);
    bool same = was.fAtomicWidth == now.fAtomicWidth && was.fAtomicHeight == now.fAtomicHeight &&
                was.fAscent == now.fAscent && was.fLineHeight == now.fLineHeight;
    for (int32_t side = 0; side < 4 && same; ++side)
        same = was.fMargin[side] == now.fMargin[side] && was.fBorderWidth[side] == now.fBorderWidth[side] &&
               was.fPadding[side] == now.fPadding[side];
    return same ? tova_false : tova_true;
}

tova_bool TPageEditor_MeasureInputSize(TPageEditor* editor, tova_pix input)
{
    return TPageEditor_MeasureObjectSize(editor, input, -1, -1, tova_false);
}

tova_bool TPageEditor_MeasureFrameSize(TPageEditor* editor, tova_pix iframe)
{
    return TPageEditor_MeasureObjectSize(editor, iframe, -1, -1, tova_false);
}

tova_bool TPageEditor_MeasureEmbedSize(TPageEditor* editor, tova_pix embed)
{
    return TPageEditor_MeasureObjectSize(editor, embed, -1, -1, tova_false);
}

tova_bool TPageEditor_MeasureImageSize(TPageEditor* editor, tova_pix image)
{
    int32_t w, h;
    tova_bool keep;
    ImageIntrinsicSize(editor, image, &w, &h, &keep);
    return TPageEditor_MeasureObjectSize(editor, image, w, h, keep);
}

namespace {

// An inline element's box opened in the paragraph takes its spacing again:
// its percentages wait for the width of the block its lines are made in.
tova_bool SizeInlineBox(TPageEditor* editor, tova_pix open_mark, bool measuring)
{
    if (!TPageEditor_StyleStore(editor)) return tova_true;
    const tova_pix inline_item = TPageEditor_Read(editor, open_mark, &TEditorOpenInline::fInline);
    const tova_pix element = inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fElement) : tova_pix_nil;
    if (!element || TPageEditor_ElementBoxPix(editor, element) != inline_item) return tova_true;
    return measuring ? TPageEditor_MeasureInlineSpacing(editor, element, inline_item)
                     : TPageEditor_ApplyInlineSpacing(editor, element, inline_item);
}

// Every replaced item of a paragraph, measured or at its final size in
// `room`, and the spacing of the inline boxes it opens.
tova_bool SizeParagraphItems(TPageEditor* editor, tova_pix paragraph, int32_t room, bool measuring,
                             tova_pix from = tova_pix_nil)
{
    tova_pix first = TTree_FirstChild(&editor->fTree, paragraph);
    if (from) {
        first = from;
        while (first && TTree_Parent(&editor->fTree, first) != paragraph) first = TTree_Parent(&editor->fTree, first);
    }
    for (tova_pix c = first; c; c = TTree_Next(&editor->fTree, c)) {
        const int32_t type = TPageEditor_ItemTypeID(editor, c);
        tova_bool ok = tova_true;
        if (type == TOVA_EDITOR_TYPEID_IMAGE)
            ok = measuring ? TPageEditor_MeasureImageSize(editor, c) : TPageEditor_ApplyImageSize(editor, c, room);
        else if (type == TOVA_EDITOR_TYPEID_INPUT && measuring)
            ok = TPageEditor_MeasureInputSize(editor, c);
        else if (type == TOVA_EDITOR_TYPEID_EMBED && measuring)
            ok = TPageEditor_MeasureEmbedSize(editor, c);
        else if (type == TOVA_EDITOR_TYPEID_IFRAME && measuring)
            ok = TPageEditor_MeasureFrameSize(editor, c);
        else if (type == TOVA_EDITOR_TYPEID_INPUT)
            ok = TPageEditor_ApplyInputSize(editor, c, room);
        else if (type == TOVA_EDITOR_TYPEID_EMBED)
            ok = TPageEditor_ApplyEmbedSize(editor, c, room);
        else if (type == TOVA_EDITOR_TYPEID_IFRAME)
            ok = TPageEditor_ApplyFrameSize(editor, c, room, nullptr);
        else if (type == TOVA_EDITOR_TYPEID_OPENINLINE)
            ok = SizeInlineBox(editor, c, measuring);
        if (!ok) return tova_false;
    }
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_MeasureParagraphObjects(TPageEditor* editor, tova_pix paragraph)
{
    return SizeParagraphItems(editor, paragraph, -1, true);
}

tova_bool TPageEditor_ApplyParagraphObjects(TPageEditor* editor, tova_pix paragraph, int32_t room, tova_pix from)
{
    return SizeParagraphItems(editor, paragraph, room, false, from);
}

namespace {

// The INLINEBLOCKMARK that stands for an inline block or inline table in its
// paragraph: the mark of the float base above the element's blocks.
tova_pix InlineBlockMarkOf(TPageEditor* editor, tova_pix element)
{
    for (tova_pix p = TPageEditor_ElementBoxPix(editor, element); p; p = TTree_Parent(&editor->fTree, p)) {
        const int32_t id = TPageEditor_ItemTypeID(editor, p);
        if (id == TOVA_EDITOR_TYPEID_BLOCK) continue;
        if (id != TOVA_EDITOR_TYPEID_FLOATBASE ||
            (TPageEditor_Read(editor, p, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) !=
                TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK)
            return tova_pix_nil;
        const tova_pix mark = TPageEditor_Read(editor, p, &TEditorFloatBase::fMark);
        return mark && TPageEditor_ItemTypeID(editor, mark) == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK ? mark : tova_pix_nil;
    }
    return tova_pix_nil;
}

// The principal block of the mark's float base.
tova_pix MarkBlock(TPageEditor* editor, tova_pix mark)
{
    const tova_pix base = TPageEditor_Read(editor, mark, &TEditorInlineBlockMark::fFloatBase);
    const tova_pix block = base ? TTree_FirstChild(&editor->fTree, base) : tova_pix_nil;
    return block && TPageEditor_ItemTypeID(editor, block) == TOVA_EDITOR_TYPEID_BLOCK ? block : tova_pix_nil;
}

}  // namespace

tova_bool TPageEditor_ApplyInlineBlockMarkStyle(TPageEditor* editor, tova_pix element)
{
    const tova_pix mark = InlineBlockMarkOf(editor, element);
    const tova_pix own = mark ? TPageEditor_Read(editor, mark, &TEditorInlineBlockMark::fInline) : tova_pix_nil;
    const tova_pix block = mark ? MarkBlock(editor, mark) : tova_pix_nil;
    if (!own || !block) return tova_true;
    // The block's own inline carries the element's font and vertical-align;
    // the mark takes them without any spacing of its own: its size is the
    // block's margin box.
    const tova_pix root = TPageEditor_Read(editor, block, &TEditorBlock::fInline);
    TEditorInlineStyle s;
    TPageEditor_CopyStyleEx(editor, root ? TPageEditor_Read(editor, root, &TEditorInline::fInlineStyle) : tova_pix_nil, &s,
                            TOVA_EDITOR_STYLEEX_INLINE);
    const tova_pix held = TPageEditor_Read(editor, own, &TEditorInline::fInlineStyle);
    int32_t atomic_width = -1, atomic_height = -1;
    if (held) {
        const TEditorInlineStyle* kept = TPageEditor_LocateInlineStyle(editor, own);
        atomic_width = kept->fAtomicWidth;
        atomic_height = kept->fAtomicHeight;
        TPageEditor_UnlocateInlineStyle(editor, own);
    }
    for (int32_t side = 0; side < 4; ++side) s.fMargin[side] = s.fBorderWidth[side] = s.fPadding[side] = 0;
    s.fDescent = 0;
    s.fOffsetX = s.fOffsetY = 0;
    s.fAtomicWidth = atomic_width;
    s.fAtomicHeight = atomic_height;
    if (atomic_height >= 0) s.fLineHeight = s.fAscent = atomic_height;
    const tova_pix parent = TTree_Parent(&editor->fTree, own);
    const uint32_t decoration = parent && TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_INLINE
                                    ? TPageEditor_Read(editor, parent, &TEditorInline::fTextDecor)
                                    : 0u;
    tova_pix field = held;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s);
    TPageEditor_EditAs<TEditorInline>(editor, own, [&](TEditorInline* i) {
        i->fInlineStyle = field;
        i->fTextColor = 0;
        i->fUnderlineColor = 0;
        i->fTextDecor = decoration;
    });
    return stored;
}

tova_bool TPageEditor_ApplyInlineBlockMarkSize(TPageEditor* editor, tova_pix element)
{
    const tova_pix mark = InlineBlockMarkOf(editor, element);
    const tova_pix own = mark ? TPageEditor_Read(editor, mark, &TEditorInlineBlockMark::fInline) : tova_pix_nil;
    const tova_pix block = mark ? MarkBlock(editor, mark) : tova_pix_nil;
    if (!own || !block) return tova_true;
    if (!TPageEditor_Read(editor, own, &TEditorInline::fInlineStyle) && !TPageEditor_ApplyInlineBlockMarkStyle(editor, element))
        return tova_false;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, block);
    TEditorInlineStyle s;
    const tova_pix held = TPageEditor_Read(editor, own, &TEditorInline::fInlineStyle);
    TPageEditor_CopyStyleEx(editor, held, &s, TOVA_EDITOR_STYLEEX_INLINE);
    s.fAtomicWidth = Clamp(int64_t(Max(b.fWidth, 0)) + b.fMargin[kLeft] + b.fMargin[kRight]);
    s.fAtomicHeight = Clamp(int64_t(Max(b.fHeight, 0)) + b.fMargin[kTop] + b.fMargin[kBottom]);
    s.fLineHeight = s.fAscent = s.fAtomicHeight;
    TPageEditor_ReplacedVerticalAlign(editor, own, TTree_Parent(&editor->fTree, own), &s);
    tova_pix field = held;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s);
    TPageEditor_EditAs<TEditorInline>(editor, own, [&](TEditorInline* i) { i->fInlineStyle = field; });
    return stored;
}
