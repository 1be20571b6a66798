// Dynamic style changes of a laid-out page. Records are copied out of the
// tree: the style steps allocate, and items move.
#include "tova/libwww/layout/tova_editor_dynamic.h"

#include <cstring>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_table_style.h"
#include "tova/libwww/layout/tova_editor_width.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_format_neighbours.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_style_names.h"

namespace tova2 {

namespace {

// Marks a tuple that was not found: TPageEditor_ReadStyle writes it for an item that is no element
// and tests for it after a fetch, and TPageEditor_ChangeStyle reads it as no present value.
constexpr uint8_t kNoTuple = 159;

// The inline whose decoration word stands for the element, or nil.
tova_pix DecorInline(TPageEditor* self, tova_pix in_element)
{
    if (TPageEditor_ItemTypeID(self, in_element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    // An element may have no box, or a box that is neither an inline nor a block. Both give nil,
    // which TPageEditor_DecorFlags turns into a word of 0. A block answers with its own inline.
    const tova_pix box = TEditorDraw_Read<TEditorElementItem>(self, in_element).fBox;
    if (!box)
        return tova_pix_nil;
    switch (TPageEditor_ItemTypeID(self, box)) {
    case TOVA_EDITOR_TYPEID_INLINE: return box;
    case TOVA_EDITOR_TYPEID_BLOCK: return TEditorDraw_ReadBlock(self, box).fInline;
    default: return tova_pix_nil;
    }
}

}  // namespace

// The caller puts the property's name in inout_buffer->fName first, and the value comes back in
// the same buffer. The answer rests on fEnum alone, so a false return means the rest of the buffer
// holds no value to use.
tova_bool TPageEditor_ReadStyle(TPageEditor* self, tova_pix in_element, TStyleTuple* inout_buffer)
{
    if (TPageEditor_ItemTypeID(self, in_element) == TOVA_EDITOR_TYPEID_ELEMENT) {
        TElementStyle_FetchTuple(TEditorDraw_Read<TEditorElementItem>(self, in_element).fComputedStyle,
                                 self->fElementStyles, inout_buffer);
    } else {
        tovaDebugPrintfPeer("TPageEditor_ReadStyle: Not an editor-element.\n");
        inout_buffer->fEnum = kNoTuple;
    }
    return inout_buffer->fEnum != kNoTuple;
}

// Sets or clears in_bits and returns the word as it stands afterwards, or 0 when the element has
// no inline. Passing 0 bits changes nothing and so serves as a plain read. With word 5, clearing 4
// stores and returns 1; setting 2 stores and returns 7.
uint32_t TPageEditor_DecorFlags(TPageEditor* self, tova_pix in_element, uint32_t in_bits, tova_bool in_set)
{
    const tova_pix inline_pix = DecorInline(self, in_element);
    if (!inline_pix)
        return 0;
    // The item is edited in place, so the pointer holds only up to the unlock. The word is kept in
    // a local so that it can be returned after that.
    auto* item = static_cast<TEditorInlineItem*>(TTree_LockItem(&self->fTree, inline_pix));
    uint32_t word = uint32_t(item->fDisplayStyle[2]);
    word = in_set ? word | in_bits : word & ~in_bits;
    item->fDisplayStyle[2] = int32_t(word);
    TTree_UnlockItem(&self->fTree, inline_pix);
    return word;
}

// Carries the done bit over a restyle, which may write the decoration word anew. in_before is the
// word read before the restyle. The bit goes back only when both bits were set then and blink
// alone is set now; if the new style no longer blinks, nothing is added.
void TPageEditor_KeepBlinkDone(TPageEditor* self, tova_pix in_element, uint32_t in_before)
{
    constexpr uint32_t both = TOVA_EDITOR_DECOR_BLINK | TOVA_EDITOR_DECOR_BLINK_DONE;
    if ((in_before & both) != both)
        return;
    const uint32_t after = TPageEditor_DecorFlags(self, in_element, 0, 1);
    if ((after & both) == TOVA_EDITOR_DECOR_BLINK)
        (void)TPageEditor_DecorFlags(self, in_element, TOVA_EDITOR_DECOR_BLINK_DONE, 1);
}

// Gives in_root and its whole subtree the same done bit. Items that are no elements are passed
// over by TPageEditor_DecorFlags itself, so the walk needs no type test of its own.
void TPageEditor_SetBlinkDone(TPageEditor* self, tova_pix in_root, uint32_t in_flags)
{
    TTree* tree = &self->fTree;
    // Only the done bit of in_flags counts: present it sets the bit throughout the subtree, absent
    // it clears it.
    const tova_bool set = (in_flags & TOVA_EDITOR_DECOR_BLINK_DONE) != 0;
    TTreeTraverse walk{in_root, TOVA_DOWN, 0};
    while (!(walk.fVisited && walk.fPix == in_root && walk.fDirection == TOVA_UP)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (!pix)
            break;
        // Each item is met on the way down and again on the way up; acting on the way down alone
        // handles it once.
        if (direction == TOVA_DOWN)
            (void)TPageEditor_DecorFlags(self, pix, TOVA_EDITOR_DECOR_BLINK_DONE, set);
    }
}

// ---- Restyling ------------------------------------------------------------------------------

namespace {

// Offsets with either of these enums cannot be treated as a plain move in TPageEditor_ChangeStyle,
// since neither states a place of its own.
constexpr uint8_t kEnumAuto = 12, kEnumInherit = 51;
constexpr int32_t kBindRoot = 1;
constexpr int32_t kBindInlineEmbed = 21, kBindFloatEmbed = 22, kBindPositionedEmbed = 23, kBindBlockEmbed = 24;
constexpr int32_t kBindInlineInput = 25, kBindFloatInput = 26, kBindPositionedInput = 27, kBindBlockInput = 28;
constexpr int32_t kBindInlineIFrame = 29, kBindFloatIFrame = 30, kBindPositionedIFrame = 31, kBindBlockIFrame = 32;

bool IsOffsetProperty(uint8_t name)
{
    return name == TOVA_STYLE_NAME_TOP || name == TOVA_STYLE_NAME_RIGHT || name == TOVA_STYLE_NAME_BOTTOM ||
           name == TOVA_STYLE_NAME_LEFT;
}

// The own inline of the block the element's box is, or of the block that
// holds it.
tova_pix OwnBlockInline(TPageEditor* self, tova_pix in_box)
{
    // A box that is not a block, such as the inline of a replaced object, is styled through the
    // block found above it. Nil comes back when there is no such block or when the block has no
    // inline.
    const tova_pix block =
        IsType(self, in_box, TOVA_EDITOR_TYPEID_BLOCK) ? in_box
                                                        : TPageEditor_FindAncestorByType(self, in_box, TOVA_EDITOR_TYPEID_BLOCK);
    return block ? ReadItem<TEditorBlockItem>(self, block).fInline : tova_pix_nil;
}

// The block inline style when there is a block inline to style.
bool BlockInlineStyle(TPageEditor* self, tova_pix element, tova_pix box)
{
    // A missing inline counts as success, so the && chains that call this go on to their next
    // step; only a failed style step stops them.
    const tova_pix inline_pix = OwnBlockInline(self, box);
    return !inline_pix || TPageEditor_ApplyBlockInlineStyle(self, element, inline_pix);
}

// The outcome of the format pass is dropped, so the callers return true once they get here. The
// reason goes to the debug output, which tells which change caused a whole format.
void FormatWholePage(TPageEditor* self, const char* why)
{
    tovaDebugPrintfPeer("ReFormatAll by %s\n", why);
    TEditorFormatRequest request{};
    request.fMode = 0;
    request.fTimeLeft = -1;
    (void)TPageEditor_FormatAll(self, &request);
}

// Does nothing without a pane or for an empty rectangle, so callers need not test for an element
// that takes no room in the view.
void Invalidate(TPageEditor* self, const TRect& rect)
{
    if (self->fPane && !TRect_IsEmpty(&rect))
        TBrowserPane_InvalidateVisible(self->fPane, &rect);
}

void RepaintNow(TPageEditor* self)
{
    if (self->fPane)
        (void)TBrowserPane_RepaintNow(self->fPane);
}

// Kinds 9 to 11, 22 to 24, 26 to 28, 30 to 32: a replaced object in a block
// of its own; the kinds of the middle one of each three are positioned.
bool ReplacedInOwnBlock(TPageEditor* self, tova_pix element, int32_t kind, tova_pix box)
{
    // In each group the steps run in order and the first failure ends them: styles first, then the
    // object's size or layout, then the positioned format, which needs the others done. A kind not
    // listed here succeeds with nothing more applied.
    switch (kind) {
    case TOVA_EDITOR_BIND_FLOATIMAGE:
    case TOVA_EDITOR_BIND_POSITIONEDIMAGE:
    case TOVA_EDITOR_BIND_BLOCKIMAGE:
        if (!BlockInlineStyle(self, element, box) ||
            !TPageEditor_ApplyReplacedBlockStyle(self, element) ||
            !TPageEditor_ApplyInlineImageStyle(self, element, box) || !TPageEditor_FormatImageSize(self, element))
            return false;
        // Float and block images are done at this point and answer true; only the positioned kind
        // goes on to the last step. The three groups below end the same way.
        return kind != TOVA_EDITOR_BIND_POSITIONEDIMAGE || TPageEditor_FormatPositionedReplacedStyle(self, element);
    case kBindFloatEmbed:
    case kBindPositionedEmbed:
    case kBindBlockEmbed:
        if (!BlockInlineStyle(self, element, box) ||
            !TPageEditor_ApplyReplacedBlockStyle(self, element) || !TPageEditor_StyleEmbed(self, element) ||
            !TPageEditor_LayoutEmbed(self, element))
            return false;
        return kind != kBindPositionedEmbed || TPageEditor_FormatPositionedReplacedStyle(self, element);
    case kBindFloatInput:
    case kBindPositionedInput:
    case kBindBlockInput:
        // TPageEditor_RestyleControl has to come first: TPageEditor_RestyleElement does not
        // prepare the style of controls, so the two apply steps after it depend on what it
        // prepares.
        if (!TPageEditor_RestyleControl(self, element) || !TPageEditor_ApplyReplacedBlockStyle(self, element) ||
            !TPageEditor_ApplyInputStyle(self, element) || !TPageEditor_LayoutInput(self, element))
            return false;
        return kind != kBindPositionedInput || TPageEditor_FormatPositionedReplacedStyle(self, element);
    case kBindFloatIFrame:
    case kBindPositionedIFrame:
    case kBindBlockIFrame:
        if (!TPageEditor_ApplyReplacedBlockStyle(self, element) || !TPageEditor_StyleIFrame(self, element) ||
            !TPageEditor_LayoutIFrame(self, element))
            return false;
        return kind != kBindPositionedIFrame || TPageEditor_FormatPositionedReplacedStyle(self, element);
    default: return true;
    }
}

}  // namespace

// Brings one element's items in line with its style: the computed style is made ready first, then
// the bind type picks which apply and format steps carry it into the boxes. The first failing step
// gives false, and the steps already taken are not undone here. Children are not touched;
// TPageEditor_RestyleElements does the subtree.
tova_bool TPageEditor_RestyleElement(TPageEditor* self, tova_pix in_element)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    const int32_t kind = element.fBindType;
    const tova_pix box = element.fBox;
    const bool controls = kind == kBindInlineInput || kind == kBindFloatInput || kind == kBindPositionedInput ||
                          kind == kBindBlockInput;
    // Controls prepare their style themselves; the page root recomputes it.
    if (kind == kBindRoot) {
        if (!TPageEditor_RecomputeElementStyle(self, in_element))
            return tova_false;
    } else if (!controls && !TPageEditor_PrepareElementStyle(self, in_element)) {
        return tova_false;
    }
    bool ok = true;
    switch (kind) {
    case kBindRoot:
        ok = TPageEditor_ApplyRootBlockStyle(self, in_element) &&
             BlockInlineStyle(self, in_element, box);
        // Runs only once the root's block and inline styles are both applied, since it works on
        // the box they have just filled.
        if (ok)
            TPageEditor_MoveBackgroundToCanvas(self, box);
        break;
    case TOVA_EDITOR_BIND_BLOCK:
    case TOVA_EDITOR_BIND_LISTITEM: {
        const tova_pix inline_pix = OwnBlockInline(self, box);
        ok = TPageEditor_ApplyBlockStyle(self, in_element) &&
             (!inline_pix || TPageEditor_ApplyBlockInlineStyle(self, in_element, inline_pix));
        if (ok && kind == TOVA_EDITOR_BIND_LISTITEM && inline_pix) {
            // The first child of the block's own inline is taken as the marker. A list item
            // without an inline or without that child is no failure; it just gets no marker style,
            // and the flow format below still runs.
            const tova_pix marker = TTree_FirstChild(&self->fTree, inline_pix);
            ok = !marker || TPageEditor_ApplyMarkerStyle(self, in_element, marker);
        }
        ok = ok && TPageEditor_FormatFlowBlockStyle(self, in_element);
        break;
    }
    case TOVA_EDITOR_BIND_FLOAT:
        ok = TPageEditor_ApplyBlockStyle(self, in_element) &&
             BlockInlineStyle(self, in_element, box) &&
             TPageEditor_FormatFloatBlockStyle(self, in_element);
        break;
    case TOVA_EDITOR_BIND_POSITIONED:
        ok = TPageEditor_ApplyPositionedBlockStyle(self, in_element) &&
             BlockInlineStyle(self, in_element, box) &&
             TPageEditor_FormatPositionedBlockStyle(self, in_element);
        break;
    case TOVA_EDITOR_BIND_INLINEBLOCK:
        ok = BlockInlineStyle(self, in_element, box) &&
             TPageEditor_ApplyBlockStyle(self, in_element) && TPageEditor_ApplyInlineBlockStyle(self, in_element) &&
             TPageEditor_LayoutInlineBlock(self, in_element) != 0;
        break;
    case TOVA_EDITOR_BIND_INLINE: ok = TPageEditor_ApplyInlineStyle(self, in_element); break;
    case TOVA_EDITOR_BIND_IMAGE:
        ok = TPageEditor_ApplyInlineImageStyle(self, in_element, box) && TPageEditor_FormatImageSize(self, in_element);
        break;
    case TOVA_EDITOR_BIND_TABLE:
    case TOVA_EDITOR_BIND_FLOATTABLE:
    case TOVA_EDITOR_BIND_POSITIONEDTABLE:
        // The three table kinds share the inline and table styles and part only at the format
        // step, which must match the way the table is bound.
        ok = BlockInlineStyle(self, in_element, box) &&
             TPageEditor_ApplyTableStyle(self, in_element) &&
             (kind == TOVA_EDITOR_BIND_TABLE        ? TPageEditor_FormatTableStyle(self, in_element)
              : kind == TOVA_EDITOR_BIND_FLOATTABLE ? TPageEditor_FormatOuterTableStyle(self, in_element)
                                                    : TPageEditor_FormatPositionedTableStyle(self, in_element));
        break;
    case TOVA_EDITOR_BIND_TCAPTION:
        ok = TPageEditor_ApplyCaptionStyle(self, in_element) &&
             BlockInlineStyle(self, in_element, box) &&
             TPageEditor_FormatCaptionStyle(self, in_element);
        break;
    case TOVA_EDITOR_BIND_TCELL:
        ok = TPageEditor_ApplyCellStyle(self, in_element) &&
             BlockInlineStyle(self, in_element, box) &&
             TPageEditor_FormatCellStyle(self, in_element);
        break;
    case kBindInlineEmbed:
        ok = TPageEditor_StyleEmbed(self, in_element) && TPageEditor_LayoutEmbed(self, in_element);
        break;
    case kBindInlineInput:
        ok = TPageEditor_RestyleControl(self, in_element) && TPageEditor_ApplyInputStyle(self, in_element) &&
             TPageEditor_LayoutInput(self, in_element);
        break;
    case kBindInlineIFrame:
        ok = TPageEditor_StyleIFrame(self, in_element) && TPageEditor_LayoutIFrame(self, in_element);
        break;
    case TOVA_EDITOR_BIND_MARQUEE: {
        ok = TPageEditor_ApplyMarqueeStyle(self, in_element) &&
             BlockInlineStyle(self, in_element, box) &&
             TPageEditor_FormatMarqueeStyle(self, in_element);
        // The marquee's depot record is the first word of its MARQUEE item.
        const tova_pix marquee = box ? TTree_Parent(&self->fTree, TTree_Parent(&self->fTree, box)) : tova_pix_nil;
        if (ok && self->fPageDepot && IsType(self, marquee, TOVA_EDITOR_TYPEID_MARQUEE)) {
            const int32_t record = ReadItem<TEditorMarqueeItem>(self, marquee).fWords[0];
            if (record)
                TPageDepot_MarqueeTimerStep(self->fPageDepot, tova_pix(record), TOVA_MARQUEESTEP_COMPUTE);
        }
        break;
    }
    default: ok = ReplacedInOwnBlock(self, in_element, kind, box); break;
    }
    return ok ? tova_true : tova_false;
}

// Restyles in_root and the elements below it, stopping at the first failure with the earlier ones
// already restyled. Items of other types are stepped over but still walked into. A nil root gives
// true with nothing done.
tova_bool TPageEditor_RestyleElements(TPageEditor* self, tova_pix in_root)
{
    TTree* tree = &self->fTree;
    for (tova_pix pix = in_root; pix; pix = NextInSubtree(tree, pix, in_root)) {
        if (TPageEditor_ItemTypeID(self, pix) != TOVA_EDITOR_TYPEID_ELEMENT)
            continue;
        // A read, as no bits are given. It must come before the restyle, for afterwards the old
        // done bit may be gone and TPageEditor_KeepBlinkDone would have nothing to go by.
        const uint32_t before = TPageEditor_DecorFlags(self, pix, 0, 1);
        if (!TPageEditor_RestyleElement(self, pix))
            return tova_false;
        TPageEditor_KeepBlinkDone(self, pix, before);
    }
    return tova_true;
}

tova_bool TPageEditor_RestyleControl(TPageEditor* self, tova_pix in_element)
{
    // A procedure in the preferences takes the place of the default entirely, and its answer is
    // passed on as it is. It must then prepare the element's style too, as
    // TPageEditor_RestyleElement leaves that to it. The cast requires fPref, when set, to point at
    // a TPageEditorRestylePref.
    const auto* pref = static_cast<const TPageEditorRestylePref*>(self->fPref);
    if (pref && pref->fRestyleControlProc)
        return pref->fRestyleControlProc(self, in_element);
    return TPageEditor_RestyleControlDefault(self, in_element);
}

namespace {

// The control's page input behind the element's INPUT item, nil for none.
tova_pix ControlInput(TPageEditor* self, tova_pix element_box)
{
    // Goes from the inline to its paragraph item and from there to the page input, checking the
    // type at each step. An element whose box leads elsewhere gives nil and is then treated as
    // having no control.
    if (!IsType(self, element_box, TOVA_EDITOR_TYPEID_INLINE))
        return tova_pix_nil;
    const tova_pix item = ReadItem<TEditorInlineItem>(self, element_box).fParaItem;
    return IsType(self, item, TOVA_EDITOR_TYPEID_INPUT) ? tova_pix(ReadItem<TEditorInputItem>(self, item).fPageInput)
                                                        : tova_pix_nil;
}

// Gives 0 for a box that is no inline, so that a later comparison with a real font handle finds a
// difference.
uint32_t InlineFont(TPageEditor* self, tova_pix inline_pix)
{
    if (!IsType(self, inline_pix, TOVA_EDITOR_TYPEID_INLINE))
        return 0;
    TEditorInlineStyle style{};
    TPageEditor_CopyStyleEx(self, ReadItem<TEditorInlineItem>(self, inline_pix).fStyle, &style,
                            TOVA_EDITOR_STYLEEX_INLINE);
    return style.fFontHandle;
}

}  // namespace

// Prepares the element's style and then passes on to the live control only what changed in its
// colours and font. Without a depot, a readable input record or a window, the prepared style is
// all there is to do, and that is a success.
tova_bool TPageEditor_RestyleControlDefault(TPageEditor* self, tova_pix in_element)
{
    const tova_pix box = ReadItem<TEditorElementItem>(self, in_element).fBox;
    const tova_pix input = ControlInput(self, box);
    TPageDepot* depot = self->fPageDepot;
    TPageInput record{};
    // The tests run left to right, so the record is read only with a depot and an input at hand.
    // Input types from TOVA_PAGEINPUT_OPTION up are not treated as controls here.
    const bool control = depot && input && TPageDepot_ReadPageInput(depot, input, &record) &&
                         record.uCommon.fInputType < TOVA_PAGEINPUT_OPTION;
    // Taken before the style is prepared, so that it is the font the inline was last styled with.
    // Read later, it might already match the new one and the control would keep its old font.
    const uint32_t old_font = InlineFont(self, box);
    if (!TPageEditor_PrepareElementStyle(self, in_element))
        return tova_false;
    const uintptr_t window = control ? uintptr_t(record.uCommon.fWindow) : 0;
    if (!window)
        return tova_true;
    struct Look {
        uint32_t fFont, fText, fBackground;
    };
    // Only plain values leave the callback, so nothing refers to the view once the read is over.
    const Look look = ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) {
        return Look{TPageEditor_FontOfStyle(self, view), TElementStyle_Color(view),
                    TElementStyle_BackgroundColor(view)};
    });
    TPageInputControlPart& part = record.uControl;
    // The two colours go to the control as a pair even if just one differs. The record takes them
    // only when the pane accepts the change; after a refusal it still holds the old pair, so the
    // next restyle finds the difference and tries again.
    if ((look.fText != part.fTextColor || look.fBackground != part.fBackgroundColor) &&
        TBrowserPane_SetControlProperty(self->fPane, window, TOVA_CONTROL_PROPERTY_COLORS, int32_t(look.fText),
                                        int32_t(look.fBackground))) {
        part.fTextColor = look.fText;
        part.fBackgroundColor = look.fBackground;
        TPageDepot_WritePageInput(depot, input, &record);
    }
    if (look.fFont != old_font &&
        TBrowserPane_SetControlProperty(self->fPane, window, TOVA_CONTROL_PROPERTY_FONT, int32_t(look.fFont), 0)) {
        // The host's description again, with the colours kept and the new font.
        TAWSPageInputSpec host;
        TPageInput_MakeSpec(depot, input, nullptr, &host);
        host.fFont = intptr_t(look.fFont);
        (void)TPageInput_UpdateHostSize(depot, input, &host);
    }
    return tova_true;
}

