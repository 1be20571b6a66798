// Marquee styles: the wap-marquee-* parameters of a MARQUEE item and the
// height of a vertical marquee.
#include "tova/libwww/layout/tova_editor_style_marquee.h"

#include <climits>

#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;

// The MARQUEE that holds a marquee's inner block, or the one its outer block holds.
tova_pix MarqueeOfInner(TPageEditor* e, tova_pix inner)
{
    // Two steps up, because the tree runs item, float base, inner block. An item that is not a
    // MARQUEE gives nil, so callers can try the other kinds in turn.
    const tova_pix item = Parent(e, Parent(e, inner));
    return TypeOf(e, item) == TOVA_EDITOR_TYPEID_MARQUEE ? item : tova_pix_nil;
}

// Looks among the direct children of the block and stops at the first MARQUEE. A nil block gives
// nil, so the result can go straight into TPageEditor_MarqueeIsVertical, which answers false for
// it.
tova_pix MarqueeOfOuter(TPageEditor* e, tova_pix outer)
{
    for (tova_pix c = outer ? TTree_FirstChild(&e->fTree, outer) : tova_pix_nil; c; c = TTree_Next(&e->fTree, c))
        if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_MARQUEE) return c;
    return tova_pix_nil;
}

// The SCROLL that holds a scroll box's inner block.
tova_pix ScrollOfInner(TPageEditor* e, tova_pix inner)
{
    const tova_pix item = Parent(e, Parent(e, inner));
    return TypeOf(e, item) == TOVA_EDITOR_TYPEID_SCROLL ? item : tova_pix_nil;
}

// The MARQUEE or SCROLL item of the element's box and the block around it:
// the element is bound to that block while its content is made, then to the
// inner block. Nil when the element's box is neither.
tova_pix ScrollingItemOf(TPageEditor* e, tova_pix element, tova_pix* out_outer)
{
    const tova_pix box = TPageEditor_ElementBoxPix(e, element);
    // The upward look comes first, for an element already bound to the inner block. The search of
    // the children below serves the time when it is still bound to the outer block.
    tova_pix item = MarqueeOfInner(e, box);
    if (!item) item = ScrollOfInner(e, box);
    if (!item && TypeOf(e, box) == TOVA_EDITOR_TYPEID_BLOCK)
        for (tova_pix c = TTree_FirstChild(&e->fTree, box); c && !item; c = TTree_Next(&e->fTree, c))
            if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_MARQUEE || TypeOf(e, c) == TOVA_EDITOR_TYPEID_SCROLL) item = c;
    const tova_pix outer = Parent(e, item);
    // out_outer is written only when an item is returned, so callers test the result before they
    // use the outer block.
    if (TypeOf(e, outer) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
    *out_outer = outer;
    return item;
}

