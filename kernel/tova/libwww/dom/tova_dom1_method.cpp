// DOM bindings: the level-1 module's interfaces and its tree-building methods.
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom_short_tables.h"

#include <array>
#include <cstring>
#include <string>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom1_activate.h"
#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom0_method.h"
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
#include "tova/libwww/dom/tova_dom_stream.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/dom/tova_dom_xmlhttprequest.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Every per-interface table below has this many entries, and an interface's id is 256 plus its
// index: index 20, HTMLElement, has id 276. A new interface has to go into the names and shapes at
// the same index, and three words of bits hold at most 96.
constexpr int32_t kInterfaces = 76;
constexpr int32_t kNode = TOVA_DOM1_IF_NODE - 256;
constexpr int32_t kElement = TOVA_DOM1_IF_ELEMENT - 256;
constexpr int32_t kDocument = TOVA_DOM1_IF_DOCUMENT - 256;
constexpr int32_t kHTMLElement = TOVA_DOM1_IF_HTMLELEMENT - 256;

// The order is fixed by the ids, so an entry moved here would put wrong names on interfaces. The
// bare numbers further down count by this list too: 286 is index 30, HTMLFormElement, and the 74
// of the script handlers is HTMLIFrameElement.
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

// One interface's place in the tree: the DOM node type its objects report, -1 for those with none
// of their own, and the index of the interface it extends.
struct Shape {
    int32_t fNodeType;
    int32_t fParent;  // index, -1 none
};
// Indexes 21 to 74 are the concrete HTML elements, all node type 1 under HTMLElement. The rest
// start with no type and no parent, and the lines after the loop fill in the exceptions. Node
// itself and the list interfaces keep -1, so HTMLOptionsCollection does not count as a kind of
// HTMLCollection.
constexpr std::array<Shape, kInterfaces> kShapes = [] {
    std::array<Shape, kInterfaces> s{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        s[size_t(i)] = i >= 21 && i <= 74 ? Shape{1, kHTMLElement} : Shape{-1, -1};
    s[1] = {11, kNode};
    s[2] = {9, kNode};
    s[6] = {-1, kNode};
    s[7] = {2, kNode};
    s[8] = {1, kNode};
    // Text hangs under CharacterData, index 6, and CDATASection two lines down under Text, index
    // 9. A CDATA section is thereby a Text, a CharacterData and a Node at once, and gets the
    // methods of all three.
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
// Each interface climbs its parents and sets its own bit in each one it passes. HTMLDivElement,
// index 47, sets word 1, bit 15 in the entries of 47, 20, 8 and 3, so the entry of Element holds
// it. The climb ends at the parent -1, so the shapes must never form a loop.
constexpr std::array<Bits, kInterfaces> kDerived = [] {
    std::array<Bits, kInterfaces> d{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        for (int32_t up = i; up >= 0; up = kShapes[size_t(up)].fParent)
            d[size_t(up)][size_t(i / 32)] |= 1u << (i % 32);
    return d;
}();

// This is the form the module hands out: the parent index goes back to an id by adding 256, while
// -1 stays for a root. The bits are pointed to and not copied, which holds because kDerived lives
// as long as the program.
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
    // Just the named interfaces get a bit, not those that extend them; kDerived is the table for
    // that. Id 287 gives 31, thus word 0, bit 31. Ids must lie from 256 up to 351, or the index
    // leaves the three words.
    Bits b{};
    for (const int32_t id : interfaces)
        b[size_t((id - 256) / 32)] |= 1u << ((id - 256) % 32);
    return b;
}

// ---- What the methods share ---------------------------------------------------------------
struct Target {
    // All four are borrowed: the methods use them during one call and release none of them. They
    // start nil, so a `this` that is no valid DOM object leaves a Target with nothing in it.
    TDOMBind* fBind = nullptr;
    TDOMWindowEntry* fWindow = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
};

// The node `this` names, in a window with its document.
bool TargetOf(TJSThread* thr, const TJSValue* self, Target* out)
{
    const TJSObject obj = TDOMObj_Self(self);
    // Validity comes first because the calls that follow read the object's binding. An object that
    // fails it is not looked into, and the nil fields make the answer false.
    if (obj && TDOMObj_IsValidDOMObj(thr->fClass, obj)) {
        out->fBind = TDOMObj_GetBind(thr->fClass, obj);
        out->fWindow = TDOMObj_GetWindowPix(thr->fClass, obj);
        out->fDoc = TDOMBind_DocumentOfWindow(nullptr, out->fWindow);
        out->fItem = TDOMObj_GetItem(thr->fClass, obj);
    }
    // The window is not tested by itself, since the document was found through it. On false the
    // fields may be partly filled, so callers must not use them.
    return out->fDoc && out->fItem && out->fBind;
}

// What a method answers for a `this` of no document.
int32_t NoTarget(TJSThread* thr)
{
    // The routines here share one convention: 0 means the result is set or the thread waits to run
    // the call again, and -1 means an error is pending. An error is therefore raised before -1
    // goes back.
    DOM_ThrowInternalError(thr, kTJSError_Type);
    return -1;
}

// The answer of a change through the page maker: a wait runs the call
// again; a refusal is the hierarchy error.
int32_t Changed(TJSThread* thr, int32_t err, TJSObject result)
{
    // Both codes mean not yet. The break is requested and 0 returned with no result, because -1
    // would end the script's call as an error. As the call starts again from its first line,
    // callers must not have made a change that cannot be made twice.
    if (err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP) {
        TJSThread_RequestBreak(thr);
        return 0;
    }
    if (err == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    // Memory trouble and waits are dealt with above, so whatever code is left counts as the tree
    // refusing the change, whatever its exact reason.
    if (err != TOVA_E_OK) {
        DOM_ThrowDOMException(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
        return -1;
    }
    // Methods that make or move a node pass it as the result; those with nothing to give back pass
    // 0 and the script reads undefined.
    return (result ? TJSThread_ResultObject(thr, result) : TJSThread_ResultUndefined(thr)) ? 0 : -1;
}

// Wraps a document item as a script object in the target's window. A nil item is taken as a failed
// allocation, so callers can hand over the result of a creating call unchecked.
int32_t NodeAnswer(TJSThread* thr, const Target& target, tova_pix item)
{
    if (!item) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TJSValue v;
    const TJSObject node =
        TDOMBind_CreateNodeObj(target.fBind->fClass, thr, target.fWindow, item, tova_false, -1, &v);
    return node && TJSThread_ResultObject(thr, node) ? 0 : -1;
}

// The method's start, `this` and argument 0's text; false with the
// routine's answer: undefined when too few arguments came, that of `absent`
// for a `this` of no document.
bool BeginWithText(TJSThread* thr, TJSValue* self, TJSRegArray* regs, const char* display, int32_t minimum,
                   Target* target, TDOMArgText* text, int32_t* out_answer, int32_t (*absent)(TJSThread*))
{
    // The order settles which answer wins: too few arguments give undefined even for a `this` of
    // no document, and the text is read only once there is a document to use it on. On false the
    // caller returns out_answer as it stands.
    if (!TDOM1_MethodBegin(thr, self, display, minimum)) {
        *out_answer = TDOM1_Undefined(thr);
        return false;
    }
    if (!TargetOf(thr, self, target)) {
        *out_answer = absent(thr);
        return false;
    }
    // The pending answer covers a text that could not be had, so the caller must not raise an
    // error of its own on top.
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
    // The name is made into the engine's fixed string, which is what property lookups take. This
    // reference belongs to the function, and from here on each path has to reach the release at
    // the end.
    const TJSFixed fixed = TJSCore_FixedNew(name.fText, name.fLength, kTJSCategory_JS);
    if (!fixed) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    uint32_t attrs;
    (void)TJSObject_GetAttributes(thr, element, fixed, &attrs);
    int32_t taken = 0;
    if (!(attrs & JS_ATTR_FOUND)) {
        taken = 0;
    } else if (attrs & JS_ATTR_READONLY) {
        // A read-only property counts as found but refused: the script gets an exception, and the
        // -1 keeps the caller from storing the value in the element's map instead.
        DOM_ThrowDOMException(thr, TOVA_DOM_NO_MODIFICATION_ALLOWED_ERR);
        taken = -1;
    } else {
        // The write goes through the element's own class, so a bound property acts as if the
        // script had assigned it. Success needs both a true return and no error left on the
        // thread, as either alone can tell of a failure.
        const TJSClassOps* ops = TJSObject_Class(thr->fClass, element);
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
    // Too few arguments and a `this` of no document end alike in undefined, without an exception.
    // The text helper is not used because both arguments have to be read before anything changes.
    if (!TDOM1_MethodBegin(thr, self, "setAttribute()", 2) || !TargetOf(thr, self, &target))
        return TDOM1_Undefined(thr);
    TDOMArgText name, value;
    if (!name.Read(thr, regs, 0, false) || !value.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    const TJSObject element = TJSObject(self->fWord1);
    // The outline is asked first because its answer picks the path: taken, refused as not
    // supported, or a wait or failure, which goes straight to the end.
    int32_t err = TDOMAttr_StoreInOutline(target.fDoc, target.fItem, nullptr, 0, nullptr, 0, name.fText, name.fLength,
                                          value.fText, value.fLength);
    if (err == TOVA_E_NOTSUPPORTED) {
        const int32_t taken = PutToProperty(thr, element, name, value);
        // A negative answer has its error on the thread already, so nothing more is raised here.
        if (taken < 0)
            return -1;
        if (taken > 0)
            return TDOM1_Undefined(thr);
    }
    const TJSObject map = TDOMAttr_ExistingMap(thr, element);
    // With the outline's yes an existing map is updated too, so that both read the same; with no
    // map there is nothing to keep in step. When outline and properties both refuse the name, the
    // map is the only place left and is made if need be. Waits and other errors match neither case
    // and leave the map alone.
    if ((err == TOVA_E_OK && map) || err == TOVA_E_NOTSUPPORTED) {
        TJSValue v;
        const TJSObject into = map ? map : TDOMAttr_ElementMap(thr, element, &v);
        // The map is given a string with a reference of its own, taken before the call. A map that
        // could not be made leaves the string nil, and that is told as out of memory on the next
        // line.
        const TJSString s = into ? TJSString_Retain(TJSString(value.fValue.fWord1)) : 0;
        err = s ? TDOMAttr_SetByName(thr, into, name.fText, name.fLength, s) : TOVA_E_NOMEM;
    }
    // If the outline asked for a wait, neither property nor map has been touched, so the repeated
    // call begins afresh with the same arguments.
    return Changed(thr, err, 0);
}

// Absent attributes read null.
int32_t GetAttribute(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Target target;
    TDOMArgText name;
    int32_t answer;
    // Unlike setAttribute(), a `this` of no document reads null here, the same as an attribute
    // that is absent.
    if (!BeginWithText(thr, self, regs, "getAttribute()", 1, &target, &name, &answer, TDOM1_Null))
        return answer;
    TJSString s = 0;
    const int32_t err = TDOMAttr_ReadByName(thr, TJSObject(self->fWord1), name.fText, name.fLength, &s);
    if (err == TOVA_E_NOMEM)
        return -1;
    // Errors other than memory also end here, since they come with no string: to the script an
    // attribute that cannot be read looks like one that is not there.
    if (!s)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    // The result is set while the string is still held, and only then is this function's reference
    // given up. The outcome is kept in between so that the release happens on failure too.
    const bool ok = TJSThread_ResultString(thr, s);
    TJSString_Release(s, -1);
    return ok ? 0 : -1;
}

// As getAttribute(), but the answer is the attribute's node object, or null when there is none.
int32_t GetAttributeNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!BeginWithText(thr, self, regs, "getAttributeNode()", 1, &target, &name, &answer, TDOM1_Null))
        return answer;
    // The argument is a pointer with a length, while the lookup takes a terminated string, hence
    // the copy. No length goes along, so a zero character inside the name would end it early.
    const std::string text(name.fText, size_t(name.fLength));
    const TJSObject node = TDOMAttr_NodeByName(thr, TJSObject(self->fWord1), text.c_str());
    // Nil alone does not tell an absent attribute from a failed allocation; the thread's memory
    // error does. Only the first may read null.
    if (!node)
        return TJSThread_HasMemoryError(thr) ? -1 : (TJSThread_ResultNull(thr) ? 0 : -1);
    return TJSThread_ResultObject(thr, node) ? 0 : -1;
}

// ---- Document factories and search ----------------------------------------------------------
int32_t CreateTextNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Target target;
    TDOMArgText text;
    int32_t answer;
    // The minimum is 0, so a call without arguments is not cut short and still goes on to read
    // argument 0. A `this` of no document throws, since a script would go on to use the node it
    // asked for.
    if (!BeginWithText(thr, self, regs, "createTextNode()", 0, &target, &text, &answer, NoTarget))
        return answer;
    return NodeAnswer(thr, target, TNetDoc_CreateText(target.fDoc, text.fText, text.fLength, 0));
}

// The lists of HTML documents and elements are collections, which scripts
// may also ask by name; the others are plain node lists.
int32_t ListInterfaceOf(TJSThread* thr, TJSObject owner)
{
    // The test goes by kind, so HTMLDivElement counts through HTMLElement. XMLDocument extends
    // Document but not HTMLDocument, so its lists are plain node lists, as are those of a bare
    // Element.
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    const int32_t iface = TDOMObj_GetInterface(thr->fClass, owner);
    return DOMIF_IsKindOf(klass, iface, TOVA_DOM1_IF_HTMLDOCUMENT) || DOMIF_IsKindOf(klass, iface, 256 + kHTMLElement)
               ? TOVA_DOM1_IF_HTMLCOLLECTION
               : TOVA_DOM1_IF_NODELIST;
}

// The answer is a list object bound to the node, not an array of matches; the items are found when
// the script asks the list for them.
int32_t GetElementsByTagName(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    // A node whose window has gone lists nothing.
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!BeginWithText(thr, self, regs, "getElementsByTagName()", 1, &target, &name, &answer, TDOM1_Undefined))
        return answer;
    const std::string local(name.fText, size_t(name.fLength));
    // The star is turned into a nil name, which the list takes as any tag. Only the exact
    // one-character text counts: "*a" is looked for as a tag name.
    const bool any = local == "*";
    const TJSObject owner = TJSObject(self->fWord1);
    TJSValue v;
    const TJSObject list = TDOMBind_TagNameList(target.fBind->fClass, thr, owner, TOVA_DOM1_LIST_TOKEN_TAGNAME,
                                                any ? nullptr : local.c_str(), ListInterfaceOf(thr, owner), &v);
    return list && TJSThread_ResultObject(thr, list) ? 0 : -1;
}

// A null namespace picks elements of none; "*" for either part, any.
int32_t GetElementsByTagNameNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    // The result of the start is not used, so the count of arguments does not end the call. Both
    // texts are read before `this` is looked at, and a failed conversion is therefore answered
    // ahead of a missing binding.
    TDOM1_MethodBegin(thr, self, "getElementsByTagNameNS()", 0);
    TDOMArgText uri, name;
    if (!uri.Read(thr, regs, 0, true) || !name.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    const TJSObject owner = TDOMObj_Self(self);
    // Only the binding is needed to make the list, so the window's document is not asked for as
    // TargetOf would do. An object without one gives undefined.
    TDOMBind* bind = owner && TDOMObj_IsValidDOMObj(thr->fClass, owner) ? TDOMObj_GetBind(thr->fClass, owner) : nullptr;
    if (!bind)
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    const std::string local(name.fText, size_t(name.fLength));
    // The length is tested before the character, so an empty or null namespace is never looked
    // into. The wildcard travels as its own flag, which keeps "any namespace" apart from "no
    // namespace"; for the local name nil serves as the wildcard.
    const bool any_uri = uri.fLength == 1 && uri.fText[0] == '*';
    TJSValue v;
    const TJSObject list = TDOMBind_TagNameListNS(bind->fClass, thr, owner, TOVA_DOM1_LIST_TOKEN_TAGNAME_NS, uri.fText,
                                                  uri.fLength, any_uri, local == "*" ? nullptr : local.c_str(),
                                                  ListInterfaceOf(thr, owner), &v);
    return list && TJSThread_ResultObject(thr, list) ? 0 : -1;
}

// Null when no element has the id.
int32_t GetElementById(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Target target;
    TDOMArgText id;
    int32_t answer;
    if (!BeginWithText(thr, self, regs, "getElementById()", 1, &target, &id, &answer, TDOM1_Null))
        return answer;
    TJSValue v;
    const int32_t err =
        TDOMList_GetElementById(target.fBind, thr, TJSObject(self->fWord1), id.fText, id.fLength, &v);
    // Four outcomes are told apart: memory gives -1, a wait gives 0 with no result set so that the
    // call can run again, any other error reads null, and success hands over the object left in
    // the slot.
    if (err == TOVA_E_NOMEM)
        return -1;
    if (err == TOVA_E_WOULDBLOCK)
        return 0;
    if (err != TOVA_E_OK)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    return TJSThread_ResultObject(thr, TJSObject(v.fWord1)) ? 0 : -1;
}

// The list matches on an attribute's value instead of the tag, and is a plain node list even for
// an HTML document, so namedItem() is not offered on it. If no list comes back the script reads
// undefined.
int32_t GetElementsByName(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    Target target;
    TDOMArgText name;
    int32_t answer;
    if (!BeginWithText(thr, self, regs, "getElementsByName()", 1, &target, &name, &answer, TDOM1_Undefined))
        return answer;
    TJSValue v;
    const TJSObject list =
        TDOMBind_ComplexList(target.fBind->fClass, thr, TJSObject(self->fWord1), TOVA_DOM1_LIST_TOKEN_NAME, name.fText,
                             name.fLength, TOVA_DOM_TRAVERSE_MODE_ATTR, TOVA_DOM1_IF_NODELIST, &v);
    if (!list)
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    return TJSThread_ResultObject(thr, list) ? 0 : -1;
}

// The document's pane has the focus when its window's focused pane is it
// or lies inside it.
int32_t HasFocus(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "hasFocus()", 0);
    const TJSObject obj = TDOMObj_Self(self);
    const bool valid = obj && TDOMObj_IsValidDOMObj(thr->fClass, obj);
    TDOMWindowEntry* window = valid ? TDOMObj_GetWindowPix(thr->fClass, obj) : nullptr;
    // A pane counts only while its window holds a document and has not been discarded. In the
    // other cases it stays nil, the loop below does not run, and the answer is false.
    TBrowserPane* pane = window && TDOMBind_DocumentOfWindow(nullptr, window) &&
                                 !(window->fFlags & TOVA_DOM_WINDOW_DISCARDED)
                             ? window->fPane
                             : nullptr;
    bool focused = false;
    // The walk goes up from the focused pane, not down from this one. With the focus in a frame,
    // the frame's document answers true at once and the enclosing page's one step up, while a
    // neighbouring frame is never met and answers false.
    for (TBrowserPane* at = pane ? TBrowserWindow_FocusedPane(TBrowserPane_Window(pane)) : nullptr; at && !focused;
         at = at->fPage.fParent)
        focused = at == pane;
    return TJSThread_ResultBool(thr, focused) ? 0 : -1;
}

// ---- Collections ------------------------------------------------------------------------------
// The list object `this` names and its exact interface. False with the
// answer given: undefined without an argument, null for an object that is
// no bound list.
bool BeginListMethod(TJSThread* thr, TJSValue* self, const char* display, TJSObject* out, int32_t* out_interface,
                     int32_t* out_answer)
{
    const TJSObject obj = TDOMObj_Self(self);
    if (!TDOM1_MethodBegin(thr, self, display, 1)) {
        *out_answer = TJSThread_ResultUndefined(thr) ? 0 : -1;
        return false;
    }
    // The interface can be read only from a valid, bound object, so this check has to stay ahead
    // of it.
    if (!obj || !TDOMObj_IsValidDOMObj(thr->fClass, obj) || !TDOMObj_GetBind(thr->fClass, obj)) {
        *out_answer = TJSThread_ResultNull(thr) ? 0 : -1;
        return false;
    }
    *out = obj;
    *out_interface = TDOMObj_GetInterface(thr->fClass, obj);
    return true;
}

// Turns the outcome of a list search into the method's answer. The order matters: memory and waits
// are picked out first, and every other error reads null just as a missing item does.
int32_t ReturnItem(TJSThread* thr, int32_t err, TJSObject item)
{
    if (err == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    // The thread breaks: the call runs again once the list can be read.
    if (err == TOVA_E_WOULDBLOCK)
        return 0;
    if (err != TOVA_E_OK || !item)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    return TJSThread_ResultObject(thr, item) ? 0 : -1;
}

// A negative position is never searched for: it passes as success with no item and so reads null.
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
    // The second search is made only after the first ended well with nothing found. Going on after
    // a wait would let an element of that name win over one whose id was not yet known.
    if (err == TOVA_E_OK && !*out)
        err = TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_NAME, &at, name.fText, name.fLength, 0, out);
    // Not found is no failure here. It becomes success with a nil item, which leaves callers to
    // tell apart just three things: an item, none, or an error to pass on.
    return err == TOVA_E_NOTFOUND ? TOVA_E_OK : err;
}

