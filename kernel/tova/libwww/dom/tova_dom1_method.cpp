// DOM bindings: the level-1 module's interfaces and its tree-building methods.
#include "tova/libwww/dom/tova_dom1_method.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom1_activate.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom1_reflect.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_listener.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr int32_t kInterfaces = 76;
constexpr int32_t kNode = 259 - 256;
constexpr int32_t kElement = 264 - 256;
constexpr int32_t kDocument = 258 - 256;
constexpr int32_t kHTMLElement = 276 - 256;
constexpr int32_t TOVA_DOM1_IF_DOMIMPLEMENTATION = 256;
constexpr int32_t kHTMLTableElement = 322;
constexpr int32_t kHTMLTableSectionElement = 325;
constexpr int32_t kHTMLTableRowElement = 326;
constexpr int32_t kDOMHierarchyRequest = 3;
constexpr int32_t kDOMNoModificationAllowed = 7;
constexpr int32_t kDOMNotSupported = 9;
constexpr int32_t kTypeError = 5;
// The key word of the element lists getElementsByTagName makes.
constexpr int32_t kTagNameListToken = 0x0300;
// And of the name lists of getElementsByName.
constexpr int32_t kNameListToken = 0x0301;
// The lists by namespace take this word and the next.
constexpr int32_t kTagNameNSListToken = 0x0302;

const char* const kNames[kInterfaces] = {
    "DOMImplementation", "DocumentFragment", "Document", "Node", "NodeList", "NamedNodeMap", "CharacterData", "Attr",
    "Element", "Text", "Comment", "CDATASection", "DocumentType", "Notation", "Entity", "EntityReference",
    "ProcessingInstruction", "HTMLCollection", "HTMLOptionsCollection", "HTMLDocument", "HTMLElement",
    "HTMLHtmlElement", "HTMLHeadElement", "HTMLLinkElement", "HTMLTitleElement", "HTMLMetaElement",
    "HTMLBaseElement", "HTMLIsIndexElement", "HTMLStyleElement", "HTMLBodyElement", "HTMLFormElement",
    "HTMLSelectElement", "HTMLOptGroupElement", "HTMLOptionElement", "HTMLInputElement", "HTMLTextAreaElement",
    "HTMLButtonElement", "HTMLLabelElement", "HTMLFieldSetElement", "HTMLLegendElement", "HTMLUListElement",
    "HTMLOListElement", "HTMLDListElement", "HTMLDirectoryElement", "HTMLMenuElement", "HTMLLIElement",
    "HTMLBlockquoteElement", "HTMLDivElement", "HTMLParagraphElement", "HTMLHeadingElement", "HTMLQuoteElement",
    "HTMLPreElement", "HTMLBRElement", "HTMLBaseFontElement", "HTMLFontElement", "HTMLHRElement", "HTMLModElement",
    "HTMLAnchorElement", "HTMLImageElement", "HTMLObjectElement", "HTMLParamElement", "HTMLAppletElement",
    "HTMLEmbedElement", "HTMLMapElement", "HTMLAreaElement", "HTMLScriptElement", "HTMLTableElement",
    "HTMLTableCaptionElement", "HTMLTableColElement", "HTMLTableSectionElement", "HTMLTableRowElement",
    "HTMLTableCellElement", "HTMLFrameSetElement", "HTMLFrameElement", "HTMLIFrameElement", "XMLDocument",
};