// The outer block shows the marquee's box (borders, background, clear,
// alignment); the inner one only carries its content, aligned as the outer.
tova_bool SplitBlockStyles(TPageEditor* e, tova_pix element, tova_pix marquee)
{
    // Styles the outer block first and then derives the inner block's records from what was stored
    // there. A missing outer or inner block is no failure: what exists is styled and the result is
    // true.
    const tova_pix outer = Parent(e, marquee);
    const tova_pix base = TTree_FirstChild(&e->fTree, marquee);
    const tova_pix inner = base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
    if (TypeOf(e, outer) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    if (!TPageEditor_ApplyBlockStyle(e, element, outer)) return tova_false;
    TPageEditor_EditAs<TEditorBlock>(e, outer, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_SCROLLING; });
    if (TypeOf(e, inner) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    // Copied after TPageEditor_ApplyBlockStyle, so fBoxStyle and fExStyle here are the handles of
    // the new style. A copy made earlier would hand the inner block the alignment and visibility
    // of the previous one.
    const TEditorBlock o = TPageEditor_CopyOf<TEditorBlock>(e, outer);
    TEditorBlockBoxStyle outer_box, box;
    TPageEditor_CopyStyleEx(e, o.fBoxStyle, &outer_box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    TEditorBlockExStyle outer_ex, ex;
    TPageEditor_CopyStyleEx(e, o.fExStyle, &outer_ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    // The inner block starts from its own records and only the fields set below change, so its
    // height, paddings and limits survive this step. TPageEditor_ApplyMarqueeOuterBox replaces the
    // whole box record later.
    tova_pix box_field = TPageEditor_Read(e, inner, &TEditorBlock::fBoxStyle);
    tova_pix ex_field = TPageEditor_Read(e, inner, &TEditorBlock::fExStyle);
    TPageEditor_CopyStyleEx(e, box_field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    TPageEditor_CopyStyleEx(e, ex_field, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    for (int32_t side = 0; side < 4; ++side) box.fBorderWidth[side] = 0;
    box.fClear = outer_box.fClear;
    box.fTextAlign = outer_box.fTextAlign;
    // The outer block already paints the background; a colour here would paint it a second time
    // over the scrolling content.
    ex.fBack.fColor = TOVA_STYLE_COLOR_TRANSPARENT;
    ex.fVisibility = outer_ex.fVisibility;
    // When the first store fails the second is not tried, and ex_field still holds the handle read
    // above. Both handles are written back either way, and the failure goes to the caller.
    const tova_bool stored = TPageEditor_StoreStyleEx(e, &box_field, &box) && TPageEditor_StoreStyleEx(e, &ex_field, &ex);
    TPageEditor_EditAs<TEditorBlock>(e, inner, [&](TEditorBlock* b) {
        b->fBoxStyle = box_field;
        b->fExStyle = ex_field;
    });
    return stored;
}

}  // namespace

// Splits the styles between the two blocks, then copies the computed marquee values into the words
// of the item's record. The words for the scroll step, the content width and the depot record are
// not touched, so a restyle keeps them.
tova_bool TPageEditor_ApplyMarqueeStyle(TPageEditor* editor, tova_pix element)
{
    // The element is bound to the block around the MARQUEE while its content
    // is made, then to the inner block.
    const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    // A scroll box splits its styles as a marquee does and has no marquee words.
    if (const tova_pix scroll = ScrollOfInner(editor, box)) return SplitBlockStyles(editor, element, scroll);
    // The element may be bound to either block, so both directions are tried: up from the inner
    // block, then down from the outer one.
    tova_pix marquee = MarqueeOfInner(editor, box);
    if (!marquee) marquee = MarqueeOfOuter(editor, box);
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!marquee || !store) return tova_true;
    if (!SplitBlockStyles(editor, element, marquee)) return tova_false;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const int32_t style = TStyleReader_MarqueeStyle(&reader);
    const int32_t dir = TStyleReader_MarqueeDirection(&reader);
    const int32_t loop = TStyleReader_MarqueeLoop(&reader);
    const int32_t speed = TStyleReader_MarqueeSpeed(&reader);
    uint8_t display_origin = 0;
    // display_origin receives where the winning display value came from; the test for a styled
    // marquee below needs it.
    const int32_t display = TStyleReader_DisplayWithFlag(&reader, &display_origin);
    TStyleReader_Close(&reader);
    const TPageDepotClass* depot_class = editor->fPageDepot ? editor->fPageDepot->fClass : nullptr;
    // Both conditions must hold: the depot class asks for styled marquees, and the display value
    // does not come from the default style. Without a page depot or a class the marquee is not
    // styled.
    const bool styled = depot_class && (depot_class->fFlag & TOVA_DEPOTCLASS_FLAG_STYLED_MARQUEES) &&
                        (display_origin & TOVA_STYLE_ORIGINMASK) != TOVA_STYLE_ORIGIN_DEFAULT;
    TPageEditor_EditAs<TEditorMarquee>(editor, marquee, [&](TEditorMarquee* m) {
        // The bit is cleared before it is decided again, so a marquee that loses its style loses
        // the bit too, while the other bits stay: 0x5 becomes 0x4. The same bit is read as
        // TOVA_EDITOR_MARQUEEFLAG_STOP_NATURAL, so setting it also sets what happens after the
        // last loop.
        const int32_t flag = m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_FLAG] & ~TOVA_EDITOR_MARQUEEFLAG_STYLED;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_FLAG] = styled ? flag | TOVA_EDITOR_MARQUEEFLAG_STYLED : flag;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_STYLE] = style;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_DIR] = dir;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_LOOP] = loop;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_SPEED] = speed;
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_DISPLAY] = display;
    });
    return tova_true;
}

tova_bool TPageEditor_MarqueeIsVertical(TPageEditor* editor, tova_pix marquee)
{
    if (TypeOf(editor, marquee) != TOVA_EDITOR_TYPEID_MARQUEE) return tova_false;
    // Reads the word that TPageEditor_ApplyMarqueeStyle stores, so the answer follows a style
    // change only after that step has run.
    const int32_t dir = TPageEditor_Read(editor, marquee, &TEditorMarquee::fMarquee).fWords[TOVA_EDITOR_MARQUEE_DIR];
    return dir == TOVA_STYLE_ENUM_MARQUEE_UP || dir == TOVA_STYLE_ENUM_MARQUEE_DOWN ? tova_true : tova_false;
}

