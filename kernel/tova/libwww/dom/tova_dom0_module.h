// DOM bindings: the level-0 module: the interfaces of what a page sees
// without a document model (the window, its navigator, screen, history and
// location, the plug-in lists), the hashed name table of their attributes,
// and the interface classes the window exposes by name.
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libwww/dom/tova_dom_bind.h"

extern const TDOMIfModule kTDOM0Module;

// A record of the level-0 attribute names (sorted by byte value, capitals
// first; a record's id is its place).
struct TDOM0AttrToken {
    TToken fToken;
    uint32_t fFlags;
    int32_t fValueInterface;  // the interface of what it yields (of a class: the class's); -1 none
    uint32_t fInterfaces;     // bit i: carried by level-0 interface i
};
static_assert(sizeof(TDOM0AttrToken) == 24);

// Exact case; nil for a name not in the table.
const TDOM0AttrToken* DOM0_FindAttrToken(const char* name, int32_t length);

// An interface class of the window: read, the window's class object of the
// interface; written, an ordinary property of the window that hides it.
int32_t DOM0_RWAttr_DOMClass(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                             const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
// `closed`: whether the window's pane is gone.
int32_t DOM0_ROAttr_boolean(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                            const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
