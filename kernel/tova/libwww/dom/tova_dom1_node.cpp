// DOM bindings: tree mutation, node tests, the document's further node
// factories and character-data methods of the level-1 module.
#include "tova/libwww/dom/tova_dom1_node.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_chardata.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_detached.h"
#include "tova/libwww/dom/tova_dom_factory.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_objinfo.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// The resolved form of a script object, filled by Resolve on the stack of one method call. It has
// no destructor and releases nothing, so it must not outlive that call. The defaults carry
// meaning: an untouched Node has a nil fItem, and insertBefore relies on that to pass "no
// reference" when its second argument is null.
struct Node {
    TJSObject fObj = 0;
    TDOMBind* fBind = nullptr;
    TDOMWindowEntry* fWindow = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
    int32_t fInterface = -1;
};

// The binding class hangs off the script engine's class, so it is looked up anew for each
// question. Callers that read its flags or hooks test the pointer for null first.
TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

// The interface asked about comes first and the wanted kind second. Swapping them would turn "a
// text node is character data" into the opposite question.
bool KindOf(TJSThread* thr, int32_t b, int32_t a) { return DOMIF_IsKindOf(ClassOf(thr), b, a) != 0; }

// A bound DOM object of a kind of Node whose net document still exists.
bool Resolve(TJSThread* thr, TJSObject obj, Node* out)
{
    // The validity test has to come first, because the getters below take the object for a bound
    // DOM object. A zero object is turned away here too, so callers may pass whatever TDOMObj_Self
    // gives.
    if (!obj || !TDOMObj_IsValidDOMObj(thr->fClass, obj))
        return false;
    out->fObj = obj;
    out->fInterface = TDOMObj_GetInterface(thr->fClass, obj);
    out->fBind = TDOMObj_GetBind(thr->fClass, obj);
    out->fWindow = TDOMObj_GetWindowPix(thr->fClass, obj);
    // The fields above are already written when this last test fails, so a false answer can leave
    // `out` half filled. Callers use the fields only after a true answer. A nil item also counts
    // as failure, which is why an attribute node that belongs to no element does not resolve.
    return TDOMObj_GetDocumentItemAndBase(thr->fClass, obj, &out->fDoc, &out->fItem) && out->fBind && out->fItem;
}

bool IsAttr(TJSThread* thr, const Node& node) { return KindOf(thr, node.fInterface, TOVA_DOM1_IF_ATTR); }

// The BREK08-2nd handsets' methods (text counted in bytes, an attribute's
// children its element's).
bool OlderMethods(TJSThread* thr)
{
    // Without a class the answer is false, so the newer behaviour is the default and the older one
    // needs the flag to be set.
    const TDOMBindClass* klass = ClassOf(thr);
    return klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS);
}

// The receiver of a change: a node that can take children.
bool Receiver(TJSThread* thr, TJSValue* self, Node* out)
{
    // A receiver that no longer resolves and one that is an attribute get the same exception. The
    // exception is already raised when false comes back, so the caller returns -1 and adds
    // nothing.
    if (Resolve(thr, TDOMObj_Self(self), out) && !IsAttr(thr, *out))
        return true;
    DOM_ThrowDOMException(thr, TOVA_DOM_NO_MODIFICATION_ALLOWED_ERR);
    return false;
}

// Argument i read as a node: false for anything but null or a bound DOM
// object (the call then gives undefined); `out` 0 for null.
bool ArgNode(TJSThread* thr, TJSRegArray* regs, int32_t i, TJSObject* out)
{
    return TDOMBind_ArgAsDOMObject(thr, regs, i, out) == 0;
}

// The run of sibling items an inserted node gives (an empty fragment's has
// no items); none for an attribute node.
bool RunOf(TJSThread* thr, TJSObject obj, Node* node, tova_pix* first, tova_pix* last)
{
    // Resolve fills the node first, then the second call writes fDoc again along with the ends of
    // the run. A true answer with a nil `first` is therefore a valid empty fragment, which callers
    // must tell apart from a false answer.
    return Resolve(thr, obj, node) && TDOMObj_GetFirstAndLastItem(thr->fClass, obj, &node->fDoc, first, last);
}

// These short names carry the convention of the methods here: 0 when the call ended with a result
// set or a break requested, -1 when an error is pending on the thread. Throw and Memory give -1
// without exception, so a method can return their value directly.
constexpr auto Undefined = TDOM1_Undefined;
constexpr auto Null = TDOM1_Null;
constexpr auto Throw = TDOM1_Throw;
constexpr auto Memory = TDOM1_Memory;
int32_t Bool(TJSThread* thr, bool b) { return TJSThread_ResultBool(thr, b) ? 0 : -1; }

// The document layer's answer to a tree change: the object on success; a
// refusal is the hierarchy error; a busy document breaks the slice after
// the line that says what waited.
template <typename... Items>
int32_t Changed(TJSThread* thr, int32_t err, TJSObject result, const char* wait_format, Items... items)
{
    // Callers with something else to answer on success than an object enter here only after an
    // error and pass 0 as the result, which then is not used. The items are cast to unsigned
    // because the formats print them with %x.
    switch (err) {
    case TOVA_E_OK: return TJSThread_ResultObject(thr, result) ? 0 : -1;
    case TOVA_E_INVAL: return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    case TOVA_E_WOULDBLOCK:
        tovaDebugPrintfPeer(wait_format, unsigned(items)...);
        TJSThread_RequestBreak(thr);
        return 0;
    default: return Memory(thr);
    }
}

// Whether putting the run first..last under the receiver (in place of
// `replaced`, when given) leaves a document with two document elements:
// the page's root would then no longer be the one element its scripts and
// its layout take it for.
bool MakesSecondRoot(TJSThread* thr, const Node& receiver, tova_pix first, tova_pix last,
                     tova_pix replaced = tova_pix_nil)
{
    if (!KindOf(thr, receiver.fInterface, TOVA_DOM1_IF_DOCUMENT))
        return false;
    // Worked through for a page with one root element: appending a new element counts 0 + 1 + 1 =
    // 2 and is refused. Replacing the root by a new element counts -1 + 1 + 1 = 1 and passes.
    // Moving the root within the document counts 1, since its parent is already the receiver and
    // the second loop skips it. Comments and texts count nothing.
    TPageOutline* outline = &receiver.fDoc->fOutline;
    TTree* tree = &outline->fTree;
    const auto is_element = [&](tova_pix at) {
        return TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_ELEMENT;
    };
    // The run's elements join the document's, less those of the run or the
    // replaced item that are its children now.
    int32_t elements = replaced != tova_pix_nil && is_element(replaced) ? -1 : 0;
    for (tova_pix at = TTree_FirstChild(tree, receiver.fItem); at != tova_pix_nil; at = TTree_Next(tree, at))
        elements += is_element(at);
    // The step to nil after `last` is what ends the run. Siblings that follow `last` stay where
    // they are, and walking on to them would count elements that are not being inserted.
    for (tova_pix at = first; at != tova_pix_nil; at = at == last ? tova_pix_nil : TTree_Next(tree, at))
        if (is_element(at) && TTree_Parent(tree, at) != receiver.fItem)
            ++elements;
    return elements > 1;
}

// Makes the script's object for an item and sets it as the call's result. An interface of -1 is
// the default, for callers that do not name one. NewItemResult is the variant that also deletes
// the item when no object can be made.
int32_t NodeResult(TJSThread* thr, const Node& receiver, tova_pix item, int32_t interface_id = -1)
{
    TJSValue v;
    const TJSObject node =
        TDOMBind_CreateNodeObj(receiver.fBind->fClass, thr, receiver.fWindow, item, tova_false, interface_id, &v);
    return node && TJSThread_ResultObject(thr, node) ? 0 : -1;
}