void TPageEditor_ApplyMarqueeHeight(TPageEditor* editor, tova_pix outer_block)
{
    // The older handsets' vertical marquee without a height is as high as its content.
    if (TPageEditor_OlderBoxes(editor, TOVA_EDITORCLASS_BOXES_BLOCKS)) return;
    if (!TPageEditor_MarqueeIsVertical(editor, MarqueeOfOuter(editor, outer_block))) return;
    TEditorBlockBoxStyle box;
    tova_pix field = TPageEditor_Read(editor, outer_block, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // Zero is a height the style gave; only a negative one means automatic.
    if (box.fHeight >= 0) return;
    int32_t height = TOVA_EDITOR_VERTICAL_MARQUEE_HEIGHT;
    // The maximum is applied first and the minimum last, so the minimum wins when they conflict.
    // With a maximum of 120 and no minimum, 200 becomes 120; with a minimum of 300 it becomes 300.
    if (height > box.fMaxHeight) height = box.fMaxHeight;
    if (height < box.fMinHeight) height = box.fMinHeight;
    box.fHeight = height;
    // Without room for the record the marquee keeps the height of its content.
    if (TPageEditor_StoreStyleEx(editor, &field, &box))
        TPageEditor_EditAs<TEditorBlock>(editor, outer_block, [&](TEditorBlock* b) { b->fBoxStyle = field; });
}

// Solves the outer block in the flow. It must run before TPageEditor_ApplyMarqueeOuterBox, which
// takes the inner block's width from the outer block's fSpecifiedWidth.
tova_bool TPageEditor_ApplyMarqueeInnerWidth(TPageEditor* editor, tova_pix element)
{
    tova_pix outer = tova_pix_nil;
    const tova_pix item = ScrollingItemOf(editor, element, &outer);
    if (!item) return tova_true;
    if (!TPageEditor_ApplyBlockWidth(editor, element, outer)) return tova_false;
    TPageEditor_ApplyMarqueeHeight(editor, outer);
    // A marquee is finished here; the steps below place the float base of a scroll box only.
    if (TypeOf(editor, item) != TOVA_EDITOR_TYPEID_SCROLL) return tova_true;
    const tova_pix base = TTree_FirstChild(&editor->fTree, item);
    if (TypeOf(editor, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_true;
    // The content's own place; scrolling moves it from there.
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, outer);
    // The content starts inside the left border and padding: a border of 2 and a padding of 5 put
    // it at x 7. Both sums are taken before the record is unlocated, as the pointer is not to be
    // used after that.
    const int32_t x = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t y = box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + box->fPadding[TOVA_EDITOR_SIDE_TOP];
    TPageEditor_UnlocateBlockBoxStyle(editor, outer);
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) {
        f->fX = x;
        f->fY = y;
    });
    return tova_true;
}

