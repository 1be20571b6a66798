// Dynamic restyle: the restyle of one element, the subtree walk that re-applies the
// styles of its boxes by bind type, reading one computed value, and the blink phase.
#include "tova/libwww/layout/tova_editor_dynamic.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/layout/tova_style_change.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
// Nil for an element that has no box; TPageEditor_RestyleElementBox tests for that before it runs
// a step, so the steps below take their box as given.
tova_pix BoxOf(TPageEditor* e, tova_pix element) { return TPageEditor_Read(e, element, &TEditorElement::fBox); }
// A block's text styles live on this inline, not on the block, so steps that restyle text inside a
// block go through it.
tova_pix ContentInline(TPageEditor* e, tova_pix block) { return TPageEditor_Read(e, block, &TEditorBlock::fInline); }

// Borders are compared at the scale they are drawn at.
int32_t BorderScale(TPageEditor* e)
{
    // The magnification counts only while the low bit of fMagFlags is set; otherwise the scale is
    // 256 whatever fMag holds. CompareAndAssign and TPageEditor_ChangeStyle both use this scale,
    // so a border change is judged alike on either path.
    TPageEditorLengthContext context;
    TPageEditor_LengthContext(e, &context);
    return (context.fMagFlags & 0x1) ? context.fMag : 256;
}

// Step 1 of a restyle: the level and bits of the change, then the new
// declared style in the element. Nothing here allocates.
bool CompareAndAssign(TPageEditor* e, tova_pix element, const TElementStyleRef* style, int32_t* out_level,
                      uint32_t* out_bits)
{
    *out_level = TOVA_STYLE_CHANGE_NONE;
    *out_bits = 0;
    // Failing here leaves the element untouched, with the level and bits already set to "no
    // change".
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (!store || TypeOf(e, element) != TOVA_EDITOR_TYPEID_ELEMENT) return false;
    // A nil style pointer stands for reference 0, an element without a declared style, so passing
    // nil clears the style. With 0 on both sides neither comparison below runs and the level stays
    // at none.
    const TElementStyleRef none = 0;
    const TElementStyleRef* next = style ? style : &none;
    // Read before the assignment further down, which overwrites this very field; the comparison
    // would otherwise see the new style on both sides.
    const TElementStyleRef old = TPageEditor_Read(e, element, &TEditorElement::fDeclaredStyle);
    // The comparison is told whether the element is replaced, which is read from its bind type and
    // not from either style.
    const tova_bool replaced = TPageEditor_IsReplacedBindType(TPageEditor_ElementBindType(e, element));
    // The comparison wants a style on its new side; both sides count alike.
    if (*next)
        *out_level = TElementStyle_CompareStyles(&old, next, store, replaced, out_bits, BorderScale(e));
    else if (old)
        *out_level = TElementStyle_CompareStyles(next, &old, store, replaced, out_bits, BorderScale(e));
    tova_bool assigned = tova_false;
    // The edit's callback hands its result out through the captured variable; a failed assignment
    // makes the whole step fail, even though the level and bits have been filled in by then.
    TPageEditor_EditAs<TEditorElement>(
        e, element, [&](TEditorElement* el) { assigned = TElementStyleRef_Assign(&el->fDeclaredStyle, next, store); });
    return assigned != tova_false;
}

void DebugText(TPageEditor* e, const char* text)
{
    // Without a depot, or with no output function set on its printer, the text is dropped
    // silently.
    TPageDepot* depot = e->fPageDepot;
    if (depot && depot->fDebugPrinter.fOutput) depot->fDebugPrinter.fOutput(depot->fDebugPrinter.fUser, text);
}

// View coordinates: the pane redraws them at its next update.
void Invalidate(TPageEditor* e, const TRect* rect)
{
    // Callers may pass an area that was never measured: a zeroed rectangle ends here and redraws
    // nothing.
    if (TRect_IsEmpty(rect)) return;
    // The layout's display callback takes precedence; the pane is told only when there is no such
    // callback, so a rectangle is never reported to both.
    const TPageLayoutDisplay* display = e->fPageLayout ? e->fPageLayout->fDisplay : nullptr;
    if (display && display->fInvalidate)
        display->fInvalidate(display->fUser, rect);
    else if (e->fPane)
        TBrowserPane_InvalidateRect(e->fPane, rect);
}

void InvalidateElement(TPageEditor* e, tova_pix element)
{
    // An element without an area is no error: there is nothing to redraw.
    TRect area{};
    if (TPageEditor_ElementArea(e, element, &area)) Invalidate(e, &area);
}

void UpdateDisplay(TPageEditor* e)
{
    if (e->fPane) TBrowserPane_UpdateDisplay(e->fPane);
}

void UpdateAfterFormat(TPageEditor* e)
{
    if (e->fPageDepot) TPageDepot_UpdateAfterFormat(e->fPageDepot);
}

// ---- Style applications by bind type --------------------------------------------------------

using StepProc = tova_bool (*)(TPageEditor* e, tova_pix element, tova_pix box);