// The receiver's document for the factories: a node of the window whose
// document exists.
bool FactoryReceiver(TJSThread* thr, TJSValue* self, Node* out)
{
    // Any node that resolves will do, not just a document node, since the factories use no more of
    // it than its document, window and binding. A failure is a TypeError here, where Receiver
    // raises a DOM exception.
    if (Resolve(thr, TDOMObj_Self(self), out))
        return true;
    DOM_ThrowInternalError(thr, kTJSError_Type);
    return false;
}

}  // namespace

int32_t TDOM1_Undefined(TJSThread* thread) { return TJSThread_ResultUndefined(thread) ? 0 : -1; }
int32_t TDOM1_Null(TJSThread* thread) { return TJSThread_ResultNull(thread) ? 0 : -1; }

// The -1 is given whatever happens inside, so `return Throw(...)` ends a method in one statement.
// AdjacentReceiver ignores the value and answers false instead.
int32_t TDOM1_Throw(TJSThread* thread, int32_t code)
{
    DOM_ThrowDOMException(thread, code);
    return -1;
}

int32_t TDOM1_Memory(TJSThread* thread)
{
    TJSThread_SetMemoryError(thread);
    return -1;
}

// Announces the call to the debug printer and checks the argument count. With a minimum of 0 the
// check cannot fail, so such callers ignore the answer. With a higher one, false means that the
// host has been told but nothing was thrown and no result was set. The caller still has to choose
// one: insertRow gives undefined, hasFeature gives false.
bool TDOM1_MethodBegin(TJSThread* thread, TJSValue* self, const char* display, int32_t minimum)
{
    TDOMBindClass* klass = ClassOf(thread);
    if (klass && klass->fDebugPrint)
        klass->fDebugPrint("DOMBind::method %s\r\n", display);
    if (TJSThread_ArgCount(thread) >= minimum)
        return true;
    TDOMBind* bind = TDOMBind_OfThread(thread);
    // The object goes through uint32_t before it is widened, so that the upper half of a wider
    // uintptr_t is zero and not filled from the sign bit. The hook gets the display name as a bare
    // pointer; the names passed in this code are string literals.
    if (bind && klass && klass->fEventHook)
        klass->fEventHook(bind, TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS, uintptr_t(uint32_t(TDOMObj_Self(self))),
                          reinterpret_cast<uintptr_t>(display));
    return false;
}

// Tells the host of a method that is not offered, with the same event arguments as the
// argument-count report in TDOM1_MethodBegin. It sets no result and raises no error, so the caller
// must still answer the script.
void TDOM1_NotOffered(TJSThread* thread, TJSValue* self, const char* display)
{
    TDOMBindClass* klass = ClassOf(thread);
    TDOMBind* bind = TDOMBind_OfThread(thread);
    if (bind && klass && klass->fEventHook)
        klass->fEventHook(bind, TOVA_DOM_EVENT_NO_METHOD, uintptr_t(uint32_t(TDOMObj_Self(self))),
                          reinterpret_cast<uintptr_t>(display));
}

// ---- Tree mutation ---------------------------------------------------------------------------
int32_t DOM1_appendChild(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "appendChild()", 0);
    TJSObject arg = 0;
    // Something that is not a node, or null, ends quietly with undefined. Exceptions begin with
    // arguments that are nodes but cannot be placed.
    if (!ArgNode(thr, regs, 0, &arg) || !arg)
        return Undefined(thr);
    Node child, receiver;
    tova_pix first = tova_pix_nil, last = tova_pix_nil;
    // The argument is examined before the receiver here, while insertBefore and replaceChild do it
    // the other way round. When both are wrong, this order decides which exception the script
    // sees.
    if (!RunOf(thr, arg, &child, &first, &last))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    if (!Receiver(thr, self, &receiver))
        return -1;
    if (child.fDoc != receiver.fDoc)
        return Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
    // An empty fragment has nothing to insert, so the call succeeds without touching the tree and
    // gives back the fragment. This must come before the root check and the insertion, which
    // expect a run that starts at a real item.
    if (!first)
        return TJSThread_ResultObject(thr, arg) ? 0 : -1;
    if (MakesSecondRoot(thr, receiver, first, last))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    // The nil in third place is the reference item: with none, the run goes after the last child.
    // The script gets back the object it passed, which for a fragment is the fragment and not its
    // former children.
    return Changed(thr, TNetDoc_InsertNodes(receiver.fDoc, receiver.fItem, tova_pix_nil, first, last, 0), arg,
                   "wouldblock (%x).appendChild(%x-%x)\n", receiver.fItem, first, last);
}

int32_t DOM1_insertBefore(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "insertBefore()", 0);
    TJSObject arg = 0, ref = 0;
    if (!ArgNode(thr, regs, 0, &arg) || !arg || !ArgNode(thr, regs, 1, &ref))
        return Undefined(thr);
    Node receiver, child, reference;
    if (!Receiver(thr, self, &receiver))
        return -1;
    tova_pix first = tova_pix_nil, last = tova_pix_nil;
    if (!RunOf(thr, arg, &child, &first, &last))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    // A null reference skips this test and leaves `reference` at its defaults. InsertNodes below
    // then receives a nil reference, exactly as from appendChild, so insertBefore(x, null)
    // appends.
    if (ref && (!Resolve(thr, ref, &reference) || IsAttr(thr, reference)))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    // The reference's document is compared only when a reference was given. With none its fDoc is
    // null and would differ from any receiver's document, so each append through this method would
    // fail.
    if (child.fDoc != receiver.fDoc || (ref && reference.fDoc != receiver.fDoc))
        return Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
    if (!first)
        return TJSThread_ResultObject(thr, arg) ? 0 : -1;
    if (MakesSecondRoot(thr, receiver, first, last))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    return Changed(thr, TNetDoc_InsertNodes(receiver.fDoc, receiver.fItem, reference.fItem, first, last, 0), arg,
                   "wouldblock (%x).insertBefore(%x-%x, %x)\n", receiver.fItem, first, last, reference.fItem);
}

int32_t DOM1_removeChild(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "removeChild()", 0);
    TJSObject arg = 0;
    if (!ArgNode(thr, regs, 0, &arg) || !arg)
        return Undefined(thr);
    Node child, receiver;
    if (!Resolve(thr, arg, &child) || IsAttr(thr, child))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    if (!Receiver(thr, self, &receiver))
        return -1;
    if (child.fDoc != receiver.fDoc)
        return Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
    // Passing the same item as first and last makes a run of one. Whether it really stands under
    // the receiver is not asked here; the receiver goes along as the parent, and a refusal by the
    // document layer comes out as the hierarchy error.
    return Changed(thr, TNetDoc_RemoveNodes(receiver.fDoc, receiver.fItem, child.fItem, child.fItem, 0), arg,
                   "wouldblock (%x).removeChild(%x)\n", receiver.fItem, child.fItem);
}

int32_t DOM1_replaceChild(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "replaceChild()", 0);
    TJSObject arg = 0, old = 0;
    if (!ArgNode(thr, regs, 0, &arg) || !ArgNode(thr, regs, 1, &old) || !arg || !old)
        return Undefined(thr);
    Node receiver, child, replaced;
    if (!Receiver(thr, self, &receiver))
        return -1;
    tova_pix first = tova_pix_nil, last = tova_pix_nil;
    if (!RunOf(thr, arg, &child, &first, &last))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    if (!Resolve(thr, old, &replaced) || IsAttr(thr, replaced))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    if (child.fDoc != receiver.fDoc || replaced.fDoc != receiver.fDoc)
        return Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
    // The replaced item goes into the root count so that a document's root element can be
    // exchanged for another. An empty fragment has no run to count, yet the method does not return
    // early as appendChild does, because the old child is still to be dealt with.
    if (first && MakesSecondRoot(thr, receiver, first, last, replaced.fItem))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    // The answer is the child that was replaced, not the new one, so `old` is handed to Changed
    // where the insertions pass `arg`.
    return Changed(thr, TNetDoc_ReplaceNodes(receiver.fDoc, receiver.fItem, first, last, replaced.fItem, 0), old,
                   "wouldblock (%x).replaceChild(%x-%x, %x)\n", receiver.fItem, first, last, replaced.fItem);
}