struct Shape {
    int32_t fNodeType;
    int32_t fParent;  // index, -1 none
};
constexpr std::array<Shape, kInterfaces> kShapes = [] {
    std::array<Shape, kInterfaces> s{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        s[size_t(i)] = i >= 21 && i <= 74 ? Shape{1, kHTMLElement} : Shape{-1, -1};
    s[1] = {11, kNode};
    s[2] = {9, kNode};
    s[6] = {-1, kNode};
    s[7] = {2, kNode};
    s[8] = {1, kNode};
    s[9] = {3, 6};
    s[10] = {8, 6};
    s[11] = {4, 9};
    s[12] = {10, kNode};
    s[13] = {12, kNode};
    s[14] = {6, kNode};
    s[15] = {5, kNode};
    s[16] = {7, kNode};
    s[19] = {9, kDocument};
    s[20] = {1, kElement};
    s[75] = {9, kDocument};
    return s;
}();

// Three words of interface bits each: the interfaces that are a kind of
// each interface, itself included.
using Bits = std::array<uint32_t, 3>;
constexpr std::array<Bits, kInterfaces> kDerived = [] {
    std::array<Bits, kInterfaces> d{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        for (int32_t up = i; up >= 0; up = kShapes[size_t(up)].fParent)
            d[size_t(up)][size_t(i / 32)] |= 1u << (i % 32);
    return d;
}();

const std::array<TDOMIfInfo, kInterfaces> kInfo = [] {
    std::array<TDOMIfInfo, kInterfaces> info{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        info[size_t(i)] = {kShapes[size_t(i)].fNodeType,
                           kShapes[size_t(i)].fParent < 0 ? -1 : 256 + kShapes[size_t(i)].fParent,
                           kDerived[size_t(i)].data()};
    return info;
}();

// The bits of the interfaces named by their ids.
constexpr Bits Only(std::initializer_list<int32_t> interfaces)
{
    Bits b{};
    for (const int32_t id : interfaces)
        b[size_t((id - 256) / 32)] |= 1u << ((id - 256) % 32);
    return b;
}

// ---- What the methods share ---------------------------------------------------------------
struct Target {
    TDOMBind* fBind = nullptr;
    TDOMWindowEntry* fWindow = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
};

// The node `this` names, in a window with its document.
bool TargetOf(TJSThread* thr, const TJSValue* self, Target* out)
{
    const TJSObject obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    if (obj && TDOMObj_IsValidDOMObj(thr->fClass, obj)) {
        out->fBind = TDOMObj_GetBind(thr->fClass, obj);
        out->fWindow = TDOMObj_GetWindowPix(thr->fClass, obj);
        out->fDoc = TDOMBind_DocumentOfWindow(nullptr, out->fWindow);
        out->fItem = TDOMObj_GetItem(thr->fClass, obj);
    }
    return out->fDoc && out->fItem && out->fBind;
}

// What a method answers for a `this` of no document.
int32_t NoTarget(TJSThread* thr)
{
    DOM_ThrowInternalError(thr, kTypeError);
    return -1;
}

// The answer of a change through the page maker: a wait runs the call
// again; a refusal is the hierarchy error.
int32_t Changed(TJSThread* thr, int32_t err, TJSObject result)
{
    if (err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP) {
        TJSThread_WouldBlock(thr);
        return 0;
    }
    if (err == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    if (err != TOVA_E_OK) {
        DOM_ThrowDOMException(thr, kDOMHierarchyRequest);
        return -1;
    }
    return (result ? TJSThread_ReturnObject(thr, result) : TJSThread_ReturnUndefined(thr)) ? 0 : -1;
}

int32_t NodeAnswer(TJSThread* thr, const Target& target, tova_pix item)
{
    if (!item) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TJSValue v;
    const TJSObject node =
        TDOMBind_CreateNodeObj(target.fBind->fClass, thr, target.fWindow, item, tova_false, -1, &v);
    return node && TJSThread_ReturnObject(thr, node) ? 0 : -1;
}

// `this` and argument 0's text; false with the routine's answer, that of
// `absent` for a `this` of no document.
bool TargetAndText(TJSThread* thr, TJSValue* self, TJSRegArray* regs, Target* target, TDOMArgText* text,
                   int32_t* out_answer, int32_t (*absent)(TJSThread*))
{
    if (!TargetOf(thr, self, target)) {
        *out_answer = absent(thr);
        return false;
    }
    if (!text->Read(thr, regs, 0, false)) {
        *out_answer = TJSBuiltin_Pending(thr);
        return false;
    }
    return true;
}

// ---- Element attributes -------------------------------------------------------------------
// An attribute the document leaves to the binding goes to the element's
// script property of its name: 1 taken, 0 no property has the name, -1
// thrown (read-only) or out of memory.
int32_t PutToProperty(TJSThread* thr, TJSObject element, const TDOMArgText& name, const TDOMArgText& value)
{
    const TJSFixed fixed = TJSCore_FixedNew(name.fText, name.fLength, kTJSCategory_JS);
    if (!fixed) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    const TJSClassOps* ops = TJSObject_Class(thr->fClass, element);
    const uint32_t attrs = ops && ops->fGetAttributes ? ops->fGetAttributes(thr, element, fixed) : 0;
    int32_t taken = 0;
    if (!(attrs & JS_ATTR_FOUND)) {
        taken = 0;
    } else if (attrs & JS_ATTR_READONLY) {
        DOM_ThrowDOMException(thr, kDOMNoModificationAllowed);
        taken = -1;
    } else {
        taken = ops->fPutOwn(thr, element, fixed, &value.fValue, attrs) && !TJSThread_HasError(thr) ? 1 : -1;
    }
    TJSCore_FixedRelease(fixed);
    return taken;
}

// The outline takes the value, and so does the element's map when it has
// one; an attribute the outline refuses goes to the element's property of
// its name, or to its map alone when it has no such property.
int32_t SetAttribute(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Target target;
    if (!TDOM1_MethodBegin(thr, self, "setAttribute()", 2) || !TargetOf(thr, self, &target))
        return TDOM1_Undefined(thr);
    TDOMArgText name, value;
    if (!name.Read(thr, regs, 0, false) || !value.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    const TJSObject element = TJSObject(self->fWord1);
    int32_t err = TNetDoc_SetAttribute(target.fDoc, target.fItem, nullptr, 0, nullptr, 0, name.fText, name.fLength,
                                       value.fText, value.fLength, 0);
    if (err == TOVA_E_NOTSUPPORTED) {
        const int32_t taken = PutToProperty(thr, element, name, value);
        if (taken < 0)
            return -1;
        if (taken > 0)
            return TDOM1_Undefined(thr);
    }
    const TJSObject map = TDOMAttr_ExistingMap(thr, element);
    if ((err == TOVA_E_OK && map) || err == TOVA_E_NOTSUPPORTED) {
        TJSValue v;
        const TJSObject into = map ? map : TDOMAttr_ElementMap(thr, element, &v);
        const TJSString s = into ? TJSString_Retain(TJSString(value.fValue.fWord1)) : 0;
        err = s ? TDOMAttr_SetByName(thr, into, name.fText, name.fLength, s) : TOVA_E_NOMEM;
    }
    return Changed(thr, err, 0);
}

// Absent attributes read null.
int32_t GetAttribute(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "getAttribute()", 1))
        return TDOM1_Undefined(thr);
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!TargetAndText(thr, self, regs, &target, &name, &answer, TDOM1_Null))
        return answer;
    TJSString s = 0;
    const int32_t err = TDOMAttr_ReadByName(thr, TJSObject(self->fWord1), name.fText, name.fLength, &s);
    if (err == TOVA_E_NOMEM)
        return -1;
    if (!s)
        return TJSThread_ReturnNull(thr) ? 0 : -1;
    const bool ok = TJSThread_ReturnString(thr, s);
    TJSString_AddRef(s, -1);
    return ok ? 0 : -1;
}

int32_t GetAttributeNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "getAttributeNode()", 1))
        return TDOM1_Undefined(thr);
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!TargetAndText(thr, self, regs, &target, &name, &answer, TDOM1_Null))
        return answer;
    char text[128];
    if (name.fLength >= int32_t(sizeof text))
        return TJSThread_ReturnNull(thr) ? 0 : -1;
    std::memcpy(text, name.fText, size_t(name.fLength));
    text[name.fLength] = 0;
    const TJSObject node = TDOMAttr_NodeByName(thr, TJSObject(self->fWord1), text);
    if (!node)
        return TJSThread_HasMemoryError(thr) ? -1 : (TJSThread_ReturnNull(thr) ? 0 : -1);
    return TJSThread_ReturnObject(thr, node) ? 0 : -1;
}

// ---- Document factories and search ----------------------------------------------------------
int32_t CreateTextNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "createTextNode()", 0))
        return TDOM1_Undefined(thr);
    Target target;
    TDOMArgText text;
    int32_t answer;
    if (!TargetAndText(thr, self, regs, &target, &text, &answer, NoTarget))
        return answer;
    return NodeAnswer(thr, target, TNetDoc_CreateText(target.fDoc, text.fText, text.fLength, 0));
}

// The lists of HTML documents and elements are collections, which scripts
// may also ask by name; the others are plain node lists.
int32_t ListInterfaceOf(TJSThread* thr, TJSObject owner)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    const int32_t iface = TDOMObj_GetInterface(thr->fClass, owner);
    return DOMIF_IsKindOf(klass, iface, TOVA_DOM1_IF_HTMLDOCUMENT) || DOMIF_IsKindOf(klass, iface, 256 + kHTMLElement)
               ? TOVA_DOM1_IF_HTMLCOLLECTION
               : TOVA_DOM1_IF_NODELIST;
}