// One routine serves four kinds of list, told apart by exact interface, as they differ in how they
// are stored and in what argument they take.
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
        // The map's items have to be built before its chain can be walked. An object without a map
        // entry gets the general error, which ReturnItem gives to the script as null.
        const int32_t err = map ? TDOMAttr_BuildMap(thr, map) : TOVA_E_GENERIC;
        // Attributes hang on a linked chain, so position 2 takes two steps from the first. Running
        // out of chain leaves nil, which makes a position past the end read null, as a negative
        // one does.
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
        // The older handsets read any argument as a position.
        const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
        const bool by_position = klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS);
        // A number is always a position, while other values are first tried as an id or name.
        // item("2") looks for an element called 2, and only when there is none does it convert the
        // text and take the third item.
        if (!by_position && arg.fKind != JS_PRM_INT && arg.fKind != JS_PRM_DOUBLE) {
            TDOMArgText name;
            if (!name.Read(thr, regs, 0, false))
                return TJSBuiltin_Pending(thr);
            TJSObject item = 0;
            const int32_t err = ItemNamed(thr, list, name, &item);
            // A found item, a wait or an error ends the call here; only a clean miss goes on to
            // the position. Without this test a wait would be lost and an item given by the wrong
            // rule.
            if (err != TOVA_E_OK || item)
                return ReturnItem(thr, err, item);
        }
        // A numeral that names nothing still picks by position.
        if (!TJSBuiltin_IntegerArg(thr, regs, 0, &index))
            return TJSBuiltin_Pending(thr);
        return ItemAt(thr, list, index);
    }
    // Other bound objects may reach this point with a valid binding, yet have no items to give.
    default: return TJSThread_ResultNull(thr) ? 0 : -1;
    }
}

