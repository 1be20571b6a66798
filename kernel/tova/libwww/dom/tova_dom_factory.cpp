// DOM bindings: window named properties and element constructors.
#include "tova/libwww/dom/tova_dom_factory.h"

#include <cstring>
#include <initializer_list>

#include "script/tjs_builtin.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "script/tjs_core.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_debug.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom_xmlhttprequest.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// The window's element constructors; each record is its constructor's key
// among the binding's entries, so that a window has one of each.
const TDOMConstructorEntry kConstructors[] = {
    {"Image", TDOMFactory_ImageConstructor, 2},
    {"Option", TDOMFactory_OptionConstructor, 4},
};

// A constructor of the window's own; `prototype_of` gives the prototype its
// objects share (nil: none of the binding's).
int32_t ConstructorObject(TJSThread* thread, TJSObject window, const TDOMConstructorEntry& c, TJSValue* out,
                          TJSObject (*prototype_of)(TJSThread*, TDOMBind*) = nullptr)
{
    TDOMBind* bind = TDOMObj_GetBind(thread->fClass, window);
    if (!bind)
        return TOVA_E_NOTFOUND;
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_METHOD;
    key.fWords[0] = reinterpret_cast<uintptr_t>(&c);
    TJSObject constructor = TDOMBind_FindEntry(bind, &key);
    if (!constructor) {
        const TJSFixed fixed = TJSCore_FixedNew(c.fName, int32_t(std::strlen(c.fName)), kTJSCategory_JS);
        constructor = fixed ? TJSObject_NewNativeFunction(thread, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeConstructorClass,
                                                          c.fRoutine, c.fArgs, fixed)
                            : 0;
        if (fixed)
            TJSCore_FixedRelease(fixed);
        if (constructor && prototype_of) {
            TJSValue prototype;
            TJSValue_SetObject(&prototype, thread->fClass, prototype_of(thread, bind));
            if (!prototype.fWord1 || !TJSObject_SetPropertyCS(thread, constructor, "prototype", &prototype)) {
                TJSObject_AddGCLock(thread->fClass, constructor, -1);
                return TOVA_E_NOMEM;
            }
        }
        if (constructor && !TDOMBind_AddEntry(bind, &key, constructor, nullptr)) {
            TJSObject_AddGCLock(thread->fClass, constructor, -1);
            constructor = 0;
        }
        if (!constructor) {
            TJSThread_SetMemoryError(thread);
            return TOVA_E_NOMEM;
        }
    }
    TJSValue_SetObject(out, thread->fClass, constructor);
    return TOVA_E_OK;
}

// The binding of the window whose constructor of the record was called:
// another window's Image or Option makes an element of that window's
// document, whichever page calls it; the running page's own otherwise.
TDOMBind* BindingOfConstructor(TJSThread* thread, TJSObject function, const TDOMConstructorEntry& c)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_METHOD;
    key.fWords[0] = reinterpret_cast<uintptr_t>(&c);
    if (const TDOMBindClass* klass = function ? TDOMBindClass_OfEngine(thread->fClass) : nullptr)
        for (const TDOMWindowEntry* window = klass->fWindowList; window; window = window->fNext)
            if (window->fBind && TDOMBind_FindEntry(window->fBind, &key) == function)
                return window->fBind;
    return TDOMBind_OfThread(thread);
}

// The elements a window is named after by their name: those that the
// page's scripts address as window properties.
bool NamedByName(TPageOutline* outline, tova_pix element)
{
    static const char* const kKinds[] = {"a",     "applet", "button", "embed",  "form",   "image",  "img",
                                         "input", "map",    "meta",   "object", "param",  "select", "textarea"};
    for (const char* kind : kKinds)
        if (TDOMList_IsElementNamed(outline, element, kind))
            return true;
    return false;
}

bool IsFrame(TPageOutline* outline, tova_pix element)
{
    return TDOMList_IsElementNamed(outline, element, "frame") || TDOMList_IsElementNamed(outline, element, "iframe");
}

// Whether the item comes before `other` in document order.
bool Before(TPageOutline* outline, tova_pix item, tova_pix other)
{
    return TTree_CompareOrder(&outline->fTree, item, TOVA_DOWN, other, TOVA_DOWN) == TOVA_TREE_ORDER_FIRST;
}