int32_t GetElementsByTagName(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "getElementsByTagName()", 1))
        return TJSThread_ReturnUndefined(thr) ? 0 : -1;
    // A node whose window has gone lists nothing.
    const TJSObject self_obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    if (!self_obj || !TDOMObj_IsValidDOMObj(thr->fClass, self_obj))
        return TJSThread_ReturnUndefined(thr) ? 0 : -1;
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!TargetAndText(thr, self, regs, &target, &name, &answer, TDOM1_Undefined))
        return answer;
    char local[64];
    if (name.fLength >= int32_t(sizeof local))
        return TJSThread_ReturnNull(thr) ? 0 : -1;
    std::memcpy(local, name.fText, size_t(name.fLength));
    local[name.fLength] = 0;
    const bool any = std::strcmp(local, "*") == 0;
    const TJSObject owner = TJSObject(self->fWord1);
    TJSValue v;
    const TJSObject list = TDOMBind_TagNameList(target.fBind->fClass, thr, owner, kTagNameListToken,
                                                any ? nullptr : local, ListInterfaceOf(thr, owner), &v);
    return list && TJSThread_ReturnObject(thr, list) ? 0 : -1;
}

// A null namespace picks elements of none; "*" for either part, any.
int32_t GetElementsByTagNameNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "getElementsByTagNameNS()", 0);
    TDOMArgText uri, name;
    if (!uri.Read(thr, regs, 0, true) || !name.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    const TJSObject owner = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    TDOMBind* bind = owner && TDOMObj_IsValidDOMObj(thr->fClass, owner) ? TDOMObj_GetBind(thr->fClass, owner) : nullptr;
    char local[64];
    if (!bind || name.fLength >= int32_t(sizeof local))
        return TJSThread_ReturnUndefined(thr) ? 0 : -1;
    std::memcpy(local, name.fText, size_t(name.fLength));
    local[name.fLength] = 0;
    const bool any_uri = uri.fLength == 1 && uri.fText[0] == '*';
    TJSValue v;
    const TJSObject list = TDOMBind_TagNameListNS(bind->fClass, thr, owner, kTagNameNSListToken, uri.fText,
                                                  uri.fLength, any_uri, std::strcmp(local, "*") == 0 ? nullptr : local,
                                                  ListInterfaceOf(thr, owner), &v);
    return list && TJSThread_ReturnObject(thr, list) ? 0 : -1;
}

// Null when no element has the id.
int32_t GetElementById(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "getElementById()", 1))
        return TDOM1_Undefined(thr);
    Target target;
    TDOMArgText id;
    int32_t answer;
    if (!TargetAndText(thr, self, regs, &target, &id, &answer, TDOM1_Null))
        return answer;
    TJSValue v;
    const int32_t err =
        TDOMList_GetElementById(target.fBind, thr, TJSObject(self->fWord1), id.fText, id.fLength, &v);
    if (err == TOVA_E_NOMEM)
        return -1;
    if (err != TOVA_E_OK)
        return TJSThread_ReturnNull(thr) ? 0 : -1;
    return TJSThread_ReturnObject(thr, TJSObject(v.fWord1)) ? 0 : -1;
}

int32_t GetElementsByName(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "getElementsByName()", 1))
        return TJSThread_ReturnUndefined(thr) ? 0 : -1;
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!TargetAndText(thr, self, regs, &target, &name, &answer, TDOM1_Undefined))
        return answer;
    TJSValue v;
    const TJSObject list =
        TDOMBind_ComplexList(target.fBind->fClass, thr, TJSObject(self->fWord1), kNameListToken, name.fText,
                             name.fLength, TOVA_DOM_TRAVERSE_MODE_ATTR, TOVA_DOM1_IF_NODELIST, &v);
    if (!list)
        return TJSThread_ReturnUndefined(thr) ? 0 : -1;
    return TJSThread_ReturnObject(thr, list) ? 0 : -1;
}

// The document's pane has the focus when its window's focused pane is it
// or lies inside it.
int32_t HasFocus(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "hasFocus()", 0);
    const TJSObject obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    const bool valid = obj && TDOMObj_IsValidDOMObj(thr->fClass, obj);
    TDOMWindowEntry* window = valid ? TDOMObj_GetWindowPix(thr->fClass, obj) : nullptr;
    TBrowserPane* pane = window && TDOMBind_DocumentOfWindow(nullptr, window) &&
                                 !(window->fFlags & TOVA_DOM_WINDOW_DISCARDED)
                             ? window->fPane
                             : nullptr;
    bool focused = false;
    for (TBrowserPane* at = pane ? TBrowserWindow_FocusedPane(TBrowserPane_Window(pane)) : nullptr; at && !focused;
         at = at->fPage.fParent)
        focused = at == pane;
    return TJSThread_ReturnBool(thr, focused) ? 0 : -1;
}

// ---- Collections ------------------------------------------------------------------------------
// The list object `this` names and its exact interface. False with the
// answer given: undefined without an argument, null for an object that is
// no bound list.
bool BeginListMethod(TJSThread* thr, TJSValue* self, const char* display, TJSObject* out, int32_t* out_interface,
                     int32_t* out_answer)
{
    const TJSObject obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    if (!TDOM1_MethodBegin(thr, self, display, 1)) {
        *out_answer = TJSThread_ReturnUndefined(thr) ? 0 : -1;
        return false;
    }
    if (!obj || !TDOMObj_IsValidDOMObj(thr->fClass, obj) || !TDOMObj_GetBind(thr->fClass, obj)) {
        *out_answer = TJSThread_ReturnNull(thr) ? 0 : -1;
        return false;
    }
    *out = obj;
    *out_interface = TDOMObj_GetInterface(thr->fClass, obj);
    return true;
}

int32_t ReturnItem(TJSThread* thr, int32_t err, TJSObject item)
{
    if (err == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    if (err != TOVA_E_OK || !item)
        return TJSThread_ReturnNull(thr) ? 0 : -1;
    return TJSThread_ReturnObject(thr, item) ? 0 : -1;
}

int32_t ItemAt(TJSThread* thr, TJSObject list, int32_t index)
{
    TJSObject item = 0;
    const int32_t err = index < 0 ? TOVA_E_OK : TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_NTH, &index, nullptr, 0, 0, &item);
    return ReturnItem(thr, err, item);
}

