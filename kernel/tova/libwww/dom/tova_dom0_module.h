// DOM bindings: the level-0 module: the interfaces of what a page sees
// without a document model (the window, its navigator, screen, history and
// location, the plug-in lists), the hashed name table of their attributes,
// and the interface classes the window exposes by name.
#pragma once

#include <type_traits>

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

// A record of the level-0 method names, in the same order.
struct TDOM0MethodToken {
    TToken fToken;
    int32_t fArgCount;     // the length scripts see
    uint32_t fInterfaces;  // bit i: offered on level-0 interface i
};
static_assert(sizeof(TDOM0MethodToken) == 20);

// Exact case; nil for a name not in the table.
const TDOM0AttrToken* DOM0_FindAttrToken(const char* name, int32_t length);
const TDOM0MethodToken* DOM0_FindMethodToken(const char* name, int32_t length);

// The interface an attribute yields (of a class attribute: the class's).
int32_t DOM0_ValueInterface(const TDOMAttrRecord* record);
// The navigator text slot of the attribute's name; -1 for none.
int32_t DOM0_NavigatorSlot(const char* name);

// The attribute families: the routines that read and write the attributes
// of a family, each as a module's attribute handler. A family that serves
// an attribute only on some interfaces tells the host of the others (code
// 3) and yields nothing.
using TDOM0Family = std::remove_pointer_t<TDOMAttrHandler>;
// An interface class of the window: read, the window's class object of the
// interface; written, an ordinary property of the window that hides it.
TDOM0Family DOM0_RWAttr_DOMClass;
// `closed`: whether the window's pane is gone; a bar's `visible` is not served.
TDOM0Family DOM0_ROAttr_boolean;
// The window's `name` (a frameset's pane keeps its own).
TDOM0Family DOM0_MixAttr_DOMString;
// The navigator's `userAgent` (empty until the host sets one) and the texts
// of plug-in and MIME-type objects.
TDOM0Family DOM0_ROAttr_DOMString;
// The navigator's other texts: none where the host set none (or, with
// TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS, where the text is not one of the five).
TDOM0Family DOM0_ROAttr_DOMString_cfg;
// The history's entry texts, which scripts may not read.
TDOM0Family DOM0_ROAttr_DOMString_history;
// `status` and `defaultStatus`, kept by the browser window.
TDOM0Family DOM0_RWAttr_DOMString;
// `self`, `window`, `top` and `parent`.
TDOM0Family DOM0_ROAttr_Window;
// `opener`: null when none, or while the window's pane waits to be reused.
TDOM0Family DOM0_RWAttr_Window;
// `cookieEnabled` and `onLine`.
TDOM0Family DOM0_ROAttr_boolean_cfg;
// The scroll position, before the pane's magnification.
TDOM0Family DOM0_ROAttr_long;
// The view size and scroll position; the window's place and outer size are
// not served.
TDOM0Family DOM0_RWAttr_long;
// The screen's sizes and depths.
TDOM0Family DOM0_ROAttr_long_cfg;
// `length` of a history, the plug-in lists and a window's frames.
TDOM0Family DOM0_ROAttr_unsignedlong;
// The window's document, and its navigator, screen, bars and engine
// object, one each.
TDOM0Family DOM0_ROAttr_SimpleObj;
// The window's `location`: read, its one location object; written, the
// window goes to the URL.
TDOM0Family DOM0_RWAttr_SimpleObj;
// The eight parts of a location's URL: read, the part of its window's
// document URL; written, the window goes to the URL with the part changed.
TDOM0Family DOM0_RWAttr_DOMString_url;
// `frameElement`: the element of the holder's page that shows the window;
// null for a top window.
TDOM0Family DOM0_ROAttr_HTMLElement;
// A MIME type's `enabledPlugin`: null while the type is turned off.
TDOM0Family DOM0_ROAttr_Plugin;
// `frames` (the window itself) and the navigator's plug-in lists.
TDOM0Family DOM0_ROAttr_SimpleList;
// The window's blur, focus, load and unload handlers.
TDOM0Family DOM0_RWAttr_DOMFunction_script;
// `DOMParser` and `XMLSerializer`: the window's constructors of parsers and
// serializers.
TDOM0Family DOM0_RWAttr_DOMConstructor;
// `crypto` yields nothing and takes nothing (with TOVA_DOM_CLASS_NO_CRYPTO
// it is not served); `external` is not served.
TDOM0Family DOM0_RWAttr_Crypto;
TDOM0Family DOM0_RWAttr_External;

// The plug-in or MIME-type object a plug-in list (or a plug-in) holds at
// the index, or by the name when one is given: 0 with it in `out`, -5 none,
// -6 with the thread's memory error.
int32_t DOM0_PluginItem(TJSThread* thr, TJSObject list, int32_t interface_id, const char* name, int32_t length,
                        int32_t index, TJSValue* out);