tova_pix TPageEditor_ParagraphBlockOf(TPageEditor* self, tova_pix in_element)
{
    // Expects an element whose box is an inline, and asserts otherwise. The result is the item two
    // levels above the inline's paragraph item, or nil when the inline has none yet.
    const tova_pix inline_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    if (!IsType(self, inline_pix, TOVA_EDITOR_TYPEID_INLINE)) {
        TOVA_ASSERT_MSG(tova_false, "inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE");
        return tova_pix_nil;
    }
    const tova_pix item = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    TTree* tree = &self->fTree;
    return item ? TTree_Parent(tree, TTree_Parent(tree, item)) : tova_pix_nil;
}

// ---- Replacing and changing ---------------------------------------------------------------

tova_bool TPageEditor_ReplaceStyle(TPageEditor* self, tova_pix in_element, tova_pix in_style, tova_bool in_redraw)
{
    // Without a box there is nothing to restyle: the call succeeds and leaves the element's fStyle
    // as it was.
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    if (!element.fBox)
        return tova_true;
    tova_pix own = element.fStyle;
    // Has to be asked before the assignment, while own still refers to the old style; afterwards
    // the two would no longer differ.
    const bool layout = TElementStyle_LayoutDiffers(own, in_style, self->fElementStyles) != 0;
    if (!TElementStyle_Assign(&own, in_style, self->fElementStyles))
        return tova_false;
    // The assignment works on the local handle, which may have changed. It must be back in the
    // record before the restyle, which reads the element afresh from the tree.
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) { r->fStyle = own; });
    if (!TPageEditor_RestyleElements(self, in_element))
        return tova_false;
    // A layout difference formats the whole page whether or not in_redraw is set. Otherwise
    // in_redraw decides if the element's rectangle is repainted at once; without it the new style
    // is in the items but no repaint is asked for here.
    if (layout) {
        FormatWholePage(self, "ReplaceStyle");
    } else if (in_redraw) {
        TRect rect;
        TPageEditor_ElementViewRect(self, in_element, &rect);
        if (self->fPageDepot)
            TPageDepot_Refresh(self->fPageDepot);
        Invalidate(self, rect);
        RepaintNow(self);
    }
    TPageEditor_DumpStyle(self, in_style, self->fElementStyles);
    return tova_true;
}