// The positioned counterpart of TPageEditor_ApplyMarqueeInnerWidth. TPageEditor_ApplyPositionedBox
// reads the block's parent as a float base, so any other parent ends the step before that call.
tova_bool TPageEditor_ApplyMarqueeWidth(TPageEditor* editor, tova_pix element)
{
    tova_pix outer = tova_pix_nil;
    if (!ScrollingItemOf(editor, element, &outer)) return tova_true;
    // Placed with its float base when the formatter enters it.
    if (TypeOf(editor, Parent(editor, outer)) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_true;
    if (!TPageEditor_ApplyPositionedBox(editor, element, outer)) return tova_false;
    // Top and bottom offsets together give the box a solved height of zero or more, and the 200 px
    // default then stays out. Otherwise an automatic height is still -1 here and gets the default.
    TPageEditor_ApplyMarqueeHeight(editor, outer);
    return tova_true;
}

// Gives the inner block its width and a box record without edges or limits. It relies on the outer
// block's fSpecifiedWidth, so one of the width steps has to run first.
tova_bool TPageEditor_ApplyMarqueeOuterBox(TPageEditor* editor, tova_pix element)
{
    tova_pix outer = tova_pix_nil;
    const tova_pix item = ScrollingItemOf(editor, element, &outer);
    if (!item) return tova_true;
    const tova_pix base = TTree_FirstChild(&editor->fTree, item);
    const tova_pix inner = base ? TTree_FirstChild(&editor->fTree, base) : tova_pix_nil;
    if (TypeOf(editor, inner) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    const int32_t outer_width = TPageEditor_Read(editor, outer, &TEditorBlock::fSpecifiedWidth);
    // A negative width of the outer block counts as zero, so the inner block does not get a
    // negative one.
    int32_t width = outer_width > 0 ? outer_width : 0;
    if (TypeOf(editor, item) == TOVA_EDITOR_TYPEID_MARQUEE && !TPageEditor_MarqueeIsVertical(editor, item)) {
        // What scrolls across is as wide as its content, unless the content
        // may take any width and the box has room for it.
        const int32_t content =
            TPageEditor_Read(editor, item, &TEditorMarquee::fMarquee).fWords[TOVA_EDITOR_MARQUEE_CONTENTWIDTH];
        // With the unbounded flag, a content of 180 in a box of 240 fits and the inner block
        // becomes 240 wide; a content of 300 does not fit and the block becomes 300 wide. Without
        // the flag, the content of 180 keeps its 180.
        const bool fits = (TPageEditor_Read(editor, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_UNBOUNDED) &&
                          outer_width >= content;
        width = fits ? width : content > 0 ? content : 0;
    }
    // The outer block bounds and edges the box: the content runs its own
    // height and width inside it. The content stands inside the outer
    // block's paddings, so it takes none of its own, nor a second offset.
    TEditorBlockBoxStyle outer_box, box;
    TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, outer, &TEditorBlock::fBoxStyle), &outer_box,
                            TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // Starting from the outer record carries over its alignment and the other fields not reset
    // below.
    box = outer_box;
    for (int32_t side = 0; side < 4; ++side) box.fBorderWidth[side] = box.fPadding[side] = 0;
    // A fixed height or a limit copied from the outer block would cut the content to the visible
    // box and leave nothing to scroll; -1 means automatic.
    box.fHeight = -1;
    box.fMinHeight = 0;
    box.fMaxHeight = INT_MAX;
    box.fMinWidth = 0;
    box.fMaxWidth = INT_MAX;
    box.fOffsetX = box.fOffsetY = 0;
    tova_pix field = TPageEditor_Read(editor, inner, &TEditorBlock::fBoxStyle);
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    // The width is written even when the record could not be stored; the result still tells the
    // caller of the failure.
    TPageEditor_EditAs<TEditorBlock>(editor, inner, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        b->fSpecifiedWidth = width;
    });
    return stored;
}

tova_bool TPageEditor_RoomBesideFloats(TPageEditor* editor, tova_pix block, tova_pix parent, int32_t* out_left,
                                       int32_t* out_room, int32_t* out_content)
{
    const int32_t content = TPageEditor_Read(editor, parent, &TEditorBlock::fSpecifiedWidth);
    const int32_t y = TPageEditor_Read(editor, block, &TEditorBlock::fY);
    // fY is INT_MIN until the block has been given a place. The out values are not written on this
    // path, so callers must test the result.
    if (content < 0 || y == INT_MIN) return tova_false;
    const TEditorBlockBoxStyle* pbox = TPageEditor_LocateBlockBoxStyle(editor, parent);
    const int32_t start = pbox->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + pbox->fPadding[TOVA_EDITOR_SIDE_LEFT];
    TPageEditor_UnlocateBlockBoxStyle(editor, parent);
    int32_t l = 0, r = 0;
    TPageEditor_LineInterval(editor, parent, y, &l, &r);
    // The interval beside the floats is cut to the parent's content box. With start 10, content
    // 200 and an interval from 60 to 240, left is 60, right is 210 and the room is 150.
    const int64_t left = l > start ? l : start;
    const int64_t right = int64_t(r) < int64_t(start) + content ? int64_t(r) : int64_t(start) + content;
    // Negative when the floats reach past the content's right edge; TPageEditor_RefreshBlockWidth
    // counts that as zero.
    const int64_t room = right - left;
    *out_left = int32_t(left);
    *out_room = room > INT_MAX ? INT_MAX : room < INT_MIN ? INT_MIN : int32_t(room);
    *out_content = content;
    return tova_true;
}

// Runs once the outer block has its y, because which floats stand beside it depends on that. When
// the room is as wide as the parent's content, the width solved before stays.
tova_bool TPageEditor_RefreshBlockWidth(TPageEditor* editor, tova_pix element, tova_pix outer_block)
{
    const tova_pix parent = Parent(editor, outer_block);
    if (!element || TypeOf(editor, parent) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    int32_t left = 0, room = 0, width = 0;
    if (!TPageEditor_RoomBesideFloats(editor, outer_block, parent, &left, &room, &width) || room >= width)
        return tova_true;
    if (!TPageEditor_ApplyBlockWidthIn(editor, element, outer_block, room > 0 ? room : 0)) return tova_false;
    TPageEditor_ApplyMarqueeHeight(editor, outer_block);
    // Located only after both steps above, as TPageEditor_ApplyMarqueeHeight can put another
    // handle in fBoxStyle.
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, outer_block);
    const int32_t inset = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT] +
                          box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
    TPageEditor_UnlocateBlockBoxStyle(editor, outer_block);
    TPageEditor_EditAs<TEditorBlock>(editor, outer_block, [&](TEditorBlock* b) {
        // left is already clear of the floats and inside the parent's border and padding, so only
        // the block's own margin is added. The full width is content plus edges: 140 with edges of
        // 10 makes 150.
        b->fX = left + b->fMargin[TOVA_EDITOR_SIDE_LEFT];
        b->fWidth = inset + (b->fSpecifiedWidth > 0 ? b->fSpecifiedWidth : 0);
    });
    return tova_true;
}
