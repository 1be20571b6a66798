// DOM bindings: live node lists, their walks of the document and their search modes.
#include "tova/libwww/dom/tova_dom_list.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/coll/tova_coll_chain.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

namespace {

TPageOutline* OutlineOf(TDOMWindowEntry* window)
{
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    return doc ? &doc->fOutline : nullptr;
}

// Whether the window's document is of a type the browser counts as HTML
// (an XHTML type too); one whose type is not known yet counts.
bool OfHTMLType(const TDOMBindClass* klass, TDOMWindowEntry* window)
{
    const TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    if (!doc || !doc->fContent || !klass || !klass->fBrowser)
        return true;
    return MIMEInfo_IDTestFlags(&klass->fBrowser->fMIMEInfo, TContent_ContentType(doc->fContent),
                                TOVA_MIMEFLAG_HTML) != 0;
}

bool IsElement(TPageOutline* outline, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// The HTML record of an element, nil for a foreign one.
const THTMLElementInfo* HTMLInfo(TPageOutline* outline, tova_pix item)
{
    if (!IsElement(outline, item))
        return nullptr;
    const TOutlineItem copy = TPageOutline_CopyItem(outline, item);
    return TOutlineItem_HTMLRecord(&copy);
}

int32_t InterfaceOf(TPageOutline* outline, tova_pix item)
{
    switch (TPageOutline_ItemTypeID(outline, item)) {
    case TOVA_OUTLINE_TYPEID_ROOT:
        return item == TPageOutline_Root(outline) ? TOVA_DOM1_IF_HTMLDOCUMENT : TOVA_DOM1_IF_DOCUMENTFRAGMENT;
    case TOVA_OUTLINE_TYPEID_TEXT: return TOVA_DOM1_IF_TEXT;
    case TOVA_OUTLINE_TYPEID_COMMENT: return TOVA_DOM1_IF_COMMENT;
    case TOVA_OUTLINE_TYPEID_CDATASECTION: return TOVA_DOM1_IF_CDATASECTION;
    case TOVA_OUTLINE_TYPEID_PI: return TOVA_DOM1_IF_PROCESSINGINSTRUCTION;
    case TOVA_OUTLINE_TYPEID_ELEMENT:
    case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT: {
        const THTMLElementInfo* info = HTMLInfo(outline, item);
        return info && info->fIfType ? int32_t(info->fIfType) : TOVA_DOM1_IF_ELEMENT;
    }
    default:
        TOVA_ASSERT_MSG(tova_false, "an outline item of no node kind");
        return TOVA_DOM1_IF_NODE;
    }
}

// The item after the subtree of `at` in document order within `root`.
bool NameIs(TPageOutline* outline, tova_pix item, const char* name, int32_t name_length)
{
    const TOutlineItem copy = TPageOutline_CopyItem(outline, item);
    const char* own = nullptr;
    int32_t length = 0;
    if (TOutlineItem_GetHTMLElementInfo(&copy, &own, &length) != HTMLElementInfo_Unknown())
        return name_length == length && strncasecmp(own, name, size_t(length)) == 0;
    // A name of no known language (an XML document's) is matched as it is spelt.
    if (!TMarkupName_LockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &own, &length))
        return false;
    const bool same = own && name_length == length && std::strncmp(own, name, size_t(length)) == 0;
    TMarkupName_UnlockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
    return same;
}

bool NameIs(TPageOutline* outline, tova_pix item, const char* name)
{
    return NameIs(outline, item, name, int32_t(std::strlen(name)));
}

bool AttributeIs(TPageOutline* outline, tova_pix item, const char* attr, const char* text, int32_t length);

// Whether the element's namespace is the URI (nil: it has none).
bool InNamespace(TPageOutline* outline, tova_pix item, TJSFixed uri)
{
    TFixedString own = tova_handle_nil, prefix = tova_handle_nil;
    TPageOutline_ElementNamespace(outline, item, &own, &prefix);
    if (!uri || !own)
        return !uri && (!own || TFixedString_Length(own) == 0);
    const std::string text = TDOMAttr_FixedText(uri);
    return TFixedString_IsEqualSS(own, text.data(), int32_t(text.size()));
}

// An element of a TAG list: the document's links (an a or area with an
// href), anchors (an a with a name) and applets (an applet or object) by
// their token, any other list by its element name (nil: any element).
bool TagListHolds(TPageOutline* outline, tova_pix at, int32_t token, const void* wanted,
                  const THTMLElementInfo* info)
{
    int32_t offset = 0, n = 0;
    switch (token) {
    case TOVA_TOKEN_DOM1A_links:
        return (NameIs(outline, at, "a") || NameIs(outline, at, "area")) &&
               TPageOutline_GetAttribute(outline, at, "href", 4, 0, &offset, &n);
    case TOVA_TOKEN_DOM1A_anchors:
        return NameIs(outline, at, "a") && TPageOutline_GetAttribute(outline, at, "name", 4, 0, &offset, &n);
    case TOVA_TOKEN_DOM1A_applets: return NameIs(outline, at, "applet") || NameIs(outline, at, "object");
    default: return !wanted || wanted == info;
    }
}


// The elements a document names by their id as well as by their name.
bool IsNamedObjectToken(int32_t token)
{
    return token == TOVA_HTML_TAG_APPLET || token == TOVA_HTML_TAG_EMBED || token == TOVA_HTML_TAG_IMG ||
           token == TOVA_HTML_TAG_OBJECT;
}

// The elements a document names at all: its lists of a name hold no other.
bool IsDocumentPropertyToken(int32_t token)
{
    return IsNamedObjectToken(token) || token == TOVA_HTML_TAG_FORM || token == TOVA_HTML_TAG_IFRAME;
}

// A form's control matches the sought text by its name, or else by its id.
bool ControlMatches(TPageOutline* outline, const TDOMBindEntry* list, tova_pix item)
{
    const TJSString sought = list->fKey.fValue;
    if (!sought)
        return true;
    const char* text = TJSList_Lock(sought);
    const int32_t length = TJSList_Length(sought);
    const bool match = AttributeIs(outline, item, "name", text, length) || AttributeIs(outline, item, "id", text, length);
    TJSString_Unlock(sought);
    return match;
}

tova_pix TopOfTree(TPageOutline* outline, tova_pix item)
{
    TTree* tree = &outline->fTree;
    while (const tova_pix up = TTree_Parent(tree, item))
        item = up;
    return item;
}

// One step of the list's walk: the next item that belongs to it, nil at the
// end (the walk is then done).
tova_pix Step(TPageOutline* outline, TDOMBindEntry* list, tova_pix root)
{
    switch (list->fMode) {
    case TOVA_DOM_TRAVERSE_MODE_CHILD:
    case TOVA_DOM_TRAVERSE_MODE_ELEMENT_CHILDREN:
        for (tova_pix at = list->fCursor;;) {
            at = at ? TPageOutline_DOMNextSibling(outline, at) : TPageOutline_DOMFirstChild(outline, root);
            if (!at)
                return tova_pix_nil;
            list->fCursor = at;
            // A form's hidden end marker is no child of anything scripts see.
            if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_END_FORM)
                continue;
            if (list->fMode == TOVA_DOM_TRAVERSE_MODE_CHILD || IsElement(outline, at))
                return at;
        }
    case TOVA_DOM_TRAVERSE_MODE_ROWS:
    case TOVA_DOM_TRAVERSE_MODE_CELLS: {
        // A row or cell found is not entered: those of a nested table are its own.
        const bool rows = list->fMode == TOVA_DOM_TRAVERSE_MODE_ROWS;
        for (tova_pix at = list->fCursor ? TTree_NextPastChildren(&outline->fTree, list->fCursor, root)
                                         : TDOMList_NextInSubtree(outline, root, tova_pix_nil);
             at; at = TDOMList_NextInSubtree(outline, root, at)) {
            if (!TPageOutline_IsDOMReadableNode(outline, at))
                continue;
            const THTMLElementInfo* info = HTMLInfo(outline, at);
            if (info && (rows ? info == HTMLElement_Find("tr", 2)
                              : info == HTMLElement_Find("td", 2) || info == HTMLElement_Find("th", 2))) {
                list->fCursor = at;
                return at;
            }
        }
        return tova_pix_nil;
    }
    case TOVA_DOM_TRAVERSE_MODE_ATTR:
        for (tova_pix at = TDOMList_NextInSubtree(outline, root, list->fCursor); at;
             at = TDOMList_NextInSubtree(outline, root, at)) {
            list->fCursor = at;
            if (!TPageOutline_IsDOMReadableNode(outline, at) || !HTMLInfo(outline, at) || !list->fKey.fValue)
                continue;
            const TJSString sought = list->fKey.fValue;
            const bool match = AttributeIs(outline, at, "name", TJSList_Lock(sought), TJSList_Length(sought));
            TJSString_Unlock(sought);
            if (match)
                return at;
        }
        return tova_pix_nil;
    case TOVA_DOM_TRAVERSE_MODE_TAG:
    case TOVA_DOM_TRAVERSE_MODE_TAGNAME:
        for (tova_pix at = list->fCursor;;) {
            at = TDOMList_NextInSubtree(outline, root, at);
            if (!at)
                return tova_pix_nil;
            list->fCursor = at;
            // The mark where a form's scope ends is no element of the page's.
            if (!TPageOutline_IsDOMReadableNode(outline, at) || !IsElement(outline, at) ||
                TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_END_FORM)
                continue;
            if (list->fMode == TOVA_DOM_TRAVERSE_MODE_TAG) {
                const THTMLElementInfo* info = HTMLInfo(outline, at);
                const void* wanted = reinterpret_cast<const void*>(list->fKey.fArgument);
                if (info && TagListHolds(outline, at, int32_t(list->fKey.fWords[1]), wanted, info))
                    return at;
            } else if (list->fKey.fArgument && !InNamespace(outline, at, list->fKey.fURI)) {
                continue;
            } else if (!list->fKey.fLocalName) {
                return at;
            } else {
                const std::string name = TDOMAttr_FixedText(list->fKey.fLocalName);
                if (NameIs(outline, at, name.data(), int32_t(name.size())))
                    return at;
            }
        }
    case TOVA_DOM_TRAVERSE_MODE_INPUT:
    case TOVA_DOM_TRAVERSE_MODE_FORM_IMAGE: {
        // A form's controls may lie past the form element itself, up to its
        // end marker: the walk goes on to the end of the whole tree.
        const tova_pix top = TopOfTree(outline, root);
        const bool images = list->fMode == TOVA_DOM_TRAVERSE_MODE_FORM_IMAGE;
        for (tova_pix at = TDOMList_NextInSubtree(outline, top, list->fCursor ? list->fCursor : root); at;
             at = TDOMList_NextInSubtree(outline, top, at)) {
            list->fCursor = at;
            if (!TPageOutline_IsDOMReadableNode(outline, at) || !IsElement(outline, at))
                continue;
            const int32_t token = TPageOutline_HTMLToken(outline, at);
            if (token == TOVA_HTML_TAG_END_FORM)
                return tova_pix_nil;
            const bool control = images ? token == TOVA_HTML_TAG_IMG
                                        : token == TOVA_HTML_TAG_BUTTON || token == TOVA_HTML_TAG_INPUT ||
                                              token == TOVA_HTML_TAG_SELECT || token == TOVA_HTML_TAG_TEXTAREA;
            if (control && ControlMatches(outline, list, at))
                return at;
        }
        return tova_pix_nil;
    }
    case TOVA_DOM_TRAVERSE_MODE_DOCPROP:
        for (tova_pix at = TDOMList_NextInSubtree(outline, root, list->fCursor); at;
             at = TDOMList_NextInSubtree(outline, root, at)) {
            list->fCursor = at;
            if (!TPageOutline_IsDOMReadableNode(outline, at) || !IsElement(outline, at))
                continue;
            const int32_t token = TPageOutline_HTMLToken(outline, at);
            const bool object = IsNamedObjectToken(token);
            if (!IsDocumentPropertyToken(token))
                continue;
            const TJSString sought = list->fKey.fValue;
            const char* text = sought ? TJSList_Lock(sought) : nullptr;
            const int32_t length = sought ? TJSList_Length(sought) : 0;
            if (object && !list->fRemembered && (!sought || AttributeIs(outline, at, "id", text, length)))
                list->fRemembered = at;
            const bool named = !sought || AttributeIs(outline, at, "name", text, length);
            if (sought)
                TJSString_Unlock(sought);
            if (named)
                return at;
        }
        return tova_pix_nil;
    default:
        TOVA_ASSERT_MSG(tova_false, "a traverse mode of the lists here");
        return tova_pix_nil;
    }
}

