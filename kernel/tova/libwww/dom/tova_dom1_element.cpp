// DOM bindings: an element's attributes by namespace and by node, the
// methods of its attributes map, and the string form of level-1 objects.
#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Asks the interface table, so an element's more specific interface also counts as
// TOVA_DOM1_IF_ELEMENT. ObjectText compares ids directly instead, as it wants two exact
// interfaces.
bool KindOf(TJSThread* thr, TJSObject obj, int32_t a)
{
    return DOMIF_IsKindOf(TDOMBindClass_OfEngine(thr->fClass), TDOMObj_GetInterface(thr->fClass, obj), a) != 0;
}

// The order matters: the object is tested for nil first, then as a DOM object, and its bind is
// looked up last.
bool Bound(TJSThread* thr, TJSObject obj)
{
    return obj && TDOMObj_IsValidDOMObj(thr->fClass, obj) && TDOMObj_GetBind(thr->fClass, obj);
}

// Goes by way of the object's window and can come back nil. IsElement tests for that once, so
// methods that passed it use the document without a further check.
TNetDoc* DocOf(TJSThread* thr, TJSObject obj)
{
    return TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thr->fClass, obj));
}

// A bound element whose document is there.
bool IsElement(TJSThread* thr, TJSObject obj)
{
    return Bound(thr, obj) && KindOf(thr, obj, TOVA_DOM1_IF_ELEMENT) && DocOf(thr, obj) &&
           TDOMObj_GetItem(thr->fClass, obj);
}

// Short names for the shared answers. Undefined and Null are also handed to NamesOfElement as its
// `absent` routine, so both must keep the plain signature that takes the thread and returns the
// answer.
constexpr auto Undefined = TDOM1_Undefined;
constexpr auto Null = TDOM1_Null;
constexpr auto Throw = TDOM1_Throw;
constexpr auto Memory = TDOM1_Memory;

int32_t TypeError(TJSThread* thr)
{
    DOM_ThrowInternalError(thr, kTJSError_Type);
    return -1;
}

// For nodes that stay in their map: no lock is given back here. A node taken out of a map goes
// through Handed instead.
int32_t ObjectOrNull(TJSThread* thr, TJSObject obj)
{
    return obj ? (TJSThread_ResultObject(thr, obj) ? 0 : -1) : Null(thr);
}

// A node taken out for the caller is given back with the caller's lock let go.
int32_t Handed(TJSThread* thr, TJSObject node)
{
    // The result is set before the lock is let go. A node just taken out of its map may have no
    // other holder, and could be collected if the lock went first. The lock goes even when setting
    // the result failed.
    const bool ok = TJSThread_ResultObject(thr, node);
    TJSObject_AddGCLock(thr->fClass, node, -1);
    return ok ? 0 : -1;
}

// Uses up the caller's reference to `s`, whether or not the result could be set. Nil stands for a
// failed allocation and becomes the memory error, so callers can pass a fresh TJSString_New
// straight in.
int32_t StringAnswer(TJSThread* thr, TJSString s)
{
    if (!s)
        return Memory(thr);
    const bool ok = TJSThread_ResultString(thr, s);
    TJSString_Release(s, -1);
    return ok ? 0 : -1;
}

