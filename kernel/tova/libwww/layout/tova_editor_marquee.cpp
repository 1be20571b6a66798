// Marquee boxes for the page depot's timers, and the bounds of blinking text.
#include "tova/libwww/layout/tova_editor_marquee.h"

#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;

// The outer block's page box.
TRect BlockRect(TPageEditor* e, tova_pix block)
{
    // The position call's result is dropped, so these zeros are the corner if it writes nothing.
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(e, block, &x, &y);
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    // A width or height below 0 becomes 0, so the rectangle is never inverted: a block of width -1
    // gives an empty one at the same corner.
    return TRect{x, y, b.fWidth > 0 ? b.fWidth : 0, b.fHeight > 0 ? b.fHeight : 0};
}

}  // namespace

// Climbs from the element's bound box through its parents, BLOCK to FLOATBASE to MARQUEE, and
// gives nil at the first item of another type. An element bound to a plain block therefore fails
// at the float base or the last test.
tova_pix TPageEditor_ElementMarquee(TPageEditor* editor, tova_pix element)
{
    // The editor is tested here for the functions below too: a null one yields nil, and they
    // return before they use it.
    if (!editor || TypeOf(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_pix_nil;
    const tova_pix inner = TPageEditor_ElementBoxPix(editor, element);
    if (TypeOf(editor, inner) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
    const tova_pix base = Parent(editor, inner);
    if (TypeOf(editor, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_pix_nil;
    const tova_pix item = Parent(editor, base);
    return TypeOf(editor, item) == TOVA_EDITOR_TYPEID_MARQUEE ? item : tova_pix_nil;
}

tova_pix TPageEditor_MarqueeRecord(TPageEditor* editor, tova_pix element)
{
    const tova_pix item = TPageEditor_ElementMarquee(editor, element);
    if (!item) return tova_pix_nil;
    // RemoveScrollingBox zeroes this word before it has the depot release the marquee, so a box
    // being taken down no longer leads to its record.
    return tova_pix(TPageEditor_Read(editor, item, &TEditorMarquee::fMarquee).fWords[TOVA_EDITOR_MARQUEE_RECORD]);
}

void TPageEditor_CloseMarqueeOrScroll(TPageEditor* editor, tova_pix element)
{
    const tova_pix record = TPageEditor_MarqueeRecord(editor, element);
    // The record is tested first, since a null editor gives none and the depot test reads through
    // the editor.
    if (record && editor->fPageDepot) TPageDepot_CompleteMarquee(editor->fPageDepot, record);
}

tova_bool TPageEditor_MarqueeBox(TPageEditor* editor, tova_pix element, TPageEditorMarqueeBox* out)
{
    if (!TPageEditor_MarqueeBoxUnplaced(editor, element, out)) return tova_false;
    // Needs the fBlock that the call above filled in; after a false return the rectangle stays
    // empty.
    out->fRect = BlockRect(editor, out->fBlock);
    return tova_true;
}

// Clears the result before any test, so a failed call leaves nothing of an earlier marquee in it.
// The fields are filled only after the whole structure has been checked.
tova_bool TPageEditor_MarqueeBoxUnplaced(TPageEditor* editor, tova_pix element, TPageEditorMarqueeBox* out)
{
    *out = TPageEditorMarqueeBox{};
    const tova_pix item = TPageEditor_ElementMarquee(editor, element);
    if (!item) return tova_false;
    const tova_pix block = Parent(editor, item);
    const tova_pix content = TTree_FirstChild(&editor->fTree, item);
    const tova_pix inner = content ? TTree_FirstChild(&editor->fTree, content) : tova_pix_nil;
    // The climb checked only the way up from the element; the outer block and the first children
    // going down are checked here, before they are copied as those types.
    if (TypeOf(editor, block) != TOVA_EDITOR_TYPEID_BLOCK || TypeOf(editor, content) != TOVA_EDITOR_TYPEID_FLOATBASE ||
        TypeOf(editor, inner) != TOVA_EDITOR_TYPEID_BLOCK)
        return tova_false;
    const TEditorMarqueeRecord m = TPageEditor_Read(editor, item, &TEditorMarquee::fMarquee);
    const TEditorBlock outer = TPageEditor_CopyOf<TEditorBlock>(editor, block);
    const TEditorBlock in = TPageEditor_CopyOf<TEditorBlock>(editor, inner);
    const TEditorFloatBase base = TPageEditor_CopyOf<TEditorFloatBase>(editor, content);
    // The style pointer is used only between Locate and Unlocate, so the four edge sums are taken
    // into locals here.
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, block);
    const int32_t left = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t top = box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + box->fPadding[TOVA_EDITOR_SIDE_TOP];
    const int32_t right = box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
    const int32_t bottom = box->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] + box->fPadding[TOVA_EDITOR_SIDE_BOTTOM];
    TPageEditor_UnlocateBlockBoxStyle(editor, block);
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(editor, block);
    const int32_t visibility = ex->fVisibility;
    TPageEditor_UnlocateBlockExStyle(editor, block);

    out->fItem = item;
    out->fBlock = block;
    out->fContent = content;
    out->fBehaviour = m.fWords[TOVA_EDITOR_MARQUEE_STYLE];
    out->fDirection = m.fWords[TOVA_EDITOR_MARQUEE_DIR];
    out->fLoop = m.fWords[TOVA_EDITOR_MARQUEE_LOOP];
    out->fFlag = m.fWords[TOVA_EDITOR_MARQUEE_FLAG];
    // A marquee made without the page maker's step moves by the class default.
    const int32_t amount = m.fWords[TOVA_EDITOR_MARQUEE_AMOUNT];
    // A stored 0 or negative amount counts as unset: without a class it becomes 6, while a stored
    // 3 stays 3.
    out->fAmount = amount > 0 ? amount : (editor->fClass ? editor->fClass->fMarqueeDefault : 6);
    out->fDelay = m.fWords[TOVA_EDITOR_MARQUEE_SPEED];
    out->fState = m.fWords[TOVA_EDITOR_MARQUEE_DISPLAY];
    // With a width of 240 and edges of 5 and 5 the room is 230; with a width of 8 it would be -2,
    // which becomes 0 below. A block without a width yet gives its specified width, with no edges
    // taken off; the height has no such fallback.
    const int32_t width = outer.fWidth > 0 ? outer.fWidth - left - right : outer.fSpecifiedWidth;
    const int32_t height = outer.fHeight > 0 ? outer.fHeight - top - bottom : 0;
    out->fWidth = width > 0 ? width : 0;
    out->fHeight = height > 0 ? height : 0;
    out->fLeft = left;
    out->fTop = top;
    out->fContentWidth = in.fWidth > 0 ? in.fWidth : 0;
    out->fContentHeight = in.fHeight > 0 ? in.fHeight : 0;
    // This can still be the parked value if TPageEditor_PlaceParkedMarquee has not yet moved the
    // content.
    out->fX = base.fX;
    out->fY = base.fY;
    out->fShown = visibility == TOVA_STYLE_ENUM_VISIBLE ? tova_true : tova_false;
    return tova_true;
}

// The offsets are absolute and both are written, so a caller moving along one axis must pass the
// other's current value.
void TPageEditor_SetMarqueeOffset(TPageEditor* editor, tova_pix content, int32_t x, int32_t y)
{
    if (TypeOf(editor, content) != TOVA_EDITOR_TYPEID_FLOATBASE) return;
    TPageEditor_EditAs<TEditorFloatBase>(editor, content, [&](TEditorFloatBase* f) {
        f->fX = x;
        f->fY = y;
    });
}

void TPageEditor_PlaceParkedMarquee(TPageEditor* editor, tova_pix marquee)
{
    if (TypeOf(editor, marquee) != TOVA_EDITOR_TYPEID_MARQUEE) return;
    const tova_pix outer = Parent(editor, marquee);
    const tova_pix content = TTree_FirstChild(&editor->fTree, marquee);
    if (TypeOf(editor, outer) != TOVA_EDITOR_TYPEID_BLOCK || TypeOf(editor, content) != TOVA_EDITOR_TYPEID_FLOATBASE)
        return;
    // The x offset alone tells parked content. Content already moved keeps its place, so calling
    // this again does not throw a running marquee back to its start.
    if (TPageEditor_Read(editor, content, &TEditorFloatBase::fX) != TOVA_MARQUEE_CONTENT_PARKED_X) return;
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, outer);
    const int32_t left = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t top = box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + box->fPadding[TOVA_EDITOR_SIDE_TOP];
    TPageEditor_UnlocateBlockBoxStyle(editor, outer);
    // These are the same sums that the box reports as fLeft and fTop: a border of 1 and a padding
    // of 4 put the content at 5.
    TPageEditor_SetMarqueeOffset(editor, content, left, top);
}