// The interface is fetched but not looked at: the method's record offers it on the two HTML
// collections alone. No position is tried, so namedItem("2") reads null when nothing has that id
// or name.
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
// These sets say which interfaces offer a method. Taken from kDerived, a set covers the named
// interface and all that extend it, so the record of Element reaches each HTML element too.
constexpr const Bits& kOfElement = kDerived[size_t(kElement)];
// For the methods that documents and elements share but text, comments and attributes lack, which
// is why the wider set of Node would not do.
constexpr Bits kOfDocumentAndElement = [] {
    Bits b = kDerived[size_t(kElement)];
    for (size_t i = 0; i < 3; ++i)
        b[i] |= kDerived[size_t(kDocument)][i];
    return b;
}();
constexpr const Bits& kOfDocument = kDerived[size_t(kDocument)];
// 262 less 256 is index 6, CharacterData, which takes in Text, Comment and CDATASection. The next
// one, index 9, is Text with CDATASection, so splitText() is not offered on comments.
constexpr const Bits& kOfCharacterData = kDerived[size_t(262 - 256)];
constexpr const Bits& kOfText = kDerived[size_t(265 - 256)];
constexpr const Bits& kOfImplementation = kDerived[size_t(256 - 256)];
// The two collections share no parent in the shapes, so neither set contains the other and both
// have to be joined by hand.
constexpr Bits kOfNamedCollections = [] {
    Bits b = kDerived[size_t(TOVA_DOM1_IF_HTMLCOLLECTION - 256)];
    for (size_t i = 0; i < 3; ++i)
        b[i] |= kDerived[size_t(TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION - 256)][i];
    return b;
}();
// item() is the one method all four list kinds have; this adds the node list and the attribute map
// to the two named collections.
constexpr Bits kOfCollections = [] {
    Bits b = kOfNamedCollections;
    for (size_t i = 0; i < 3; ++i)
        b[i] |= kDerived[size_t(TOVA_DOM1_IF_NODELIST - 256)][i] | kDerived[size_t(TOVA_DOM1_IF_NAMEDNODEMAP - 256)][i];
    return b;
}();

