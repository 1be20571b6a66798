// DOM bindings: the binding core: the binding of a page script engine, its
// table of bind entries, which gives each DOM item one script object, and
// the DOM object classes whose objects carry their binding and entry.
//
// The interface modules, the window entries and the access rules join the
// core here: a DOM object reads and writes only the engine's own properties
// until its interface's attributes and methods are served.
#pragma once

#include "script/tjs_value.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_script.h"

struct TJSThread;
struct TJSClassOps;

// Bind entry types.
enum : int16_t {
    TOVA_DOM_BIND_TYPE_METHOD = 0,
    TOVA_DOM_BIND_TYPE_REDIRECT_OBJECT = 1,
    TOVA_DOM_BIND_TYPE_CLASS = 2,
    TOVA_DOM_BIND_TYPE_PROTOTYPE = 3,
    TOVA_DOM_BIND_TYPE_NODE = 4,
    TOVA_DOM_BIND_TYPE_STYLE = 5,
    TOVA_DOM_BIND_TYPE_ATTR_NODE = 6,
    TOVA_DOM_BIND_TYPE_WINDOW_OBJECT = 7,
    TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT = 8,
    TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT = 9,
    TOVA_DOM_BIND_TYPE_SIMPLE_LIST = 10,
    TOVA_DOM_BIND_TYPE_TAGNAME_LIST = 11,
    TOVA_DOM_BIND_TYPE_COMPLEX_LIST = 12,
    TOVA_DOM_BIND_TYPE_INDEXED_OBJECT = 13,
};

// Entry flag bits.
enum : uint16_t {
    TOVA_DOM_BIND_FLAG_READONLY = 0x1,
};

// Class ids of the DOM script classes.
enum : int32_t {
    TOVA_DOM_CLASS_OBJECT = 15,
    TOVA_DOM_CLASS_REDIRECT = 16,
    TOVA_DOM_CLASS_CLASS = 17,
    TOVA_DOM_CLASS_PROTOTYPE = 18,
    TOVA_DOM_CLASS_DETACHED = 19,
};

// The user words of a DOM object.
enum : int32_t {
    TOVA_DOMOBJ_WORD_BIND = 0,
    TOVA_DOMOBJ_WORD_BIND_PIX = 1,
    TOVA_DOMOBJ_WORD_WINDOW_PIX = 2,
};

// What an entry describes: its type, flags and the key words the type
// compares (a node: its outline item and window).
struct TDOMBindKey {
    int16_t fType;
    uint16_t fFlags;
    uintptr_t fWords[2];
};

// An entry of the binding's table (a tank block); the object is nil while
// it is being made.
struct TDOMBindEntry {
    TDOMBindKey fKey;
    TJSObject fObj;
    TDOMBindEntry* fLink;  // the next entry of its bucket
};

extern const TJSClassOps kTDOMObjectClass;
extern const TJSClassOps kTDOMDetachedClass;

// A binding for the page script engine's class and context, with no entry.
void TDOMBind_Initialize(TDOMBind* bind, TJSClass* engine, TJSContext* context);
// Every entry's object is detached (class 19, no binding, no prototype),
// so that what scripts still hold is inert; the entries are freed.
void TDOMBind_Finalize(TDOMBind* bind);

// The bucket of a key: its type and flags read as one unsigned word, plus its
// first key word, modulo 33.
int32_t TDOMBind_Bucket(const TDOMBindKey* key);
tova_bool TDOMBind_SameKey(const TDOMBindKey* a, const TDOMBindKey* b);
// The object of the entry with an equal key; nil when none.
TJSObject TDOMBind_FindEntry(TDOMBind* bind, const TDOMBindKey* key);
// A new entry for the key and the object (the key must not be there yet):
// the object's words name the binding and the entry. False without memory.
tova_bool TDOMBind_AddEntry(TDOMBind* bind, const TDOMBindKey* key, TJSObject object, uintptr_t window_pix);

// The one DOM object of the key: the entry's, or a new object of class 15
// with the interface, whose only holders are then the scripts (and `out`).
// Nil with the thread's memory error and `out` undefined when short.
TJSObject TDOMBind_FindOrCreateObject(TDOMBind* bind, TJSThread* thread, const TDOMBindKey* key,
                                      uintptr_t window_pix, int32_t interface_id, TJSValue* out);
// The DOM object of an outline item in the window.
TJSObject TDOMBind_NodeObject(TDOMBind* bind, TJSThread* thread, tova_pix item, uintptr_t window_pix,
                              int32_t interface_id, TJSValue* out);

// Accessors of DOM objects.
tova_bool TDOMObj_IsDOMObjX(TJSClass* engine, TJSObject object);
TDOMBind* TDOMObj_GetBind(TJSClass* engine, TJSObject object);
int32_t TDOMObj_GetInterface(TJSClass* engine, TJSObject object);
uintptr_t TDOMObj_GetWindowPix(TJSClass* engine, TJSObject object);
