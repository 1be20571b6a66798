// Layout editor: where an element's box lies and which box its offsets are
// measured from, as page scripts read them.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

// How TPageEditor_ElementBox measures.
enum : uint32_t {
    TOVA_ELEMENTBOX_PAGE = 0x1,         // in page coordinates, not at the box's own origin
    TOVA_ELEMENTBOX_INNER = 0x2,        // without the box's borders and padding
    TOVA_ELEMENTBOX_EXTENT = 0x4,       // the full extent of a scrolling box's content
    TOVA_ELEMENTBOX_ROOTMARGINS = 0x8,  // a block of the page's outermost ones with its margins
};

// The rectangle of a layout element's box: 1 with it, 0 while an item of
// it has not been placed yet. An element the layout gives no box of its
// own (and the page's root) answers 1 with an empty rectangle at 0, 0.
int32_t TPageEditor_ElementBox(TPageEditor* editor, tova_pix element, uint32_t flags, TRect* out_rect);

// Whether the element's box is positioned (relatively, absolutely or fixed).
bool TPageEditor_IsElementPositioned(TPageEditor* editor, tova_pix element);

// The layout element an element's offsets are measured from: the nearest
// positioned ancestor, a table or cell around an element that is not
// positioned, or else the page's body; nil for the page's two outermost
// elements and for what lies outside the element tree.
tova_pix TPageEditor_OffsetParent(TPageEditor* editor, tova_pix element);

// Whether the page maker's layout walk has come past the document item's
// start, so that a layout element the item lacks will not come.
struct THTMLPageMaker;
bool THTMLPageMaker_LayoutPassed(const THTMLPageMaker* maker, tova_pix item);