constexpr const Bits& kOfNamedNodeMap = kDerived[size_t(TOVA_DOM1_IF_NAMEDNODEMAP - 256)];
// For 76 interfaces this fills words 0 and 1 and the low 12 bits of word 2. The higher bits stay
// clear because no interface has those indexes.
constexpr Bits kOfAll = [] {
    Bits b{};
    for (int32_t i = 0; i < kInterfaces; ++i)
        b[size_t(i / 32)] |= 1u << (i % 32);
    return b;
}();
constexpr Bits kOfHTMLDocumentOnly = Only({TOVA_DOM1_IF_HTMLDOCUMENT});
// In spite of the name this takes in everything that extends HTMLElement, indexes 21 to 74, and
// leaves out only elements that are not HTML. The document set above it is exact, made with Only.
constexpr Bits kOfHTMLElementOnly = kDerived[size_t(kHTMLElement)];
constexpr Bits kOfTable = Only({TOVA_DOM1_IF_HTMLTABLEELEMENT});
constexpr Bits kOfForm = Only({286});
constexpr Bits kOfSelect = Only({287});
constexpr Bits kOfTextControls = Only({TOVA_DOM1_IF_HTMLINPUTELEMENT, TOVA_DOM1_IF_HTMLTEXTAREAELEMENT});
constexpr Bits kOfTableRow = Only({TOVA_DOM1_IF_HTMLTABLEROWELEMENT});
constexpr Bits kOfTableAndSection = Only({TOVA_DOM1_IF_HTMLTABLEELEMENT, TOVA_DOM1_IF_HTMLTABLESECTIONELEMENT});

