// DOM bindings: editing the text of text, comment and CDATA items. Offsets
// and counts are characters of the document's character set; the net
// document turns them into bytes of its text store, and setting the new
// text tells the page maker, which lays the text out again.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// 0, TOVA_E_WOULDBLOCK, TOVA_E_NOMEM, or TOVA_E_INVAL for an offset or count
// outside the text (a count past the end stops at the end); the item keeps
// its text on any failure.
int32_t TDOMCharData_Append(TNetDoc* doc, tova_pix item, const char* text, int32_t length, int32_t origin);
// Deletes `count` characters at `offset` and puts the text there. With
// `in_bytes` (the BREK08-2nd handsets) the offset and count are bytes of
// the text store, and an offset inside a character cuts it.
int32_t TDOMCharData_Edit(TNetDoc* doc, tova_pix item, int32_t offset, int32_t count, const char* text,
                          int32_t length, int32_t origin, tova_bool in_bytes = tova_false);
// The characters (with `in_bytes`, the bytes) as a new string in `out`
// (one reference for the caller).
int32_t TDOMCharData_Substring(TNetDoc* doc, tova_pix item, int32_t offset, int32_t count, TJSString* out,
                               tova_bool in_bytes = tova_false);
// The text node object of the item after the split: TOVA_E_INVAL (with
// INDEX_SIZE_ERR raised) for a negative offset or one past the text; the
// break is requested on TOVA_E_WOULDBLOCK; -1 when the node has no document.
int32_t TDOMCharData_Split(TJSThread* thread, TJSObject node, int32_t offset, TJSObject* out);