// By id, else by name: the item, nil when neither names one.
int32_t ItemNamed(TJSThread* thr, TJSObject list, const TDOMArgText& name, TJSObject* out)
{
    int32_t at = 0;
    *out = 0;
    int32_t err = TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_ID, &at, name.fText, name.fLength, 0, out);
    if (err == TOVA_E_OK && !*out)
        err = TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_NAME, &at, name.fText, name.fLength, 0, out);
    return err == TOVA_E_NOTFOUND ? TOVA_E_OK : err;
}

int32_t Item(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject list = 0;
    int32_t iface = 0, answer = 0;
    if (!BeginListMethod(thr, self, "item()", &list, &iface, &answer))
        return answer;
    int32_t index = 0;
    switch (iface) {
    case TOVA_DOM1_IF_NAMEDNODEMAP: {
        if (!TJSBuiltin_IntegerArg(thr, regs, 0, &index))
            return TJSBuiltin_Pending(thr);
        TDOMBindEntry* map = TDOMObj_GetBindPix(thr->fClass, list);
        const int32_t err = map ? TDOMAttr_BuildMap(thr, map) : TOVA_E_GENERIC;
        TDOMListItem* at = err == TOVA_E_OK && index >= 0 ? map->fFirstItem : nullptr;
        for (int32_t i = 0; at && i < index; ++i)
            at = at->fNext;
        return ReturnItem(thr, err, at ? at->fObj : 0);
    }
    case TOVA_DOM1_IF_NODELIST:
        if (!TJSBuiltin_IntegerArg(thr, regs, 0, &index))
            return TJSBuiltin_Pending(thr);
        return ItemAt(thr, list, index);
    case TOVA_DOM1_IF_HTMLCOLLECTION:
    case TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION: {
        TJSValue arg;
        TJSBuiltin_Arg(thr, regs, 0, &arg);
        if (arg.fKind != JS_PRM_INT && arg.fKind != JS_PRM_DOUBLE) {
            TDOMArgText name;
            if (!name.Read(thr, regs, 0, false))
                return TJSBuiltin_Pending(thr);
            TJSObject item = 0;
            const int32_t err = ItemNamed(thr, list, name, &item);
            if (err != TOVA_E_OK || item)
                return ReturnItem(thr, err, item);
        }
        // A numeral that names nothing still picks by position.
        if (!TJSBuiltin_IntegerArg(thr, regs, 0, &index))
            return TJSBuiltin_Pending(thr);
        return ItemAt(thr, list, index);
    }
    default: return TJSThread_ReturnNull(thr) ? 0 : -1;
    }
}

int32_t NamedItem(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSObject list = 0;
    int32_t iface = 0, answer = 0;
    if (!BeginListMethod(thr, self, "namedItem()", &list, &iface, &answer))
        return answer;
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    TJSObject item = 0;
    const int32_t err = ItemNamed(thr, list, name, &item);
    return ReturnItem(thr, err, item);
}

// ---- The method records ----------------------------------------------------------------------
constexpr const Bits& kOfNode = kDerived[size_t(kNode)];
constexpr const Bits& kOfElement = kDerived[size_t(kElement)];
constexpr Bits kOfDocumentAndElement = [] {
    Bits b = kDerived[size_t(kElement)];
    for (size_t i = 0; i < 3; ++i)
        b[i] |= kDerived[size_t(kDocument)][i];
    return b;
}();
constexpr const Bits& kOfDocument = kDerived[size_t(kDocument)];
constexpr const Bits& kOfCharacterData = kDerived[size_t(262 - 256)];
constexpr const Bits& kOfText = kDerived[size_t(265 - 256)];
constexpr const Bits& kOfImplementation = kDerived[size_t(256 - 256)];
constexpr Bits kOfNamedCollections = [] {
    Bits b = kDerived[size_t(TOVA_DOM1_IF_HTMLCOLLECTION - 256)];
    for (size_t i = 0; i < 3; ++i)
        b[i] |= kDerived[size_t(TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION - 256)][i];
    return b;
}();
constexpr Bits kOfCollections = [] {
    Bits b = kOfNamedCollections;
    for (size_t i = 0; i < 3; ++i)
        b[i] |= kDerived[size_t(TOVA_DOM1_IF_NODELIST - 256)][i] | kDerived[size_t(TOVA_DOM1_IF_NAMEDNODEMAP - 256)][i];
    return b;
}();

constexpr const Bits& kOfNamedNodeMap = kDerived[size_t(TOVA_DOM1_IF_NAMEDNODEMAP - 256)];
constexpr Bits kOfAll = [] {
    Bits b{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        b[size_t(i / 32)] |= 1u << (i % 32);
    return b;
}();
constexpr Bits kOfHTMLDocumentOnly = Only({TOVA_DOM1_IF_HTMLDOCUMENT});
constexpr Bits kOfHTMLElementOnly = kDerived[size_t(kHTMLElement)];
constexpr Bits kOfTable = Only({kHTMLTableElement});
constexpr Bits kOfForm = Only({286});
constexpr Bits kOfSelect = Only({287});
constexpr Bits kOfTextControls = Only({TOVA_DOM1_IF_HTMLINPUTELEMENT, TOVA_DOM1_IF_HTMLTEXTAREAELEMENT});
constexpr Bits kOfTableRow = Only({kHTMLTableRowElement});
constexpr Bits kOfTableAndSection = Only({kHTMLTableElement, kHTMLTableSectionElement});

// Methods that write their trace line, tell the host they are not offered
// (after the argument count) and give undefined, or throw when a script
// that calls them must not go on as if they had worked.
struct StubInfo {
    const char* fDisplay;
    int32_t fMinimum;
    bool fThrows;
};
template <const StubInfo& Info>
int32_t Stub(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, Info.fDisplay, Info.fMinimum);
    TDOM1_NotOffered(thr, self, Info.fDisplay);
    if (Info.fThrows) {
        DOM_ThrowDOMException(thr, kDOMNotSupported);
        return -1;
    }
    return TJSThread_ReturnUndefined(thr) ? 0 : -1;
}
constexpr StubInfo kCreateDocumentType{"createDocumentType()", 3, false};
constexpr StubInfo kCreateEntityReference{"createEntityReference()", 1, false};
constexpr StubInfo kCreateProcessingInstruction{"createProcessingInstruction()", 2, false};
constexpr StubInfo kCreateCaption{"createCaption()", 0, false};
constexpr StubInfo kCreateTFoot{"createTFoot()", 0, false};
constexpr StubInfo kCreateTHead{"createTHead()", 0, false};
constexpr StubInfo kGetAdjacentText{"getAdjacentText()", 1, false};
constexpr StubInfo kReplaceAdjacentText{"replaceAdjacentText()", 2, false};
constexpr StubInfo kDeleteCaption{"deleteCaption()", 0, true};
constexpr StubInfo kDeleteTFoot{"deleteTFoot()", 0, true};
constexpr StubInfo kDeleteTHead{"deleteTHead()", 0, true};
constexpr StubInfo kDeleteCell{"deleteCell()", 1, true};
constexpr StubInfo kDeleteRow{"deleteRow()", 1, true};