// Methods that write their trace line, tell the host they are not offered
// (after the argument count) and give undefined, or throw when a script
// that calls them must not go on as if they had worked.
struct StubInfo {
    // The display name is for the trace and the host, with its brackets; the minimum repeats the
    // argument count of the method's record. Keep the two the same when one changes.
    const char* fDisplay;
    int32_t fMinimum;
    bool fThrows;
};
// The method table holds bare function pointers that carry no data, so each stub's details come in
// as a template argument. That needs objects of static storage, as the constants below are.
template <const StubInfo& Info>
int32_t Stub(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    // The answer of the argument count is dropped on purpose: the host is to hear of the call even
    // when it came with too few arguments.
    TDOM1_MethodBegin(thr, self, Info.fDisplay, Info.fMinimum);
    TDOM1_NotOffered(thr, self, Info.fDisplay);
    if (Info.fThrows) {
        DOM_ThrowDOMException(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
        return -1;
    }
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}
constexpr StubInfo kCreateDocumentType{"createDocumentType()", 3, false};
constexpr StubInfo kCreateEntityReference{"createEntityReference()", 1, false};
constexpr StubInfo kCreateProcessingInstruction{"createProcessingInstruction()", 2, false};
constexpr StubInfo kCreateCaption{"createCaption()", 0, false};
constexpr StubInfo kCreateTFoot{"createTFoot()", 0, false};
constexpr StubInfo kCreateTHead{"createTHead()", 0, false};
constexpr StubInfo kGetAdjacentText{"getAdjacentText()", 1, false};
constexpr StubInfo kReplaceAdjacentText{"replaceAdjacentText()", 2, false};
// The deletes are the ones that throw. A script that went on after a silent delete would count on
// a row or caption being gone that is still in the page.
constexpr StubInfo kDeleteCaption{"deleteCaption()", 0, true};
constexpr StubInfo kDeleteTFoot{"deleteTFoot()", 0, true};
constexpr StubInfo kDeleteTHead{"deleteTHead()", 0, true};
constexpr StubInfo kDeleteCell{"deleteCell()", 1, true};
constexpr StubInfo kDeleteRow{"deleteRow()", 1, true};

// document.clear() has nothing to clear; the older handsets blank the
// page: an empty document of about:blank, as a page written whole.
int32_t Clear(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "clear()", 0);
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS)) {
        // A document without a pane has no page to blank, and the call then only tells the host.
        if (TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, TDOMObj_Self(self))) {
            const TFixedString url = FixedString_NewCS("about:blank");
            const TString body = String_NewCS("<html></html>");
            // The chain stops at the first nil, so nothing is loaded unless both strings were
            // made. Url and body stay this function's own, and both are freed below whether or not
            // the load worked.
            const bool loaded =
                url && body &&
                TBrowserPane_LoadString(pane, url, TOVA_MIMEID_TEXT_HTML, body, -1, TOVA_CONTENT_FLAG_PROGRAM_WRITTEN);
            // A page written by a program stays open for more text until it is ended, so the
            // content just started is closed here to make the page complete.
            if (loaded)
                TContent_EndWrite(TBrowserPane_NextContent(pane));
            if (url)
                (void)TFixedString_Delete(url);
            if (body)
                tova_std_vhandle_free(body);
            // Every way this can fail, from a string to the load, is told as out of memory, and
            // the host's note below is then skipped.
            if (!loaded) {
                TJSThread_SetMemoryError(thr);
                return -1;
            }
        }
        TDOMBind_NotifyUnsupported(thr, self, "clear()");
    }
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

}  // namespace

// Matches whole names only, so the list does not cover the namespace forms: "setNamedItem" is on
// it and "setNamedItemNS" is not. The name must not be nil.
bool TDOM1_OlderNotCarriedOut(const char* name)
{
    static constexpr std::string_view kNotCarriedOut[] = {
        "add",       "cloneNode",       "createAttribute",     "createCDATASection", "createComment",
        "createDocumentFragment",       "hasAttribute",        "hasAttributes",
        "normalize", "removeAttribute", "removeAttributeNode", "removeNamedItem",    "setAttributeNode",
        "setNamedItem", "splitText",
    };
    for (const std::string_view method : kNotCarriedOut)
        if (method == name)
            return true;
    return false;
}

