// DOM bindings: the DOM script classes and their property hooks: a DOM
// object's properties are its interface's attributes, its prototype chain
// follows the interface inheritance and holds the methods, and a class
// object carries the interface's constants. Every hook asks the access rules
// (tova_dom_access.h) before an attribute, method or own property is touched.
//
// A hook that must wait sets the thread's would-block and returns; the
// interpreter then runs the same property access again on a later slice, so
// a hook keeps nothing of a first entry but what it stored elsewhere.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TJSClassOps;

extern const TJSClassOps kTDOMObjectClass;
extern const TJSClassOps kTDOMInstanceClass;
extern const TJSClassOps kTDOMClassObjectClass;
extern const TJSClassOps kTDOMPrototypeClass;
extern const TJSClassOps kTDOMDetachedClass;

// The host's typeof text of a DOM, redirect or class object; nil when it
// gives none (the engine's own then stands).
const char* TDOMClass_HostTypeOf(TJSClass* engine, TJSObject object);

// What get attributes answers when nothing knows the name.
inline constexpr uint32_t TOVA_DOM_ATTRS_NONE = 0;

// The object's binding is gone: it becomes inert (class 19, no binding, no
// entry, no prototype) and keeps its window and interface, the window's
// reference going when it dies.
void TDOMClass_Detach(TJSClass* engine, TJSObject object);
// A list entry's cached item records, freed.
void TDOMClass_ReleaseListItems(TDOMBindEntry* entry);

// The interface constants class objects carry ("ELEMENT_NODE" on Node):
// the record of that name, or nil.
struct TDOMConstant {
    const char* fName;
    int32_t fInterface;
    int32_t fValue;
};
const TDOMConstant* TDOMClass_FindConstant(const char* name, int32_t length);

// The one DOM object of the key: the entry's (the key's strings released), or
// a new object of class 15 with the interface's prototype, whose only holders
// are then the scripts (and `out`). Nil with the thread's memory error and
// `out` undefined when short.
TJSObject TDOMClass_FindOrCreateObject(TDOMBind* bind, TJSThread* thread, TDOMBindKey* key, TDOMWindowEntry* window,
                                       int32_t interface_id, TJSValue* out);
// The one read-only object of the owner that stands for a datum of another
// store (a plug-in or MIME-type record, a style sheet), made on first use:
// its entry as TDOMClass_FindOrCreateObject's. Nil with the memory error.
TJSObject TDOMClass_IndexedObject(TDOMBind* bind, TJSThread* thread, TJSObject owner, uintptr_t datum,
                                  int32_t interface_id, TJSValue* out);
// The prototype object of the interface in the window's binding, its chain of
// parents' prototypes built once; nil with the memory error.
TJSObject TDOMClass_PrototypeObject(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window,
                                    int32_t interface_id);
// The class object of the interface in the window's binding; nil with the
// memory error.
TJSObject TDOMClass_ClassObject(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window,
                                int32_t interface_id);
// A new instance of the constructor's "prototype" (a prototype object);
// nil when that read throws, or with internal error 5 when it is none.
TJSObject TDOMClass_InstanceOf(TJSThread* thread, TJSObject constructor);
// The function object of an interface's method in the window's binding,
// made once (nil with the memory error).
TJSObject TDOMClass_MethodObject(TJSThread* thread, TDOMBindClass* klass, TDOMWindowEntry* window,
                                 int32_t interface_id, const TDOMMethodRecord* record, TJSNative routine);
// The method record and module of a method function object; nil for others.
const TDOMMethodRecord* TDOMClass_MethodRecord(TJSClass* engine, TJSObject function);

// Internal errors raised into scripts (5: a DOM object that is not one).
void DOM_ThrowInternalError(TJSThread* thread, int32_t code);
