// DOM bindings: what the attribute and method routines read of a DOM object
// beyond its single words: two words at once, the document and outline item
// it stands for, and the move of a node object to another item.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TPageDepot;

// The binding and the entry (or the interface) of an object of classes 15
// to 18; false, with both nil or -1, for any other.
tova_bool TDOMObj_GetBindAndBindPix(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                    TDOMBindEntry** out_entry);
tova_bool TDOMObj_GetBindAndInterface(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                      int32_t* out_interface);
// The node object now stands for another outline item: its entry is keyed
// by that item, so that the item gives this object from now on. A caller's
// fault for an object that is no node object.
void TDOMObj_SetNodePix(TJSClass* engine, TJSObject object, tova_pix item);
// For an object of class 15 whose window shows a document ready for
// scripts: that document and the item the object stands for (nil when it
// stands for none); false otherwise.
tova_bool TDOMObj_GetDocumentAndItem(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                     tova_pix* out_item);
// The document of the object's window (class 15 only); nil when none is ready.
TNetDoc* TDOMObj_GetDocument(TJSClass* engine, TJSObject object);
// As TDOMObj_GetDocumentAndItem, for node objects (a kind of Node) only.
tova_bool TDOMObj_GetDocumentItemAndBase(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                         tova_pix* out_item);
// The run of sibling items a node gives where it is inserted: a fragment's
// children (both nil when it has none), any other node its own item. False
// for an attribute node, which has no place among children, and for what is
// no node object of a ready document.
tova_bool TDOMObj_GetFirstAndLastItem(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                      tova_pix* out_first, tova_pix* out_last);
// The depot form an element stands for (the document root: the page's
// default form) and the depot of the pane that shows it: 0 with both, the
// form nil when there is none or no depot. -2, with the thread's break set,
// while the page is still parsed and the form may yet come, unless the
// parser itself waits for this thread, which would then wait for ever.
int32_t TDOMObj_GetForm(TJSThread* thread, TJSObject object, TPageDepot** out_depot, tova_pix* out_form);