TDOMBindEntry* ListEntry(TJSClass* engine, TJSObject object)
{
    if (!TDOMObj_IsDOMObjX(engine, object))
        return nullptr;
    TDOMBindEntry* entry = TDOMObj_GetBindPix(engine, object);
    const bool list = entry && TDOMBind_IsListType(entry->fKey.fType);
    TOVA_ASSERT_MSG(list, "a list object");
    return list ? entry : nullptr;
}

// An element's attribute value, compared byte for byte with a script's text
// once in the script's set.
bool AttributeIs(TPageOutline* outline, tova_pix item, const char* attr, const char* text, int32_t length)
{
    int32_t offset = 0, n = 0;
    if (!IsElement(outline, item) ||
        !TPageOutline_GetAttribute(outline, item, attr, int32_t(std::strlen(attr)), 0, &offset, &n))
        return false;
    const char* content = TPageOutline_LockContent(outline);
    TOutlineValueText value;
    const bool same = content && value.ToTexts(outline, content + offset, n) && value.fLength == length &&
                      std::memcmp(value.fText, text, size_t(length)) == 0;
    TPageOutline_UnlockContent(outline);
    return same;
}

bool HasName(TPageOutline* outline, tova_pix item)
{
    int32_t offset = 0, n = 0;
    return IsElement(outline, item) && TPageOutline_GetAttribute(outline, item, "name", 4, 0, &offset, &n);
}