// These wrappers give editor calls that find the box on their own the one signature the table
// needs, which is why the box goes unused.
tova_bool ElementStyle(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ComputeElementStyle(e, element); }
tova_bool FormControlStyle(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_RestyleFormControl(e, element); }
tova_bool RootStyle(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ComputeRootStyle(e, element); }
tova_bool RootBlockEx(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyRootBlockExStyle(e, element); }
tova_bool RootBlockBox(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyRootBlockBoxStyle(e, element); }
// The element's inline style is put on the block's content inline, so the box passed in must be a
// block.
tova_bool BlockContentInline(TPageEditor* e, tova_pix element, tova_pix block)
{
    return TPageEditor_ComputeInlineStyle(e, element, ContentInline(e, block));
}
// A list item's marker is an inline of its own, first in the block's content inline.
tova_bool ListMarker(TPageEditor* e, tova_pix element, tova_pix block)
{
    // A block without a marker counts as done. A step that returns false ends the element's
    // restyle and fails the whole walk, so "nothing to do" has to be reported as true.
    if (!(TPageEditor_Read(e, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HAS_MARKER)) return tova_true;
    tova_pix marker_inline = tova_pix_nil;
    const tova_pix marker = TPageEditor_ListItemMarker(e, block, &marker_inline);
    if (!marker || !marker_inline) return tova_true;
    return TPageEditor_ApplyMarkerStyle(e, element, marker_inline);
}
tova_bool FlowBlockBox(TPageEditor* e, tova_pix element, tova_pix block)
{
    // The box style goes first, and the block box style is not computed when it fails.
    return TPageEditor_ApplyBoxStyle(e, element, TOVA_EDITOR_APPLY_BLOCK, block) &&
                   TPageEditor_ComputeBlockBoxStyle(e, element)
               ? tova_true
               : tova_false;
}
// One function is made for each kind of box, so that the kind is fixed in the table's plain
// function pointers and needs no field in the row.
template <int32_t kKind>
tova_bool BoxStyle(TPageEditor* e, tova_pix element, tova_pix box)
{
    return TPageEditor_ApplyBoxStyle(e, element, kKind, box);
}
// An element bound to an inline; one whose box is a block has that block's root inline, without spacing.
tova_bool OwnInline(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    // The two calls are not interchangeable: an item that is not an inline is handed to the same
    // compute call that BlockContentInline uses.
    if (TypeOf(e, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return TPageEditor_ComputeInlineStyle(e, element, inline_item);
    return TPageEditor_ApplyInlineStyle(e, element, inline_item);
}
tova_bool OwnSpacing(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    // Makes the same test as OwnInline, so rows can list both steps without knowing which sort of
    // item the element is bound to.
    if (TypeOf(e, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return tova_true;
    return TPageEditor_ApplyInlineSpacing(e, element, inline_item);
}
tova_bool ImageStyle(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyImageStyle(e, element); }
// A control's, an inline frame's or an embedded object's own style step; an
// element shown by another item (an object shown as a picture) restyles as an inline.
template <int32_t kItemType>
tova_bool ReplacedStyle(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    // Only an inline has an fContent to read; for another type of item the nil leads to the plain
    // inline path below.
    const tova_pix item = TypeOf(e, inline_item) == TOVA_EDITOR_TYPEID_INLINE
                              ? TPageEditor_Read(e, inline_item, &TEditorInline::fContent)
                              : tova_pix_nil;
    if (!item || TypeOf(e, item) != kItemType) return OwnInline(e, element, inline_item);
    // Chosen when the template is compiled. Any kind other than input and inline frame lands in
    // the last branch, so a new kind in the table needs a branch of its own here.
    if constexpr (kItemType == TOVA_EDITOR_TYPEID_INPUT) return TPageEditor_ApplyInputStyle(e, element);
    else if constexpr (kItemType == TOVA_EDITOR_TYPEID_IFRAME) return TPageEditor_ApplyFrameInlineStyle(e, element);
    else return TPageEditor_ApplyEmbedStyle(e, element);
}
// Formatting places a positioned box when it enters it; a restyle that only repositions it formats nothing.
tova_bool PositionedBox(TPageEditor* e, tova_pix element, tova_pix block)
{
    // Only a block standing directly in a float base is placed; for another parent the step
    // succeeds without doing anything.
    const tova_pix base = Parent(e, block);
    if (TypeOf(e, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_true;
    return TPageEditor_ApplyPositionedBox(e, element, block);
}
tova_bool MarqueeInnerWidth(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyMarqueeInnerWidth(e, element); }
tova_bool MarqueeWidth(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyMarqueeWidth(e, element); }
tova_bool MarqueeOuterBox(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyMarqueeOuterBox(e, element); }
// The depot's marquee takes the marquee's new parameters and limits.
tova_bool DepotMarquee(TPageEditor* e, tova_pix element, tova_pix)
{
    // No record or no depot means there is no running marquee to update, which is no failure. The
    // rows list this step last, after the widths and the outer box have been applied.
    const tova_pix record = TPageEditor_MarqueeRecord(e, element);
    if (record && e->fPageDepot) TPageDepot_UpdateMarquee(e->fPageDepot, record, TOVA_MARQUEE_UPDATE_FORMAT);
    return tova_true;
}
tova_bool CaptionWidth(TPageEditor* e, tova_pix element, tova_pix) { return TPageEditor_ApplyCaptionWidth(e, element); }
// The block of its own that holds a replaced element's inline: its item's paragraph's block.
tova_pix ReplacedBoxBlock(TPageEditor* e, tova_pix inline_item)
{
    // Two steps up from the content: its parent is the paragraph, and that one's parent should be
    // the block. If the item found there is not a block the answer is nil, and the steps that use
    // this function then succeed without a change.
    const tova_pix block = Parent(e, Parent(e, TPageEditor_Read(e, inline_item, &TEditorInline::fContent)));
    return TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK ? block : tova_pix_nil;
}
tova_bool HolderInline(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    const tova_pix block = ReplacedBoxBlock(e, inline_item);
    if (!block) return tova_true;
    // Rows that use this step have no ListMarker step, so a marker in such a block would keep its
    // old style.
    TOVA_ASSERT_MSG(!(TPageEditor_Read(e, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HAS_MARKER),
                    "the block of a replaced element has a list marker");
    return TPageEditor_ComputeInlineStyle(e, element, ContentInline(e, block));
}
tova_bool BlockImage(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    // The image style goes to the surrounding block here, while ImageStyle in the row for bind
    // type 7 works from the element alone.
    const tova_pix block = ReplacedBoxBlock(e, inline_item);
    return block ? TPageEditor_ApplyBoxStyle(e, element, TOVA_EDITOR_APPLY_IMAGE, block) : tova_true;
}
tova_bool CarrierStyle(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    // The same holder block is looked up afresh in each carrier step, so the steps share no state
    // beyond the tree itself.
    const tova_pix block = ReplacedBoxBlock(e, inline_item);
    return block ? TPageEditor_ApplyFloatBaseStyle(e, element, block) : tova_true;
}
tova_bool CarrierPositioned(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    const tova_pix block = ReplacedBoxBlock(e, inline_item);
    // Both conditions must hold: a holder block exists and it stands in a float base. This mirrors
    // PositionedBox, but starts from the element's inline.
    if (!block || TypeOf(e, Parent(e, block)) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_true;
    return TPageEditor_ApplyInlinePositionedBox(e, element, block);
}
tova_bool CarrierWidth(TPageEditor* e, tova_pix element, tova_pix inline_item)
{
    const tova_pix block = ReplacedBoxBlock(e, inline_item);
    return block ? TPageEditor_ApplyFloatBaseWidth(e, element, block) : tova_true;
}
// The block around a table's wrapper (inline, floated and positioned tables).
template <int32_t kKind>
tova_bool OuterBox(TPageEditor* e, tova_pix element, tova_pix wrapper)
{
    // The wrapper's parent is the outer block. In the table rows this step comes before the
    // wrapper's own box style, so the outer box is restyled first.
    const tova_pix outer = Parent(e, wrapper);
    return TypeOf(e, outer) == TOVA_EDITOR_TYPEID_BLOCK ? TPageEditor_ApplyBoxStyle(e, element, kKind, outer) : tova_true;
}

// One row covers the bind types from fFirst to fLast, both included. Slots that are not filled are
// nil; the longest rows use seven of the eight, so one more step fits before the array has to
// grow.
struct RestyleRow {
    uint8_t fFirst;
    uint8_t fLast;
    StepProc fSteps[8];  // nil ends the row
};

// What the tree builder applied when it appended each kind of box, in its
// order. Embedded objects, form controls and inline frames restyle as
// images, with the styles of their own where they have them.
constexpr RestyleRow kRestyleRows[] = {
    {1, 1, {RootStyle, RootBlockEx, BlockContentInline, RootBlockBox}},
    {2, 2, {ElementStyle, FlowBlockBox, BlockContentInline, ListMarker}},
    {3, 3, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_FLOAT>, BlockContentInline, ListMarker}},
    {4, 4, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_POSITIONED>, BlockContentInline, ListMarker, PositionedBox}},
    {5, 5, {ElementStyle, BlockContentInline, BoxStyle<TOVA_EDITOR_APPLY_INLINEBLOCK>}},
    {6, 6, {ElementStyle, OwnInline, OwnSpacing}},
    {7, 7, {ElementStyle, ImageStyle, OwnSpacing}},
    {8, 8, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth, BlockImage}},
    {9, 9, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierPositioned, BlockImage}},
    {10, 10, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth, BlockImage}},
    {11, 11, {ElementStyle, BlockContentInline, BoxStyle<TOVA_EDITOR_APPLY_TABLE>}},
    {12, 12, {ElementStyle, OuterBox<TOVA_EDITOR_APPLY_INLINEBLOCK>, BlockContentInline, BoxStyle<TOVA_EDITOR_APPLY_TABLE>}},
    {13, 13, {ElementStyle, OuterBox<TOVA_EDITOR_APPLY_FLOAT>, BlockContentInline, BoxStyle<TOVA_EDITOR_APPLY_TABLE>}},
    {14, 14, {ElementStyle, OuterBox<TOVA_EDITOR_APPLY_POSITIONED>, BlockContentInline, BoxStyle<TOVA_EDITOR_APPLY_TABLE>}},
    {15, 15, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_CAPTION>, BlockContentInline, CaptionWidth}},
    {16, 17, {ElementStyle}},
    {18, 18, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_CELL>, BlockContentInline}},
    {21, 21, {ElementStyle, ReplacedStyle<TOVA_EDITOR_TYPEID_EMBED>, OwnSpacing}},
    {22, 22, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth}},
    {23, 23, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierPositioned}},
    {24, 24, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth}},
    {25, 25, {FormControlStyle, ReplacedStyle<TOVA_EDITOR_TYPEID_INPUT>, OwnSpacing}},
    {26, 26, {FormControlStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth}},
    {27, 27, {FormControlStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierPositioned}},
    {28, 28, {FormControlStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth}},
    {29, 29, {FormControlStyle, OwnInline, OwnSpacing}},
    {30, 30, {FormControlStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth, BlockImage}},
    {31, 31, {FormControlStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierPositioned, BlockImage}},
    {32, 32, {FormControlStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth, BlockImage}},
    {33, 33, {ElementStyle, ReplacedStyle<TOVA_EDITOR_TYPEID_IFRAME>, OwnSpacing}},
    {34, 34, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth}},
    {35, 35, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierPositioned}},
    {36, 36, {ElementStyle, HolderInline, CarrierStyle, OwnInline, OwnSpacing, CarrierWidth}},
    {37, 37, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_MARQUEE>, BlockContentInline, MarqueeInnerWidth, MarqueeOuterBox, DepotMarquee}},
    {38, 38, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_MARQUEE>, BlockContentInline, MarqueeWidth, MarqueeOuterBox, DepotMarquee}},
    {39, 39, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_SCROLL>, BlockContentInline, MarqueeInnerWidth, MarqueeOuterBox}},
    {40, 40, {ElementStyle, BoxStyle<TOVA_EDITOR_APPLY_LINEBREAK>}},
};