// document.clear() has nothing to clear.
int32_t Clear(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "clear()", 0);
    return TJSThread_ReturnUndefined(thr) ? 0 : -1;
}

// The level-1 records, the tree, search and listener methods first.
const TDOMMethodRecord kMethods[] = {
    {"appendChild", 0, kOfNode.data(), 1},
    {"appendData", 1, kOfCharacterData.data(), 1},
    {"cloneNode", 2, kOfNode.data(), 1},
    {"contains", 3, kOfNode.data(), 1},
    {"createCDATASection", 4, kOfDocument.data(), 1},
    {"createComment", 5, kOfDocument.data(), 1},
    {"createDocumentFragment", 6, kOfDocument.data(), 0},
    {"createElement", 7, kOfDocument.data(), 1},
    {"createTextNode", 8, kOfDocument.data(), 1},
    {"deleteData", 9, kOfCharacterData.data(), 2},
    {"getAttribute", 10, kOfElement.data(), 1},
    {"getAttributeNode", 11, kOfElement.data(), 1},
    {"getElementById", 12, kOfDocument.data(), 1},
    {"getElementsByTagName", 13, kOfDocumentAndElement.data(), 1},
    {"hasAttribute", 14, kOfElement.data(), 1},
    {"hasAttributes", 15, kOfNode.data(), 0},
    {"hasChildNodes", 16, kOfNode.data(), 0},
    {"hasFeature", 17, kOfImplementation.data(), 2},
    {"insertBefore", 18, kOfNode.data(), 2},
    {"insertData", 19, kOfCharacterData.data(), 2},
    {"isSupported", 20, kOfNode.data(), 2},
    {"normalize", 21, kOfNode.data(), 0},
    {"removeAttribute", 22, kOfElement.data(), 1},
    {"removeChild", 23, kOfNode.data(), 1},
    {"replaceChild", 24, kOfNode.data(), 2},
    {"replaceData", 25, kOfCharacterData.data(), 3},
    {"setAttribute", 26, kOfElement.data(), 2},
    {"setAttributeNode", 27, kOfElement.data(), 1},
    {"splitText", 28, kOfText.data(), 1},
    {"substringData", 29, kOfCharacterData.data(), 2},
    // The listener methods of documents and elements (tova_dom_listener.h).
    {"addEventListener", 30, kOfDocumentAndElement.data(), 3},
    {"attachEvent", 31, kOfDocumentAndElement.data(), 2},
    {"detachEvent", 32, kOfDocumentAndElement.data(), 2},
    {"dispatchEvent", 33, kOfDocumentAndElement.data(), 1},
    {"removeEventListener", 34, kOfDocumentAndElement.data(), 3},
    {"getElementsByName", 35, kOfDocument.data(), 1},
    {"hasFocus", 36, kOfDocument.data(), 0},
    {"item", 37, kOfCollections.data(), 1},
    {"namedItem", 38, kOfNamedCollections.data(), 1},
    {"createAttribute", 39, kOfDocument.data(), 1},
    {"createAttributeNS", 40, kOfDocument.data(), 2},
    {"createDocument", 41, kOfImplementation.data(), 3},
    {"createDocumentType", 42, kOfImplementation.data(), 3},
    {"createElementNS", 43, kOfDocument.data(), 2},
    {"createEntityReference", 44, kOfDocument.data(), 1},
    {"createProcessingInstruction", 45, kOfDocument.data(), 2},
    {"getElementsByTagNameNS", 46, kOfDocumentAndElement.data(), 2},
    {"importNode", 47, kOfDocument.data(), 2},
    {"getAttributeNS", 48, kOfElement.data(), 2},
    {"getAttributeNodeNS", 49, kOfElement.data(), 2},
    {"hasAttributeNS", 50, kOfElement.data(), 2},
    {"removeAttributeNS", 51, kOfElement.data(), 2},
    {"removeAttributeNode", 52, kOfElement.data(), 1},
    {"setAttributeNS", 53, kOfElement.data(), 3},
    {"setAttributeNodeNS", 54, kOfElement.data(), 1},
    {"getNamedItem", 55, kOfNamedNodeMap.data(), 1},
    {"getNamedItemNS", 56, kOfNamedNodeMap.data(), 2},
    {"removeNamedItem", 57, kOfNamedNodeMap.data(), 1},
    {"removeNamedItemNS", 58, kOfNamedNodeMap.data(), 2},
    {"setNamedItem", 59, kOfNamedNodeMap.data(), 1},
    {"setNamedItemNS", 60, kOfNamedNodeMap.data(), 1},
    {"toString", 61, kOfAll.data(), 0},
    {"valueOf", 62, kOfAll.data(), 0},
    // Methods of tables, elements and the document that are not offered.
    {"clear", 63, kOfHTMLDocumentOnly.data(), 0},
    {"createCaption", 64, kOfTable.data(), 0},
    {"createTFoot", 65, kOfTable.data(), 0},
    {"createTHead", 66, kOfTable.data(), 0},
    {"deleteCaption", 67, kOfTable.data(), 0},
    {"deleteCell", 68, kOfTableRow.data(), 1},
    {"deleteRow", 69, kOfTableAndSection.data(), 1},
    {"deleteTFoot", 70, kOfTable.data(), 0},
    {"deleteTHead", 71, kOfTable.data(), 0},
    {"getAdjacentText", 72, kOfHTMLElementOnly.data(), 1},
    {"replaceAdjacentText", 73, kOfHTMLElementOnly.data(), 2},
    // Where an element is laid out (tova_dom1_geometry.h).
    {"getBoxObjectFor", 74, kOfDocument.data(), 1},
    // Table rows and cells.
    {"insertCell", 75, kOfTableRow.data(), 1},
    {"insertRow", 76, kOfTableAndSection.data(), 1},
    // Elements clicked by script (tova_dom1_activate.h).
    {"click", 77, kOfHTMLElementOnly.data(), 0},
    {"insertAdjacentElement", 78, kOfHTMLElementOnly.data(), 2},
    {"insertAdjacentHTML", 79, kOfHTMLElementOnly.data(), 2},
    {"insertAdjacentText", 80, kOfHTMLElementOnly.data(), 2},
    {"reset", 81, kOfForm.data(), 0},
    {"submit", 82, kOfForm.data(), 0},
    {"add", 83, kOfSelect.data(), 2},
    {"remove", 84, kOfSelect.data(), 1},
    {"blur", 85, kOfHTMLElementOnly.data(), 0},
    {"focus", 86, kOfHTMLElementOnly.data(), 0},
    {"select", 87, kOfTextControls.data(), 0},
};
const TJSNative kRoutines[] = {
    DOM1_appendChild,   DOM1_appendData,    DOM1_cloneNode,      DOM1_contains,
    DOM1_createCDATASection, DOM1_createComment, DOM1_createDocumentFragment, DOM1_createElement,
    CreateTextNode,     DOM1_deleteData,    GetAttribute,        GetAttributeNode,
    GetElementById,     GetElementsByTagName, DOM1_hasAttribute, DOM1_hasAttributes,
    DOM1_hasChildNodes, DOM1_hasFeature,
    DOM1_insertBefore,  DOM1_insertData,    DOM1_hasFeature,     DOM1_normalize,
    DOM1_removeAttribute, DOM1_removeChild, DOM1_replaceChild,  DOM1_replaceData,    SetAttribute,
    TDOMAttr_SetAttributeNode, DOM1_splitText, DOM1_substringData,
    DOM_Method_addEventListener, DOM_Method_attachEvent, DOM_Method_detachEvent,
    DOM_Method_dispatchEvent, DOM_Method_removeEventListener,
    GetElementsByName,  HasFocus,           Item,                NamedItem,
    DOM1_createAttribute, DOM1_createAttributeNS, DOM1_createDocument, Stub<kCreateDocumentType>,
    DOM1_createElementNS, Stub<kCreateEntityReference>, Stub<kCreateProcessingInstruction>,
    GetElementsByTagNameNS, DOM1_importNode,
    DOM1_getAttributeNS, DOM1_getAttributeNodeNS, DOM1_hasAttributeNS, DOM1_removeAttributeNS,
    DOM1_removeAttributeNode, DOM1_setAttributeNS, TDOMAttr_SetAttributeNode,
    DOM1_getNamedItem, DOM1_getNamedItemNS, DOM1_removeNamedItem, DOM1_removeNamedItemNS,
    DOM1_setNamedItem, DOM1_setNamedItem, DOM1_toString, DOM1_toString,
    Clear, Stub<kCreateCaption>, Stub<kCreateTFoot>, Stub<kCreateTHead>, Stub<kDeleteCaption>,
    Stub<kDeleteCell>, Stub<kDeleteRow>, Stub<kDeleteTFoot>, Stub<kDeleteTHead>, Stub<kGetAdjacentText>,
    Stub<kReplaceAdjacentText>, DOM1_getBoxObjectFor, DOM1_insertCell, DOM1_insertRow, DOM1_click,
    DOM1_insertAdjacentElement, DOM1_insertAdjacentHTML, DOM1_insertAdjacentText, DOM1_reset, DOM1_submit,
    DOM1_add, DOM1_remove, DOM1_blur, DOM1_focus, DOM1_select,
};
static_assert(std::size(kMethods) == std::size(kRoutines));