// Takes a readable element with the id or name into the answer: a frame
// after the frame so far, or the first other element named so.
void TakeNamed(TPageOutline* outline, tova_pix at, const char* name, int32_t length, tova_pix* element,
               tova_pix* frame)
{
    if (!TPageOutline_IsDOMReadableNode(outline, at))
        return;
    const bool by_id = TDOMList_AttributeIs(outline, at, "id", name, length);
    if (!by_id && !TDOMList_AttributeIs(outline, at, "name", name, length))
        return;
    if (IsFrame(outline, at)) {
        if (!*frame || Before(outline, *frame, at))
            *frame = at;
    } else if ((by_id || NamedByName(outline, at)) && (!*element || Before(outline, at, *element))) {
        *element = at;
    }
}

// The answer through the document's index of ids and names; false when
// the index cannot give it: a document without one, one that holds
// elements of no HTML record (their ids and names are not indexed as
// such), or a name that has no text in the page's set.
bool IndexedElementsOfName(TPageOutline* outline, const char* name, int32_t length, tova_pix* element,
                           tova_pix* frame)
{
    if (!outline->fIdList || (outline->fFlag & TOVA_OUTLINE_OTHERNAMES))
        return false;
    // The index keys the values as the page has them.
    TOutlineValueText key;
    if (!key.ToValues(outline, name, length))
        return false;
    const tova_pix list = TPageOutline_FindIdClassList(outline, &outline->fIdTable, key.fText, key.fLength);
    if (!list)
        return true;
    constexpr uint32_t kKinds = TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_NAME;
    tova_pix at = tova_pix_nil;
    for (tova_pix use = TPageOutline_NextIdClassElement(outline, list, tova_true, tova_pix_nil, tova_pix_nil, -1,
                                                        kKinds, 0, &at);
         use; use = TPageOutline_NextIdClassElement(outline, list, tova_true, use, tova_pix_nil, -1, kKinds, 0, &at))
        TakeNamed(outline, at, name, length, element, frame);
    return true;
}

// What the window answers for the name, of the elements with that id or
// name in the document so far: a frame or inline frame (the last one in
// document order) as the frame's window, else the first with the id or of
// a kind named so by its name; none nil.
void ElementsOfName(TPageOutline* outline, const char* name, int32_t length, tova_pix* element, tova_pix* frame)
{
    *element = *frame = tova_pix_nil;
    if (IndexedElementsOfName(outline, name, length, element, frame))
        return;
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, root, at))
        TakeNamed(outline, at, name, length, element, frame);
}

int32_t ElementOfName(TJSThread* thread, TDOMWindowEntry* window, const char* name, int32_t length, TJSValue* out)
{
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    TPageOutline* outline = &doc->fOutline;
    if (length <= 0)
        return TOVA_E_NOTFOUND;
    // An element of the name may still be to come.
    if (TDOMBind_BreakOnOpenItem(thread, doc, TPageOutline_Root(outline)))
        return TOVA_E_WOULDBLOCK;
    tova_pix element, frame;
    ElementsOfName(outline, name, length, &element, &frame);
    if (!element && !frame)
        return TOVA_E_NOTFOUND;
    const TJSObject node = TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(thread->fClass), thread, window,
                                                  frame ? frame : element, tova_false, -1, out);
    if (!node)
        return TOVA_E_NOMEM;
    return frame ? TDOMNamed_FrameWindow(thread, node, out) : TOVA_E_OK;
}

bool Named(const char* name, int32_t length, const char* text)
{
    return int32_t(std::strlen(text)) == length && std::memcmp(name, text, size_t(length)) == 0;
}

bool ArgBool(const TJSThread* thread, const TJSRegArray* regs, int32_t i)
{
    if (i >= TJSBuiltin_Argc(thread))
        return false;
    TJSValue v;
    TJSBuiltin_Arg(thread, regs, i, &v);
    return TJSValue_ToBoolean(&v);
}

// The option's text as its only child.
bool AppendText(TNetDoc* doc, tova_pix element, const char* text, int32_t length)
{
    const tova_pix item = TNetDoc_CreateText(doc, text, length, 0);
    if (!item)
        return false;
    TTree* tree = &doc->fOutline.fTree;
    if (TTree_IsChained(tree, item))
        TTree_Unchain(tree, item);
    TTree_ChainChildAfter(tree, element, TTree_LastChild(tree, element), item);
    return true;
}

}  // namespace