const RestyleRow* RowOf(int32_t bind_type)
{
    // The ranges do not overlap, so the first match is the only one. Type 17 finds the row 16 to
    // 17; types 19 and 20 lie in no range and give nil, which TPageEditor_RestyleElementBox treats
    // as nothing to restyle.
    for (const RestyleRow& row : kRestyleRows)
        if (bind_type >= row.fFirst && bind_type <= row.fLast) return &row;
    return nullptr;
}

// The depot keeps blinking text by document element.
bool StartBlinking(TPageEditor* e, tova_pix element)
{
    // The document node is the key under which the depot files the text; StopBlinking must use the
    // same one to find it again.
    const tova_pix doc = TPageEditor_Read(e, element, &TEditorElement::fDocNode);
    TPageDepot* depot = e->fPageDepot;
    // With no document node, no depot or a depot that has not started, there is nothing to
    // register with, and that counts as success. False is left for a registration that was tried
    // and gave nil.
    if (!doc || !depot || !(depot->fFlag & TOVA_DEPOT_STARTED)) return true;
    return TPageDepot_RegisterTimedText(depot, uintptr_t(doc), element) != tova_pix_nil;
}

void StopBlinking(TPageEditor* e, tova_pix element)
{
    // Has no result: an element without a document node or a depot is passed over, and the restyle
    // goes on.
    const tova_pix doc = TPageEditor_Read(e, element, &TEditorElement::fDocNode);
    if (doc && e->fPageDepot) TPageDepot_SuspendTimedText(e->fPageDepot, uintptr_t(doc));
}