// The record of the name, or with no name the record of that index, and
// its routine; nil past the table.
template <typename Record, typename Routine, int32_t N>
const Record* Lookup(const Record (&records)[N], const Routine (&routines)[N], const char* name, int32_t length,
                     Routine* out_routine)
{
    for (int32_t i = 0; i < N; ++i) {
        const bool hit = name ? int32_t(std::strlen(records[i].fName)) == length &&
                                    std::memcmp(records[i].fName, name, size_t(length)) == 0
                              : i == length;
        if (hit) {
            *out_routine = routines[i];
            return &records[i];
        }
    }
    return nullptr;
}

const TDOMMethodRecord* MethodLookup(const TDOMIfModule*, const char* name, int32_t length, TJSNative* out_routine)
{
    return Lookup(kMethods, kRoutines, name, length, out_routine);
}

// ---- The attributes this module serves so far ---------------------------------------------------
// element.attributes: its map.
int32_t AttributesAttr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*, TJSValue* v,
                       int32_t mode)
{
    if (mode != TOVA_DOM_MODE_READ)
        return 1;
    return TDOMAttr_ElementMap(thr, obj, v) ? 1 : 0;
}

// document.implementation: one object per document, whose methods make
// documents and answer feature tests; no document type is offered.
int32_t DOM1_ROAttr_SimpleObj(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    if (record->fToken != TOVA_DOM1A_implementation || !bind) {
        if (bind && bind->fClass && bind->fClass->fEventHook)
            bind->fClass->fEventHook(bind, TOVA_DOM_EVENT_NO_ATTRIBUTE, uintptr_t(interface_id),
                                     reinterpret_cast<uintptr_t>(record->fName));
        return 0;
    }
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT;
    key.fWords[0] = uintptr_t(obj);
    key.fWords[1] = uintptr_t(record->fToken);
    return TDOMClass_FindOrCreateObject(bind, thr, &key, TDOMObj_GetWindowPix(thr->fClass, obj),
                                        TOVA_DOM1_IF_DOMIMPLEMENTATION, v)
               ? 1
               : 0;
}

constexpr const Bits& kOfAttr = kDerived[size_t(263 - 256)];
constexpr Bits kOfFrameHolders = Only({315, 329, 330});
constexpr Bits kOfArchiveHolders = Only({315, 317});
constexpr Bits kOfScriptElement = Only({321});
constexpr Bits kOfDocumentType = Only({268});
constexpr Bits kOfEntity = Only({270});
constexpr Bits kOfDeclarations = Only({268, 269, 270});
constexpr Bits kOfNodes = [] {
    Bits b{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        if (i != 256 - 256 && i != 260 - 256 && i != 261 - 256 && i != 273 - 256 && i != 274 - 256)
            b[size_t(i / 32)] |= 1u << (i % 32);
    return b;
}();
constexpr const Bits& kOfHTMLDocument = kDerived[size_t(275 - 256)];
constexpr const Bits& kOfHTMLElement = kDerived[size_t(kHTMLElement)];
constexpr Bits kOfCharData = [] {
    Bits b = kDerived[size_t(262 - 256)];
    b[0] |= 1u << (272 - 256);
    return b;
}();

// The on-handler properties: their event types, by the record's place
// after the level-1 attributes.
constexpr Bits kOfHandlers = [] {
    Bits b = kDerived[size_t(kHTMLElement)];
    b[0] |= 1u << (275 - 256);
    return b;
}();
constexpr int32_t kFirstHandler = 42;
constexpr int32_t kHandlerTypes[] = {21, 17, 3, 11, 4, 20, 27, 26, 28, 12, 5, 8, 9, 7, 6, 10, 19, 16, 18, 13};

// Elements that hear none of these events answer nothing; an inline
// frame hears only its load.
int32_t HandlerAttr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id, const TDOMAttrRecord* record,
                    TJSValue* v, int32_t mode);

