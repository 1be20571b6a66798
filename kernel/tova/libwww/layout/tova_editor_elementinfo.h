// Layout editor: what the host is told of the page element under a view point or behind a focus target.
//
// The record borrows what it points at (the target, the content, the object
// and its owner belong to the page); only the link text, and the link value
// when flag 0x8 says so, are the record's own, and TPageElementInfo_Tidy
// gives them back. The record is read before the page changes again: a
// borrowed link value goes with its listener.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"

struct TPageEditor;
struct TPageFocusTarget;
struct TContent;

enum : uint32_t {
    kPageElementInfo_Focused = 0x1,   // the element holds the focus in the focused pane
    kPageElementInfo_Link = 0x2,
    kPageElementInfo_LinkMade = 0x4,  // the link value was made for this record
    kPageElementInfo_LinkHeld = 0x8,  // the record holds a reference to the link value
    kPageElementInfo_KindMask = 0x70,
    kPageElementInfo_Text = 0x10,
    kPageElementInfo_Box = 0x20,
    kPageElementInfo_Image = 0x30,
    kPageElementInfo_Embed = 0x40,
    kPageElementInfo_Input = 0x50,
    kPageElementInfo_Frame = 0x60,
};

struct TPageElementInfo {
    uint32_t fFlags;
    TPageFocusTarget* fTarget;  // the link's (or the picked object's) focus target, nil none
    int32_t fFocused;           // 1 when the element holds the focus
    TFixedString fLinkValue;    // the link URL, an image-map point URL or an empty text; nil none
    TString fLinkText;          // the link element's text, nil none
    int32_t fContentWord;       // the shown object's content type (images), 0 none
    TContent* fContent;         // that content, nil none
    uintptr_t fObject;  // an inline frame's page frame, an image's page image, an input's page input, an embed's object
    uintptr_t fOwner;   // an image's inclusion, an input's element
};

// Frees the link text and, with flag 0x8, drops the link value's reference; the record is empty after it.
void TPageElementInfo_Tidy(TPageElementInfo* info);

// The element of the box an item hit belongs to: a line item's inline's
// (`inline_item`, nil to start from the item), a block's, or else the
// nearest box above it that has one; nil none.
tova_pix TPageEditor_ItemElement(TPageEditor* editor, tova_pix item, tova_pix inline_item);

// The element of the map area under the point (relative to the picture)
// when the element is an image whose map is in use and an area lies there;
// else the element itself.
tova_pix TPageEditor_MapAreaElement(TPageEditor* editor, tova_pix element, int32_t x, int32_t y);
// The depot event target a press at a point focuses: for a hit map area
// (`hit_element`, other than the picture's `element`) the area's own;
// else the first focusable target from the element up to the root. Nil
// where nothing takes the focus.
tova_pix TPageEditor_FocusTargetAt(TPageEditor* editor, tova_pix element, tova_pix hit_element);

// The innermost element whose boxes (or list marker) hold the view point,
// and its document node; both nil where no element is.
struct TPageElementAtPoint {
    tova_pix fElement;
    tova_pix fDocNode;
};
void TPageEditor_ElementAtPoint(TPageEditor* editor, int32_t x, int32_t y, TPageElementAtPoint* out);

// The pointer moved to a view point: when the innermost element under it is
// another than before, the one left gets a mouseout event and the one entered
// a mouseover (which set their hover states, and so their :hover styles).
void TPageEditor_TrackPointerElement(TPageEditor* editor, int32_t x, int32_t y);
// The hover moves to the element (nil: none): the element left hears
// "mouseout" and the element entered "mouseover", each naming the other as
// its related element (the event word TOVA_PAGEEVENT_WORD_RELATED).
void TPageEditor_Hover(TPageEditor* editor, tova_pix element);

// A list item's marker picture when the view point lies on the marker of the block; nil otherwise.
tova_pix TPageEditor_MarkerImageAt(TPageEditor* editor, tova_pix block, int32_t x, int32_t y);

// Fills the record for the focus target (one taken from the pane's page), or,
// without one, for the element under the view point (x, y). 1 when an
// element was found, else 0 with the record empty.
int32_t TPageEditor_ElementInfoAt(TPageEditor* editor, TPageFocusTarget* target, int32_t x, int32_t y,
                                  TPageElementInfo* out);

// A new string with the texts shown under the element in document order
// (and images' alternative texts when the editor class asks for them); a
// failed append ends the text there. Nil without memory or element.
TString TPageEditor_ElementText(TPageEditor* editor, tova_pix element);
