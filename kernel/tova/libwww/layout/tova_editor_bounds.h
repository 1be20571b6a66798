// Where an element's boxes lie on the formatted page: the union of the
// boxes of its subtree, for the page depot's focus targets.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

// The union of the boxes of the element's subtree (the element's own block
// only with include_self) in page coordinates, the left of the first box
// collected (INT_MIN when none) and the bottom of the first line collected
// (INT_MAX when none). 1 with an empty rectangle when the subtree shows
// nothing, -2 while an item of it is not placed yet (the results are then
// empty). What the boxes hold (TOVA_BOUNDS_FOUND_*) goes to out_found when given.
int32_t TPageEditor_ElementBoundsRect(TPageEditor* editor, tova_pix element, TRect* out_rect, int32_t* out_first_x,
                                      int32_t* out_top_line, tova_bool include_self, uint32_t* out_found = nullptr);

// What the boxes of an element cover, gathered box by box: the union in
// page coordinates, the left of the first box (INT_MIN until one), the
// smallest line bottom (INT_MAX until one) and what the boxes held
// (TOVA_BOUNDS_FOUND_*).
struct TPageEditorBoundsCollector {
    TRect fRect;
    int32_t fFirstX;
    int32_t fTopLine;
    uint32_t fFound;
};
void TPageEditor_InitBoundsCollector(TPageEditorBoundsCollector* collector);
// The item that stands for an element item in the bounds: an element's
// block, the content of its inline, a text node's text; nil otherwise.
tova_pix TPageEditor_FocusTargetItem(TPageEditor* editor, tova_pix element_item);
// Adds one standing item's boxes (a text's fragments, a replaced item, a
// block); boxes wholly above or left of the page are not counted. 0, or -2
// while the item is not placed yet.
int32_t TPageEditor_CollectItemBounds(TPageEditor* editor, tova_pix item, TPageEditorBoundsCollector* collector);
// Adds the boxes of the element's subtree in document order (the element's
// own only with include_self); 0, or -2 from the first item not placed yet.
int32_t TPageEditor_CollectBounds(TPageEditor* editor, tova_pix element, tova_bool include_self,
                                  TPageEditorBoundsCollector* collector);

// The page position a paragraph's line item is placed from (its own x and
// line y count from here): the paragraph's place and the offsets of the
// inlines around the item; false outside a paragraph. The paragraph's
// position flags (TOVA_EDITOR_POSITION_*) go to out_position_flags when given.
tova_bool TPageEditor_LineItemOrigin(TPageEditor* editor, tova_pix item, int32_t* out_x, int32_t* out_y,
                                     int32_t* out_position_flags = nullptr);

// The line pieces of a wrapped text: among the placed fragments (with text,
// width and height) of the text that the element's first child shows, the
// last in tree order that meets the page rectangle, in page coordinates;
// false when none does.
tova_bool TPageEditor_LastFragmentMeeting(TPageEditor* editor, tova_pix element, const TRect* page_rect,
                                          TRect* out_fragment);

// The rectangle of an element and its descendants in view coordinates (the
// root element's is the view); false while it shows nothing or is not placed.
tova_bool TPageEditor_ElementArea(TPageEditor* editor, tova_pix element, TRect* out_rect);

// The depot's events and focus targets reach the editor's element tree and
// element bounds through a tree record the editor owns. False without memory.
// The picture of an element's inline image came after its line was wrapped:
// true when its box changed and its paragraph is marked to be wrapped again.
tova_bool TPageEditor_RelayoutImage(TPageEditor* editor, tova_pix element);
// The markers that show the list-style page image and whose lines were
// wrapped at another size format again from their lines; whether any did.
tova_bool TPageEditor_RelayoutMarkerImage(TPageEditor* editor, tova_pix page_image);
// The default action of a page event the depot dispatched and no listener
// prevented, for the editor (`editor`, the event tree's user): a page's or
// a frame's "load" goes on to its holder, an "unload" tells the pane its
// handlers are through, a click presses or activates, a submit or reset
// goes to its form, a key reaches the browser. 0 only for an unload that
// ends the dispatch step.
int32_t TPageEditor_DefaultAction(void* editor, TPageDepot* depot, struct TPageEventRecord* event);
tova_bool TPageEditor_BindEventTree(TPageEditor* editor, TPageDepot* depot);
void TPageEditor_UnbindEventTree(TPageEditor* editor, TPageDepot* depot);
