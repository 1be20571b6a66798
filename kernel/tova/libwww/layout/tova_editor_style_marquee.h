// Marquee styles: the parameters a MARQUEE item keeps from its element's
// wap-marquee-* style, and the height of a vertical marquee that sets none.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// The words of a MARQUEE item's record.
enum : int32_t {
    TOVA_EDITOR_MARQUEE_STYLE = 0,    // wap-marquee-style keyword
    TOVA_EDITOR_MARQUEE_DIR = 1,      // wap-marquee-dir keyword
    TOVA_EDITOR_MARQUEE_LOOP = 2,     // wap-marquee-loop, -1 endless
    TOVA_EDITOR_MARQUEE_FLAG = 3,     // TOVA_EDITOR_MARQUEEFLAG_*
    TOVA_EDITOR_MARQUEE_SPEED = 4,    // wap-marquee-speed, the class default before any style
    TOVA_EDITOR_MARQUEE_DISPLAY = 5,  // the display keyword
    TOVA_EDITOR_MARQUEE_AMOUNT = 6,   // the page maker's scroll step (scrollamount), pixels
    TOVA_EDITOR_MARQUEE_CONTENTWIDTH = 7,  // the measured width of what it scrolls across
    TOVA_EDITOR_MARQUEE_RECORD = 8,   // the page depot's marquee record, 0 none
};
enum : int32_t {
    // Made by the page's own style, with the depot class asking for it.
    TOVA_EDITOR_MARQUEEFLAG_STYLED = 0x1,
    // After its last loop the content goes back to its natural place (the same bit).
    TOVA_EDITOR_MARQUEEFLAG_STOP_NATURAL = 0x1,
};
// The direction keywords that make a marquee scroll vertically.
inline constexpr int32_t TOVA_STYLE_ENUM_MARQUEE_UP = 173;
inline constexpr int32_t TOVA_STYLE_ENUM_MARQUEE_DOWN = 174;
// A vertical marquee without a height of its own is this high.
inline constexpr int32_t TOVA_EDITOR_VERTICAL_MARQUEE_HEIGHT = 200;

// The parameters of the marquee whose inner block the element is bound to;
// true when there is nothing to keep (no store, not a marquee).
tova_bool TPageEditor_ApplyMarqueeStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_MarqueeIsVertical(TPageEditor* editor, tova_pix marquee);
// The block around a vertical marquee of automatic height: 200 px high,
// within its height limits.
void TPageEditor_ApplyMarqueeHeight(TPageEditor* editor, tova_pix outer_block);
// The box of a marquee or scroll box whose element is bound to its inner
// block, in the restyle order: the block around the item solved in the flow
// (vertical marquees of automatic height 200 px high, a scroll box's content
// placed inside its borders) or, for a positioned marquee, as a positioned
// box; then the inner block takes the outer block's width and box. True when
// the element has no such box.
tova_bool TPageEditor_ApplyMarqueeInnerWidth(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyMarqueeWidth(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyMarqueeOuterBox(TPageEditor* editor, tova_pix element);
// The room [left, left + room) that floats leave inside `parent` at the y of
// its child `block`, with the parent's content width; false while either is
// not known.
tova_bool TPageEditor_RoomBesideFloats(TPageEditor* editor, tova_pix block, tova_pix parent, int32_t* out_left,
                                       int32_t* out_room, int32_t* out_content);
// A marquee's or scroll box's outer block whose parent leaves it less room
// beside floats than the parent's width: its box is solved again in that
// room and it stands at the room's left.
tova_bool TPageEditor_RefreshBlockWidth(TPageEditor* editor, tova_pix element, tova_pix outer_block);