// ---- Node tests and copies -------------------------------------------------------------------
int32_t DOM1_cloneNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "cloneNode()", 0);
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, 0, &arg);
    const bool deep = TJSValue_ToBoolean(&arg);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || IsAttr(thr, receiver))
        return Null(thr);
    tova_pix copy = tova_pix_nil;
    // A clone is an import whose source and target are the same document. A kind of node that
    // cannot be copied gives null here, whereas importNode raises an exception for the same
    // answer.
    const int32_t err = TNetDoc_ImportNode(receiver.fDoc, receiver.fDoc, receiver.fItem, deep, &copy);
    if (err == TOVA_E_NOTSUPPORTED)
        return Null(thr);
    if (err != TOVA_E_OK || !copy)
        return Memory(thr);
    // Copying the item is not the whole clone: attribute values kept in the element's attribute
    // map are carried over in this second step. `deep` is passed on so that it covers the same
    // part of the tree as the import did.
    if (TDOMAttr_CopyMapValues(thr, receiver.fDoc, receiver.fItem, receiver.fWindow, receiver.fDoc, copy,
                               deep ? tova_true : tova_false) != TOVA_E_OK)
        return -1;
    return NodeResult(thr, receiver, copy);
}

int32_t DOM1_hasChildNodes(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "hasChildNodes()", 0);
    Node receiver;
    // The older handsets ask an attribute's element.
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || (IsAttr(thr, receiver) && !OlderMethods(thr)))
        return Bool(thr, false);
    // A form whose only item is its hidden end marker has no children scripts see.
    TPageOutline* outline = &receiver.fDoc->fOutline;
    // Looking at the first child is enough. A form with just the marker has it as first child and
    // answers false, while a form holding a text and then the marker has the text first and
    // answers true.
    const tova_pix first = TTree_FirstChild(&outline->fTree, receiver.fItem);
    return Bool(thr, first != tova_pix_nil && TPageOutline_HTMLToken(outline, first) != TOVA_HTML_TAG_END_FORM);
}

int32_t DOM1_normalize(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "normalize()", 0);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver))
        return Undefined(thr);
    // One run of texts is merged per call of the document layer; the merges
    // go on while the slice lasts.
    const uint32_t deadline = thr->fDeadline;
    int32_t err;
    // The body runs before the time is looked at, so each call merges at least one run even when
    // the slice is already over. Only WOULDBLOCK keeps the loop going; IOSLEEP leaves it at once.
    // The signed difference stays right when the tick counter wraps: a deadline of 0x10 and a tick
    // of 0xFFFFFFF0 give 0x20, so 32 ticks are left.
    do
        err = TNetDoc_NormalizeText(receiver.fDoc, receiver.fItem, 0);
    while (err == TOVA_E_WOULDBLOCK && int32_t(deadline - tovaGetTickCountPeer()) > 0);
    switch (err) {
    case TOVA_E_OK: return Undefined(thr);
    case TOVA_E_WOULDBLOCK:
    case TOVA_E_IOSLEEP: TJSThread_RequestBreak(thr); return 0;
    default: return Memory(thr);
    }
}

int32_t DOM1_contains(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "contains()", 0);
    TJSObject arg = 0;
    if (!ArgNode(thr, regs, 0, &arg) || !arg)
        return Bool(thr, false);
    // The argument has to be an element: asking whether a node contains a text node is a
    // TypeError, not false. Null was answered with false above.
    if (!KindOf(thr, TDOMObj_GetInterface(thr->fClass, arg), TOVA_DOM1_IF_ELEMENT)) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return -1;
    }
    Node receiver, other;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !Resolve(thr, arg, &other))
        return Throw(thr, TOVA_DOM_NOT_FOUND_ERR);
    // A node contains itself. Nodes of different documents give a plain false, and that comparison
    // must come first because item numbers mean something only within one document's outline.
    return Bool(thr, receiver.fDoc == other.fDoc &&
                         (receiver.fItem == other.fItem ||
                          TPageOutline_IsAncestorOf(&receiver.fDoc->fOutline, receiver.fItem, other.fItem)));
}

// ---- Factories and feature tests --------------------------------------------------------------
int32_t DOM1_createDocumentFragment(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "createDocumentFragment()", 0);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver))
        return Null(thr);
    // The fragment is an item of the receiver's document that hangs under no parent. Its interface
    // is named outright below, and if no object can be made for it the item is deleted again,
    // since no script could ever reach it.
    const tova_pix fragment = TNetDoc_CreateFragment(receiver.fDoc);
    if (!fragment)
        return Memory(thr);
    TJSValue v;
    const TJSObject node = TDOMBind_CreateNodeObj(receiver.fBind->fClass, thr, receiver.fWindow, fragment, tova_false,
                                                  TOVA_DOM1_IF_DOCUMENTFRAGMENT, &v);
    if (!node) {
        TPageOutline_DeleteItem(&receiver.fDoc->fOutline, fragment);
        return -1;
    }
    return TJSThread_ResultObject(thr, node) ? 0 : -1;
}