// An element's style objects; its `style` itself cannot be replaced.
int32_t StyleAttr(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id, const TDOMAttrRecord* record,
                  TJSValue* v, int32_t mode)
{
    const bool computed = record->fToken == TOVA_DOM1A_currentStyle;
    TDOMAttr_TraceFamily(thr, interface_id, record, computed ? "DOM1_ROAttr_SimpleObj" : "DOM1_RWAttr_SimpleObj");
    if (mode != TOVA_DOM_MODE_READ)
        return v ? TDOMAttr_NotServed(bind, interface_id, record) : 1;
    return TDOM2_StyleObject(thr, obj, computed ? tova_true : tova_false, v) ? 1 : 0;
}

// The node and document attributes, then the on-handler properties; the
// token is the attribute's index in the vocabulary.
const TDOMAttrRecord kAttrs[] = {
    {"URL", 0x0a, kOfHTMLDocument.data(), TOVA_DOM1A_URL},
    {"attributes", TOVA_DOM_ATTR_READONLY, kOfElement.data(), 16},
    {"characterSet", 0x0a, kOfDocument.data(), TOVA_DOM1A_characterSet},
    {"childNodes", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_childNodes},
    {"compatMode", 0x0a, kOfHTMLDocument.data(), TOVA_DOM1A_compatMode},
    {"cookie", 0x09, kOfHTMLDocument.data(), TOVA_DOM1A_cookie},
    {"data", 0x09, kOfCharData.data(), TOVA_DOM1A_data},
    {"document", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_document},
    {"documentElement", TOVA_DOM_ATTR_READONLY, kOfDocument.data(), TOVA_DOM1A_documentElement},
    {"domain", 0x09, kOfHTMLDocument.data(), TOVA_DOM1A_domain},
    {"firstChild", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_firstChild},
    {"lastChild", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_lastChild},
    {"lastModified", 0x0a, kOfHTMLDocument.data(), TOVA_DOM1A_lastModified},
    {"length", 0x14, kTDOM1_LengthCarriers, 101},
    {"localName", 0x0a, kOfNodes.data(), TOVA_DOM1A_localName},
    {"name", 0x0c, kTDOM1_NameCarriers, 115},
    {"namespaceURI", 0x0a, kOfNodes.data(), TOVA_DOM1A_namespaceURI},
    {"nextSibling", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_nextSibling},
    {"nodeName", 0x0a, kOfNodes.data(), TOVA_DOM1A_nodeName},
    {"nodeType", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_nodeType},
    {"nodeValue", 0x09, kOfNodes.data(), TOVA_DOM1A_nodeValue},
    {"ownerDocument", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_ownerDocument},
    {"ownerElement", TOVA_DOM_ATTR_READONLY, kOfAttr.data(), TOVA_DOM1A_ownerElement},
    {"parentElement", TOVA_DOM_ATTR_READONLY, kOfHTMLElement.data(), TOVA_DOM1A_parentElement},
    {"parentNode", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_parentNode},
    {"prefix", 0x09, kOfNodes.data(), TOVA_DOM1A_prefix},
    {"previousSibling", TOVA_DOM_ATTR_READONLY, kOfNodes.data(), TOVA_DOM1A_previousSibling},
    {"referrer", 0x0a, kOfHTMLDocument.data(), TOVA_DOM1A_referrer},
    {"tagName", 0x0a, kOfElement.data(), TOVA_DOM1A_tagName},
    {"textContent", 0x09, kOfNodes.data(), TOVA_DOM1A_textContent},
    {"value", 0x9, kTDOM1_ValueCarriers, 212},
    {"implementation", TOVA_DOM_ATTR_READONLY, kOfDocument.data(), TOVA_DOM1A_implementation},
    {"activeElement", TOVA_DOM_ATTR_READONLY, kOfDocument.data(), TOVA_DOM1A_activeElement},
    {"body", 1, kOfHTMLDocument.data(), TOVA_DOM1A_body},
    {"contentDocument", TOVA_DOM_ATTR_READONLY, kOfFrameHolders.data(), TOVA_DOM1A_contentDocument},
    {"doctype", TOVA_DOM_ATTR_READONLY, kOfDocument.data(), TOVA_DOM1A_doctype},
    {"archive", 0x09, kOfArchiveHolders.data(), TOVA_DOM1A_archive},
    {"event", 0x09, kOfScriptElement.data(), TOVA_DOM1A_event},
    {"internalSubset", 0x0a, kOfDocumentType.data(), TOVA_DOM1A_internalSubset},
    {"notationName", 0x0a, kOfEntity.data(), TOVA_DOM1A_notationName},
    {"publicId", 0x0a, kOfDeclarations.data(), TOVA_DOM1A_publicId},
    {"systemId", 0x0a, kOfDeclarations.data(), TOVA_DOM1A_systemId},
    {"onblur", 0, kOfHandlers.data(), 133},
    {"onchange", 0, kOfHandlers.data(), 134},
    {"onclick", 0, kOfHandlers.data(), 135},
    {"oncontextmenu", 0, kOfHandlers.data(), 136},
    {"ondblclick", 0, kOfHandlers.data(), 137},
    {"onfocus", 0, kOfHandlers.data(), 138},
    {"onkeydown", 0, kOfHandlers.data(), 139},
    {"onkeypress", 0, kOfHandlers.data(), 140},
    {"onkeyup", 0, kOfHandlers.data(), 141},
    {"onload", 0, kOfHandlers.data(), 142},
    {"onmousedown", 0, kOfHandlers.data(), 143},
    {"onmousemove", 0, kOfHandlers.data(), 144},
    {"onmouseout", 0, kOfHandlers.data(), 145},
    {"onmouseover", 0, kOfHandlers.data(), 146},
    {"onmouseup", 0, kOfHandlers.data(), 147},
    {"onmousewheel", 0, kOfHandlers.data(), 148},
    {"onreset", 0, kOfHandlers.data(), 149},
    {"onselect", 0, kOfHandlers.data(), 150},
    {"onsubmit", 0, kOfHandlers.data(), 151},
    {"onunload", 0, kOfHandlers.data(), 152},
    // The style objects of elements (tova_dom2_module.h), past the handlers.
    {"currentStyle", TOVA_DOM_ATTR_READONLY, kOfHTMLElement.data(), TOVA_DOM1A_currentStyle},
    {"style", 0x01, kOfHTMLElement.data(), TOVA_DOM1A_style},
};
const TDOMAttrHandler kHandlers[] = {
    DOM1_ROAttr_DOMString_url,      AttributesAttr,         DOM1_ROAttr_DOMString,
    DOM1_ROAttr_SimpleList_childNodes, DOM1_ROAttr_DOMString, DOM1_RWAttr_DOMString,
    DOM1_RWAttr_DOMString_data,     DOM1_ROAttr_Document,   DOM1_ROAttr_Element,
    DOM1_RWAttr_DOMString,          DOM1_ROAttr_Node,       DOM1_ROAttr_Node,
    DOM1_ROAttr_DOMString_attr,     DOM1_ROAttr_long_unsignedlong,             DOM1_ROAttr_DOMString,
    DOM1_MixAttr_DOMString_name,    DOM1_ROAttr_DOMString,  DOM1_ROAttr_Node,
    DOM1_ROAttr_DOMString_nodeName, DOM1_ROAttr_unsignedshort, DOM1_RWAttr_DOMString_data,
    DOM1_ROAttr_Document,           DOM1_ROAttr_Element,    DOM1_ROAttr_Node,
    DOM1_ROAttr_Node,               DOM1_RWAttr_DOMString,  DOM1_ROAttr_Node,
    DOM1_ROAttr_DOMString_url,      DOM1_ROAttr_DOMString_tagName, DOM1_RWAttr_DOMString,
    DOM1_RWAttr_DOMString_long_value, DOM1_ROAttr_SimpleObj,  DOM1_ROAttr_Element,
    DOM1_RWAttr_HTMLElement,        DOM1_ROAttr_Document,   DOM1_ROAttr_SimpleObj,
    DOM1_RWAttr_DOMString,          DOM1_RWAttr_DOMString,  DOM1_ROAttr_DOMString,
    DOM1_ROAttr_DOMString,          DOM1_ROAttr_DOMString,  DOM1_ROAttr_DOMString,
    HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr,
    HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr,
    HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr, HandlerAttr,
    StyleAttr, StyleAttr,
};
static_assert(std::size(kHandlers) == std::size(kAttrs) && std::size(kHandlerTypes) + kFirstHandler + 2 == std::size(kAttrs));