// Stands in for the real routine on the older handsets: it traces and notifies like a stub but
// never throws, so old pages keep running.
int32_t TDOM1_OlderMethodNotCarriedOut(TJSThread* thr, TJSValue* self, const TDOMMethodRecord& method)
{
    const std::string display = std::string(method.fName) + "()";
    (void)TDOM1_MethodBegin(thr, self, display.c_str(), method.fArgCount);
    TDOMBind_NotifyUnsupported(thr, self, display.c_str());
    // Pages test for attributes before they read them: the handsets say
    // there are some.
    const std::string_view name = method.fName;
    // The yes is given without looking at the element, so it can be true for an attribute that
    // getAttribute() then reads as null.
    if (name == "hasAttribute" || name == "hasAttributes")
        return TJSThread_ResultBool(thr, true) ? 0 : -1;
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

namespace {

// The level-1 records in byte order of their names, as lookups by index
// walk them.
constexpr TDOMMethodRecord kMethods[] = {
    {"add", 0, kOfSelect.data(), 2},
    {"addEventListener", 1, kOfDocumentAndElement.data(), 3},
    {"appendChild", 2, kOfNode.data(), 1},
    {"appendData", 3, kOfCharacterData.data(), 1},
    {"attachEvent", 4, kOfDocumentAndElement.data(), 2},
    {"blur", 5, kOfHTMLElementOnly.data(), 0},
    {"clear", 6, kOfHTMLDocumentOnly.data(), 0},
    {"click", 7, kOfHTMLElementOnly.data(), 0},
    {"cloneNode", 8, kOfNode.data(), 1},
    {"close", 9, kOfHTMLDocumentOnly.data(), 0},
    {"contains", 10, kOfNode.data(), 1},
    {"createAttribute", 11, kOfDocument.data(), 1},
    {"createAttributeNS", 12, kOfDocument.data(), 2},
    {"createCDATASection", 13, kOfDocument.data(), 1},
    {"createCaption", 14, kOfTable.data(), 0},
    {"createComment", 15, kOfDocument.data(), 1},
    {"createDocument", 16, kOfImplementation.data(), 3},
    {"createDocumentFragment", 17, kOfDocument.data(), 0},
    {"createDocumentType", 18, kOfImplementation.data(), 3},
    {"createElement", 19, kOfDocument.data(), 1},
    {"createElementNS", 20, kOfDocument.data(), 2},
    {"createEntityReference", 21, kOfDocument.data(), 1},
    {"createEvent", 22, kOfDocument.data(), 1},
    {"createProcessingInstruction", 23, kOfDocument.data(), 2},
    {"createTFoot", 24, kOfTable.data(), 0},
    {"createTHead", 25, kOfTable.data(), 0},
    {"createTextNode", 26, kOfDocument.data(), 1},
    {"deleteCaption", 27, kOfTable.data(), 0},
    {"deleteCell", 28, kOfTableRow.data(), 1},
    {"deleteData", 29, kOfCharacterData.data(), 2},
    {"deleteRow", 30, kOfTableAndSection.data(), 1},
    {"deleteTFoot", 31, kOfTable.data(), 0},
    {"deleteTHead", 32, kOfTable.data(), 0},
    {"detachEvent", 33, kOfDocumentAndElement.data(), 2},
    {"dispatchEvent", 34, kOfDocumentAndElement.data(), 1},
    {"focus", 35, kOfHTMLElementOnly.data(), 0},
    {"getAdjacentText", 36, kOfHTMLElementOnly.data(), 1},
    {"getAttribute", 37, kOfElement.data(), 1},
    {"getAttributeNS", 38, kOfElement.data(), 2},
    {"getAttributeNode", 39, kOfElement.data(), 1},
    {"getAttributeNodeNS", 40, kOfElement.data(), 2},
    {"getBoxObjectFor", 41, kOfDocument.data(), 1},
    {"getElementById", 42, kOfDocument.data(), 1},
    {"getElementsByName", 43, kOfDocument.data(), 1},
    {"getElementsByTagName", 44, kOfDocumentAndElement.data(), 1},
    {"getElementsByTagNameNS", 45, kOfDocumentAndElement.data(), 2},
    {"getNamedItem", 46, kOfNamedNodeMap.data(), 1},
    {"getNamedItemNS", 47, kOfNamedNodeMap.data(), 2},
    {"hasAttribute", 48, kOfElement.data(), 1},
    {"hasAttributeNS", 49, kOfElement.data(), 2},
    {"hasAttributes", 50, kOfNode.data(), 0},
    {"hasChildNodes", 51, kOfNode.data(), 0},
    {"hasFeature", 52, kOfImplementation.data(), 2},
    {"hasFocus", 53, kOfDocument.data(), 0},
    {"importNode", 54, kOfDocument.data(), 2},
    {"insertAdjacentElement", 55, kOfHTMLElementOnly.data(), 2},
    {"insertAdjacentHTML", 56, kOfHTMLElementOnly.data(), 2},
    {"insertAdjacentText", 57, kOfHTMLElementOnly.data(), 2},
    {"insertBefore", 58, kOfNode.data(), 2},
    {"insertCell", 59, kOfTableRow.data(), 1},
    {"insertData", 60, kOfCharacterData.data(), 2},
    {"insertRow", 61, kOfTableAndSection.data(), 1},
    {"isSupported", 62, kOfNode.data(), 2},
    {"item", 63, kOfCollections.data(), 1},
    {"namedItem", 64, kOfNamedCollections.data(), 1},
    {"normalize", 65, kOfNode.data(), 0},
    {"open", 66, kOfHTMLDocumentOnly.data(), 0},
    {"remove", 67, kOfSelect.data(), 1},
    {"removeAttribute", 68, kOfElement.data(), 1},
    {"removeAttributeNS", 69, kOfElement.data(), 2},
    {"removeAttributeNode", 70, kOfElement.data(), 1},
    {"removeChild", 71, kOfNode.data(), 1},
    {"removeEventListener", 72, kOfDocumentAndElement.data(), 3},
    {"removeNamedItem", 73, kOfNamedNodeMap.data(), 1},
    {"removeNamedItemNS", 74, kOfNamedNodeMap.data(), 2},
    {"replaceAdjacentText", 75, kOfHTMLElementOnly.data(), 2},
    {"replaceChild", 76, kOfNode.data(), 2},
    {"replaceData", 77, kOfCharacterData.data(), 3},
    {"reset", 78, kOfForm.data(), 0},
    {"select", 79, kOfTextControls.data(), 0},
    {"setAttribute", 80, kOfElement.data(), 2},
    {"setAttributeNS", 81, kOfElement.data(), 3},
    {"setAttributeNode", 82, kOfElement.data(), 1},
    {"setAttributeNodeNS", 83, kOfElement.data(), 1},
    {"setNamedItem", 84, kOfNamedNodeMap.data(), 1},
    {"setNamedItemNS", 85, kOfNamedNodeMap.data(), 1},
    {"splitText", 86, kOfText.data(), 1},
    {"submit", 87, kOfForm.data(), 0},
    {"substringData", 88, kOfCharacterData.data(), 2},
    {"toString", 89, kOfAll.data(), 0},
    {"valueOf", 90, kOfAll.data(), 0},
    {"write", 91, kOfHTMLDocumentOnly.data(), 1},
    {"writeln", 92, kOfHTMLDocumentOnly.data(), 1},
};
// Matched to the records purely by position: "getElementById" has index 42, so GetElementById must
// be entry 42 here. A method added to one table has to go in at the same place in the other, and
// the indexes in the records after it move up by one.
const TJSNative kRoutines[] = {
    DOM1_add, DOM_Method_addEventListener, DOM1_appendChild, DOM1_appendData, DOM_Method_attachEvent, DOM1_blur,
    Clear, DOM1_click, DOM1_cloneNode, DOM1_close, DOM1_contains, DOM1_createAttribute, DOM1_createAttributeNS,
    DOM1_createCDATASection, Stub<kCreateCaption>, DOM1_createComment, DOM1_createDocument,
    DOM1_createDocumentFragment, Stub<kCreateDocumentType>, DOM1_createElement, DOM1_createElementNS,
    Stub<kCreateEntityReference>, DOM1_createEvent, Stub<kCreateProcessingInstruction>, Stub<kCreateTFoot>,
    Stub<kCreateTHead>, CreateTextNode, Stub<kDeleteCaption>, Stub<kDeleteCell>, DOM1_deleteData, Stub<kDeleteRow>,
    Stub<kDeleteTFoot>, Stub<kDeleteTHead>, DOM_Method_detachEvent, DOM_Method_dispatchEvent, DOM1_focus,
    Stub<kGetAdjacentText>, GetAttribute, DOM1_getAttributeNS, GetAttributeNode, DOM1_getAttributeNodeNS,
    DOM1_getBoxObjectFor, GetElementById, GetElementsByName, GetElementsByTagName, GetElementsByTagNameNS,
    DOM1_getNamedItem, DOM1_getNamedItemNS, DOM1_hasAttribute, DOM1_hasAttributeNS, DOM1_hasAttributes,
    DOM1_hasChildNodes, DOM1_hasFeature, HasFocus, DOM1_importNode, DOM1_insertAdjacentElement,
    DOM1_insertAdjacentHTML, DOM1_insertAdjacentText, DOM1_insertBefore, DOM1_insertCell, DOM1_insertData,
    DOM1_insertRow, DOM1_isSupported, Item, NamedItem, DOM1_normalize, DOM1_open, DOM1_remove, DOM1_removeAttribute,
    DOM1_removeAttributeNS, DOM1_removeAttributeNode, DOM1_removeChild, DOM_Method_removeEventListener,
    DOM1_removeNamedItem, DOM1_removeNamedItemNS, Stub<kReplaceAdjacentText>, DOM1_replaceChild, DOM1_replaceData,
    DOM1_reset, DOM1_select, SetAttribute, DOM1_setAttributeNS, DOM1_setAttributeNode, DOM1_setAttributeNodeNS,
    DOM1_setNamedItem, DOM1_setNamedItemNS, DOM1_splitText, DOM1_submit, DOM1_substringData, DOM1_toString,
    DOM1_valueOf, DOM1_write, DOM1_writeln,
};
// This catches a missing or extra entry, but not two routines that have changed places; that
// pairing has to be checked by eye.
static_assert(std::size(kMethods) == std::size(kRoutines));
// Strictly rising order also rules out a name listed twice. It goes by bytes, with capitals ahead
// of small letters: "createCDATASection" stands before "createCaption", and "createTHead" before
// "createTextNode".
static_assert([] {
    for (size_t i = 1; i < std::size(kMethods); ++i)
        if (!(std::string_view(kMethods[i - 1].fName) < std::string_view(kMethods[i].fName)))
            return false;
    return true;
}());

// The record of the name, or with no name the record of that index, and
// its routine; nil past the table.
template <typename Record, typename Routine, int32_t N>
const Record* Lookup(const Record (&records)[N], const Routine (&routines)[N], const char* name, int32_t length,
                     Routine* out_routine)
{
    // The length has two meanings: with a name it is the name's length, without one it is the
    // index wanted. So "item" with 4 finds record 63, and nil with 42 finds getElementById. Names
    // are compared by length and bytes and need no terminator, and a negative index matches
    // nothing.
    for (int32_t i = 0; i < N; ++i) {
        const bool hit = name ? int32_t(std::strlen(records[i].fName)) == length &&
                                    std::memcmp(records[i].fName, name, size_t(length)) == 0
                              : i == length;
        if (hit) {
            *out_routine = routines[i];
            return &records[i];
        }
    }
    // On a miss out_routine is left as it was, so callers have to go by the returned record.
    return nullptr;
}

// The method call check, then the method. A node whose window has gone
// is no other window's to guard: the method itself answers it as a node
// of no window.
template <size_t Id>
int32_t CheckedCall(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    TJSClass* engine = thr->fClass;
    const TJSObject obj = TDOMObj_Self(self);
    // This singles out a level-1 object that is still a DOM object but no longer a valid one. The
    // access check is skipped for it, and the routine's own test of `this` then gives the answer.
    const bool gone = obj && TDOMObj_IsDOMObjX(engine, obj) &&
                      DOMIF_GetModuleNum(TDOMObj_GetInterface(engine, obj)) == 1 &&
                      !TDOMObj_IsValidDOMObj(engine, obj);
    // A call entered again after a wait it asked for (its progress in the
    // frame's first word) was checked when it began; the wait may have let
    // the receiver's page go, which the call itself then answers for.
    const bool again = obj && TJSObject_Class(engine, obj) == &kTDOMDetachedClass && TJSThread_FrameUserData(thr, 0);
    // A nil `this` is neither of the two exceptions, so it goes through the check as well. When
    // the check refuses, the routine is never entered.
    if (!gone && !again && !TDOMAccess_MethodCallCheck(thr, obj, 1, kMethods[Id].fName))
        return -1;
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    // The older handsets' list is consulted after the access check, so even a method that does
    // nothing is answered only to a caller allowed to make it.
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS) && TDOM1_OlderNotCarriedOut(kMethods[Id].fName))
        return TDOM1_OlderMethodNotCarriedOut(thr, self, kMethods[Id]);
    return kRoutines[Id](thr, self, function, regs);
}
// Makes one checked entry per record, since a native routine is not told by which name it was
// called. The index in the template gives each entry its name for the check and its routine, and
// the array grows with kMethods by itself.
template <size_t... I>
constexpr auto CallEntries(std::index_sequence<I...>)
{
    return std::array<TJSNative, sizeof...(I)>{CheckedCall<I>...};
}
constexpr auto kCallEntries = CallEntries(std::make_index_sequence<std::size(kMethods)>());