namespace {

// Shared body of createComment and createCDATASection, which differ in the name they report and in
// `make`. The receiver is checked before the argument is converted, so a wrong receiver gives its
// TypeError even when the conversion would fail too.
int32_t CreateCharData(TJSThread* thr, TJSValue* self, TJSRegArray* regs, const char* display,
                       tova_pix (*make)(TNetDoc*, const char*, int32_t))
{
    TDOM1_MethodBegin(thr, self, display, 0);
    Node receiver;
    if (!FactoryReceiver(thr, self, &receiver))
        return -1;
    TDOMArgText text;
    if (!text.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    const tova_pix item = make(receiver.fDoc, text.fText, text.fLength);
    return item ? NodeResult(thr, receiver, item) : Memory(thr);
}

// These two wrappers give both document calls the one signature that CreateCharData's function
// pointer takes.
tova_pix MakeComment(TNetDoc* doc, const char* text, int32_t length) { return TNetDoc_CreateComment(doc, text, length); }
tova_pix MakeCDATA(TNetDoc* doc, const char* text, int32_t length) { return TNetDoc_CreateCDATA(doc, text, length); }

// The names and the version masks below are matched by position. The static_assert compares just
// the two lengths, so a name inserted here without its mask inserted at the same place there would
// shift the versions of the names after it.
constexpr const char* kFeatureNames[] = {
    "Core",       "XML",        "HTML",           "Views",          "StyleSheets",        "CSS",        "CSS2",
    "Events",     "UIEvents",   "MouseEvents",    "TextEvents",     "KeyboardEvents",     "MutationEvents",
    "MutationNameEvents", "HTMLEvents", "Range", "Traversal",        "LS",                 "LS-Async",   "Validation",
    "XPath",
};
// Bit 0 stands for version "1.0", bit 1 for "2.0" and bit 2 for "3.0", in the order of kVersions
// in FeatureTest. HTML has 3 and so answers for 1.0 and 2.0; Core has 2 and answers for 2.0 alone.
// A name with 0 is known but not supported in any version.
constexpr uint32_t kFeatureVersions[] = {2, 0, 3, 2, 2, 0, 2, 2, 2, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
static_assert(std::size(kFeatureNames) == std::size(kFeatureVersions));
template <size_t... I>
constexpr auto FeatureTable(std::index_sequence<I...>)
{
    const TDOMFeatureToken rows[] = {{{0, 0, 0, int16_t(I), 0}, kFeatureVersions[I]}...};
    return TToken_Generate<32, TToken_PoolBytes(kFeatureNames), true>(kFeatureNames, rows);
}
constexpr auto kFeatureTable = FeatureTable(std::make_index_sequence<std::size(kFeatureNames)>());

}  // namespace

int32_t DOM1_createComment(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return CreateCharData(thr, self, regs, "createComment()", MakeComment);
}

int32_t DOM1_createCDATASection(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return CreateCharData(thr, self, regs, "createCDATASection()", MakeCDATA);
}

namespace {

// hasFeature and isSupported, under the name the script called.
int32_t FeatureTest(TJSThread* thr, TJSValue* self, TJSRegArray* regs, const char* display)
{
    // Both arguments are required: hasFeature("HTML") with no version is false and is reported to
    // the host. To ask for any version, a script passes null or an empty string.
    if (!TDOM1_MethodBegin(thr, self, display, 2))
        return TJSThread_ResultBool(thr, false) ? 0 : -1;
    TDOMArgText feature, version;
    if (!feature.Read(thr, regs, 0, false) || !version.Read(thr, regs, 1, true))
        return TJSBuiltin_Pending(thr);
    // The older handsets know one feature of one version.
    const TDOMBindClass* klass = ClassOf(thr);
    // The display name decides here, so the text "hasFeature()" must stay the same as the one
    // DOM1_hasFeature passes; isSupported goes on to the table on the older handsets too. A null
    // version is false in this branch, whereas the table lookup below takes it to mean any
    // version.
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS) && std::strcmp(display, "hasFeature()") == 0)
        return Bool(thr, feature.fLength == 4 && tova_strnicmp(feature.fText, "HTML", 4) == 0 && version.fText &&
                             (version.fLength == 0 ||
                              (version.fLength == 3 && std::memcmp(version.fText, "1.0", 3) == 0)));
    const TDOMFeatureToken* row = DOM_FindFeature(feature.fText, feature.fLength);
    if (!row)
        return Bool(thr, false);
    if (!version.fText || version.fLength == 0)
        return Bool(thr, row->fVersions != 0);
    static const char* const kVersions[] = {"1.0", "2.0", "3.0"};
    // For "HTML" with mask 3, version "2.0" matches at bit 1 and (3 >> 1) & 1 gives true, while
    // "3.0" gives (3 >> 2) & 1 = 0. The length test keeps "2.0.1" from matching by its first three
    // characters. A version outside the list, such as "1.1", falls through to false.
    for (uint32_t bit = 0; bit < std::size(kVersions); ++bit)
        if (version.fLength == 3 && std::memcmp(version.fText, kVersions[bit], 3) == 0)
            return Bool(thr, (row->fVersions >> bit) & 1);
    return Bool(thr, false);
}

}  // namespace

int32_t DOM1_hasFeature(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return FeatureTest(thr, self, regs, "hasFeature()");
}

int32_t DOM1_isSupported(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return FeatureTest(thr, self, regs, "isSupported()");
}

// ---- Elements, attribute nodes, imports and new documents --------------------------------------
namespace {

// Calls of the document's parser before a new document counts as failed.
constexpr int32_t kDocumentSteps = 64;

// A new item's node object; an item that gets none is taken out again.
int32_t NewItemResult(TJSThread* thr, const Node& receiver, tova_pix item)
{
    TJSValue v;
    const TJSObject node =
        TDOMBind_CreateNodeObj(receiver.fBind->fClass, thr, receiver.fWindow, item, tova_false, -1, &v);
    // The new item is under no parent yet, so without its object nothing could find it again. It
    // is deleted here and not left in the outline.
    if (!node) {
        TPageOutline_DeleteItem(&receiver.fDoc->fOutline, item);
        return -1;
    }
    return TJSThread_ResultObject(thr, node) ? 0 : -1;
}

// A name the document refuses is an invalid character.
int32_t ElementResult(TJSThread* thr, const Node& receiver, int32_t err, tova_pix item)
{
    // Success with a nil item is answered with null, and so is any error without a case of its
    // own. The script gets an exception or a memory error only for the two that are named.
    switch (err) {
    case TOVA_E_OK: return item ? NewItemResult(thr, receiver, item) : Null(thr);
    case TOVA_E_INVAL: return Throw(thr, TOVA_DOM_INVALID_CHARACTER_ERR);
    case TOVA_E_NOMEM: return Memory(thr);
    default: return Null(thr);
    }
}

// Zero has two meanings: there was no text, or there was no memory for it. NewAttrNode tells them
// apart by looking at the text again.
TJSFixed FixedOrNone(const char* text, int32_t length)
{
    return text && length > 0 ? TJSCore_FixedNew(text, length, kTJSCategory_JS) : 0;
}

// An attribute node of no element, of the document `self` names; its URI
// and prefix may be none.
int32_t NewAttrNode(TJSThread* thr, TJSValue* self, const char* uri, int32_t uri_length, const char* prefix,
                    int32_t prefix_length, const char* local, int32_t local_length)
{
    const TJSFixed f_uri = FixedOrNone(uri, uri_length);
    const TJSFixed f_prefix = FixedOrNone(prefix, prefix_length);
    const TJSFixed f_local = TJSCore_FixedNew(local ? local : "", local_length, kTJSCategory_JS);
    const TJSString value = TJSString_New("", 0);
    // A zero is a failure only where text was given, since an attribute without URI or prefix is
    // normal. This path releases what was made so far; otherwise the strings are handed to
    // TDOMAttr_NewNode below.
    if ((uri && uri_length > 0 && !f_uri) || (prefix && prefix_length > 0 && !f_prefix)) {
        for (const TJSFixed f : {f_uri, f_prefix, f_local})
            if (f)
                TJSCore_FixedRelease(f);
        if (value)
            TJSString_Release(value, -1);
        return Memory(thr);
    }
    TJSValue v;
    const TJSObject node = TDOMAttr_NewNode(thr, 0, f_uri, f_prefix, f_local, value, 0, &v, TDOMObj_Self(self));
    return node && TJSThread_ResultObject(thr, node) ? 0 : -1;
}

// The markup of a document's only element, its namespace declared on it.
void RootMarkup(const TDOMArgText& uri, const char* prefix, int32_t prefix_length, const char* local,
                int32_t local_length, std::string* out)
{
    // With no name the output stays empty, and createDocument then makes a document without a
    // root. For URI "u", prefix "a" and name "b" the result is <a:b xmlns:a="u"/>; without a
    // prefix it is <b xmlns="u"/>.
    if (!local)
        return;
    const std::string name = prefix_length > 0 ? std::string(prefix, size_t(prefix_length)) + ":" : std::string();
    *out = "<" + name + std::string(local, size_t(local_length));
    if (uri.fText) {
        *out += prefix_length > 0 ? " xmlns:" + std::string(prefix, size_t(prefix_length)) + "=\"" : " xmlns=\"";
        // The URI is put between double quotes, so a quote in it would end the value early, and an
        // ampersand or a less-than sign would not be read as itself: x"y is written x&quot;y. The
        // name gets no such treatment, since a name that cannot be parsed is how createDocument
        // finds out that it is invalid.
        for (int32_t i = 0; i < uri.fLength; ++i) {
            switch (uri.fText[i]) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '"': *out += "&quot;"; break;
            default: *out += uri.fText[i];
            }
        }
        *out += '"';
    }
    *out += "/>";
}

}  // namespace