// The value of the attribute of that namespace (nil: none) and local name
// as a new string, nil with `found` false when absent.
int32_t ReadNS(TJSThread* thr, TJSObject element, const TDOMArgText& uri, const TDOMArgText& local, TJSString* out)
{
    *out = 0;
    // Once the element has a map, the map alone decides: a name missing from it is not found, and
    // the outline is not asked. Writers must therefore bring an existing map up to date along with
    // the outline.
    if (const TJSObject map = TDOMAttr_ExistingMap(thr, element)) {
        TDOMListItem *item, *before;
        const TJSObject node = TDOMAttr_FindByNS(thr, map, uri.fText, uri.fLength, local.fText, local.fLength, &item,
                                                 &before);
        const TDOMBindEntry* entry = node ? TDOMAttr_Entry(thr, node) : nullptr;
        if (!entry)
            return TOVA_E_NOTFOUND;
        *out = TJSString_Copy(entry->fKey.fValue);
        return *out ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    // Without a map the value is read straight from the outline, so a plain read doesn't cost the
    // making of a map and its nodes.
    TPageOutline* outline = &DocOf(thr, element)->fOutline;
    int32_t offset = 0, n = 0;
    if (!TPageOutline_GetAttributeNS(outline, TDOMObj_GetItem(thr->fClass, element), uri.fText, uri.fLength,
                                     local.fText, local.fLength, &offset, &n))
        return TOVA_E_NOTFOUND;
    // The attribute is known by offset and length, which become a pointer only while the content
    // is locked. The string has to be made before the unlock. If the content can't be had, the
    // attribute still counts as present, with an empty value.
    const char* content = TPageOutline_LockContent(outline);
    *out = TDOMAttr_ValueString(outline, content ? content + offset : "", content ? n : 0);
    TPageOutline_UnlockContent(outline);
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Argument 0 is the namespace and argument 1 the local name. On false the caller answers with
// TJSBuiltin_Pending.
bool ReadNames(TJSThread* thr, TJSRegArray* regs, TDOMArgText* uri, TDOMArgText* local)
{
    return uri->Read(thr, regs, 0, true) && local->Read(thr, regs, 1, false);
}

// The bound map `this` names, of its attributes kind: with its owner
// element; false for a map of any other kind.
bool AttributesMap(TJSThread* thr, TJSObject map, TJSObject* out_owner)
{
    // The owner is found through the map's bind key: word 1 holds the token of the list's kind and
    // word 0 the element. The type is tested before the words are read. No lock is taken on the
    // owner.
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, map);
    *out_owner = entry && entry->fKey.fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST &&
                         entry->fKey.fWords[1] == uintptr_t(TOVA_TOKEN_DOM1A_attributes)
                     ? TJSObject(entry->fKey.fWords[0])
                     : 0;
    return *out_owner != 0;
}

// The outline attribute of a node taken out of a map goes too.
int32_t RemovedFromOutline(TJSThread* thr, TJSObject element, TJSObject removed)
{
    const TDOMBindEntry* entry = TDOMAttr_Entry(thr, removed);
    TNetDoc* doc = DocOf(thr, element);
    if (!doc || !entry)
        return TOVA_E_OK;
    // Both names are copied out of the node's key before the outline is changed. The key's own
    // fURI still decides between nil (no namespace) and a text, because an empty std::string could
    // not tell the two apart.
    const std::string name = TDOMAttr_FixedText(entry->fKey.fLocalName), uri = TDOMAttr_FixedText(entry->fKey.fURI);
    if (name.empty())
        return TOVA_E_OK;
    const int32_t err =
        TNetDoc_RemoveAttribute(doc, TDOMObj_GetItem(thr->fClass, element), entry->fKey.fURI ? uri.data() : nullptr,
                                int32_t(uri.size()), name.data(), int32_t(name.size()), 0);
    // Only running out of memory is reported. The map has already given up the node, so an
    // attribute the outline doesn't have is no failure.
    return err == TOVA_E_NOMEM ? err : TOVA_E_OK;
}

// The node taken out of the element's map leaves the outline too and goes
// to the caller; none taken out is not found.
int32_t HandRemoved(TJSThread* thr, TJSObject element, TJSObject removed)
{
    // `removed` arrives with a lock held for the caller. Each way out with a node lets go of it
    // exactly once: here on the memory error, otherwise in Handed.
    if (!removed)
        return Throw(thr, TOVA_DOM_NOT_FOUND_ERR);
    if (RemovedFromOutline(thr, element, removed) == TOVA_E_NOMEM) {
        TJSObject_AddGCLock(thr->fClass, removed, -1);
        return Memory(thr);
    }
    return Handed(thr, removed);
}

// The method's start, the namespace and local name of the call, then
// `this` as an element: false with the routine's answer (undefined when too
// few arguments came, `absent` when `this` is none).
bool NamesOfElement(TJSThread* thr, TJSValue* self, TJSRegArray* regs, const char* display, int32_t minimum,
                    TDOMArgText* uri, TDOMArgText* local, TJSObject* out_element, int32_t (*absent)(TJSThread*),
                    int32_t* out_answer)
{
    // The checks run in a fixed order: argument count, the names, then `this`. A name that can't
    // be read therefore wins over a wrong `this`. `out_answer` is written only when the result is
    // false.
    if (!TDOM1_MethodBegin(thr, self, display, minimum)) {
        *out_answer = Undefined(thr);
        return false;
    }
    *out_element = TDOMObj_Self(self);
    if (!ReadNames(thr, regs, uri, local)) {
        *out_answer = TJSBuiltin_Pending(thr);
        return false;
    }
    if (IsElement(thr, *out_element))
        return true;
    *out_answer = absent(thr);
    return false;
}

}  // namespace