// Whether no item of the subtree is one `is` answers true for; a subtree
// too large to look through counts as holding one.
template <typename Is>
bool SubtreeLacks(TPageOutline* outline, tova_pix top, Is is)
{
    constexpr int32_t kMostLooked = 64;
    int32_t looked = 0;
    for (tova_pix at = top; at; at = TDOMList_NextInSubtree(outline, top, at)) {
        if (++looked > kMostLooked || is(at))
            return false;
    }
    return true;
}

// Whether no element of the item's subtree carries a name.
bool NamelessSubtree(TPageOutline* outline, tova_pix top)
{
    return SubtreeLacks(outline, top, [&](tova_pix at) { return HasName(outline, at); });
}

// Whether a chaining of the subtree leaves a document-property list as it
// is: the subtree holds none of the elements such a list counts, and the
// walk's cursor is not in it (a walk still going on goes on from there).
bool LeavesDocumentProperty(TPageOutline* outline, const TDOMBindEntry* list, tova_pix top)
{
    return SubtreeLacks(outline, top, [&](tova_pix at) {
        return at == list->fCursor ||
               (IsElement(outline, at) && IsDocumentPropertyToken(TPageOutline_HTMLToken(outline, at)));
    });
}

// The owner's list of the key (of the owner's binding; its strings made when
// `made`), walked in `mode` from when it is made.
TJSObject ListOfKey(TJSThread* thread, TJSObject owner, TDOMBindKey* key, bool made, int16_t mode,
                    int32_t interface_id, TJSValue* out)
{
    TJSClass* engine = thread->fClass;
    TDOMBind* bind = TDOMObj_GetBind(engine, owner);
    if (!bind || !made) {
        TDOMBind_ReleaseKey(key);
        TJSThread_SetMemoryError(thread);
        TJSValue_SetUndefined(out);
        return 0;
    }
    key->fWords[0] = uintptr_t(owner);
    const bool fresh = !TDOMBind_FindEntry(bind, key);
    const TJSObject list =
        TDOMClass_FindOrCreateObject(bind, thread, key, TDOMObj_GetWindowPix(engine, owner), interface_id, out);
    if (list && fresh)
        TDOMObj_GetBindPix(engine, list)->fMode = mode;
    return list;
}

}  // namespace