int32_t DOM1_createElement(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "createElement()", 0);
    TDOMArgText name;
    // The argument is converted before the receiver is checked, the reverse of CreateCharData's
    // order. Conversion can run into an error of its own, and that one then comes first.
    if (!name.Read(thr, regs, 0, true))
        return TJSBuiltin_Pending(thr);
    Node receiver;
    if (!FactoryReceiver(thr, self, &receiver))
        return -1;
    tova_pix item = tova_pix_nil;
    const int32_t err =
        TNetDoc_CreateElement(receiver.fDoc, name.fText ? name.fText : "", name.fLength, 0, &item);
    return ElementResult(thr, receiver, err, item);
}

int32_t DOM1_createElementNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "createElementNS()", 0);
    TDOMArgText uri, name;
    if (!uri.Read(thr, regs, 0, true) || !name.Read(thr, regs, 1, true))
        return TJSBuiltin_Pending(thr);
    const char* prefix = nullptr;
    const char* local = nullptr;
    int32_t prefix_length = 0, local_length = 0;
    // The check also splits the name into prefix and local part for the creation below. A name
    // that fails it is a namespace error, while one that the document itself refuses later becomes
    // an invalid-character error in ElementResult.
    if (!TDOMFactory_CheckQualifiedName(uri.fText, uri.fLength, name.fText ? name.fText : "", name.fLength, &prefix,
                                        &prefix_length, &local, &local_length))
        return Throw(thr, TOVA_DOM_NAMESPACE_ERR);
    Node receiver;
    if (!FactoryReceiver(thr, self, &receiver))
        return -1;
    tova_pix item = tova_pix_nil;
    const int32_t err = TNetDoc_CreateElementNS(receiver.fDoc, uri.fText, uri.fLength, prefix, prefix_length, local,
                                                local_length, &item);
    return ElementResult(thr, receiver, err, item);
}

// No check of the name: an attribute node may carry any.
int32_t DOM1_createAttribute(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "createAttribute()", 0);
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    return NewAttrNode(thr, self, nullptr, 0, nullptr, 0, name.fText, name.fLength);
}

int32_t DOM1_createAttributeNS(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "createAttributeNS()", 0);
    TDOMArgText uri, name;
    if (!uri.Read(thr, regs, 0, true) || !name.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    // The length is tested first because an empty name may have a null pointer, which memchr must
    // not be given. The first colon decides, so "a:b:c" has the prefix "a" and the local name
    // "b:c".
    const char* colon = name.fLength > 0 ? static_cast<const char*>(std::memchr(name.fText, ':', size_t(name.fLength)))
                                         : nullptr;
    if (colon && !uri.fText)
        return Throw(thr, TOVA_DOM_NAMESPACE_ERR);
    // For "xlink:href" the colon is at 5, so the prefix has 5 characters and the local name 10 -
    // (5 + 1) = 4. For plain "href" the prefix length is 0. The name's start is still passed as
    // prefix then, but FixedOrNone turns a length of 0 into no prefix.
    const int32_t prefix_length = colon ? int32_t(colon - name.fText) : 0;
    const char* local = colon ? colon + 1 : name.fText;
    return NewAttrNode(thr, self, uri.fText, uri.fLength, name.fText, prefix_length, local,
                       name.fLength - (colon ? prefix_length + 1 : 0));
}

int32_t DOM1_importNode(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "importNode()", 2))
        return Undefined(thr);
    TJSObject arg = 0;
    if (!ArgNode(thr, regs, 0, &arg) || !arg)
        return Null(thr);
    TJSValue deep;
    TJSBuiltin_Arg(thr, regs, 1, &deep);
    Node imported, receiver;
    // An attribute node is never imported, also one made by createAttribute,
    // which stands on no item of its own and so resolves to none.
    if (TDOMObj_IsValidDOMObj(thr->fClass, arg) &&
        KindOf(thr, TDOMObj_GetInterface(thr->fClass, arg), TOVA_DOM1_IF_ATTR))
        return Null(thr);
    if (!Resolve(thr, arg, &imported)) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return -1;
    }
    // The receiver has to be the document node itself, stricter than the factories, which accept
    // any node. The copy is made in this document and gets its object in this window, whichever
    // document the original came from.
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !KindOf(thr, receiver.fInterface, TOVA_DOM1_IF_DOCUMENT)) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return -1;
    }
    tova_pix copy = tova_pix_nil;
    const int32_t err =
        TNetDoc_ImportNode(receiver.fDoc, imported.fDoc, imported.fItem, TJSValue_ToBoolean(&deep), &copy);
    if (err == TOVA_E_NOTSUPPORTED)
        return Throw(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
    if (err != TOVA_E_OK || !copy)
        return Memory(thr);
    if (TDOMAttr_CopyMapValues(thr, imported.fDoc, imported.fItem, receiver.fWindow, receiver.fDoc, copy,
                               TJSValue_ToBoolean(&deep) ? tova_true : tova_false) != TOVA_E_OK)
        return -1;
    return NewItemResult(thr, receiver, copy);
}

int32_t DOM1_createDocument(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "createDocument()", 0);
    TDOMArgText uri, name;
    if (!uri.Read(thr, regs, 0, true) || !name.Read(thr, regs, 1, true))
        return TJSBuiltin_Pending(thr);
    const TJSObject obj = TDOMObj_Self(self);
    // The object is not put through Resolve, because this method needs no item, just a binding and
    // a window. The window lends the new document its pane. If none is found, the script gets
    // undefined and no exception.
    TDOMBind* bind = obj && TDOMObj_IsValidDOMObj(thr->fClass, obj) ? TDOMObj_GetBind(thr->fClass, obj) : nullptr;
    TDOMWindowEntry* own = bind ? TDOMObj_GetWindowPix(thr->fClass, obj) : nullptr;
    if (!own)
        return Undefined(thr);
    const char* prefix = nullptr;
    const char* local = nullptr;
    int32_t prefix_length = 0, local_length = 0;
    // A namespace without a name is refused, while leaving out both gives an empty document. When
    // there is no name, `local` stays null, and the later steps use that to tell the two cases
    // apart.
    if ((uri.fText && !name.fText) ||
        (name.fText && !TDOMFactory_CheckQualifiedName(uri.fText, uri.fLength, name.fText, name.fLength, &prefix,
                                                       &prefix_length, &local, &local_length)))
        return Throw(thr, TOVA_DOM_NAMESPACE_ERR);
    std::string markup;
    RootMarkup(uri, prefix, prefix_length, local, local_length, &markup);
    TDOMWindowEntry* window = TDOMDetached_FromText(bind->fClass, own->fPane, bind, TOVA_MIMEID_TEXT_XML, -1,
                                                    markup.data(), int32_t(markup.size()));
    if (!window)
        return Memory(thr);
    int32_t state = 0;
    // Steps the parser until it reports something other than 0. The bound keeps a document that
    // never settles from holding the script: after 64 steps `state` is still 0, and the test below
    // treats that as a failure if an element was asked for.
    for (int32_t step = 0; step < kDocumentSteps && state == 0; ++step)
        state = TDOMDetached_Step(window);
    TNetDoc* doc = window->fDocument;
    const tova_pix root = doc ? TPageOutline_Root(&doc->fOutline) : tova_pix_nil;
    // The only text is the element's markup: a document that does not read
    // it whole was refused its name. With no name it has no element.
    if (!root || (local && (state <= 0 || !TDOMDetached_Root(window)))) {
        // The detached window must be dropped before the exception leaves, since no object refers
        // to it yet.
        TDOMDetached_Drop(bind->fClass, window);
        return Throw(thr, TOVA_DOM_INVALID_CHARACTER_ERR);
    }
    doc->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    TJSValue v;
    // The release that follows runs whether or not the object was made, so a failed creation does
    // not leave this function holding the entry. It must not move above this call, because until
    // then this function's reference is the one that counts.
    const TJSObject node =
        TDOMBind_CreateNodeObj(bind->fClass, thr, window, root, tova_true, TOVA_DOM1_IF_DOCUMENT, &v);
    // The node object holds the entry from now on.
    TDOMBind_WindowEntryReference(bind->fClass, window, -1);
    return node && TJSThread_ResultObject(thr, node) ? 0 : -1;
}