const TDOMMethodRecord* MethodLookup(const TDOMIfModule*, const char* name, int32_t length, TJSNative* out_routine)
{
    TJSNative routine = nullptr;
    const TDOMMethodRecord* record = Lookup(kMethods, kRoutines, name, length, &routine);
    // Scripts are given the checked entry, not the bare routine that Lookup found. The record's
    // distance from the start of the table is the index both tables share.
    if (record)
        *out_routine = kCallEntries[size_t(record - kMethods)];
    return record;
}

}  // namespace

// ---- The attributes this module serves so far ---------------------------------------------------
// element.attributes: its map; other nodes have none.
int32_t DOM1_ROAttr_SimpleList_attributes(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                          const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    // A write is accepted and dropped: 1 without touching the slot means the attribute was dealt
    // with.
    if (mode != TOVA_DOM_MODE_READ)
        return 1;
    // Only node type 1, an element, has a map. For documents, text and the rest the slot is set to
    // null, which still counts as served.
    if (DOMBind_GetNodeType(TDOMBindClass_OfEngine(thr->fClass), interface_id) != 1) {
        TJSValue_SetNull(v);
        return 1;
    }
    return TDOMAttr_ElementMap(thr, obj, v) ? 1 : 0;
}

// document.implementation: one object per document, whose methods make
// documents and answer feature tests; no document type is offered.
int32_t DOM1_ROAttr_SimpleObj(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    // This handler knows a single attribute. For another one, or without a binding, the class's
    // hook is told the name if there is one, and 0 says that nothing was served.
    if (record->fToken != TOVA_DOM1A_implementation || !bind) {
        if (bind && bind->fClass && bind->fClass->fEventHook)
            bind->fClass->fEventHook(bind, TOVA_DOM_EVENT_NO_ATTRIBUTE, uintptr_t(interface_id),
                                     reinterpret_cast<uintptr_t>(record->fName));
        return 0;
    }
    // The key pairs the document object with the attribute's token. A second read finds the object
    // made by the first, so scripts comparing document.implementation with itself get equality.
    // The key starts zeroed so that its unused words cannot spoil the match.
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT;
    key.fWords[0] = uintptr_t(obj);
    key.fWords[1] = uintptr_t(record->fToken);
    return TDOMClass_FindOrCreateObject(bind, thr, &key, TDOMObj_GetWindowPix(thr->fClass, obj),
                                        TOVA_DOM1_IF_DOMIMPLEMENTATION, v)
               ? 1
               : 0;
}