bool TDOMFactory_WindowNamesElement(TJSThread* thread, TJSObject window, const char* name, int32_t length)
{
    if (length <= 0 || !TDOMAccess_Check(thread, window, nullptr, TOVA_DOM_MODE_READ))
        return false;
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thread->fClass, window));
    if (!doc)
        return false;
    tova_pix element, frame;
    ElementsOfName(&doc->fOutline, name, length, &element, &frame);
    return element || frame;
}

int32_t TDOMFactory_WindowProperty(TJSThread* thread, TJSObject window, const char* name, int32_t length,
                                   TJSValue* out)
{
    if (!TDOMAccess_Check(thread, window, nullptr, TOVA_DOM_MODE_READ))
        return TOVA_E_NOTFOUND;
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    // The older handsets know neither constructor.
    const bool older = klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_NAMES);
    // There is no such processor: the marker only lets scripts that test
    // for one find it.
    if (!older && Named(name, length, "XSLTProcessor")) {
        TJSValue_SetBool(out, true);
        return TOVA_E_OK;
    }
    // The request's constructor is the binding class's own, not the table's:
    // it needs no loaded document, and the host may withhold it.
    if (!older && klass && klass->fXMLHttpRequest && Named(name, length, klass->fXMLHttpRequest->fConstructor.fName) &&
        !(klass->fFlags & TOVA_DOM_CLASS_NO_XMLHTTPREQUEST))
        return ConstructorObject(thread, window, klass->fXMLHttpRequest->fConstructor, out,
                                 DOM_XMLHttpRequest_Prototype);
    TDOMWindowEntry* window_entry = TDOMObj_GetWindowPix(thread->fClass, window);
    if (!TDOMBind_DocumentOfWindow(nullptr, window_entry))
        return TOVA_E_NOTFOUND;
    for (const TDOMConstructorEntry& c : kConstructors)
        if (Named(name, length, c.fName))
            return ConstructorObject(thread, window, c, out);
    if (Named(name, length, "debugPrint")) {
        TDOMBind* bind = TDOMObj_GetBind(thread->fClass, window);
        return bind && TDOMBind_DebugPrintFunction(thread, bind, out) ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    if (TDOMNamed_IsMethodName(thread->fClass, window, name, length))
        return TOVA_E_NOTFOUND;
    return older ? TDOMNamed_OlderElementOfName(thread, window, name, length, out)
                 : ElementOfName(thread, window_entry, name, length, out);
}

int32_t TDOMFactory_OptionConstructor(TJSThread* thread, TJSValue*, TJSObject function, TJSRegArray* regs)
{
    TDOMArgText text, value;
    // A bare `new Option()` is an empty option a script fills in later, not
    // one whose text is the name of the missing value.
    const bool has_text = TJSBuiltin_Argc(thread) >= 1;
    const bool has_value = TJSBuiltin_Argc(thread) >= 2;
    if ((has_text && !text.Read(thread, regs, 0, false)) || (has_value && !value.Read(thread, regs, 1, false)))
        return TJSBuiltin_Pending(thread);
    const bool default_selected = ArgBool(thread, regs, 2);
    const bool selected = ArgBool(thread, regs, 3);

    TDOMBind* bind = BindingOfConstructor(thread, function, kConstructors[1]);
    TDOMWindowEntry* window = bind ? bind->fSelfWindowPix : nullptr;
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    TBrowserPane* pane = bind ? bind->fSelfPane : nullptr;
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!doc || !depot || !pane->fParts) {
        DOM_ThrowDOMException(thread, TOVA_DOM_NOT_SUPPORTED_ERR);
        return -1;
    }
    tova_pix element = tova_pix_nil;
    if (TNetDoc_CreateElement(doc, "option", 6, 0, &element) != TOVA_E_OK || !element) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    // defaultSelected reads the content attribute, as on an option the page
    // wrote: it is set before the option has a record for it to change.
    if (default_selected &&
        TNetDoc_SetAttribute(doc, element, nullptr, 0, nullptr, 0, "selected", 8, "", 0, 0) == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, tova_pix_nil, thread->fContext->fCharSet);
    info.fElement = element;
    info.fInputType = TOVA_PAGEINPUT_OPTION;
    info.fValue = has_value ? value.fText : nullptr;
    info.fValueLength = has_value ? value.fLength : -1;
    info.fLabel = text.fText;
    info.fLabelLength = text.fLength;
    info.fOptionText = text.fText;
    info.fOptionTextLength = text.fLength;
    info.fSelected = default_selected;
    // Without a select yet the option waits in the default form, whose
    // records go with the page.
    const tova_pix form = TPageDepot_DefaultForm(depot);
    const tova_pix option = form ? TPageDepot_NewPageOption(depot, &info) : tova_pix_nil;
    if (!option) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    TTree* tree = &depot->fTree;
    TTree_ChainChildAfter(tree, form, TTree_LastChild(tree, form), option);
    // The default and the current selection are apart from here on.
    TPageInput record = TPageDepot_ReadInput(depot, option);
    record.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_SELECTED | TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED);
    if (default_selected)
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED;
    if (selected)
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_SELECTED;
    TPageDepot_WriteInput(depot, option, record);
    if (has_text && !AppendText(doc, element, text.fText, text.fLength)) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    THTMLPageMaker_SetElementWord(&pane->fParts->fPageMaker, element, TOVA_HTML_WORD(uControlElement.fPageInput),
                                  uintptr_t(option));
    TJSValue result;
    const TJSObject node = TDOMBind_CreateNodeObj(bind->fClass, thread, window, element, tova_false, -1, &result);
    if (!node)
        return -1;
    return TJSThread_ResultObject(thread, node) ? 0 : -1;
}