const TDOMFeatureToken* DOM_FindFeature(const char* name, int32_t length)
{
    // The name is first turned into an index and then into its row. FeatureTest expects null for a
    // name that is not in the table.
    return kFeatureTable.EntryOf(kFeatureTable.FindICS(name, length));
}

// ---- Character data ----------------------------------------------------------------------------
namespace {

// The receiver of a character-data method; false with the TypeError.
bool CharDataReceiver(TJSThread* thr, TJSValue* self, Node* out)
{
    // The kind test takes in the interfaces below CharacterData as well, so one check serves all
    // the methods of this section but splitText, which asks for a Text node itself.
    if (Resolve(thr, TDOMObj_Self(self), out) && KindOf(thr, out->fInterface, TOVA_DOM1_IF_CHARACTERDATA))
        return true;
    DOM_ThrowInternalError(thr, kTJSError_Type);
    return false;
}

int32_t EditAnswer(TJSThread* thr, int32_t err)
{
    // INVAL means an offset out of range here, not a misplaced node as it does in Changed, so the
    // two must not be exchanged. A busy document breaks the slice without a debug line.
    switch (err) {
    case TOVA_E_OK: return Undefined(thr);
    case TOVA_E_INVAL: return Throw(thr, TOVA_DOM_INDEX_SIZE_ERR);
    case TOVA_E_WOULDBLOCK: TJSThread_RequestBreak(thr); return 0;
    default: return Memory(thr);
    }
}

// offset, count (either may be missing: `counted` false for insertData),
// then the text at `text_at` (none: -1).
int32_t Edit(TJSThread* thr, TJSValue* self, TJSRegArray* regs, const char* display, bool counted, int32_t text_at)
{
    // One body for three methods. insertData has no count, so it stays 0 and nothing is removed;
    // deleteData has no text, so nothing is put in. On "hello", replaceData(1, 3, "ey") passes
    // offset 1, count 3 and "ey", which gives "heyo".
    TDOM1_MethodBegin(thr, self, display, 0);
    Node receiver;
    if (!CharDataReceiver(thr, self, &receiver))
        return -1;
    int32_t offset = 0, count = 0;
    // The second argument is read as a number only when `counted` is set. For insertData that
    // argument is the text, and reading it as a count would be wrong.
    if (!TJSBuiltin_IntegerArg(thr, regs, 0, &offset) || (counted && !TJSBuiltin_IntegerArg(thr, regs, 1, &count)))
        return TJSBuiltin_Pending(thr);
    TDOMArgText text;
    if (text_at >= 0 && !text.Read(thr, regs, text_at, false))
        return TJSBuiltin_Pending(thr);
    return EditAnswer(thr, TDOMCharData_Edit(receiver.fDoc, receiver.fItem, offset, count, text.fText, text.fLength, 0,
                                             OlderMethods(thr) ? tova_true : tova_false));
}

}  // namespace

int32_t DOM1_appendData(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "appendData()", 0);
    Node receiver;
    if (!CharDataReceiver(thr, self, &receiver))
        return -1;
    TDOMArgText text;
    if (!text.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    // An append needs no offset, so it does not go through Edit and does not have to say whether
    // offsets are counted in bytes or in characters.
    return EditAnswer(thr, TDOMCharData_Append(receiver.fDoc, receiver.fItem, text.fText, text.fLength, 0));
}

int32_t DOM1_insertData(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return Edit(thr, self, regs, "insertData()", false, 1);
}

int32_t DOM1_deleteData(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return Edit(thr, self, regs, "deleteData()", true, -1);
}

int32_t DOM1_replaceData(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return Edit(thr, self, regs, "replaceData()", true, 2);
}

int32_t DOM1_substringData(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "substringData()", 2))
        return Undefined(thr);
    Node receiver;
    if (!CharDataReceiver(thr, self, &receiver))
        return -1;
    int32_t offset = 0, count = 0;
    if (!TJSBuiltin_IntegerArg(thr, regs, 0, &offset) || !TJSBuiltin_IntegerArg(thr, regs, 1, &count))
        return TJSBuiltin_Pending(thr);
    TJSString s = 0;
    const int32_t err = TDOMCharData_Substring(receiver.fDoc, receiver.fItem, offset, count, &s,
                                               OlderMethods(thr) ? tova_true : tova_false);
    if (err == TOVA_E_INVAL)
        return Throw(thr, TOVA_DOM_INDEX_SIZE_ERR);
    if (err != TOVA_E_OK)
        return Memory(thr);
    // The string is released only after it has been set as the result, and the outcome is kept in
    // `ok` so that the release happens on failure too.
    const bool ok = TJSThread_ResultString(thr, s);
    TJSString_Release(s, -1);
    return ok ? 0 : -1;
}

int32_t DOM1_splitText(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "splitText()", 1))
        return Undefined(thr);
    int32_t offset = 0;
    if (!TJSBuiltin_IntegerArg(thr, regs, 0, &offset))
        return TJSBuiltin_Pending(thr);
    // The sign is checked before the receiver, so splitText(-1) is an index error even on a node
    // that is no text. A wrong receiver with a good offset gives undefined, not the TypeError of
    // the other character-data methods.
    if (offset < 0)
        return Throw(thr, TOVA_DOM_INDEX_SIZE_ERR);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !KindOf(thr, receiver.fInterface, TOVA_DOM1_IF_TEXT))
        return Undefined(thr);
    TJSObject made = 0;
    switch (TDOMCharData_Split(thr, receiver.fObj, offset, &made)) {
    case TOVA_E_OK: return TJSThread_ResultObject(thr, made) ? 0 : -1;
    case TOVA_E_WOULDBLOCK: return 0;
    case TOVA_E_GENERIC: return Undefined(thr);
    default: return -1;
    }
}

// ---- Element attributes ------------------------------------------------------------------------
int32_t DOM1_hasAttribute(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "hasAttribute()", 0);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !KindOf(thr, receiver.fInterface, TOVA_DOM1_IF_ELEMENT)) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return -1;
    }
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    TJSString value = 0;
    const int32_t err = TDOMAttr_ReadByName(thr, receiver.fObj, name.fText, name.fLength, &value);
    if (err == TOVA_E_NOMEM)
        return -1;
    // The value is wanted just as proof that the attribute is there, so it is released at once. An
    // empty name answers false even if the lookup succeeded.
    if (value)
        TJSString_Release(value, -1);
    return Bool(thr, err == TOVA_E_OK && name.fLength > 0);
}

int32_t DOM1_hasAttributes(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "hasAttributes()", 0);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !KindOf(thr, receiver.fInterface, TOVA_DOM1_IF_ELEMENT))
        return Bool(thr, false);
    // A map that already exists is brought up to date and its count is the answer. None is created
    // for the question: without one, the outline's own count is enough. A failed build is -1 only
    // when memory ran out, otherwise false.
    if (const TJSObject map = TDOMAttr_ExistingMap(thr, receiver.fObj)) {
        TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, map);
        if (!entry || TDOMAttr_BuildMap(thr, entry) != TOVA_E_OK)
            return TJSThread_HasMemoryError(thr) ? -1 : Bool(thr, false);
        return Bool(thr, entry->fCount > 0);
    }
    // A list whose attributes were all removed stays with the element, empty.
    return Bool(thr, TPageOutline_AttributeCount(&receiver.fDoc->fOutline, receiver.fItem) > 0);
}

