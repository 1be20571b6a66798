// Frames and inline frames in the layout: the FRAMESET and FRAME items of a
// frame page, the hand-over of each frame set's rows and columns to the pane
// it divides, the loading of each frame's document, and the IFRAME of a line
// or a box of its own with the sub-pane it shows.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// The colour, frame border and widths a FRAMESET takes when its element
// gives none.
inline constexpr uint32_t TOVA_EDITOR_FRAME_BORDER_COLOR = 0xC0C0C0;
inline constexpr int32_t TOVA_EDITOR_FRAME_BORDER_WIDTH = 6;
inline constexpr int32_t TOVA_EDITOR_FRAME_THIN_BORDER_WIDTH = 2;

// New items chained under the parent before the sibling (nil: last); nil on
// exhausted memory. A FRAMESET's parent is a FRAMESET or nil, a FRAME's a
// FRAMESET, an IFRAME's a paragraph.
tova_pix TPageEditor_NewFrameSet(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before_pix,
                                 const TEditorFrameSetItem* in_template);
tova_pix TPageEditor_NewFrame(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before_pix,
                              const TEditorFrameItem* in_template);
tova_pix TPageEditor_NewIFrame(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before_pix, tova_pix in_inline,
                               const TEditorIFrameItem* in_template);

// The new ELEMENT with its own style, whose box is a new FRAMESET under the
// parent element's FRAMESET (the page's top item when the parent has none),
// or a new FRAME under it; 0 on failure.
tova_pix TPageEditor_AppendFrameSetElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           const TEditorFrameSetItem* in_template);
tova_pix TPageEditor_AppendFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        const TEditorFrameItem* in_template);
// The new ELEMENT of an inline frame, its IFRAME in the box its display
// asks for and its document requested (the frame information gets the
// sub-pane); 0 on failure, the element (when made) in *out_element.
tova_pix TPageEditor_AppendIFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                         tova_pix* out_element, TEditorFrameInfo* inout_frame_info);

// Sets up the frame-set tree below the FRAMESET: each frame set's panes and
// each frame's document, in document order. 1, or 0 on failure; nothing
// while the frames are held.
tova_bool TPageEditor_SetUpFrames(TPageEditor* self, tova_pix in_frameset_pix);
tova_bool TPageEditor_SetUpFrameSet(TPageEditor* self, tova_pix in_frameset_pix, TEditorFrameSetItem* inout_frameset);
// Names the frame's pane and loads its document (an empty page when it has
// none or an unusable one); 1, or 0 on failure.
tova_bool TPageEditor_LoadFrame(TPageEditor* self, const TEditorFrameInfo* in_frame_info);

tova_bool TPageEditor_AppendInlineIFrame(TPageEditor* self, tova_pix in_element, TEditorFrameInfo* inout_frame_info);
tova_bool TPageEditor_AppendBlockIFrame(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                        int32_t in_bind_type, TEditorFrameInfo* inout_frame_info);
tova_bool TPageEditor_MakeIFrame(TPageEditor* self, tova_pix in_element, tova_pix in_para, tova_pix in_inline,
                                 TEditorFrameInfo* inout_frame_info);

// The pane an IFRAME shows and its depot inclusion (nil and 0 none).
void TPageEditor_IFrameParts(TPageEditor* self, tova_pix in_iframe, TBrowserPane** out_pane, uint32_t* out_frame);

}  // namespace tova2
