// Marquee boxes as the page depot's timers see them: a marquee's parameters,
// the room its content moves in and the content's offsets, and the bounds of
// blinking text.
//
// A marquee is an outer BLOCK holding a MARQUEE item, which holds the float
// base of its content, whose first child is the inner BLOCK the element is
// bound to. The depot moves the content by the float base's offsets.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"

struct TPageEditorMarqueeBox {
    tova_pix fItem;     // the MARQUEE
    tova_pix fBlock;    // the outer BLOCK
    tova_pix fContent;  // the content's FLOATBASE
    int32_t fBehaviour;
    int32_t fDirection;
    int32_t fLoop;
    int32_t fFlag;
    int32_t fAmount;  // pixels per step
    int32_t fDelay;   // milliseconds between steps
    int32_t fState;   // the display keyword the item keeps
    int32_t fWidth;   // inside the outer block's borders and paddings
    int32_t fHeight;
    int32_t fLeft;    // the content's natural offsets
    int32_t fTop;
    int32_t fContentWidth;
    int32_t fContentHeight;
    int32_t fX;  // the content's current offsets
    int32_t fY;
    tova_bool fShown;  // the outer block's visibility is visible
    TRect fRect;       // the outer block on the page
};

// False when the element's box is no marquee's inner block (or not laid out).
tova_bool TPageEditor_MarqueeBox(TPageEditor* editor, tova_pix element, TPageEditorMarqueeBox* out);
// The same with fRect left empty: finding the outer block on the page climbs
// every box around it, which a nest of marquees pays once per marquee.
tova_bool TPageEditor_MarqueeBoxUnplaced(TPageEditor* editor, tova_pix element, TPageEditorMarqueeBox* out);
// Moves a marquee's content (the float base of TPageEditorMarqueeBox::fContent).
void TPageEditor_SetMarqueeOffset(TPageEditor* editor, tova_pix content, int32_t x, int32_t y);
// The MARQUEE item around the element's inner block, nil when none.
tova_pix TPageEditor_ElementMarquee(TPageEditor* editor, tova_pix element);
// The marquee record of the depot that the element's MARQUEE refers to (0 none).
tova_pix TPageEditor_MarqueeRecord(TPageEditor* editor, tova_pix element);
// The end of a marquee's element: the depot's marquee hears that its content is complete.
void TPageEditor_CloseMarqueeOrScroll(TPageEditor* editor, tova_pix element);

// Content of the MARQUEE still parked off its box's edge goes to its natural
// place inside the borders and paddings of the block around it.
void TPageEditor_PlaceParkedMarquee(TPageEditor* editor, tova_pix marquee);