int32_t DOM1_removeAttribute(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "removeAttribute()", 1))
        return Undefined(thr);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !KindOf(thr, receiver.fInterface, TOVA_DOM1_IF_ELEMENT))
        return Undefined(thr);
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    // An attribute can be held in two places, the outline and the script's attribute map, so it is
    // taken out of the outline first and of the map afterwards. Errors other than a lack of memory
    // are not reported, and removing an attribute that is not there ends with undefined.
    const int32_t err =
        TNetDoc_RemoveAttribute(receiver.fDoc, receiver.fItem, nullptr, 0, name.fText, name.fLength, 0);
    if (err == TOVA_E_NOMEM)
        return Memory(thr);
    TJSObject map = TDOMAttr_ExistingMap(thr, receiver.fObj);
    TJSValue v;
    // When the outline cannot do the removal, the map has to, and it is created if the element has
    // none yet. In the other cases a missing map means there is nothing more to update.
    if (!map && err == TOVA_E_NOTSUPPORTED)
        map = TDOMAttr_ElementMap(thr, receiver.fObj, &v);
    if (map) {
        TJSObject removed = 0;
        if (TDOMAttr_RemoveNamedItem(thr, map, name.fText, name.fLength, &removed) == TOVA_E_NOMEM)
            return Memory(thr);
        // The removed attribute node comes back with a lock against garbage collection. The script
        // gets undefined and not the node, so the lock is given up here; otherwise the node would
        // stay for good.
        if (removed)
            TJSObject_AddGCLock(thr->fClass, removed, -1);
    }
    return Undefined(thr);
}

namespace {

// insertRow and insertCell: the new row (or cell) before the one at the
// index among the receiver's rows (cells), those of a nested table left out;
// at the end for -1 or the count.
int32_t InsertPart(TJSThread* thr, TJSValue* self, TJSRegArray* regs, bool cell)
{
    int32_t index = 0;
    if (!TJSBuiltin_IntegerArg(thr, regs, 0, &index))
        return TJSBuiltin_Pending(thr);
    Node receiver;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver))
        return Null(thr);
    TPageOutline* outline = &receiver.fDoc->fOutline;
    TTree* tree = &outline->fTree;
    const auto counted = [&](tova_pix at) {
        return cell ? TDOMList_IsElementNamed(outline, at, "td") || TDOMList_IsElementNamed(outline, at, "th")
                    : TDOMList_IsElementNamed(outline, at, "tr");
    };
    tova_pix reference = tova_pix_nil;
    int32_t count = 0;
    for (tova_pix at = TDOMList_NextInSubtree(outline, receiver.fItem, tova_pix_nil); at;) {
        if (!counted(at)) {
            at = TDOMList_NextInSubtree(outline, receiver.fItem, at);
            continue;
        }
        // With two rows, index 1 meets the second row when `count` is 1 and makes it the
        // reference. Index -1 never equals the count, so no reference is found. The walk goes on
        // after a hit, but the total then no longer matters.
        if (count++ == index)
            reference = at;
        // What lies inside a counted part is not counted.
        tova_pix next = tova_pix_nil;
        // Steps over the whole part: to its next sibling, or to that of the nearest ancestor below
        // the receiver. From the last row of a tbody it climbs to the tbody and on to the tfoot
        // beside it. When the climb reaches the receiver, `next` stays nil and the outer loop
        // ends.
        for (tova_pix up = at; up && up != receiver.fItem && !next; up = TTree_Parent(tree, up))
            next = TTree_Next(tree, up);
        at = next;
    }
    // For two rows, -1 and 2 append, 0 and 1 have found a reference, and 3 or -2 is an index
    // error. In an empty table index 0 equals the count and appends. This comes before the
    // creation, so a bad index makes no element.
    if (!reference && index != -1 && index != count)
        return Throw(thr, TOVA_DOM_INDEX_SIZE_ERR);
    tova_pix made = tova_pix_nil;
    // Both names have two characters, which is the length passed below. A new cell is a td,
    // although th cells are counted with the others.
    const char* name = cell ? "td" : "tr";
    const int32_t created = TNetDoc_CreateElement(receiver.fDoc, name, 2, 0, &made);
    if (created != TOVA_E_OK || !made)
        return Memory(thr);
    tova_pix parent = receiver.fItem;
    if (DOMIF_Level1(receiver.fInterface) == TOVA_DOM1_IF_HTMLTABLEELEMENT) {
        // Only a row group takes an appended row: a table built by scripts
        // has its rows as its last child, and a row put into the row before
        // it (or into a caption) is no row of the table.
        const tova_pix last = TPageOutline_DOMLastChild(outline, receiver.fItem);
        const bool group = last && (TDOMList_IsElementNamed(outline, last, "tbody") ||
                                    TDOMList_IsElementNamed(outline, last, "thead") ||
                                    TDOMList_IsElementNamed(outline, last, "tfoot"));
        // The parent must be the one that really holds the reference: for a row inside a tbody
        // that is the tbody, not the table. When appending, a last child that is a row group takes
        // the row, otherwise the table itself does.
        parent = reference ? TTree_Parent(tree, reference) : group ? last : receiver.fItem;
    }
    const int32_t err = TNetDoc_InsertNodes(receiver.fDoc, parent, reference, made, made, 0);
    if (err != TOVA_E_OK)
        return Changed(thr, err, 0, "wouldblock insertCell or insertRow()\n");
    return NodeResult(thr, receiver, made);
}

}  // namespace

int32_t DOM1_insertRow(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "insertRow()", 1))
        return Undefined(thr);
    return InsertPart(thr, self, regs, false);
}

int32_t DOM1_insertCell(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "insertCell()", 1))
        return Undefined(thr);
    return InsertPart(thr, self, regs, true);
}

namespace {

// The place a position keyword names, in any case; 0 for none.
int32_t AdjacentPlace(const TDOMArgText& where)
{
    constexpr struct {
        const char* fKeyword;
        int32_t fPlace;
    } kPlaces[] = {{"beforeBegin", TOVA_NETDOC_RANGE_BEFORE},
                   {"afterBegin", TOVA_NETDOC_RANGE_FIRST_CHILD},
                   {"beforeEnd", TOVA_NETDOC_RANGE_LAST_CHILD},
                   {"afterEnd", TOVA_NETDOC_RANGE_AFTER}};
    // The lengths are compared first because the comparison runs only over the length of the given
    // text, so "before" alone would otherwise match "beforeBegin". Zero stands for no match, so
    // none of the place values may be 0.
    for (const auto& place : kPlaces)
        if (where.fText && int32_t(std::strlen(place.fKeyword)) == where.fLength &&
            tova_strnicmp(where.fText, place.fKeyword, size_t(where.fLength)) == 0)
            return place.fPlace;
    return 0;
}

// The receiver of an adjacent insertion (of the inserted node's document,
// when one is given) and the place its keyword names; false with the
// error raised.
bool AdjacentReceiver(TJSThread* thr, TJSValue* self, const TDOMArgText& where, const Node* inserted, Node* out,
                      int32_t* out_place)
{
    // The order of the tests decides which error wins: receiver, attribute, document, then
    // keyword. The text variants pass no inserted node and skip the document test, since what they
    // insert is parsed straight into the receiver's document.
    if (!Resolve(thr, TDOMObj_Self(self), out)) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return false;
    }
    if (IsAttr(thr, *out)) {
        Throw(thr, TOVA_DOM_NO_MODIFICATION_ALLOWED_ERR);
        return false;
    }
    if (inserted && inserted->fDoc != out->fDoc) {
        Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
        return false;
    }
    *out_place = AdjacentPlace(where);
    if (*out_place == 0) {
        DOM_ThrowInternalError(thr, kTJSError_Type);
        return false;
    }
    return true;
}

