// Style changes after a page has been laid out: an element's own style
// replaced or one of its tuples changed, the subtree's style steps run
// again, then either the whole page formatted again or the element's
// rectangle redrawn; reading an element's computed style for scripts and
// keeping blinking that has finished finished.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

inline constexpr uint32_t TOVA_EDITOR_DECOR_BLINK = 0x08;
inline constexpr uint32_t TOVA_EDITOR_DECOR_BLINK_DONE = 0x20;

// What the browser's editor preferences give the restyle (the editor's
// fPref, nil: none): a hook that restyles form controls itself.
using TEditorRestyleControlProc = tova_bool (*)(TPageEditor* self, tova_pix in_element);
struct TPageEditorRestylePref {
    TEditorRestyleControlProc fRestyleControlProc;  // nil: the default
};

// The element's own style becomes `in_style`; the page is formatted again
// when a layout property differs, else the element's rectangle is redrawn
// when asked. 0 when memory ran out.
tova_bool TPageEditor_ReplaceStyle(TPageEditor* self, tova_pix in_element, tova_pix in_style, tova_bool in_redraw);
// One tuple of the element's own style changed (a script's style write).
tova_bool TPageEditor_ChangeStyle(TPageEditor* self, tova_pix in_element, const TStyleTuple* in_tuple);
// The style steps of every element of the subtree run again, and of one
// element by its bind kind.
tova_bool TPageEditor_RestyleElements(TPageEditor* self, tova_pix in_root);
tova_bool TPageEditor_RestyleElement(TPageEditor* self, tova_pix in_element);
// A form control's computed style again, its colours and font pushed to
// its host window: the preferences' hook, or the default.
tova_bool TPageEditor_RestyleControl(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_RestyleControlDefault(TPageEditor* self, tova_pix in_element);
// The block two levels above the paragraph item of the element's inline.
tova_pix TPageEditor_ParagraphBlockOf(TPageEditor* self, tova_pix in_element);
// The style's tuples through the depot's debug printer (none: nothing).
void TPageEditor_DumpStyle(TPageEditor* self, tova_pix in_style, TElementStyleStore* in_store);

// 1 when the element's computed style has a tuple for the buffer's property
// (copied into it); for an item that is no element the buffer is emptied.
tova_bool TPageEditor_ReadStyle(TPageEditor* self, tova_pix in_element, TStyleTuple* inout_buffer);
// Sets (in_set) or clears the bits of the decoration word of the element's
// INLINE box or of its BLOCK's own inline; the word after, 0 without one.
uint32_t TPageEditor_DecorFlags(TPageEditor* self, tova_pix in_element, uint32_t in_bits, tova_bool in_set);
// An element whose blinking had finished before a restyle stays finished.
void TPageEditor_KeepBlinkDone(TPageEditor* self, tova_pix in_element, uint32_t in_before);
// Sets (flags bit 0x20) or clears blinking-finished on every element of the subtree.
void TPageEditor_SetBlinkDone(TPageEditor* self, tova_pix in_root, uint32_t in_flags);

}  // namespace tova2