// ---- The dump of a replaced style -------------------------------------------------------------

void Print(TPageEditor* e, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Text is cut at 159 characters plus the NUL, so a long name shortens its line and does not
// overrun the buffer. The declaration above lets the compiler check the arguments against the
// format.
void Print(TPageEditor* e, const char* format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugText(e, text);
}

// A value without a keyword, by its tuple type.
void PrintValue(TPageEditor* e, const TStyleTuple* t)
{
    // Where the value lies depends on the type: single values are in word 0, a pair is in words 1
    // and 2, and a clip rectangle is read edge by edge.
    switch (t->fType) {
    case TOVA_STYLE_TUPLE_INTEGER:
    case TOVA_STYLE_TUPLE_FLOAT:
    case TOVA_STYLE_TUPLE_BITFLAG:
    case TOVA_STYLE_TUPLE_PIX: Print(e, "  fValue       = %d\n", TStyleTuple_Word(t, 0)); break;
    case TOVA_STYLE_TUPLE_COLOR: Print(e, "  fColor       = 0x%06x\n", unsigned(TStyleTuple_Word(t, 0))); break;
    case TOVA_STYLE_TUPLE_STRING:
    case TOVA_STYLE_TUPLE_URL: Print(e, "  fHandle      = %x\n", unsigned(TStyleTuple_Word(t, 0))); break;
    case TOVA_STYLE_TUPLE_SCALARPAIR:
        Print(e, "  fPair        = %d, %d\n", TStyleTuple_Word(t, 1), TStyleTuple_Word(t, 2));
        break;
    case TOVA_STYLE_TUPLE_CLIPRECT:
        Print(e, "  fRect        = %d, %d, %d, %d\n", TStyleTuple_EdgeValue(t, 0), TStyleTuple_EdgeValue(t, 1),
              TStyleTuple_EdgeValue(t, 2), TStyleTuple_EdgeValue(t, 3));
        break;
    // The dump loop stops at the end mark and at types beyond the known range before it calls
    // here, so this is reached by a type within the range that has no case above.
    default: TOVA_ASSERT_MSG(false, "a style value of no known tuple type"); break;
    }
}

}  // namespace

// ---- Restyle of one element -------------------------------------------------------------------

tova_bool TPageEditor_CompareReplaceStyle(TPageEditor* editor, tova_pix element, const TElementStyleRef* new_style,
                                          int32_t* io_level, uint32_t* io_bits, TRect* out_old_area)
{
    // Several calls can share one level and one set of bits, so a caller may replace a number of
    // styles and act once. Both are read as well as written, so they must be set before the first
    // call; on failure they keep their values.
    int32_t level = 0;
    uint32_t bits = 0;
    if (!CompareAndAssign(editor, element, new_style, &level, &bits)) return tova_false;
    // The larger level wins and the bits add up. After a call that found a reposition, a call that
    // finds no change leaves the level at reposition.
    if (level > *io_level) *io_level = level;
    *io_bits |= bits;
    // Tests the gathered level, not this call's own. The area is still the old one, although the
    // new style is assigned, because only the declared style has changed and the boxes are
    // restyled later.
    if (*io_level == TOVA_STYLE_CHANGE_REPOSITION) {
        // A reposition has to redraw the place the box leaves. With nowhere to put that area the
        // change is raised to a reformat, which does not use it.
        if (!out_old_area)
            *io_level = TOVA_STYLE_CHANGE_REFORMAT;
        else
            (void)TPageEditor_ElementArea(editor, element, out_old_area);
    }
    return tova_true;
}