// ---- Attributes by namespace -----------------------------------------------------------------
int32_t DOM1_getAttributeNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMArgText uri, local;
    TJSObject element = 0;
    int32_t answer = 0;
    if (!NamesOfElement(thr, self, regs, "getAttributeNS()", 0, &uri, &local, &element, Null, &answer))
        return answer;
    TJSString s = 0;
    // Not found leaves `s` nil and falls through to the empty string, so a script can't tell an
    // absent attribute from an empty one here; hasAttributeNS can.
    const int32_t err = ReadNS(thr, element, uri, local, &s);
    if (err == TOVA_E_NOMEM)
        return Memory(thr);
    // Absent reads as the empty string here, unlike getAttribute.
    return StringAnswer(thr, s ? s : TJSString_New("", 0));
}

// Unlike getAttributeNS, fewer than two arguments answer undefined before anything is read.
int32_t DOM1_getAttributeNodeNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMArgText uri, local;
    TJSObject element = 0;
    int32_t answer = 0;
    if (!NamesOfElement(thr, self, regs, "getAttributeNodeNS()", 2, &uri, &local, &element, Null, &answer))
        return answer;
    TJSValue v;
    // A node is wanted, not just a value, so the map is made if the element has none yet. The node
    // found stays in the map and is answered without giving back a lock.
    const TJSObject map = TDOMAttr_ElementMap(thr, element, &v);
    if (!map)
        return -1;
    TDOMListItem *item, *before;
    return ObjectOrNull(
        thr, TDOMAttr_FindByNS(thr, map, uri.fText, uri.fLength, local.fText, local.fLength, &item, &before));
}

// A `this` that is no element is a type error here, where the two getters above answer null. It is
// also tested before the names are read.
int32_t DOM1_hasAttributeNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "hasAttributeNS()", 0);
    const TJSObject element = TDOMObj_Self(self);
    if (!IsElement(thr, element))
        return TypeError(thr);
    TDOMArgText uri, local;
    if (!ReadNames(thr, regs, &uri, &local))
        return TJSBuiltin_Pending(thr);
    TJSString s = 0;
    const int32_t err = ReadNS(thr, element, uri, local, &s);
    if (err == TOVA_E_NOMEM)
        return Memory(thr);
    // The value was read just to learn whether the attribute exists, so its string is dropped at
    // once.
    if (s)
        TJSString_Release(s, -1);
    // An empty local name answers false whatever the lookup gave.
    return TJSThread_ResultBool(thr, err == TOVA_E_OK && local.fLength > 0) ? 0 : -1;
}

int32_t DOM1_setAttributeNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "setAttributeNS()", 0);
    TDOMArgText uri, name, value;
    if (!uri.Read(thr, regs, 0, true) || !name.Read(thr, regs, 1, false) || !value.Read(thr, regs, 2, false))
        return TJSBuiltin_Pending(thr);
    // The name is searched by its length, not up to a terminator, and an empty name is not
    // searched at all.
    const char* colon =
        name.fLength > 0 ? static_cast<const char*>(std::memchr(name.fText, ':', size_t(name.fLength))) : nullptr;
    // A prefix needs a namespace. This is thrown before `this` is looked at, so a bad name is
    // reported even when called on something that is no element.
    if (colon && !uri.fText)
        return Throw(thr, TOVA_DOM_NAMESPACE_ERR);
    const TJSObject element = TDOMObj_Self(self);
    if (!IsElement(thr, element))
        return Undefined(thr);
    // Splits at the first colon. "xlink:href" is 10 long with the colon at 5: the prefix length is
    // 5, the local name "href" and its length 10 - 6 = 4. Plain "href" has prefix length 0 and
    // keeps all 4 characters as its local name.
    const int32_t prefix_length = colon ? int32_t(colon - name.fText) : 0;
    const char* local = colon ? colon + 1 : name.fText;
    const int32_t local_length = name.fLength - (colon ? prefix_length + 1 : 0);
    int32_t err = TDOMAttr_StoreInOutline(DocOf(thr, element), TDOMObj_GetItem(thr->fClass, element), uri.fText,
                                          uri.fLength, name.fText, prefix_length, local, local_length, value.fText,
                                          value.fLength);
    // The outline is written first, and a failure there leaves the map alone. An existing map must
    // follow, since ReadNS would otherwise go on answering the old value from it.
    const TJSObject map = err == TOVA_E_OK ? TDOMAttr_ExistingMap(thr, element) : 0;
    if (map) {
        const TJSString s = TJSString_Retain(TJSString(value.fValue.fWord1));
        err = s ? TDOMAttr_SetByNS(thr, map, uri.fText, uri.fLength, name.fText, prefix_length, local, local_length,
                                   s)
                : TOVA_E_NOMEM;
    }
    // Errors other than memory are dropped: the script sees undefined, as on success.
    return err == TOVA_E_NOMEM ? Memory(thr) : Undefined(thr);
}