// Changes one property of the element's own style and then does the least work that shows it. A
// plain move of an offset repaints the old and new places; another change that affects layout
// formats the whole page; the rest repaints the element where it stands.
tova_bool TPageEditor_ChangeStyle(TPageEditor* self, tova_pix in_element, const TStyleTuple* in_tuple)
{
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    if (!element.fBox)
        return tova_true;
    bool offset_move = false;
    // A move needs an offset with a value of its own both before and after. Left going from one
    // length to another qualifies; left going from auto to a length, or to inherit, does not and
    // falls under the general layout rule.
    if (IsOffsetProperty(in_tuple->fName) && in_tuple->fEnum != kEnumAuto && in_tuple->fEnum != kEnumInherit) {
        TStyleTuple now{};
        now.fName = in_tuple->fName;
        // The present value comes from the computed style, so one set by a style sheet counts as
        // well as the element's own. It must be fetched before the edit and restyle replace it.
        TElementStyle_FetchTuple(element.fComputedStyle, self->fElementStyles, &now);
        offset_move = now.fEnum != kNoTuple && now.fEnum != kEnumAuto;
    }
    TRect before{0, 0, 0, 0};
    // The old place can be had only now, since after the restyle the element reports its new one.
    // Without it the old picture would stay on the screen.
    if (offset_move)
        TPageEditor_ElementViewRect(self, in_element, &before);
    tova_pix own = element.fStyle;
    TElementStyleEdit edit;
    if (!TElementStyle_BeginEdit(&edit, self->fElementStyles, &own, tova_pix_nil))
        return tova_false;
    const bool layout = TElementStyle_ChangeTuple(&edit, in_tuple) != 0;
    // The edit is closed before own is stored, so the record receives the handle as the finished
    // edit leaves it.
    if (!TElementStyle_EndEdit(&edit))
        return tova_false;
    EditItem<TEditorElementItem>(self, in_element, [&](TEditorElementItem* r) { r->fStyle = own; });
    if (!TPageEditor_RestyleElements(self, in_element))
        return tova_false;
    // An offset change may well report a layout difference, but offset_move overrules it and the
    // page is not formatted again.
    if (layout && !offset_move) {
        FormatWholePage(self, "ChangeStyle");
        return tova_true;
    }
    TPageDepot* depot = self->fPageDepot;
    if (depot)
        TPageDepot_Refresh(depot);
    // The element has moved under the pointer's targets, so their bounds are renewed along with
    // the old place being marked for repainting.
    if (offset_move) {
        Invalidate(self, before);
        if (depot)
            TPageDepot_UpdateTargetBounds(depot);
    }
    TRect after;
    TPageEditor_ElementViewRect(self, in_element, &after);
    Invalidate(self, after);
    // One repaint after both rectangles are marked, so the old place is cleared and the new one
    // drawn together.
    RepaintNow(self);
    return tova_true;
}