// Compares, assigns and acts in one call, where TPageEditor_CompareReplaceStyle leaves the acting
// to its caller.
tova_bool TPageEditor_ReplaceStyle(TPageEditor* editor, tova_pix doc_element, tova_pix element,
                                   const TElementStyleRef* new_style, tova_bool redraw_now)
{
    int32_t level = 0;
    uint32_t bits = 0;
    if (!CompareAndAssign(editor, element, new_style, &level, &bits)) return tova_false;
    // The new reference is in the element by now even though nothing shows differently, so the
    // call has succeeded and no box needs a restyle.
    if (level == TOVA_STYLE_CHANGE_NONE) return tova_true;

    TRect old_area{};
    // Must be measured before the change is acted on, since that moves the box. Other levels pass
    // an empty area.
    if (level == TOVA_STYLE_CHANGE_REPOSITION) (void)TPageEditor_ElementArea(editor, element, &old_area);
    // Only a negative result is a failure; any other is the level that was acted on, which may
    // differ from the one passed in.
    if (TPageEditor_ActOnStyleChange(editor, doc_element, element, level, bits, &old_area, redraw_now) < 0)
        return tova_false;
    TPageEditor_DumpReplacedStyle(editor, new_style);
    return tova_true;
}

tova_bool TPageEditor_ChangeStyle(TPageEditor* editor, tova_pix doc_element, tova_pix element,
                                  const TStyleTuple* tuple)
{
    // Merges a single tuple into the declared style, while TPageEditor_ReplaceStyle swaps the
    // whole style.
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !tuple || TypeOf(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_false;
    // The writer works on a counted copy of the declared style, so that a
    // failure leaves the element's own style as it was.
    const TElementStyleRef old = TPageEditor_Read(editor, element, &TEditorElement::fDeclaredStyle);
    // Stays 0 when the element has no declared style, so the writer then starts from nothing.
    TElementStyleRef style = 0;
    if (old && !TElementStyleRef_Assign(&style, &old, store)) return tova_false;
    const TElementStyleRef none = 0;
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, store, &style, &none, TOVA_STYLE_ORIGIN_CODE)) {
        // From here on every way out releases this function's own reference, or the style would
        // stay counted in the store.
        TElementStyleRef_Release(&style, store);
        return tova_false;
    }
    // The merge judges the change with the knowledge of whether the box is an inline; an element
    // without a box counts as not inline.
    const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    const tova_bool inline_box = box && TypeOf(editor, box) == TOVA_EDITOR_TYPEID_INLINE ? tova_true : tova_false;
    uint32_t bits = 0;
    // The level and bits come from the merge itself, so no comparison of two whole styles is
    // needed on this path.
    const int32_t level = TStyleWriter_MergeTuple(&writer, tuple, inline_box, &bits, BorderScale(editor));
    // The writer is ended before the style is assigned or released. If ending fails, the element
    // still has its old style, as only the copy was written to.
    if (!TStyleWriter_End(&writer)) {
        TElementStyleRef_Release(&style, store);
        return tova_false;
    }
    // The copy is dropped and the element keeps the reference it had, unlike
    // TPageEditor_ReplaceStyle, which assigns even when nothing changed.
    if (level == TOVA_STYLE_CHANGE_NONE) {
        TElementStyleRef_Release(&style, store);
        return tova_true;
    }
    TRect old_area{};
    // Taken while the boxes still stand where the old style put them.
    if (level == TOVA_STYLE_CHANGE_REPOSITION) (void)TPageEditor_ElementArea(editor, element, &old_area);
    tova_bool assigned = tova_false;
    TPageEditor_EditAs<TEditorElement>(editor, element, [&](TEditorElement* el) {
        assigned = TElementStyleRef_Assign(&el->fDeclaredStyle, &style, store);
    });
    // The element took a reference of its own in the assignment, so the local one is given back
    // whether or not that succeeded.
    TElementStyleRef_Release(&style, store);
    if (!assigned) return tova_false;
    // Passes redraw_now as true, so a redraw or a plain reposition is shown at once.
    return TPageEditor_ActOnStyleChange(editor, doc_element, element, level, bits, &old_area, tova_true,
                                        "ChangeStyle") >= 0
               ? tova_true
               : tova_false;
}