int32_t TDOMFactory_ImageConstructor(TJSThread* thread, TJSValue*, TJSObject function, TJSRegArray* regs)
{
    const int32_t count = TJSBuiltin_Argc(thread);
    int32_t sizes[2] = {0, 0};
    for (int32_t i = 0; i < count && i < 2; ++i)
        if (!TJSBuiltin_IntegerArg(thread, regs, i, &sizes[i]))
            return TJSBuiltin_Pending(thread);
    TDOMBind* bind = BindingOfConstructor(thread, function, kConstructors[0]);
    TDOMWindowEntry* window = bind ? bind->fSelfWindowPix : nullptr;
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    if (!doc) {
        DOM_ThrowDOMException(thread, TOVA_DOM_NOT_SUPPORTED_ERR);
        return -1;
    }
    tova_pix element = tova_pix_nil;
    if (TNetDoc_CreateElement(doc, "img", 3, 0, &element) != TOVA_E_OK || !element) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    static const char* const kNames[2] = {"width", "height"};
    for (int32_t i = 0; i < count && i < 2; ++i) {
        char text[16];
        const int32_t n = tova_format_int(text, sizes[i]);
        if (TNetDoc_SetAttribute(doc, element, nullptr, 0, nullptr, 0, kNames[i], int32_t(std::strlen(kNames[i])),
                                 text, n, 0) == TOVA_E_NOMEM) {
            TJSThread_SetMemoryError(thread);
            return -1;
        }
    }
    TJSValue result;
    const TJSObject node = TDOMBind_CreateNodeObj(bind->fClass, thread, window, element, tova_false, -1, &result);
    if (!node)
        return -1;
    return TJSThread_ResultObject(thread, node) ? 0 : -1;
}

int32_t TDOMFactory_CheckQualifiedName(const char* uri, int32_t uri_length, const char* name, int32_t length,
                                       const char** out_prefix, int32_t* out_prefix_length, const char** out_local,
                                       int32_t* out_local_length)
{
    static const char kXML[] = "http://www.w3.org/XML/1998/namespace";
    static const char kXMLNS[] = "http://www.w3.org/2000/xmlns/";
    const auto is = [](const char* text, int32_t n, const char* what) {
        return text && int32_t(std::strlen(what)) == n && std::memcmp(text, what, size_t(n)) == 0;
    };
    const char* colon = static_cast<const char*>(std::memchr(name, ':', size_t(length)));
    const char* prefix = nullptr;
    int32_t prefix_length = 0;
    const char* local = name;
    int32_t local_length = length;
    if (colon) {
        prefix = name;
        prefix_length = int32_t(colon - name);
        local = colon + 1;
        local_length = length - prefix_length - 1;
        if (prefix_length == 0 || local_length == 0 || std::memchr(local, ':', size_t(local_length)))
            return 0;
        if (!uri)
            return 0;
        if (is(prefix, prefix_length, "xml") && !is(uri, uri_length, kXML))
            return 0;
    }
    const bool xmlns = colon ? is(prefix, prefix_length, "xmlns") : is(local, local_length, "xmlns");
    if (xmlns != is(uri, uri_length, kXMLNS))
        return 0;
    *out_prefix = prefix;
    *out_prefix_length = prefix_length;
    *out_local = local;
    *out_local_length = local_length;
    return 1;
}