int32_t HandlerAttr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id, const TDOMAttrRecord* record,
                    TJSValue* v, int32_t mode)
{
    constexpr int32_t kDeaf[] = {21, 22, 24, 25, 26, 27, 28, 52, 53, 54, 60, 61, 65, 72, 73};
    constexpr int32_t kIFrame = 74;
    constexpr int32_t kOnload = 12;
    const int32_t index = DOMIF_GetIndex(interface_id);
    for (const int32_t deaf : kDeaf)
        if (DOMIF_GetModuleNum(interface_id) == 1 && index == deaf)
            return 0;
    const int32_t type = kHandlerTypes[record - kAttrs - kFirstHandler];
    if (DOMIF_GetModuleNum(interface_id) == 1 && index == kIFrame && type != kOnload)
        return 0;
    if (!v)
        return 1;
    return TDOMBind_HandlerProperty(thr, obj, interface_id, type, v, mode == TOVA_DOM_MODE_READ ? tova_true : tova_false);
}

const TDOMAttrRecord* AttrLookup(const TDOMIfModule*, const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    if (const TDOMAttrRecord* record = Lookup(kAttrs, kHandlers, name, length, out_handler))
        return record;
    if (const TDOMAttrRecord* record =
            TDOM1_ReflectLookup(name, name ? length : length - int32_t(std::size(kAttrs)), out_handler))
        return record;
    static const int32_t reflected = [] {
        int32_t n = 0;
        TDOMAttrHandler handler;
        while (TDOM1_ReflectLookup(nullptr, n, &handler))
            ++n;
        return n;
    }();
    return TDOM1_ControlsLookup(name, name ? length : length - int32_t(std::size(kAttrs)) - reflected, out_handler);
}

// The document node of the running script's own window as `this`.
bool OwnDocument(TJSThread* thr, TJSValue* out)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    TDOMWindowEntry* window = bind ? bind->fSelfWindowPix : nullptr;
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    if (!doc) {
        DOM_ThrowDOMException(thr, kDOMNotSupported);
        return false;
    }
    return TDOMBind_CreateNodeObj(bind->fClass, thr, window, TPageOutline_Root(&doc->fOutline), tova_false, -1,
                                  out) != 0;
}

}  // namespace

const TDOMIfModule kTDOM1Module = {MethodLookup, AttrLookup, DOMNameTable_TestBit, kInfo.data(), kInterfaces, kNames};

void TDOM1_InstallModules(TDOMBindClass* klass)
{
    if (!klass || klass->fModules > 0)
        return;
    klass->fModules = 3;
    klass->fModule[0] = &kTDOM0Module;
    klass->fModule[1] = &kTDOM1Module;
    klass->fModule[2] = &kTDOM2Module;
}

int32_t TDOM1_DocumentCreateElement(TJSThread* thread, TJSValue*, TJSObject function, TJSRegArray* regs)
{
    TJSValue document;
    return OwnDocument(thread, &document) ? DOM1_createElement(thread, &document, function, regs) : -1;
}

int32_t TDOM1_DocumentCreateTextNode(TJSThread* thread, TJSValue*, TJSObject function, TJSRegArray* regs)
{
    TJSValue document;
    return OwnDocument(thread, &document) ? CreateTextNode(thread, &document, function, regs) : -1;
}

int32_t TDOM1_DocumentGetElementById(TJSThread* thread, TJSValue*, TJSObject function, TJSRegArray* regs)
{
    TJSValue document;
    return OwnDocument(thread, &document) ? GetElementById(thread, &document, function, regs) : -1;
}

int32_t TDOM1_DocumentGetElementsByTagName(TJSThread* thread, TJSValue*, TJSObject function, TJSRegArray* regs)
{
    TJSValue document;
    return OwnDocument(thread, &document) ? GetElementsByTagName(thread, &document, function, regs) : -1;
}