namespace {

// The event types of the on-handler attributes, from onblur on.
constexpr int32_t kHandlerTypes[] = {21, 17, 3, 11, 4, 20, 27, 26, 28, 12, 5, 8, 9, 7, 6, 10, 19, 16, 18, 13};

}  // namespace

// An element's style objects; its `style` itself cannot be replaced.
int32_t DOM1_RWAttr_SimpleObj_style(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    const bool computed = record->fToken == TOVA_DOM1A_currentStyle;
    // In a write, a call with a slot is refused as not served, while one without a slot only asks
    // whether the attribute is there and hears 1.
    if (mode != TOVA_DOM_MODE_READ)
        return v ? TDOMAttr_NotServed(bind, interface_id, record) : 1;
    return TDOM2_StyleObject(thr, obj, computed ? tova_true : tova_false, v) ? 1 : 0;
}

// Elements that hear none of these events answer nothing; an inline
// frame hears only its load.
int32_t DOM1_RWAttr_SimpleObj_script(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                     const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    // These are indexes into the interface names: 21 and 22 are the html and head elements, 52 the
    // line break, 65 the script, 72 and 73 frameset and frame. Index 23, the link element, is
    // absent and does take handlers. Inserting an interface would shift them all.
    constexpr int32_t kDeaf[] = {21, 22, 24, 25, 26, 27, 28, 52, 53, 54, 60, 61, 65, 72, 73};
    constexpr int32_t kIFrame = 74;
    constexpr int32_t kOnload = 12;
    const int32_t index = DOMIF_GetIndex(interface_id);
    for (const int32_t deaf : kDeaf)
        if (DOMIF_GetModuleNum(interface_id) == 1 && index == deaf)
            return 0;
    // The handler attributes' tokens must run without gaps from onblur, in the order of
    // kHandlerTypes. onblur itself gives offset 0 and type 21; a token outside those twenty
    // entries would read beyond the table.
    const int32_t type = kHandlerTypes[record->fToken - TOVA_DOM1A_onblur];
    if (DOMIF_GetModuleNum(interface_id) == 1 && index == kIFrame && type != kOnload)
        return 0;
    // By now the element is known to take this handler, so a call without a slot has its answer.
    // It must come after the tests above, or the deaf elements would claim the attribute.
    if (!v)
        return 1;
    return TDOMBind_HandlerProperty(thr, obj, interface_id, type, v, mode == TOVA_DOM_MODE_READ ? tova_true : tova_false);
}

namespace {

const TDOMAttrRecord* AttrLookup(const TDOMIfModule*, const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    return TDOM1_AttrLookup(name, length, out_handler);
}

// The document node of the running script's own window as `this`, for
// the window's plain document object. Another window's plain document
// stands for a page not yet ready for scripts, as the own window's does
// while its page has no tree: neither has a document node to give.
bool OwnDocument(TJSThread* thr, TJSValue* self, TJSValue* out)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    TDOMWindowEntry* window = bind ? bind->fSelfWindowPix : nullptr;
    const TJSObject plain = TDOMObj_Self(self);
    // No `this` object at all counts as the script's own document, as when the method is called
    // loose. A foreign window's object leads to no document and so to the exception below.
    TNetDoc* doc = !plain || TDOMBind_IsOwnWindowOrDocument(thr, plain) ? TDOMBind_DocumentOfWindow(nullptr, window)
                                                                         : nullptr;
    if (!doc) {
        DOM_ThrowDOMException(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
        return false;
    }
    // The root item of the page's outline is the document node. Its object is made in the script's
    // own window and put into the caller's slot, which then serves as `this`.
    return TDOMBind_CreateNodeObj(bind->fClass, thr, window, TPageOutline_Root(&doc->fOutline), tova_false, -1,
                                  out) != 0;
}

// `Method` of the document node as the plain document object offers it.
template <TJSNative Method>
int32_t OnOwnDocument(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    // The slot lives on this stack frame and takes the place of the caller's `this` for the length
    // of the call, so Method sees an ordinary level-1 document node.
    TJSValue document;
    return OwnDocument(thread, self, &document) ? Method(thread, &document, function, regs) : -1;
}

}  // namespace

// The info and name tables are both read with the same interface index and the one count given
// here, so the three belong together.
const TDOMIfModule kTDOM1Module = {MethodLookup, AttrLookup, DOMNameTable_TestBit, kInfo.data(), kInterfaces, kNames};

void TDOM1_InstallModules(TDOMBindClass* klass)
{
    // Done ahead of the test below, so it runs on every call, also for a class whose modules are
    // already in place.
    DOM_XMLHttpRequest_InstallClass(klass);
    // The module count doubles as the mark that the class is set up: a second call leaves the
    // tables as they are.
    if (!klass || klass->fModules > 0)
        return;
    klass->fModules = 3;
    // Short tables replace modules 0 and 1 only; module 2 is the same for both kinds of class. A
    // module's slot is its number, the one DOMIF_GetModuleNum is compared with, so the order
    // cannot change.
    const bool short_tables = (klass->fFlags & TOVA_DOM_CLASS_SHORT_TABLES) != 0;
    klass->fModule[0] = short_tables ? TDOMShortTables_Module(0) : &kTDOM0Module;
    klass->fModule[1] = short_tables ? TDOMShortTables_Module(1) : &kTDOM1Module;
    klass->fModule[2] = &kTDOM2Module;
    DOM2_InstallStyleTable(klass);
}

// These give the window's plain document object the same routines the document node has, so both
// act alike. The constants are also what makes the routines inside the unnamed namespace usable
// from outside.
const TJSNative TDOM1_DocumentCreateElement = OnOwnDocument<DOM1_createElement>;
const TJSNative TDOM1_DocumentCreateTextNode = OnOwnDocument<CreateTextNode>;
const TJSNative TDOM1_DocumentGetElementById = OnOwnDocument<GetElementById>;
const TJSNative TDOM1_DocumentGetElementsByTagName = OnOwnDocument<GetElementsByTagName>;

// Leads from a list's token back to the method that made it. The name comes without brackets, and
// nil means the token belongs to none of these methods.
const char* TDOM1_ListMethodName(uintptr_t token)
{
    switch (token) {
    case TOVA_DOM1_LIST_TOKEN_TAGNAME: return "getElementsByTagName";
    case TOVA_DOM1_LIST_TOKEN_NAME: return "getElementsByName";
    case TOVA_DOM1_LIST_TOKEN_TAGNAME_NS:
    // Namespace lists go by two neighbouring tokens, and both lead to the same method.
    case TOVA_DOM1_LIST_TOKEN_TAGNAME_NS + 1: return "getElementsByTagNameNS";
    default: return nullptr;
    }
}