// Returns -1 when the walk fails, otherwise the level acted on. That can differ from the one
// given: a redraw that starts text blinking ends as a reformat, and so does a remake that could
// not be requested.
int32_t TPageEditor_ActOnStyleChange(TPageEditor* editor, tova_pix doc_element, tova_pix element, int32_t level,
                                     uint32_t bits, const TRect* area, tova_bool redraw_now, const char* cause)
{
    // Names the action taken and what caused it: a redraw from TPageEditor_ChangeStyle prints
    // "redraw by ChangeStyle". The text is cut at 63 characters.
    auto acting = [&](const char* how) {
        char text[64];
        snprintf(text, sizeof text, "%s by %s\n", how, cause);
        DebugText(editor, text);
    };
    if (level == TOVA_STYLE_CHANGE_NONE) return level;
    // A copy, because a change of z-order below may put the whole view in its place, and the
    // caller's rectangle must stay as it was.
    TRect old_area = area ? *area : TRect{};
    const uint32_t walk_flag = level == TOVA_STYLE_CHANGE_REDRAW       ? uint32_t(TOVA_EDITOR_RESTYLE_REDRAW)
                               : level == TOVA_STYLE_CHANGE_REPOSITION ? uint32_t(TOVA_EDITOR_RESTYLE_REPOSITION)
                                                                       : 0u;
    // Set only for the length of the walk, so that the style steps can tell from the editor how
    // light the change is. A reformat or remake sets no flag.
    editor->fEditorFlag |= walk_flag;
    uint32_t walked = 0;
    const tova_bool restyled = TPageEditor_RestyleSubtree(editor, element, &walked);
    // Cleared before the result is looked at; otherwise a failed walk would leave the flag set for
    // later, unrelated work.
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_RESTYLE_REDRAW | TOVA_EDITOR_RESTYLE_REPOSITION);
    if (!restyled) return -1;
    // A new stacking order can change what shows outside the element, so the area to redraw
    // becomes the whole view. Heavier levels skip this because their cases below never use the
    // area.
    if ((bits & TOVA_STYLE_CHANGE_ZINDEX) && TPageEditor_RestyleZOrder(editor, element, tova_false) &&
        level <= TOVA_STYLE_CHANGE_REPOSITION && editor->fPageLayout)
        TPageLayout_ViewRect(editor->fPageLayout, &old_area);
    // Text that has just begun to blink needs its bounds bound to the timers, and the reformat
    // case arranges that by clearing TOVA_LAYOUT_TIMERS_BOUND.
    if ((walked & TOVA_EDITOR_RESTYLE_STARTED_BLINKING) && level < TOVA_STYLE_CHANGE_REFORMAT)
        level = TOVA_STYLE_CHANGE_REFORMAT;

    switch (level) {
    case TOVA_STYLE_CHANGE_REDRAW:
        UpdateAfterFormat(editor);
        // For callers that measure the area only for a reposition, this is empty unless the
        // z-order step filled it with the view, and Invalidate ignores an empty rectangle.
        Invalidate(editor, &old_area);
        acting("redraw");
        // With redraw_now the element is redrawn and the pane updated at once. Without it the
        // element's area is invalidated only for an outline repaint, and the pane is not told to
        // update.
        if (redraw_now) {
            InvalidateElement(editor, element);
            UpdateDisplay(editor);
        } else if (bits & TOVA_STYLE_CHANGE_OUTLINE_REPAINT) {
            InvalidateElement(editor, element);
        }
        break;
    case TOVA_STYLE_CHANGE_REPOSITION: {
        TPageLayout* layout = editor->fPageLayout;
        // The canvas size is updated even when there is no layout; the flag is true only if that
        // call reports true and there is a layout whose scroll position and scrollbars can follow.
        const bool canvas = TPageEditor_UpdateCanvasSize(editor) != tova_false && layout;
        if (canvas) {
            (void)TPageEditor_ClampScrollPosition(editor, layout->fScrollX, layout->fScrollY);
            (void)TPageLayout_KeepPosition(layout, tova_false);
        }
        UpdateAfterFormat(editor);
        // With a new canvas size the whole view is invalidated further down, which makes the old
        // area needless.
        if (!canvas) Invalidate(editor, &old_area);
        acting("reposition");
        // No format follows at this level, so the depot's bounds, timers and marquees are brought
        // up to date here. In a reformat that waits until the format is done.
        if (TPageDepot* depot = editor->fPageDepot; depot && (depot->fFlag & TOVA_DEPOT_STARTED)) {
            TPageDepot_UpdateAllBounds(depot);
            TPageDepot_RebindPageTimers(depot);
            TPageDepot_RebindMarquees(depot);
        }
        if (canvas) {
            TPageLayout_UpdateScrollbarsV(layout, tova_true);
            TPageLayout_UpdateScrollbarsH(layout, tova_true);
            TRect view{};
            // Asked for after both scrollbars have been updated, so the rectangle is that of the
            // view as it now stands.
            TPageLayout_ViewRect(layout, &view);
            Invalidate(editor, &view);
            TPageLayout_RefreshVisible(layout);
        } else {
            // The second half of a move: the old area was invalidated above, and this adds the
            // place where the box stands now. For a box moved from x 10 to x 50 both places are
            // redrawn.
            InvalidateElement(editor, element);
            if (redraw_now) UpdateDisplay(editor);
        }
        break;
    }
    case TOVA_STYLE_CHANGE_REMAKE:
        acting("repagemake");
        // If the request is taken, the element is left to the page maker and the level stays at
        // remake. If not, the change falls back to a reformat, and the debug text then shows both
        // actions.
        if (TPageEditor_RequestRemake(editor, doc_element, element)) break;
        level = TOVA_STYLE_CHANGE_REFORMAT;
        [[fallthrough]];
    case TOVA_STYLE_CHANGE_REFORMAT:
        acting("reformat");
        // Works on the items already in the tree: the float base states are reset, then the
        // element's context is marked for formatting. Nothing is drawn here, and redraw_now has no
        // effect at this level.
        TPageEditor_ResetFloatBaseStates(editor, element);
        (void)TPageEditor_InvalidateElementContext(editor, element);
        // Blinking text and marquees take their new bounds once the format is done.
        if (editor->fPageLayout) editor->fPageLayout->fFlags &= ~TOVA_LAYOUT_TIMERS_BOUND;
        break;
    default: TOVA_ASSERT_MSG(false, "a restyle of no known change level"); break;
    }
    // The level may have been raised or lowered on the way, so callers should use this value and
    // not the one they passed.
    return level;
}

