// DOM bindings: where an element is laid out, as its offset, client and
// scroll attributes and its box object tell; read from the pane's layout,
// in the document's pixels however the pane magnifies the page.
#pragma once

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

// offsetWidth, offsetHeight, offsetLeft, offsetTop, scrollWidth, scrollHeight.
TDOM1Family DOM1_ROAttr_long_offset;
// clientWidth, clientHeight: writes are taken and change nothing.
TDOM1Family DOM1_RWAttr_long_IE;
// scrollLeft, scrollTop: the page's scroll position on the body, else 0.
TDOM1Family DOM1_RWAttr_long_offset;
// The element's offsetParent into the slot (null when none): 1, or 0 when
// the statement waits for the layout.
int32_t TDOM1_OffsetParent(TJSThread* thread, TJSObject element, TJSValue* value);
// An image's laid-out width or height into the slot: 1, 0 while the
// statement waits for the layout, -1 when the element has no layout box.
int32_t TDOM1_LaidOutSize(TJSThread* thread, TJSObject element, bool width, TJSValue* value);
// Whether the element's layout can be acted on now: 1 when it is laid out,
// 0 while the statement waits for the layout, -1 when it has no layout box.
int32_t TDOM1_AwaitLayout(TJSThread* thread, TJSObject element);
// Whether the page maker has still to make (or make again) the layout of a
// document item inside the page's root element: then the statement waits
// for it (the thread breaks and the pane formats next) and this is true.
bool TDOM1_WaitForLayoutItem(TJSThread* thread, TBrowserPane* pane, TNetDoc* doc, tova_pix item);
// The width or height of the pane's document: 1, or 0 without a pane.
int32_t TDOM1_DocumentSize(TJSThread* thread, TJSObject document, bool width, TJSValue* value);
// document.getBoxObjectFor(element).
int32_t DOM1_getBoxObjectFor(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
