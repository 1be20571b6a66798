// Style changes after a page has been laid out: reading an element's
// computed style for scripts and keeping blinking that has finished
// finished.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

inline constexpr uint32_t TOVA_EDITOR_DECOR_BLINK = 0x08;
inline constexpr uint32_t TOVA_EDITOR_DECOR_BLINK_DONE = 0x20;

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