tova_bool TPageEditor_RequestRemake(TPageEditor* editor, tova_pix doc_element, tova_pix element)
{
    (void)element;
    // The page maker is reached through the pane and works by document element, which is why the
    // layout item is not used. Without a pane or a maker the answer is false, and the caller
    // reformats instead.
    TPageMaker* maker = editor->fPane ? editor->fPane->fPageMaker : nullptr;
    return maker && TPageMaker_RequestRestyle(maker, doc_element, 0) == TOVA_E_OK ? tova_true : tova_false;
}

// ---- Subtree walk -----------------------------------------------------------------------------

tova_bool TPageEditor_RestyleSubtree(TPageEditor* editor, tova_pix element, uint32_t* out_flags)
{
    // Gathered over the whole walk: one element that starts to blink is enough to set the flag for
    // the subtree.
    uint32_t flags = 0;
    bool failed = false;
    // Element items nest as their elements do; text nodes hold nothing to restyle.
    TPageEditor_WalkDown(editor, element, [&](tova_pix pix) -> int32_t {
        // The callback answers 2 to pass over an item that is not an element, 1 to end the walk
        // after a failure and 0 to go on.
        if (TypeOf(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
        // With an empty mask the call only reads the flags. They must be read before the restyle,
        // as they are the sole record here of whether the element was blinking and shown.
        const uint32_t before = TPageEditor_ElementDecorationFlags(editor, pix, 0, tova_false);
        if (!TPageEditor_RestyleElementBox(editor, pix)) {
            // Nothing is rolled back: elements visited earlier keep their new styles, and the
            // false result tells the caller that the subtree is restyled only in part.
            failed = true;
            return 1;
        }
        constexpr uint32_t kShownBlink = TOVA_EDITOR_TEXTDECOR_BLINK | TOVA_EDITOR_TEXTDECOR_BLINKPHASE;
        // Both bits must have been set before. Text that was in its shown phase stays shown
        // through the restyle; if the new style no longer blinks, the call does nothing.
        if ((before & kShownBlink) == kShownBlink) TPageEditor_KeepBlinkPhase(editor, pix);
        const uint32_t after = TPageEditor_ElementDecorationFlags(editor, pix, 0, tova_false);
        const bool was = (before & TOVA_EDITOR_TEXTDECOR_BLINK) != 0, now = (after & TOVA_EDITOR_TEXTDECOR_BLINK) != 0;
        // Only a change of state reaches the depot. Text that blinked before and still does keeps
        // its registration, so it is not entered a second time.
        if (!was && now) {
            if (!StartBlinking(editor, pix)) {
                failed = true;
                return 1;
            }
            flags |= TOVA_EDITOR_RESTYLE_STARTED_BLINKING;
        } else if (was && !now) {
            StopBlinking(editor, pix);
        }
        return 0;
    });
    // The caller may pass nil if it has no use for the flags. They are written on failure too.
    if (out_flags) *out_flags = flags;
    return failed ? tova_false : tova_true;
}

tova_bool TPageEditor_RestyleElementBox(TPageEditor* editor, tova_pix element)
{
    if (TypeOf(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_true;
    // The bind type chooses the row, and the box is handed to every step in it, so the two must
    // belong together for the steps to find the items they expect.
    const RestyleRow* row = RowOf(TPageEditor_ElementBindType(editor, element));
    const tova_pix box = BoxOf(editor, element);
    // A bind type without a row, or an element without a box, shows nothing that these steps could
    // restyle, and that is success.
    if (!row || !box) return tova_true;
    // The order within a row matters: the element's own style comes first in nearly all of them
    // and the box styles follow. The first step that fails ends the element, and what earlier
    // steps applied remains. Nil slots are skipped.
    for (StepProc step : row->fSteps)
        if (step && !step(editor, element, box)) return tova_false;
    return tova_true;
}

tova_bool TPageEditor_RestyleFormControl(TPageEditor* editor, tova_pix element)
{
    // Rows for form controls reach this through FormControlStyle, which stands where other rows
    // have ElementStyle.
    return TPageEditor_RestyleFormControlWidget(editor, element);
}

// ---- Reading a computed value -----------------------------------------------------------------

void TPageEditor_ClearStyleTuple(TStyleTuple* buffer)
{
    // The name is the caller's question, so it is kept while the rest of the buffer is wiped.
    const uint8_t name = buffer->fName;
    memset(buffer, 0, sizeof(*buffer));
    buffer->fName = name;
    buffer->fEnum = TOVA_STYLE_ENUM_ANON;
}

tova_bool TPageEditor_ReadStyleTuple(const TElementStyleRef* style, TElementStyleStore* store, TStyleTuple* buffer)
{
    // On entry the buffer's fName says which property is wanted; everything else in it is output.
    // The buffer must be a whole TStyleTuple, as all of it is cleared.
    TPageEditor_ClearStyleTuple(buffer);
    bool found = false;
    if (store && style && *style) {
        TStyleReader reader;
        TStyleReader_Lock(&reader, style, store);
        if (const TStyleTuple* t = TStyleReader_FindTuple(&reader, buffer->fName)) {
            // Copies just the bytes this tuple has, so the rest of the buffer stays zero. The copy
            // is made while the reader is locked, because the tuple found belongs to the store.
            memcpy(buffer, t, size_t(TStyleTuple_Size(t)));
            found = true;
        }
        TStyleReader_Unlock(&reader);
    }
    // Marks a property the style does not have. A zero value alone would not tell the caller,
    // since a tuple that was found may hold zero as well.
    if (!found) buffer->fEnum = TOVA_STYLE_ENUM_UNDEFINED;
    return found ? tova_true : tova_false;
}

tova_bool TPageEditor_ReadStyle(TPageEditor* editor, tova_pix element, TStyleTuple* buffer)
{
    // The buffer is filled even on this path, so a caller that ignores the result reads
    // "undefined" and not what was there before.
    if (TypeOf(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) {
        tovaDebugPrintfPeer("TPageEditor_ReadStyle: Not an editor-element.\n");
        TPageEditor_ClearStyleTuple(buffer);
        buffer->fEnum = TOVA_STYLE_ENUM_UNDEFINED;
        return tova_false;
    }
    // Reads the computed style, not the declared one that TPageEditor_ReplaceStyle assigns, so a
    // new declared style shows here only after the element has been restyled.
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    return TPageEditor_ReadStyleTuple(&computed, TPageEditor_StyleStore(editor), buffer);
}

// ---- Blink phase ------------------------------------------------------------------------------

void TPageEditor_SetBlinkPhase(TPageEditor* editor, tova_pix element, uint32_t phase)
{
    // Only the phase bit of the argument counts; other bits are ignored.
    const tova_bool shown = (phase & TOVA_EDITOR_TEXTDECOR_BLINKPHASE) ? tova_true : tova_false;
    TPageEditor_WalkDown(editor, element, [&](tova_pix pix) -> int32_t {
        // Text nodes are passed over; the phase is kept on the elements, and the whole subtree
        // gets the same one.
        if (TypeOf(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
        (void)TPageEditor_ElementDecorationFlags(editor, pix, TOVA_EDITOR_TEXTDECOR_BLINKPHASE, shown);
        return 0;
    });
}

void TPageEditor_KeepBlinkPhase(TPageEditor* editor, tova_pix element)
{
    // Sets the phase for this element alone, and only if it still blinks after the restyle. The
    // subtree walk calls this element by element, so there is no need to go down from here.
    if (TPageEditor_ElementDecorationFlags(editor, element, 0, tova_false) & TOVA_EDITOR_TEXTDECOR_BLINK)
        (void)TPageEditor_ElementDecorationFlags(editor, element, TOVA_EDITOR_TEXTDECOR_BLINKPHASE, tova_true);
}

// ---- Dump -------------------------------------------------------------------------------------

void TPageEditor_DumpReplacedStyle(TPageEditor* editor, const TElementStyleRef* style)
{
    TPageDepot* depot = editor->fPageDepot;
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    // Checked up front so that no style is locked and read when nobody would receive the text.
    if (!depot || !depot->fDebugPrinter.fOutput || !store || !style) return;
    // Printed before the test for 0, so clearing a style leaves a line in the output too.
    Print(editor, "--ReplaceStyle--, %x\n", unsigned(*style));
    if (!*style) return;
    // The printer only formats texts: the style may stay pinned while it runs.
    TStyleReader reader;
    TStyleReader_Lock(&reader, style, store);
    const int32_t length = reader.fStyle ? reader.fStyle->fTupleLength : 0;
    // Offsets are in bytes. A tuple is looked at only if its first four bytes lie within the
    // length; with a length of 12 and a first tuple of 8, the next is tried at 8, and its head
    // just fits.
    for (int32_t at = 0; reader.fTuples && at + 4 <= length;) {
        TStyleTuple t{};
        // The head is copied first because the tuple's full size is worked out from it.
        memcpy(&t, reader.fTuples + at, 4);
        // Ends at the end mark or at a type out of range. This also keeps t.fType a valid index
        // for the table of type names used below.
        if (t.fType == TOVA_STYLE_TUPLE_EOL || t.fType >= TOVA_STYLE_TUPLE_TYPES) break;
        const int32_t size = TStyleTuple_Size(&t);
        // A tuple that claims more than is left ends the dump. In the example above, a second
        // tuple of 8 would reach 16, past 12, and is not read.
        if (at + size > length) break;
        memcpy(&t, reader.fTuples + at, size_t(size));
        Print(editor, " ** %s\n", ElementStyle_NameText(t.fName));
        // A tuple without a keyword carries its value in its words, so it is printed by type; for
        // the others the keyword itself is the value.
        if (t.fEnum == TOVA_STYLE_ENUM_ANON) {
            PrintValue(editor, &t);
        } else {
            Print(editor, "  fType        = %s (%d)\n", cTova_Style_TupleTypeNames[t.fType], t.fType);
            // The keyword's text is looked up only for numbers within the known range; others are
            // printed as bare numbers.
            if (t.fEnum < TOVA_STYLE_ENUM_COUNT)
                Print(editor, "  fEnum        = %s(%d)\n", ElementStyle_EnumText(t.fEnum), t.fEnum);
            else
                Print(editor, "  fEnum        = (%d)\n", t.fEnum);
        }
        at += size;
    }
    TStyleReader_Unlock(&reader);
}