TJSObject TDOMBind_CreateNodeObj(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window, tova_pix item,
                                 tova_bool readonly, int32_t interface_id, TJSValue* out)
{
    TDOMBind* bind = TDOMBind_BindingOfWindow(klass, window);
    if (!bind) {
        TJSThread_SetMemoryError(thread);
        TJSValue_SetUndefined(out);
        return 0;
    }
    if (interface_id < 0) {
        TPageOutline* outline = OutlineOf(window);
        if (!outline) {
            TJSValue_SetUndefined(out);
            return 0;
        }
        interface_id = InterfaceOf(outline, item);
        // A document of no pane is no HTML document, whatever its names,
        // and its elements are plain elements.
        if (window->fFlags & TOVA_DOM_WINDOW_DISCARDED) {
            if (interface_id == TOVA_DOM1_IF_HTMLDOCUMENT)
                interface_id = TOVA_DOM1_IF_DOCUMENT;
            else if (interface_id >= TOVA_DOM1_IF_HTMLELEMENT && interface_id <= TOVA_DOM1_IF_HTMLIFRAMEELEMENT)
                interface_id = TOVA_DOM1_IF_ELEMENT;
        } else if (interface_id == TOVA_DOM1_IF_HTMLDOCUMENT && !OfHTMLType(klass, window)) {
            interface_id = TOVA_DOM1_IF_DOCUMENT;
        }
    }
    // An item the parse has not let scripts see yet is still bound, but said.
    if (TPageOutline* outline = OutlineOf(window)) {
        const TOutlineItem copy = TPageOutline_CopyItem(outline, item);
        if (!TPageOutline_IsDOMReadableItem(outline, &copy))
            tovaDebugPrintfPeer("TDOMBind_CreateNodeObj: outline = %8x, pix = %8x, iftype = %d\n",
                                uint32_t(reinterpret_cast<uintptr_t>(outline)), uint32_t(item), int(interface_id));
    }
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_NODE;
    key.fFlags = readonly ? TOVA_DOM_BIND_FLAG_READONLY : 0;
    key.fWords[0] = uintptr_t(item);
    key.fWords[1] = reinterpret_cast<uintptr_t>(window);
    return TDOMClass_FindOrCreateObject(bind, thread, &key, window, interface_id, out);
}