// Only a map already made follows: none is made for this.
int32_t DOM1_removeAttributeNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMArgText uri, local;
    TJSObject element = 0;
    int32_t answer = 0;
    if (!NamesOfElement(thr, self, regs, "removeAttributeNS()", 0, &uri, &local, &element, Undefined, &answer))
        return answer;
    // A name the outline doesn't have is no error, and the map is still tried. Nothing is thrown
    // for an absent attribute, unlike removeNamedItem.
    const int32_t err = TNetDoc_RemoveAttribute(DocOf(thr, element), TDOMObj_GetItem(thr->fClass, element), uri.fText,
                                                uri.fLength, local.fText, local.fLength, 0);
    if (err == TOVA_E_NOMEM)
        return Memory(thr);
    if (const TJSObject map = TDOMAttr_ExistingMap(thr, element)) {
        TJSObject removed = 0;
        if (TDOMAttr_RemoveNamedItemNS(thr, map, uri.fText, uri.fLength, local.fText, local.fLength, &removed) ==
            TOVA_E_NOMEM)
            return Memory(thr);
        // The method answers undefined, so nobody takes the removed node and its lock is let go
        // here.
        if (removed)
            TJSObject_AddGCLock(thr->fClass, removed, -1);
    }
    return Undefined(thr);
}

int32_t DOM1_removeAttributeNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "removeAttributeNode()", 0);
    TJSObject node = 0;
    // A missing or non-object argument answers null before `this` is examined; an object that is
    // no attribute node is a type error below.
    if (TDOMBind_ArgAsDOMObject(thr, regs, 0, &node) != 0 || !node)
        return Null(thr);
    const TJSObject element = TDOMObj_Self(self);
    if (!IsElement(thr, element) || !KindOf(thr, node, TOVA_DOM1_IF_ATTR) || !TDOMAttr_Entry(thr, node))
        return TypeError(thr);
    // Two objects belong to the same document here when they share a window entry.
    if (TDOMObj_GetWindowPix(thr->fClass, node) != TDOMObj_GetWindowPix(thr->fClass, element))
        return Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thr, element, &v);
    if (!map)
        return -1;
    TJSObject removed = 0;
    // The match is by node, not by name. A node that isn't in this element's map leaves `removed`
    // nil, which HandRemoved turns into NOT_FOUND_ERR.
    if (TDOMAttr_RemoveNamedItemByNode(thr, map, node, &removed) == TOVA_E_NOMEM)
        return Memory(thr);
    return HandRemoved(thr, element, removed);
}

// ---- The attributes map ----------------------------------------------------------------------
int32_t DOM1_getNamedItem(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "getNamedItem()", 0);
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    const TJSObject map = TDOMObj_Self(self);
    if (!Bound(thr, map))
        return Null(thr);
    const TJSObject node = TDOMAttr_GetNamedItem(thr, map, name.fText, name.fLength);
    // A nil node can mean no such attribute or a failed allocation. The thread's memory error
    // tells them apart, so a failure isn't answered as null.
    return !node && TJSThread_HasMemoryError(thr) ? -1 : ObjectOrNull(thr, node);
}

int32_t DOM1_getNamedItemNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "getNamedItemNS()", 0);
    TDOMArgText uri, local;
    if (!ReadNames(thr, regs, &uri, &local))
        return TJSBuiltin_Pending(thr);
    const TJSObject map = TDOMObj_Self(self);
    if (!Bound(thr, map))
        return Null(thr);
    // The map is built before the search, because TDOMAttr_FindByNS is given the map alone and a
    // failed build must not pass for an absent name.
    TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, map);
    if (!entry || TDOMAttr_BuildMap(thr, entry) != TOVA_E_OK)
        return TJSThread_HasMemoryError(thr) ? -1 : Null(thr);
    TDOMListItem *item, *before;
    return ObjectOrNull(
        thr, TDOMAttr_FindByNS(thr, map, uri.fText, uri.fLength, local.fText, local.fLength, &item, &before));
}

namespace {

// setNamedItem and setNamedItemNS: the element's setAttributeNode.
int32_t SetNamedItem(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs, const char* display)
{
    TDOM1_MethodBegin(thr, self, display, 0);
    const TJSObject map = TDOMObj_Self(self);
    if (!map || !TDOMObj_IsDOMObjX(thr->fClass, map) || !KindOf(thr, map, TOVA_DOM1_IF_NAMEDNODEMAP))
        return TypeError(thr);
    // The map is swapped for the element that owns it, and the call goes on as if made on that
    // element with the same arguments. A node map of another kind has no such owner and answers
    // null.
    TJSObject owner = 0;
    if (!AttributesMap(thr, map, &owner))
        return Null(thr);
    TJSValue element;
    TJSValue_SetObject(&element, thr->fClass, owner);
    return TDOMAttr_SetAttributeNode(thr, &element, function, regs);
}

}  // namespace