// insertAdjacentHTML and insertAdjacentText: the text parsed as markup, or
// taken as it stands, at the place.
int32_t InsertAdjacentText(TJSThread* thr, TJSValue* self, TJSRegArray* regs, bool plain)
{
    TDOMArgText where, text;
    if (!where.Read(thr, regs, 0, false) || !text.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    Node receiver;
    int32_t place = 0;
    if (!AdjacentReceiver(thr, self, where, nullptr, &receiver, &place))
        return -1;
    // With the plain-text flag "<b>" arrives as those three characters; without it, it is markup.
    // An empty text may have a null pointer and is replaced by an empty string.
    const int32_t err = TNetDoc_ParseRange(receiver.fDoc, receiver.fItem, text.fText ? text.fText : "", text.fLength,
                                           place, plain ? uint32_t(TOVA_HTML_RANGE_PLAINTEXT) : 0u, tova_pix_nil,
                                           nullptr);
    if (err != TOVA_E_OK)
        return Changed(thr, err, 0, "wouldblock (%x).insertAdjacent()\n", receiver.fItem);
    return Undefined(thr);
}

}  // namespace

int32_t DOM1_insertAdjacentHTML(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "insertAdjacentHTML()", 2))
        return Undefined(thr);
    return InsertAdjacentText(thr, self, regs, false);
}

int32_t DOM1_insertAdjacentText(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "insertAdjacentText()", 2))
        return Undefined(thr);
    return InsertAdjacentText(thr, self, regs, true);
}

int32_t DOM1_insertAdjacentElement(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "insertAdjacentElement()", 2))
        return Undefined(thr);
    TDOMArgText where;
    if (!where.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    TJSObject element = 0;
    if (!ArgNode(thr, regs, 1, &element) || !element)
        return Null(thr);
    Node node;
    tova_pix first = tova_pix_nil, last = tova_pix_nil;
    // The run is found before the receiver is checked, because AdjacentReceiver needs the node's
    // document to compare. An empty fragment returns only after that check, so a wrong keyword is
    // an error even when there is nothing to insert.
    if (!RunOf(thr, element, &node, &first, &last))
        return Throw(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR);
    Node receiver;
    int32_t place = 0;
    if (!AdjacentReceiver(thr, self, where, &node, &receiver, &place))
        return -1;
    if (!first)
        return TJSThread_ResultObject(thr, element) ? 0 : -1;
    return Changed(thr, TNetDoc_InsertAdjacent(receiver.fDoc, receiver.fItem, place, first, last, 0), element,
                   "wouldblock (%x).insertAdjacentElement(%x-%x)\n", receiver.fItem, first, last);
}

namespace {

// The live list of a select element's options, as its `options` gives it.
TJSObject OptionsOf(TJSThread* thr, TJSObject select, TJSValue* v)
{
    return TDOMBind_SimpleList(ClassOf(thr), thr, select, TOVA_TOKEN_DOM1A_options, HTMLElement_Find("option", 6),
                               TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION, v);
}

// The option at the index of the select's options, nil for none.
TJSObject OptionAt(TJSThread* thr, TJSObject select, int32_t index)
{
    TJSValue list_value;
    const TJSObject list = OptionsOf(thr, select, &list_value);
    TJSObject option = 0;
    // The outcome of the search is dropped on purpose: when nothing is found, `option` keeps its
    // 0, which is the answer for an index past the end. A negative index is not searched at all.
    if (list && index >= 0)
        (void)TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_NTH, &index, nullptr, 0, 0, &option);
    return option;
}

bool IsExactly(TJSThread* thr, TJSObject obj, int32_t interface_id)
{
    // Equality is used, not KindOf, so an object of a derived or a base interface does not pass.
    // `add` depends on this to admit options and option groups alone.
    return obj && TDOMObj_IsValidDOMObj(thr->fClass, obj) && TDOMObj_GetInterface(thr->fClass, obj) == interface_id;
}

}  // namespace

int32_t DOM1_add(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "add()", 0);
    TJSObject option = 0;
    if (!ArgNode(thr, regs, 0, &option) ||
        !(IsExactly(thr, option, TOVA_DOM1_IF_HTMLOPTIONELEMENT) ||
          IsExactly(thr, option, TOVA_DOM1_IF_HTMLOPTGROUPELEMENT)))
        return Undefined(thr);
    // The reference: a node, none for null, else an index into the options.
    TJSObject before = 0;
    // A second argument that is no node is read as an index: add(o, 1) goes before the second
    // option. An index without an option, such as -1, gives no reference, and the new option is
    // appended, as with null or with no second argument.
    if (TJSBuiltin_Argc(thr) > 1 && !ArgNode(thr, regs, 1, &before)) {
        int32_t index = 0;
        if (!TJSBuiltin_IntegerArg(thr, regs, 1, &index))
            return TJSBuiltin_Pending(thr);
        before = OptionAt(thr, TDOMObj_Self(self), index);
    }
    Node receiver, added, reference;
    if (!Resolve(thr, TDOMObj_Self(self), &receiver) || !Resolve(thr, option, &added))
        return Undefined(thr);
    if (before && !Resolve(thr, before, &reference))
        return Undefined(thr);
    if (added.fDoc != receiver.fDoc || (before && reference.fDoc != receiver.fDoc))
        return Throw(thr, TOVA_DOM_WRONG_DOCUMENT_ERR);
    const tova_pix at = before ? reference.fItem : tova_pix_nil;
    const int32_t err = TNetDoc_InsertNodes(receiver.fDoc, receiver.fItem, at, added.fItem, added.fItem, 0);
    // This has to be caught before Changed, which would turn the same answer into the hierarchy
    // error. Here it is told as "not found".
    if (err == TOVA_E_INVAL)
        return Throw(thr, TOVA_DOM_NOT_FOUND_ERR);
    if (err != TOVA_E_OK)
        return Changed(thr, err, 0, "wouldblock (%x).add(%x, %x)\n", receiver.fItem, added.fItem, at);
    return Undefined(thr);
}

int32_t DOM1_remove(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "remove()", 1))
        return Undefined(thr);
    TDOMArgText text;
    if (!text.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    // A decimal number with nothing after it, a character of code 0 included.
    const std::string digits(text.fText ? text.fText : "", size_t(text.fLength));
    char* end = nullptr;
    const long index = std::strtol(digits.c_str(), &end, 10);
    // Refused are an empty text, "2x" and "2.0", since reading stops before their end. Leading
    // blanks and a plus sign pass, as strtol skips them. The upper bound matters where long is
    // wider than 32 bits, because the cast below would otherwise cut the number down to some other
    // index.
    if (end == digits.c_str() || end != digits.c_str() + digits.size() || index < 0 || index > INT32_MAX)
        return Undefined(thr);
    const TJSObject option = OptionAt(thr, TDOMObj_Self(self), int32_t(index));
    Node node;
    if (!option || !Resolve(thr, option, &node))
        return Undefined(thr);
    // The option's own parent is used, not the select, because an option inside an option group is
    // a child of that group and has to be removed from there.
    const tova_pix parent = TTree_Parent(&node.fDoc->fOutline.fTree, node.fItem);
    if (!parent)
        return Undefined(thr);
    const int32_t err = TNetDoc_RemoveNodes(node.fDoc, parent, node.fItem, node.fItem, 0);
    return err == TOVA_E_OK ? Undefined(thr) : Changed(thr, err, 0, "wouldblock (%x).remove()\n", node.fItem);
}