TJSObject TDOMBind_SimpleList(TDOMBindClass*, TJSThread* thread, TJSObject owner, int32_t token, const void* name,
                              int16_t mode, int32_t interface_id, TJSValue* out)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_SIMPLE_LIST;
    key.fWords[1] = uintptr_t(token);
    key.fArgument = reinterpret_cast<uintptr_t>(name);
    return ListOfKey(thread, owner, &key, true, mode, interface_id, out);
}

TJSObject TDOMBind_ComplexList(TDOMBindClass*, TJSThread* thread, TJSObject owner, int32_t token, const char* text,
                               int32_t length, int16_t mode, int32_t interface_id, TJSValue* out)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_COMPLEX_LIST;
    key.fWords[1] = uintptr_t(token);
    if (text)
        key.fValue = TJSString_New(text, length);
    return ListOfKey(thread, owner, &key, !text || key.fValue, mode, interface_id, out);
}

TJSObject TDOMBind_TagNameList(TDOMBindClass*, TJSThread* thread, TJSObject owner, int32_t token,
                               const char* local_name, int32_t interface_id, TJSValue* out)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_TAGNAME_LIST;
    key.fWords[1] = uintptr_t(token);
    if (local_name)
        key.fLocalName = TJSCore_FixedNew(local_name, int32_t(std::strlen(local_name)), kTJSCategory_JS);
    return ListOfKey(thread, owner, &key, !local_name || key.fLocalName, TOVA_DOM_TRAVERSE_MODE_TAGNAME, interface_id,
                     out);
}