int32_t DOM1_setNamedItem(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    return SetNamedItem(thr, self, function, regs, "setNamedItem()");
}

int32_t DOM1_setNamedItemNS(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    return SetNamedItem(thr, self, function, regs, "setNamedItemNS()");
}

int32_t DOM1_setAttributeNode(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "setAttributeNode()", 0);
    return TDOMAttr_SetAttributeNode(thr, self, function, regs);
}

// Takes the same path as setAttributeNode; only the name given to TDOM1_MethodBegin differs.
int32_t DOM1_setAttributeNodeNS(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "setAttributeNodeNS()", 0);
    return TDOMAttr_SetAttributeNode(thr, self, function, regs);
}

namespace {

// removeNamedItem and removeNamedItemNS: `uri` nil for the first.
int32_t RemoveNamedItem(TJSThread* thr, TJSValue* self, TJSRegArray* regs, bool by_ns)
{
    // An unbound map answers null, a bound object of another interface is a type error, and a node
    // map that isn't an element's attributes answers null. The arguments are read only after these
    // checks.
    const TJSObject map = TDOMObj_Self(self);
    if (!Bound(thr, map))
        return Null(thr);
    if (!KindOf(thr, map, TOVA_DOM1_IF_NAMEDNODEMAP))
        return TypeError(thr);
    TJSObject owner = 0;
    if (!AttributesMap(thr, map, &owner))
        return Null(thr);
    TDOMArgText uri, local;
    // The local name is argument 1 after a namespace, but argument 0 without one.
    if (by_ns ? !ReadNames(thr, regs, &uri, &local) : !local.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    TJSObject removed = 0;
    const int32_t err =
        by_ns ? TDOMAttr_RemoveNamedItemNS(thr, map, uri.fText, uri.fLength, local.fText, local.fLength, &removed)
              : TDOMAttr_RemoveNamedItem(thr, map, local.fText, local.fLength, &removed);
    if (err == TOVA_E_NOMEM)
        return Memory(thr);
    // Passes the owner, not the map, because the outline attribute is found by element. A name
    // that isn't there throws NOT_FOUND_ERR.
    return HandRemoved(thr, owner, removed);
}

}  // namespace

int32_t DOM1_removeNamedItem(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "removeNamedItem()", 0);
    return RemoveNamedItem(thr, self, regs, false);
}

int32_t DOM1_removeNamedItemNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "removeNamedItemNS()", 0);
    return RemoveNamedItem(thr, self, regs, true);
}

// ---- String form -----------------------------------------------------------------------------
namespace {

// toString and valueOf, under the name the script called.
int32_t ObjectText(TJSThread* thr, TJSValue* self, const char* display)
{
    TDOM1_MethodBegin(thr, self, display, 0);
    const TJSObject obj = TDOMObj_Self(self);
    if (!Bound(thr, obj))
        return Undefined(thr);
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, obj);
    // Links and image map areas read as their address instead of a type name. Without a usable
    // href they give the empty string, not the bracketed form.
    if (interface_id == TOVA_DOM1_IF_HTMLANCHORELEMENT || interface_id == TOVA_DOM1_IF_HTMLAREAELEMENT) {
        TJSValue v;
        const int32_t err = TDOMAttr_URI(thr, obj, TOVA_HTML_ATTR_HREF, &v, tova_true, tova_false);
        if (err == TOVA_E_NOMEM)
            return Memory(thr);
        if (err != TOVA_E_OK)
            return StringAnswer(thr, TJSString_New("", 0));
        const bool ok = TJSThread_ResultValue(thr, &v);
        // The value is released after it became the result, and on failure too.
        TJSValue_Release(&v);
        return ok ? 0 : -1;
    }
    const char* name = DOMIF_Name(TDOMBindClass_OfEngine(thr->fClass), interface_id);
    // An interface without a name gives "[object Object]".
    const std::string text = std::string("[object ") + (name ? name : "Object") + "]";
    return StringAnswer(thr, TJSString_New(text.data(), int32_t(text.size())));
}

}  // namespace

int32_t DOM1_toString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    return ObjectText(thr, self, "toString()");
}

// Answers the same text as toString, not the object itself.
int32_t DOM1_valueOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    return ObjectText(thr, self, "valueOf()");
}