// ---- Dump --------------------------------------------------------------------------------------

void TPageEditor_DumpStyle(TPageEditor* self, tova_pix in_style, TElementStyleStore* in_store)
{
    // Writes only through the depot's debug procedure; with no depot, no procedure or a nil style
    // it returns before a view is opened.
    const TPageDepot* depot = self->fPageDepot;
    const auto out = depot ? depot->fDebugProc : nullptr;
    if (!out || !in_style)
        return;
    out("--ReplaceStyle--, %x", in_style);
    tova_pix ref = in_style;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &ref, in_store);
    // Byte 1 of each tuple is its type, which gives both the end mark and the size of the step.
    // With sizes 4 and 8 the tuples start at 0 and 4, and the end mark is looked for at 12.
    const auto* bytes = reinterpret_cast<const uint8_t*>(view.fTuples);
    for (int32_t size = 0; bytes && bytes[1] != TOVA_STYLE_TUPLE_EOL; bytes += size) {
        size = TElementStyle_TupleSize(bytes[1]);
        // A size of 0 or less would keep the loop on the same tuple for good. The break leaves
        // only the loop, so the view is still closed below.
        if (size <= 0)
            break;
        // Tuples follow each other by their sizes: copied out, not read in place.
        TStyleTuple tuple{};
        // A short tuple fills the front of the zeroed copy and leaves the rest 0; a longer one is
        // cut to the struct. The step to the next tuple still uses the full size.
        std::memcpy(&tuple, bytes, size_t(size) < sizeof tuple ? size_t(size) : sizeof tuple);
        out(" ** %s", tuple.fName < 89 ? cTova_Style_PropertyNames[tuple.fName] : "");
        // Enums below TOVA_STYLE_ENUM_ANON index the name table, those above are printed as bare
        // numbers, and the anonymous one itself has its value printed by the dictionary. The
        // continue still advances by size.
        if (tuple.fEnum == TOVA_STYLE_ENUM_ANON) {
            TCSSDict_DumpTupleValue(&tuple, out);
            continue;
        }
        out("  fType        = %s (%d)", TCSSDict_TupleTypeName(tuple.fType), tuple.fType);
        if (tuple.fEnum < TOVA_STYLE_ENUM_ANON)
            out("  fEnum        = %s(%d)", cTova_Style_EnumNames[tuple.fEnum], tuple.fEnum);
        else
            out("  fEnum        = (%d)", tuple.fEnum);
    }
    TElementStyle_CloseView(&view);
}

}  // namespace tova2