TJSObject TDOMBind_TagNameListNS(TDOMBindClass*, TJSThread* thread, TJSObject owner, int32_t token, const char* uri,
                                 int32_t uri_length, tova_bool any_uri, const char* local_name, int32_t interface_id,
                                 TJSValue* out)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_TAGNAME_LIST;
    // Lists of any namespace and of a namespace (or none) are kept apart by
    // their token; only the second kind looks at the URI.
    key.fWords[1] = uintptr_t(token + (any_uri ? 1 : 0));
    key.fArgument = any_uri ? 0 : 1;
    bool made = true;
    if (!any_uri && uri) {
        key.fURI = TJSCore_FixedNew(uri, uri_length, kTJSCategory_JS);
        made = key.fURI != 0;
    }
    if (local_name) {
        key.fLocalName = TJSCore_FixedNew(local_name, int32_t(std::strlen(local_name)), kTJSCategory_JS);
        made = made && key.fLocalName;
    }
    return ListOfKey(thread, owner, &key, made, TOVA_DOM_TRAVERSE_MODE_TAGNAME, interface_id, out);
}

tova_pix TDOMList_NextInSubtree(TPageOutline* outline, tova_pix root, tova_pix at)
{
    return at ? TTree_NextInOrder(&outline->fTree, at, root) : TTree_FirstChild(&outline->fTree, root);
}

tova_bool TDOMList_AppendItem(TDOMBindEntry* list, TJSThread* thread, TJSObject item)
{
    TDOMListItem* record;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        record = static_cast<TDOMListItem*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMListItem))));
    }
    if (!record) {
        TJSThread_SetMemoryError(thread);
        return tova_false;
    }
    record->fObj = item;
    TChain_Append(list->fFirstItem, list->fLastItem, record);
    ++list->fCount;
    return tova_true;
}

void TDOMList_UnlinkItem(TDOMBindEntry* list, TDOMListItem* item, TDOMListItem* before)
{
    TOVA_ASSERT_MSG((before ? before->fNext : list->fFirstItem) == item, "the item follows its predecessor");
    if (before)
        before->fNext = item->fNext;
    else
        list->fFirstItem = item->fNext;
    if (list->fLastItem == item)
        list->fLastItem = before;
    --list->fCount;
    tova_std_memory_free(item);
}

