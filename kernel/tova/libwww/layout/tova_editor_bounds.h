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

// The page position a paragraph's line item is placed from (its own x and
// line y count from here): the paragraph's place and the offsets of the
// inlines around the item; false outside a paragraph.
tova_bool TPageEditor_LineItemOrigin(TPageEditor* editor, tova_pix item, int32_t* out_x, int32_t* out_y);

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
tova_bool TPageEditor_BindEventTree(TPageEditor* editor, TPageDepot* depot);
void TPageEditor_UnbindEventTree(TPageEditor* editor, TPageDepot* depot);