int32_t TDOMList_Fill(TDOMBindEntry* list, TJSThread* thread, int32_t wanted)
{
    TJSClass* engine = thread->fClass;
    const TJSObject owner = TJSObject(list->fKey.fWords[0]);
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, owner);
    TPageOutline* outline = OutlineOf(window);
    const tova_pix root = TDOMObj_GetItem(engine, owner);
    if (!outline || !root || list->fWalkDone)
        return TOVA_E_OK;
    // Items the parser has still to add under the owner would be missed.
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    if (TDOMBind_BreakOnOpenItem(thread, doc, root))
        return TOVA_E_WOULDBLOCK;
    while (wanted < 0 || wanted >= list->fCount) {
        const tova_pix item = Step(outline, list, root);
        if (!item) {
            // The parser adds after what the walk has passed: while it may
            // still add under the owner, the next read goes on from here.
            list->fWalkDone = TNetDoc_IsItemRetained(doc, root) ? tova_false : tova_true;
            break;
        }
        TJSValue v;
        const TJSObject node = TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(engine), thread, window, item, tova_false,
                                                      -1, &v);
        if (!node || !TDOMList_AppendItem(list, thread, node)) {
            TJSThread_SetMemoryError(thread);
            return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

int32_t TDOMList_FindOne(TJSThread* thread, TJSObject node, int16_t mode, const char* first, const char* second,
                         TJSObject* out_item)
{
    *out_item = 0;
    TJSClass* engine = thread->fClass;
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, node);
    TPageOutline* outline = OutlineOf(window);
    const tova_pix root = TDOMObj_GetItem(engine, node);
    if (!outline || !root)
        return TOVA_E_OK;
    if (TDOMBind_BreakOnOpenItem(thread, TDOMBind_DocumentOfWindow(nullptr, window), root))
        return TOVA_E_WOULDBLOCK;
    // A walk of its own, as a list of the mode would take it, kept nowhere.
    // The tag mode's lists pick by their token; one look-up picks by name.
    TDOMBindEntry walk{};
    walk.fMode = mode == TOVA_DOM_TRAVERSE_MODE_TAG ? int16_t(TOVA_DOM_TRAVERSE_MODE_TAGNAME) : mode;
    bool made = true;
    if (walk.fMode == TOVA_DOM_TRAVERSE_MODE_TAGNAME) {
        if (first)
            made = (walk.fKey.fLocalName = TJSCore_FixedNew(first, int32_t(std::strlen(first)), kTJSCategory_JS)) != 0;
        if (second) {
            walk.fKey.fArgument = 1;
            made = made && (walk.fKey.fURI = TJSCore_FixedNew(second, int32_t(std::strlen(second)), kTJSCategory_JS));
        }
    } else if (first) {
        made = (walk.fKey.fValue = TJSString_New(first, int32_t(std::strlen(first)))) != 0;
    }
    const tova_pix item = made ? Step(outline, &walk, root) : tova_pix_nil;
    TDOMBind_ReleaseKey(&walk.fKey);
    TJSValue v;
    if (made && item)
        *out_item = TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(engine), thread, window, item, tova_false, -1, &v);
    if (!made || (item && !*out_item)) {
        TJSThread_SetMemoryError(thread);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

int32_t TDOMList_Search(TJSThread* thread, TJSObject list_object, int32_t mode, int32_t* io_number,
                        const char* text, int32_t length, TJSObject object, TJSObject* out_item)
{
    *out_item = 0;
    TJSClass* engine = thread->fClass;
    TDOMBindEntry* list = ListEntry(engine, list_object);
    if (!list)
        return TOVA_E_OK;
    TPageOutline* outline = OutlineOf(TDOMObj_GetWindowPix(engine, list_object));
    if (!outline) {
        if (mode == TOVA_DOM_SEARCH_MODE_LENGTH)
            *io_number = 0;
        return TOVA_E_OK;
    }
    if (mode == TOVA_DOM_SEARCH_MODE_NAME && list->fNoNames)
        return TOVA_E_OK;
    // Node objects made by the walk may set off a collection: the list stays.
    TJSObject_AddGCLock(engine, list_object, 1);
    const int32_t filled = TDOMList_Fill(list, thread, mode == TOVA_DOM_SEARCH_MODE_NTH ? *io_number : -1);
    TJSObject_AddGCLock(engine, list_object, -1);
    if (filled != TOVA_E_OK)
        return filled;
    if (mode == TOVA_DOM_SEARCH_MODE_LENGTH) {
        *io_number = list->fCount;
        return TOVA_E_OK;
    }
    int32_t index = 0;
    bool named = false;
    for (const TDOMListItem* item = list->fFirstItem; item; item = item->fNext, ++index) {
        bool hit = false;
        switch (mode) {
        case TOVA_DOM_SEARCH_MODE_NTH: hit = index == *io_number; break;
        case TOVA_DOM_SEARCH_MODE_OBJ: hit = item->fObj == object; break;
        case TOVA_DOM_SEARCH_MODE_ID:
        case TOVA_DOM_SEARCH_MODE_NAME: {
            const tova_pix at = TDOMObj_GetItem(engine, item->fObj);
            hit = at && HTMLInfo(outline, at) &&
                  AttributeIs(outline, at, mode == TOVA_DOM_SEARCH_MODE_ID ? "id" : "name", text, length);
            named = named || (at && HTMLInfo(outline, at) && HasName(outline, at));
            break;
        }
        default: TOVA_ASSERT_MSG(tova_false, "a search mode"); return TOVA_E_OK;
        }
        if (hit) {
            *out_item = item->fObj;
            *io_number = index;
            return TOVA_E_OK;
        }
    }
    // Only a walk to the list's end, with the parser done under the owner, sees every item.
    if (mode == TOVA_DOM_SEARCH_MODE_NAME)
        list->fNoNames = !named && list->fWalkDone;
    return TOVA_E_OK;
}

void TDOMList_InvalidateLists(TDOMBind* bind, TPageOutline* outline, tova_pix changed, tova_pix second)
{
    TJSClass* engine = bind->fScriptEngineClass;
    for (TDOMBindEntry* entry = bind->fLists; entry; entry = entry->fNextList) {
        if (!entry->fObj)
            continue;
        // An attribute map (of another interface) holds its nodes as the
        // authority, not as a cache of the tree.
        const int32_t kind = TDOMObj_GetInterface(engine, entry->fObj);
        if (kind != TOVA_DOM1_IF_NODELIST && kind != TOVA_DOM1_IF_HTMLCOLLECTION &&
            kind != TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION)
            continue;
        const TJSObject owner = TJSObject(entry->fKey.fWords[0]);
        if (OutlineOf(TDOMObj_GetWindowPix(engine, owner)) != outline)
            continue;
        const tova_pix root = TDOMObj_GetItem(engine, owner);
        const bool form_lists =
            entry->fMode == TOVA_DOM_TRAVERSE_MODE_INPUT || entry->fMode == TOVA_DOM_TRAVERSE_MODE_FORM_IMAGE;
        const auto holds = [&](tova_pix item) {
            return item && (root == item || TPageOutline_IsAncestorOf(outline, root, item));
        };
        if (!form_lists && !holds(changed) && !(second && second != changed && holds(second)))
            continue;
        // Scripts read the document's attributes (its body) through its
        // names between each of their appends: a walk of the whole document
        // for each read made a page that builds itself grow with its square.
        if (entry->fMode == TOVA_DOM_TRAVERSE_MODE_DOCPROP && second && LeavesDocumentProperty(outline, entry, changed))
            continue;
        // Only a chaining (the one change told with a second item) comes
        // with its subtree whole; any other may bring a name unseen.
        const bool no_names = entry->fNoNames && second && NamelessSubtree(outline, changed);
        TDOMClass_ReleaseListItems(entry);
        entry->fNoNames = no_names ? tova_true : tova_false;
    }
}

void TDOMList_MarkChildren(TJSClass* engine, const TDOMBindEntry* list)
{
    TJSObject_Mark(engine, TJSObject(list->fKey.fWords[0]));
    for (const TDOMListItem* item = list->fFirstItem; item; item = item->fNext)
        TJSObject_Mark(engine, item->fObj);
}

int32_t TDOMList_GetElementById(TDOMBind*, TJSThread* thread, TJSObject document, const char* id, int32_t length,
                                TJSValue* out)
{
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(thread->fClass, document);
    TPageOutline* outline = OutlineOf(window);
    if (!outline)
        return TOVA_E_NOTFOUND;
    // The first element of the id may still be to come.
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    if (TDOMBind_WaitsForParser(thread, doc, TPageOutline_Root(outline))) {
        tovaDebugPrintfPeer("wouldblock (%x).getElementById(%.*s)\n", uint32_t(TDOMObj_GetItem(thread->fClass, document)),
                            int(length), id);
        TDOMBind_BreakForParser(thread);
        return TOVA_E_WOULDBLOCK;
    }
    if (!outline->fIdList || length <= 0)
        return TOVA_E_NOTFOUND;
    // The index keys the ids as the page has them.
    TOutlineValueText key;
    if (!key.ToValues(outline, id, length))
        return TOVA_E_NOTFOUND;
    const tova_pix list = TPageOutline_FindIdClassList(outline, &outline->fIdTable, key.fText, key.fLength);
    tova_pix element = tova_pix_nil;
    if (list)
        (void)TPageOutline_NextIdClassElement(outline, list, tova_true, tova_pix_nil, tova_pix_nil, -1,
                                              TOVA_OUTLINE_ATTRKIND_ID, 0, &element);
    if (!element)
        return TOVA_E_NOTFOUND;
    return TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(thread->fClass), thread, window, element, tova_false, -1,
                                  out)
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

bool TDOMList_IsElementNamed(TPageOutline* outline, tova_pix item, const char* name) { return NameIs(outline, item, name); }

bool TDOMList_AttributeIs(TPageOutline* outline, tova_pix item, const char* attr, const char* text, int32_t length)
{
    return AttributeIs(outline, item, attr, text, length);
}
