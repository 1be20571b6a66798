// DOM bindings: node and document attributes of the level-1 module.
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

#include <climits>
#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_chardata.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"
#include "tova/libwww/netdoc/tova_outline_write.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

namespace {

// The charset id characterSet falls back to when the outline holds none, that is, an id of zero or
// below.
constexpr int32_t kCharSetLatin1 = 4;

// What a script object stands for on the page: its window entry, that window's document and its
// item in the outline. Nothing here releases the pointers. Outline and Tree go through fDoc
// without a test, so they may be used only once fDoc is known to be there.
struct Node {
    TDOMWindowEntry* fWindow = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
    TPageOutline* Outline() const { return &fDoc->fOutline; }
    TTree* Tree() const { return &fDoc->fOutline.fTree; }
};

// The document is found through the window, so the window has to be read first. All three fields
// are written even when the answer is false: an attribute with no element has no item, yet
// DOM1_ROAttr_Document still takes fDoc from the record. A caller that goes on after false must
// test the fields itself.
bool NodeOf(TJSThread* thr, TJSObject obj, Node* out)
{
    out->fWindow = TDOMObj_GetWindowPix(thr->fClass, obj);
    out->fDoc = TDOMBind_DocumentOfWindow(nullptr, out->fWindow);
    out->fItem = TDOMObj_GetItem(thr->fClass, obj);
    return out->fDoc && out->fItem;
}

TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }
// The interface to be tested comes first and the one it should descend from second; swapped, the
// question is the reverse one.
bool KindOf(TJSThread* thr, int32_t b, int32_t a) { return DOMIF_IsKindOf(ClassOf(thr), b, a) != 0; }

// The trace of a family, then whether it serves the record at all.
void Trace(TJSThread* thr, int32_t interface_id, const TDOMAttrRecord* record, const char* family)
{
    TDOMBindClass* klass = ClassOf(thr);
    // Tracing is optional, so without a hook nothing is looked up or printed. The interface and
    // attribute are printed with no line end, because the family routine called last completes the
    // line.
    if (!klass || !klass->fDebugPrint)
        return;
    const char* name = DOMIF_Name(klass, interface_id);
    klass->fDebugPrint("%s.%s, ", name ? name : "", record->fName);
    TDOMAttr_TraceFamilyOnly(thr, family);
}

// Answers 0, which tells the caller no value was made, whether or not a hook was there to hear of
// it. Most handlers return this 0 as their own; nodeName drops it and answers null instead.
int32_t NotServed(TDOMBind* bind, int32_t interface_id, const TDOMAttrRecord* record)
{
    if (bind && bind->fClass && bind->fClass->fEventHook)
        bind->fClass->fEventHook(bind, TOVA_DOM_EVENT_NO_ATTRIBUTE, uintptr_t(interface_id),
                                 reinterpret_cast<uintptr_t>(record->fName));
    return 0;
}

int32_t Text(TJSThread* thr, TJSValue* v, const char* text, int32_t length)
{
    // A nil text becomes the empty string and its length is ignored, so callers can hand on what a
    // nil handle gave them.
    return DOM_SetStringResult(thr, v, text ? text : "", text ? length : 0);
}
int32_t Text(TJSThread* thr, TJSValue* v, const std::string& text)
{
    return Text(thr, v, text.data(), int32_t(text.size()));
}
// The string's text as the result; the string is freed (none: the empty string).
int32_t TakeText(TJSThread* thr, TJSValue* v, TString string)
{
    if (!string)
        return Text(thr, v, "", 0);
    int32_t made;
    {
        // The lock lives in a block of its own so that it has ended before the handle is freed
        // below; the script string is made while the text is still locked.
        TovaLocked<const char, tova_vhandle> text(string);
        made = Text(thr, v, text.get(), TString_Length(string));
    }
    tova_std_vhandle_free(string);
    return made;
}

// A text write's answer from the document layer.
int32_t Written(TJSThread* thr, int32_t err)
{
    // Turns a kernel code into the handlers' 1 or 0. A write that would block asks the engine for
    // a break and raises nothing, while an invalid place in the tree becomes a DOM exception. Any
    // code without a case of its own reaches the script as a memory error, so a new document layer
    // code needs a case here if it means something else.
    switch (err) {
    case TOVA_E_OK: return 1;
    case TOVA_E_WOULDBLOCK: TJSThread_RequestBreak(thr); return 0;
    case TOVA_E_INVAL: DOM_ThrowDOMException(thr, TOVA_DOM_HIERARCHY_REQUEST_ERR); return 0;
    default: TJSThread_SetMemoryError(thr); return 0;
    }
}

// Null is a value made, so the answer is 1. A handler that returned 0 here would report that it
// had no result.
int32_t Null(TJSValue* v)
{
    TJSValue_SetNull(v);
    return 1;
}

// A nil item becomes null, so the tree walks below can pass on their result without testing it.
// Callers set `readonly` when the item is the outline's root, which stands for the document.
int32_t NodeValue(TJSThread* thr, const Node& node, tova_pix item, TJSValue* v, bool readonly = false)
{
    if (!item)
        return Null(v);
    return TDOMBind_CreateNodeObj(ClassOf(thr), thr, node.fWindow, item, readonly ? tova_true : tova_false, -1, v) ? 1 : 0;
}

bool IsXMLDocument(TJSThread* thr, const TNetDoc* doc)
{
    TDOMBindClass* klass = ClassOf(thr);
    // A document without content, or an engine without a browser whose MIME table could be asked,
    // counts as not XML. Its tag names are then given in capitals.
    if (!doc->fContent || !klass || !klass->fBrowser)
        return false;
    return MIMEInfo_IDTestFlags(&klass->fBrowser->fMIMEInfo, TContent_ContentType(doc->fContent),
                                TOVA_MIMEFLAG_XML) != 0;
}

// The element's name from the outline, with its namespace prefix when
// asked; all capitals unless the document is of an XML type.
std::string QualifiedTagName(TJSThread* thr, const Node& node, bool with_prefix)
{
    std::string name;
    if (with_prefix) {
        // The prefix goes in front with a colon and is capitalised along with the name: prefix svg
        // and name rect give svg:rect in an XML document and SVG:RECT in any other. An element
        // without a prefix gets no colon.
        TFixedString uri = tova_handle_nil, prefix = tova_handle_nil;
        TPageOutline_ElementNamespace(node.Outline(), node.fItem, &uri, &prefix);
        if (prefix) {
            const TFixedStringNilText text(prefix);
            name.assign(text.Text(), size_t(text.Length()));
            name += ':';
        }
    }
    // The name is locked and unlocked through the same local copy of the item, and its bytes are
    // appended before the unlock. When the lock fails, only what the prefix gave is left.
    TOutlineItem copy = TPageOutline_CopyItem(node.Outline(), node.fItem);
    const char* text = nullptr;
    int32_t length = 0;
    if (TMarkupName_LockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
        name.append(text, size_t(length));
        TMarkupName_UnlockString(&copy.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
    }
    // Only the letters a to z change. Bytes of other characters pass through as they are, so a
    // multibyte name is not damaged.
    if (!IsXMLDocument(thr, node.fDoc))
        for (char& c : name)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
    return name;
}

// An element is stored under either of two type ids, and a test for one alone would pass over the
// others. The walks below use this to step over text, comments and other items.
bool IsElementItem(TPageOutline* outline, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// A form's end tag can stand in the tree as an item of its own. Script must not see it as a node,
// so the navigation attributes test for it here. A nil item is no marker, which lets them test the
// result of a walk directly.
bool IsFormEnd(TPageOutline* outline, tova_pix item)
{
    return item && TPageOutline_HTMLToken(outline, item) == TOVA_HTML_TAG_END_FORM;
}

// The first element child, of that name when one is given.
tova_pix FirstElementChild(TPageOutline* outline, tova_pix parent, const char* name)
{
    // Looks at direct children only, in document order, and gives nil when none fits.
    for (tova_pix at = TTree_FirstChild(&outline->fTree, parent); at; at = TTree_Next(&outline->fTree, at))
        if (IsElementItem(outline, at) && (!name || TDOMList_IsElementNamed(outline, at, name)))
            return at;
    return tova_pix_nil;
}

TContent* ContentOf(const Node& node) { return node.fDoc->fContent; }

// Nil for a document shown in no pane. The routines that need a pane treat this as nothing
// allowed, nothing asked or nothing focused.
TBrowserPane* PaneOf(const Node& node) { return node.fWindow ? node.fWindow->fPane : nullptr; }

// The store is part of the browser's HTTP channel and is not owned by the caller. Nil when there
// is no pane, browser or channel: a cookie read then gives the empty string, and a write is
// accepted with nothing stored.
HTTPStreamClass* CookieStore(const Node& node)
{
    TBrowserPane* pane = PaneOf(node);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    return browser && browser->fHTTPChannel ? &browser->fHTTPChannel->fStreamClass : nullptr;
}

// What the user allows the pane now.
bool PaneAllows(const Node& node, uint32_t bit)
{
    TBrowserPane* pane = PaneOf(node);
    if (!pane)
        return false;
    // The settings are brought up to date before the bit is tested, so a choice the user changed
    // while the page is open counts at the next read. Without a pane everything is refused.
    TBrowserPane_RefreshOptions(pane);
    return (pane->fSettings.fDisplayFlags & bit) != 0;
}

// This and the next constant are bits of the pane settings' fDisplayFlags, as PaneAllows tests
// them.
constexpr uint32_t kCookiesAllowed = 0x200;
constexpr uint32_t kReferrersAllowed = 0x400;

// Carries an address through the command matcher's single integer key. It only points at the text,
// so the lock on that text must last as long as the search.
struct URLText {
    const char* fText;
    int32_t fLength;
};

bool IsCookieQuestionFor(const TBrowserCommand* command, uintptr_t key)
{
    // Commands of other types, and cookie questions without an address, are passed over before the
    // address is touched.
    if (command->fType != TOVA_BROWSER_CMD_COOKIEDIALOG || !command->fURL)
        return false;
    const URLText* url = reinterpret_cast<const URLText*>(key);
    const TFixedStringNilText asked(command->fURL);
    // Lengths are compared first, so the byte compare stays inside both texts. The match is exact:
    // another path or other capitals make it a different question.
    return asked.Length() == url->fLength && std::memcmp(asked.Text(), url->fText, size_t(url->fLength)) == 0;
}

// The user is still asked whether to take a cookie of the document's
// address: what the answer stores is part of what the read gives.
bool CookieQuestionWaits(const Node& node, TURLString url)
{
    TBrowserPane* pane = PaneOf(node);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser)
        return false;
    // Both the locked text and the key on the stack have to outlive the search below, since the
    // matcher holds only their addresses as integers.
    const TFixedStringNilText text(url);
    const URLText key{text.Text(), text.Length()};
    const TBrowserCommandMatcher matcher{6, reinterpret_cast<uintptr_t>(&key),
                                         reinterpret_cast<uintptr_t>(&IsCookieQuestionFor), 0};
    return TBrowserCommandQueue_Find(&browser->fCommandQueue, &matcher) != nullptr;
}

// The element's children give way to one text node of the value (none
// for an empty value).
int32_t ChildrenBecomeText(TJSThread* thr, const Node& node, const TJSValue* v)
{
    // The value is turned into text before the tree is touched, so a value that cannot be
    // converted leaves the children as they were.
    TDOMArgTextOf value(thr, v);
    if (!value.fText)
        return 0;
    const tova_pix first = TTree_FirstChild(node.Tree(), node.fItem);
    const tova_pix last = TTree_LastChild(node.Tree(), node.fItem);
    // An element without children skips the removal and starts from OK. The new text goes in only
    // if the removal succeeded, so old and new content never stand side by side.
    int32_t err = first ? TNetDoc_RemoveNodes(node.fDoc, node.fItem, first, last, 0) : TOVA_E_OK;
    if (err == TOVA_E_OK && value.fLength > 0) {
        const tova_pix text = TNetDoc_CreateText(node.fDoc, value.fText, value.fLength, 0);
        // With nil as the item to insert before, the text goes to the end of the element, which is
        // empty by now. The same item is passed as first and last because the run is one node
        // long.
        err = text ? TNetDoc_InsertNodes(node.fDoc, node.fItem, tova_pix_nil, text, text, 0) : TOVA_E_NOMEM;
    }
    return Written(thr, err);
}

}  // namespace

void TDOMAttr_TraceFamilyOnly(TJSThread* thread, const char* family)
{
    TDOMBindClass* klass = ClassOf(thread);
    if (!klass || !klass->fDebugPrint)
        return;
    klass->fDebugPrint("DOMBind::attribute %s", family);
    klass->fDebugPrint("\r\n");
}

void TDOMAttr_TraceFamily(TJSThread* thread, int32_t interface_id, const TDOMAttrRecord* record, const char* family)
{
    Trace(thread, interface_id, record, family);
}

// The opening step of a read-only attribute. The trace is printed even when the answer is false,
// which it is for a write or when there is no value to fill.
bool TDOMAttr_BeginRead(TJSThread* thread, int32_t interface_id, const TDOMAttrRecord* record, const char* family,
                        const TJSValue* value, int32_t mode)
{
    Trace(thread, interface_id, record, family);
    return mode == TOVA_DOM_MODE_READ && value;
}

int32_t TDOMAttr_NotServed(TDOMBind* bind, int32_t interface_id, const TDOMAttrRecord* record)
{
    return NotServed(bind, interface_id, record);
}

// Drops line breaks from a cookie line so that a script cannot carry further lines into the store.
// Each part up to a semicolon is cut at its first carriage return or line feed, and the rest of
// that part is lost. The text a=1, a line break, X: y; path=/ comes out as a=1; path=/.
std::string TDOM1_CleanCookieLine(const char* text, int32_t length)
{
    std::string line;
    int32_t start = 0;
    while (start < length) {
        const char* semicolon = static_cast<const char*>(std::memchr(text + start, ';', size_t(length - start)));
        // The end lies one past the semicolon, so a part without line breaks is copied whole,
        // semicolon included.
        const int32_t end = semicolon ? int32_t(semicolon - text) + 1 : length;
        int32_t cut = start;
        while (cut < end && text[cut] != '\r' && text[cut] != '\n')
            ++cut;
        line.append(text + start, size_t(cut - start));
        // A part that was cut short lost its semicolon with the rest, so it is put back to keep
        // the next part separate. A last part that ends in a line break gains one too: a=1 and a
        // line feed give a=1 with a semicolon.
        if (cut < end)
            line += ';';
        start = end;
    }
    return line;
}

int32_t DOM1_ROAttr_unsignedshort(TJSThread* thr, TDOMBind*, TJSObject, int32_t interface_id,
                                  const TDOMAttrRecord*, TJSValue* v, int32_t)
{
    // The node type follows from the interface alone. The object is never looked up, so this read
    // also works for a node that has no item.
    TJSValue_SetInt(v, DOMBind_GetNodeType(ClassOf(thr), interface_id));
    return 1;
}

int32_t DOM1_ROAttr_DOMString_nodeName(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                       const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    Node node;
    // The case numbers are the DOM's nodeType constants. Only elements and attributes need the
    // object itself; the other names are fixed for their type.
    switch (DOMBind_GetNodeType(ClassOf(thr), interface_id)) {
    case 1: return NodeOf(thr, obj, &node) ? Text(thr, v, QualifiedTagName(thr, node, true)) : 0;
    case 2: {
        const TJSString name = TDOMAttr_Name(thr, obj);
        if (!name)
            return 0;
        TJSValue_SetString(v, name, TJSList_Length(name));
        return 1;
    }
    // The lengths are counted by hand, here and in the cases below, and must change with the text:
    // #document-fragment is 18 characters, and a smaller number would cut it.
    case 3: return Text(thr, v, "#text", 5);
    case 4: return Text(thr, v, "#cdata-section", 14);
    case 8: return Text(thr, v, "#comment", 8);
    case 9: return Text(thr, v, "#document", 9);
    case 11: return Text(thr, v, "#document-fragment", 18);
    case 5:
    case 6:
    case 7:
    case 10:
    // Entity references, entities, processing instructions, document types and notations: the
    // event hook hears of the read, but the script still gets null as a proper answer, so
    // NotServed's 0 is not returned.
    case 12: NotServed(bind, interface_id, record); return Null(v);
    default: return Null(v);
    }
}

int32_t DOM1_ROAttr_DOMString_tagName(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t,
                                      const TDOMAttrRecord*, TJSValue* v, int32_t)
{
    Node node;
    return NodeOf(thr, obj, &node) ? Text(thr, v, QualifiedTagName(thr, node, true)) : 0;
}

int32_t DOM1_ROAttr_DOMString(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    Node node;
    const bool element = KindOf(thr, interface_id, TOVA_DOM1_IF_ELEMENT);
    const bool attr = KindOf(thr, interface_id, TOVA_DOM1_IF_ATTR);
    switch (record->fToken) {
    case TOVA_DOM1A_characterSet: {
        // This read does not fail: an object without a node and an outline without a charset both
        // take the fallback id, and an id unknown to the charset table gets the literal name
        // below.
        const int32_t id = NodeOf(thr, obj, &node) && node.Outline()->fCharSet > 0 ? node.Outline()->fCharSet
                                                                                  : kCharSetLatin1;
        const TCharSetInfo* info = CharSetInfo_IDToInfo(id);
        const char* name = info ? TCharSetInfo_Name(info) : "ISO-8859-1";
        return Text(thr, v, name, int32_t(std::strlen(name)));
    }
    case TOVA_DOM1A_compatMode:
        if (!NodeOf(thr, obj, &node))
            return 0;
        // The answer follows the outline's quirks flag, so script sees the same mode the document
        // was marked with.
        return Text(thr, v, (node.Outline()->fFlag & TOVA_OUTLINE_QUIRKSMODE) ? "BackCompat" : "CSS1Compat");
    case TOVA_DOM1A_localName:
        // The same name as tagName but without the prefix, with the same rule for capitals.
        if (element)
            return NodeOf(thr, obj, &node) ? Text(thr, v, QualifiedTagName(thr, node, false)) : 0;
        if (attr) {
            TDOMBindEntry* entry = TDOMAttr_Entry(thr, obj);
            // An attribute whose entry holds no local name answers null; its full name is not used
            // in its place.
            if (!entry || !entry->fKey.fLocalName)
                return Null(v);
            const TJSString s = TJSString_NewFromFixedString(entry->fKey.fLocalName);
            if (!s)
                return 0;
            TJSValue_SetString(v, s, TJSList_Length(s));
            return 1;
        }
        return Null(v);
    case TOVA_DOM1A_namespaceURI: {
        TFixedString uri = tova_handle_nil, prefix = tova_handle_nil;
        // The object is resolved only for an element, and both handles stay nil for anything else.
        // The strings are read here and not deleted, unlike the address DOM1_ROAttr_DOMString_url
        // receives.
        if (element && NodeOf(thr, obj, &node))
            TPageOutline_ElementNamespace(node.Outline(), node.fItem, &uri, &prefix);
        if (uri) {
            const TFixedStringNilText text(uri);
            return Text(thr, v, text.Text(), text.Length());
        }
        // Reached by attributes, and by elements without a namespace. For the latter the entry
        // stays nil, so they fall through to null.
        TDOMBindEntry* entry = attr ? TDOMAttr_Entry(thr, obj) : nullptr;
        if (entry && entry->fKey.fURI) {
            const TJSString s = TJSString_NewFromFixedString(entry->fKey.fURI);
            if (!s)
                return 0;
            TJSValue_SetString(v, s, TJSList_Length(s));
            return 1;
        }
        return Null(v);
    }
    default: return NotServed(bind, interface_id, record);
    }
}

int32_t DOM1_ROAttr_DOMString_url(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t,
                                  const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    Node node;
    TContent* content = NodeOf(thr, obj, &node) ? ContentOf(node) : nullptr;
    // A document with no content has no address and no referrer, which reads as the empty string
    // and not as a failure.
    if (!content)
        return Text(thr, v, "", 0);
    if (record->fToken == TOVA_DOM1A_URL) {
        const TURLString url = TContent_URLWithFragment(content);
        if (!url) {
            TJSThread_SetMemoryError(thr);
            return 0;
        }
        // This address is handed over and must be deleted here. The lambda ends the lock on its
        // text before the delete and keeps the result for the return.
        const int32_t made = [&] {
            const TFixedStringNilText text(url);
            return Text(thr, v, text.Text(), text.Length());
        }();
        TFixedString_Delete(url);
        return made;
    }
    const TURLString referrer = TContent_Referer(content);
    // A referrer hook takes the place of the user's setting, which is asked only when there is no
    // hook. The hook may supply a string of its own. When it answers OK without one, or not found,
    // the content's referrer is used; any other code ends the read without a value.
    if (bind && bind->fClass && bind->fClass->fReferrerHook) {
        const TFixedStringNilText text(referrer);
        uint32_t replaced = 0;
        const int32_t answer = bind->fClass->fReferrerHook(thr, bind, uint32_t(obj), text.Text(), &replaced,
                                                           bind->fClass->fReferrerUser);
        if (answer == TOVA_E_WOULDBLOCK)
            return 0;
        if (answer == TOVA_E_OK && replaced) {
            TJSValue_SetString(v, TJSString(replaced), TJSList_Length(TJSString(replaced)));
            return 1;
        }
        if (answer != TOVA_E_OK && answer != TOVA_E_NOTFOUND)
            return 0;
    } else if (!PaneAllows(node, kReferrersAllowed)) {
        // A referrer the user does not allow reads as the empty string, so the script sees no
        // error.
        return Text(thr, v, "", 0);
    }
    const TFixedStringNilText text(referrer);
    return Text(thr, v, text.Text(), text.Length());
}

int32_t DOM1_ROAttr_DOMString_attr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t,
                                   const TDOMAttrRecord*, TJSValue* v, int32_t)
{
    Node node;
    TContent* content = NodeOf(thr, obj, &node) ? ContentOf(node) : nullptr;
    if (!content)
        return 0;
    // The server's own date text when it sent one.
    if (const TString header = TContent_HTTPHeader(content)) {
        TovaLocked<const char, tova_vhandle> text(header);
        TInetHeaderScan scan{{text.get(), TString_Length(header)}, {}, {}};
        static constexpr char kName[] = "Last-Modified:";
        // The search wants the name without its colon. The array holds 14 characters and the
        // ending nul, 15 bytes, so taking 2 away leaves the 13 of Last-Modified. The value found
        // points into the locked header, so the result has to be made before this block ends.
        if (tova_inet_find_http_headerX(&scan, kName, int32_t(sizeof kName) - 2))
            return Text(thr, v, scan.fValue.s, scan.fValue.len);
    }
    // Without that header the content's own time is used, converted to the region's date.
    TTime time;
    TContent_Time(content, &time);
    TDate date;
    tova_time_regiondate(&time, &date);
    // With English names the longest date, a Wednesday in September with a two-digit day and a
    // four-digit year, takes 38 characters and the nul, 39 of the 40 bytes. A longer format needs
    // a larger buffer.
    char buffer[40];
    const int32_t n = tova_time_format(buffer, int32_t(sizeof buffer), "%A, %B %d, %Y %H:%M:%S", &date);
    return Text(thr, v, buffer, n > 0 ? n : 0);
}

namespace {

// The document shown in the pane that a frame, inline frame or object
// element holds; null when it shows none yet.
int32_t ContentDocument(TJSThread* thr, const Node& node, TJSValue* v)
{
    TBrowserPane* pane = PaneOf(node);
    TBrowserPane* shown = nullptr;
    // A child pane remembers the item of the frame element that holds it, and that is the only
    // link followed here. The search covers direct children and stops at the first match.
    for (TBrowserPane* child = pane ? pane->fFirstChild : nullptr; child && !shown; child = child->fNextSibling)
        if (child->fFrameElementPix == node.fItem)
            shown = child;
    TDOMBindClass* klass = ClassOf(thr);
    // The entry comes with a reference for this routine, which the -1 below gives back. Any new
    // return between the two would have to give it back as well.
    TDOMWindowEntry* window = shown && klass ? TDOMBind_FindOrCreateWindowEntry(klass, shown) : nullptr;
    // Two different ends: with no pane shown the answer is null, but a pane that is shown and gets
    // no window entry means memory ran out.
    if (!window)
        return shown && klass ? (TJSThread_SetMemoryError(thr), 0) : Null(v);
    // A page without scripts of its own gets its binding now.
    const int32_t made =
        TDOMBind_BindingOfWindow(klass, window) ? TDOMBind_DocumentObjectOfWindow(klass, thr, window, v) : Null(v);
    // The node object holds the window itself.
    TDOMBind_WindowEntryReference(klass, window, -1);
    return made;
}

}  // namespace

int32_t DOM1_ROAttr_Document(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                             const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    Node node;
    if (record->fToken == TOVA_DOM1A_contentDocument)
        return NodeOf(thr, obj, &node) ? ContentDocument(thr, node, v) : Null(v);
    // A document is owned by no other document, so type 9 answers null before the object is looked
    // up.
    if (DOMBind_GetNodeType(ClassOf(thr), interface_id) == 9)
        return Null(v);
    // An attribute that belongs to no element has no item, but it is of the
    // document that made it all the same.
    if (!NodeOf(thr, obj, &node) && !(node.fDoc && KindOf(thr, interface_id, TOVA_DOM1_IF_ATTR)))
        return Null(v);
    // The outline's root item stands for the document itself, hence the read-only node object. An
    // attribute without an item gets here too, as NodeOf filled in its document.
    return NodeValue(thr, node, TPageOutline_Root(node.Outline()), v, true);
}

namespace {

// The element's markup (or text, `flags` as the outline's writers take
// them) as the result.
int32_t WrittenMarkup(TJSThread* thr, const Node& node, uint32_t flags, bool xml, TJSValue* v)
{
    TString out = tova_vhandle_nil;
    const int32_t err = TDOMAttr_WriteMarkup(thr, node.fDoc, node.fItem, flags, xml ? tova_true : tova_false, &out);
    // Any failure of the writer is reported as a memory error, and the result is set to undefined
    // so that no half-made value is left in it.
    if (err != TOVA_E_OK) {
        TJSThread_SetMemoryError(thr);
        TJSValue_SetUndefined(v);
        return 0;
    }
    return TakeText(thr, v, out);
}

tova_pix DocumentElement(TPageOutline* outline, bool html)
{
    // An HTML document takes only a child of the root named html and passes over other elements.
    // Any other document takes its first element, whatever the name.
    return FirstElementChild(outline, TPageOutline_Root(outline), html ? "html" : nullptr);
}

// The element that has the focus: the focused target's element in the
// window's focused pane, or in a pane above it the frame element on the
// way down to it; nil when the focus is elsewhere.
tova_pix FocusedElement(const Node& node)
{
    TBrowserPane* pane = PaneOf(node);
    // Focus belongs to the browser window, so the focused pane may be this one, one below it, or
    // one elsewhere in the window.
    TBrowserPane* focused = pane ? TBrowserWindow_FocusedPane(TBrowserPane_Window(pane)) : nullptr;
    if (!focused)
        return tova_pix_nil;
    if (focused == pane)
        return TPageDepot_FocusTargetOwner(pane, TBrowserPane_FocusedTarget(pane));
    // Climbs from the focused pane to the one directly below ours. If pane A holds B, B holds C
    // and the focus is in C, a question from A passes C, stops at B and gives B's frame element. A
    // focused pane that is not below ours runs out of parents and gives nil.
    for (TBrowserPane* at = focused; at; at = at->fPage.fParent)
        if (at->fPage.fParent == pane)
            return at->fFrameElementPix;
    return tova_pix_nil;
}

}  // namespace

int32_t DOM1_RWAttr_HTMLElement(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    Node node;
    if (mode != TOVA_DOM_MODE_READ || !v || !NodeOf(thr, obj, &node))
        return NotServed(bind, interface_id, record);
    TPageOutline* outline = node.Outline();
    // The walk covers the whole subtree in order, starting from nil, so a body is found at any
    // depth. The activeElement fallback is narrower and looks only directly under the html
    // element.
    for (tova_pix at = TDOMList_NextInSubtree(outline, node.fItem, tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, node.fItem, at))
        if (IsElementItem(outline, at) && TDOMList_IsElementNamed(outline, at, "body"))
            return NodeValue(thr, node, at, v);
    // A document without a body counts as an attribute not served, not as null.
    return NotServed(bind, interface_id, record);
}

int32_t DOM1_ROAttr_Element(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                            const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    if (record->fToken == TOVA_DOM1A_ownerElement) {
        TDOMBindEntry* entry = TDOMAttr_Entry(thr, obj);
        // The second word of an attribute entry's key is the element's object handle. Zero means
        // the attribute belongs to no element, and the answer is null.
        const TJSObject owner = entry ? TJSObject(entry->fKey.fWords[1]) : 0;
        if (!owner)
            return Null(v);
        TJSValue_SetObject(v, thr->fClass, owner);
        return 1;
    }
    if (record->fToken == TOVA_DOM1A_offsetParent)
        return TDOM1_OffsetParent(thr, obj, v);
    if (record->fToken != TOVA_DOM1A_documentElement && record->fToken != TOVA_DOM1A_activeElement)
        return NotServed(bind, interface_id, record);
    Node node;
    if (!NodeOf(thr, obj, &node))
        return Null(v);
    TPageOutline* outline = node.Outline();
    const bool html = interface_id == TOVA_DOM1_IF_HTMLDOCUMENT;
    const tova_pix root = DocumentElement(outline, html);
    if (record->fToken == TOVA_DOM1A_documentElement)
        return NodeValue(thr, node, root, v);
    // A document in no pane cannot have the focus. This must be settled before the fallback below,
    // which would otherwise name the body as active.
    if (!PaneOf(node))
        return Null(v);
    // The focused item may be the root itself, in which case the answer is the document node and
    // is made read-only.
    if (const tova_pix focused = FocusedElement(node))
        return NodeValue(thr, node, focused, v, focused == TPageOutline_Root(outline));
    // With no focus in this document, the body is the active element of an HTML document and the
    // document element that of any other. An HTML document without a body passes nil on and so
    // answers null.
    const tova_pix body = html && root ? FirstElementChild(outline, root, "body") : tova_pix_nil;
    return NodeValue(thr, node, html ? body : root, v);
}

int32_t DOM1_ROAttr_Node(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                         const TDOMAttrRecord* record, TJSValue* v, int32_t)
{
    Node node;
    // Attributes have no place in the tree, so each of these links is null for them, as it is for
    // an object without an item.
    if (KindOf(thr, interface_id, TOVA_DOM1_IF_ATTR) || !NodeOf(thr, obj, &node))
        return Null(v);
    // The links of an element the parser is still filling are not final.
    if (TDOMBind_BreakOnOpenItem(thr, node.fDoc, node.fItem))
        return 0;
    TPageOutline* outline = node.Outline();
    TTree* tree = node.Tree();
    const bool fragment = KindOf(thr, interface_id, TOVA_DOM1_IF_DOCUMENTFRAGMENT);
    tova_pix at = tova_pix_nil;
    switch (record->fToken) {
    case TOVA_DOM1A_firstChild:
        at = TTree_FirstChild(tree, node.fItem);
        // A form's end marker is taken to close the list of children: as first child it means
        // there are none. With an INPUT followed by the marker, firstChild and lastChild both give
        // the INPUT, and the INPUT's nextSibling is null.
        return NodeValue(thr, node, IsFormEnd(outline, at) ? tova_pix_nil : at, v);
    case TOVA_DOM1A_lastChild:
        at = TTree_LastChild(tree, node.fItem);
        // Seen from the end, the marker hides real children before it, so one step back is taken.
        // If nothing stands there, the result is nil and becomes null.
        if (IsFormEnd(outline, at))
            at = TTree_Prev(tree, at);
        return NodeValue(thr, node, at, v);
    case TOVA_DOM1A_nextSibling:
        // A fragment has no siblings for script, so whatever the tree holds beside its item is not
        // followed.
        at = fragment ? tova_pix_nil : TTree_Next(tree, node.fItem);
        return NodeValue(thr, node, IsFormEnd(outline, at) ? tova_pix_nil : at, v);
    case TOVA_DOM1A_previousSibling:
        at = fragment ? tova_pix_nil : TTree_Prev(tree, node.fItem);
        if (IsFormEnd(outline, at))
            at = TTree_Prev(tree, at);
        return NodeValue(thr, node, at, v);
    case TOVA_DOM1A_parentNode:
    case TOVA_DOM1A_parentElement: {
        // Attributes, entities, documents, fragments and notations have no parent in the DOM. The
        // tree may still hold something above their items, so the type decides before the tree is
        // asked.
        switch (DOMBind_GetNodeType(ClassOf(thr), interface_id)) {
        case 2:
        case 6:
        case 9:
        case 11:
        case 12: return Null(v);
        default: break;
        }
        at = TTree_Parent(tree, node.fItem);
        // Items taken out of the page hang from one of these two holders, which are no nodes of
        // the page. A direct child of either therefore has no parent as far as script can tell.
        if (at == outline->fUnchainRoot || at == outline->fDeleteRoot)
            return Null(v);
        // Anything else under the kept items is a node of its own tree (a
        // fragment's child answers its fragment).
        return NodeValue(thr, node, at, v, at == TPageOutline_Root(outline));
    }
    default: return NotServed(bind, interface_id, record);
    }
}

int32_t DOM1_RWAttr_DOMString(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    Node node;
    switch (record->fToken) {
    case TOVA_DOM1A_cookie: {
        if (!NodeOf(thr, obj, &node) || !ContentOf(node))
            return 0;
        HTTPStreamClass* store = CookieStore(node);
        const TURLString url = TContent_URL(ContentOf(node));
        if (read) {
            // A cookie hook takes over the whole read: neither the store, the user's setting nor a
            // waiting question is consulted. OK without a string and not found both give the empty
            // string, and any other code gives no value. Writes do not pass through this hook.
            if (bind && bind->fClass && bind->fClass->fCookieHook) {
                uint32_t cookie = 0;
                const int32_t answer = bind->fClass->fCookieHook(thr, bind, uint32_t(obj), &cookie);
                if (answer == TOVA_E_OK && cookie) {
                    TJSValue_SetString(v, TJSString(cookie), TJSList_Length(TJSString(cookie)));
                    return 1;
                }
                return answer == TOVA_E_NOTFOUND || answer == TOVA_E_OK ? Text(thr, v, "", 0) : 0;
            }
            // Permission is tested before the waiting question, so a page that may not read
            // cookies is not held up by a dialog whose outcome it would not see.
            if (!store || !PaneAllows(node, kCookiesAllowed))
                return Text(thr, v, "", 0);
            if (CookieQuestionWaits(node, url)) {
                // The read is broken off with no value, since an answer given now would lack the
                // cookie the user is still deciding on.
                TJSThread_RequestBreak(thr);
                return 0;
            }
            const TString cookies = HTTPStream_MakeCookiesString(store, url, TContent_IsHTTPS(ContentOf(node)));
            return TakeText(thr, v, cookies);
        }
        TDOMArgTextOf value(thr, v);
        if (!value.fText)
            return 0;
        const std::string line = TDOM1_CleanCookieLine(value.fText, value.fLength);
        if (store) {
            const TFixedStringNilText text(url);
            // Only a lack of memory becomes an error. A cookie the store turns down for another
            // reason goes unnoticed by the script, and the assignment counts as done.
            if (HTTPStream_SetCookieSS(store, text.Text(), text.Length(), line.data(), int32_t(line.size())) ==
                TOVA_E_NOMEM) {
                TJSThread_SetMemoryError(thr);
                return 0;
            }
        }
        return 1;
    }
    case TOVA_DOM1A_domain: {
        if (read)
            return TDOMAccess_Domain(thr, bind, v) == TOVA_E_OK ? 1 : 0;
        // The put drops what a handler answers: a refused domain must
        // reach the script as an error, or it would think it was let in.
        const int32_t set = TDOMAccess_SetDomain(thr, bind, v);
        // For -1 alone the internal error is raised here. The other failures just answer 0.
        if (set == -1)
            DOM_ThrowInternalError(thr, 0);
        return set == TOVA_E_OK ? 1 : 0;
    }
    case TOVA_DOM1A_prefix: {
        // A write to prefix is accepted and changes nothing.
        if (!read)
            return 1;
        TFixedString uri = tova_handle_nil, prefix = tova_handle_nil;
        if (KindOf(thr, interface_id, TOVA_DOM1_IF_ELEMENT) && NodeOf(thr, obj, &node))
            TPageOutline_ElementNamespace(node.Outline(), node.fItem, &uri, &prefix);
        if (prefix) {
            const TFixedStringNilText text(prefix);
            return Text(thr, v, text.Text(), text.Length());
        }
        TDOMBindEntry* entry = KindOf(thr, interface_id, TOVA_DOM1_IF_ATTR) ? TDOMAttr_Entry(thr, obj) : nullptr;
        if (entry && entry->fKey.fPrefix) {
            const TJSString s = TJSString_NewFromFixedString(entry->fKey.fPrefix);
            if (!s)
                return 0;
            TJSValue_SetString(v, s, TJSList_Length(s));
            return 1;
        }
        return Null(v);
    }
    case TOVA_DOM1A_event:
        if (read)
            return Text(thr, v, "", 0);
        return NotServed(bind, interface_id, record);
    case TOVA_DOM1A_textContent: {
        const int32_t type = DOMBind_GetNodeType(ClassOf(thr), interface_id);
        // Text, CDATA, processing instructions and comments keep their text as data, so both
        // reading and writing go to the data handler.
        if (type == 3 || type == 4 || type == 7 || type == 8)
            return DOM1_RWAttr_DOMString_data(thr, bind, obj, interface_id, record, v, mode);
        // Of the remaining types only elements go on. The rest, documents and fragments among
        // them, read as null and ignore a write without an error.
        if (type != 1)
            return read ? Null(v) : 1;
        if (!NodeOf(thr, obj, &node))
            return 0;
        if (read) {
            // The texts of the whole subtree, as innerText reads them, but
            // with the data of CDATA sections too.
            if (TDOMBind_BreakOnOpenItem(thr, node.fDoc, node.fItem))
                return 0;
            return WrittenMarkup(thr, node,
                                 TOVA_OUTLINEWRITE_TEXTONLY | TOVA_OUTLINEWRITE_RAWTEXT | TOVA_OUTLINEWRITE_BARECDATA,
                                 IsXMLDocument(thr, node.fDoc), v);
        }
        // The value becomes a single text node and is not parsed, so a tag in it shows up as
        // written. An empty value just empties the element.
        return ChildrenBecomeText(thr, node, v);
    }
    case TOVA_DOM1A_archive: {
        // The accessor answers a kernel code, the family a value made or not.
        const int32_t err = TDOMAttr_StringByName(thr, obj, "archive", v, read ? tova_true : tova_false, tova_false);
        if (err == TOVA_E_NOMEM)
            TJSThread_SetMemoryError(thr);
        return err == TOVA_E_OK ? 1 : 0;
    }
    default: return NotServed(bind, interface_id, record);
    }
}

int32_t DOM1_RWAttr_DOMString_data(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    // An attribute node's nodeValue is its value.
    constexpr int32_t kAttributeNode = 2;
    if (DOMBind_GetNodeType(ClassOf(thr), interface_id) == kAttributeNode)
        return TDOMAttr_NodeValue(thr, obj, v, mode == TOVA_DOM_MODE_READ ? tova_true : tova_false);
    Node node;
    // A processing instruction has data as well, but is let in by its node type because the
    // interface test alone does not cover it.
    const bool chardata = KindOf(thr, interface_id, TOVA_DOM1_IF_CHARACTERDATA) ||
                          DOMBind_GetNodeType(ClassOf(thr), interface_id) == 7;
    if (!chardata && interface_id == TOVA_DOM1_IF_HTMLOBJECTELEMENT) {
        // The plug-in is handed the text as the page wrote it, so it is not resolved here either.
        if (mode != TOVA_DOM_MODE_READ)
            return NotServed(bind, interface_id, record);
        // Only lack of memory raises an error; any other failure answers 0 with nothing thrown.
        const int32_t err = TDOMAttr_StringByName(thr, obj, "data", v, tova_true, tova_false);
        if (err == TOVA_E_NOMEM)
            TJSThread_SetMemoryError(thr);
        return err == TOVA_E_OK ? 1 : 0;
    }
    // For other nodes nodeValue is null, and assigning to it has no effect and raises nothing.
    if (!chardata)
        return mode == TOVA_DOM_MODE_READ ? Null(v) : 1;
    if (!NodeOf(thr, obj, &node))
        return NotServed(bind, interface_id, record);
    if (mode == TOVA_DOM_MODE_READ) {
        int32_t offset = 0, length = 0;
        // An item without a text range reads as the empty string. It is still character data, so
        // null would be the wrong answer.
        if (!TPageOutline_TextRange(node.Outline(), node.fItem, &offset, &length))
            return Text(thr, v, "", 0);
        std::string text;
        const char* base = TPageOutline_LockContent(node.Outline());
        // The base pointer holds only while the content is locked. The bytes are copied out first
        // and the script string is made after the unlock, so the engine does not allocate while
        // the outline's content is held.
        text.assign(base + offset, size_t(length));
        TPageOutline_UnlockContent(node.Outline());
        return Text(thr, v, text);
    }
    TDOMArgTextOf value(thr, v);
    if (!value.fText)
        return 0;
    return Written(thr, TNetDoc_SetText(node.fDoc, node.fItem, value.fText, value.fLength, 0));
}

int32_t DOM1_ROAttr_SimpleList_childNodes(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                          const TDOMAttrRecord*, TJSValue* v, int32_t)
{
    // An attribute's value is no list of nodes of the page.
    if (v && DOMBind_GetNodeType(ClassOf(thr), interface_id) == 2) {
        TJSValue_SetNull(v);
        return 1;
    }
    // The list covers direct children only, as the child mode says; deeper nodes are reached
    // through the lists of those children.
    return TDOMBind_SimpleList(ClassOf(thr), thr, obj, 0x0100 + TOVA_DOM1A_childNodes, nullptr,
                               TOVA_DOM_TRAVERSE_MODE_CHILD, TOVA_DOM1_IF_NODELIST, v)
               ? 1
               : 0;
}

namespace {

// The new content replaces the element's (or, `outer`, the element); as
// plain text with `text`.
int32_t ReplaceContent(TJSThread* thr, const Node& node, const TJSValue* v, bool outer, bool text)
{
    // The text is converted before the parser is called, so a value that cannot be converted
    // leaves the page as it was.
    TDOMArgTextOf value(thr, v);
    if (!value.fText)
        return 0;
    return Written(thr, TNetDoc_ParseRange(node.fDoc, node.fItem, value.fText, value.fLength,
                                           outer ? TOVA_NETDOC_RANGE_ITEM : TOVA_NETDOC_RANGE_CHILDREN,
                                           text ? uint32_t(TOVA_HTML_RANGE_PLAINTEXT) : 0u, tova_pix_nil, nullptr));
}

}  // namespace

int32_t DOM1_RWAttr_DOMString_HTML(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord* record,
                                   TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    // The attribute's own name selects the behaviour. The first word, inner or outer, has five
    // letters, so what follows at offset 5 is HTML or Text: outerText gives outer and text both
    // true, innerHTML neither. A record served here must have a name of that shape.
    const bool outer = std::strncmp(record->fName, "outer", 5) == 0;
    const bool text = std::strcmp(record->fName + 5, "Text") == 0;
    Node node;
    if (!NodeOf(thr, obj, &node))
        return 0;
    // Writes leave before the wait for the parser below; only a read has to see the element's
    // complete content.
    if (mode != TOVA_DOM_MODE_READ)
        return ReplaceContent(thr, node, v, outer, text);
    if (TDOMBind_BreakOnOpenItem(thr, node.fDoc, node.fItem))
        return 0;
    const bool xml = IsXMLDocument(thr, node.fDoc);
    // The two choices combine freely: innerHTML passes no flags, outerHTML only the outer one, and
    // outerText all three.
    const uint32_t flags = (outer ? uint32_t(TOVA_OUTLINEWRITE_OUTER) : 0u) |
                           (text ? uint32_t(TOVA_OUTLINEWRITE_TEXTONLY | TOVA_OUTLINEWRITE_RAWTEXT) : 0u);
    return WrittenMarkup(thr, node, flags, xml, v);
}

int32_t DOM1_MixAttr_DOMString_text(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    const bool read = mode == TOVA_DOM_MODE_READ;
    const int32_t kind = DOMIF_Level1(interface_id);
    // With no value to work on, a script element answers 0 and every other kind 1.
    if (!v)
        return kind != TOVA_DOM1_IF_HTMLSCRIPTELEMENT ? 1 : 0;
    // On a body element the attribute of this name is the text colour, so it goes to the colour
    // accessor and not to the element's content.
    if (kind == TOVA_DOM1_IF_HTMLBODYELEMENT)
        return TDOMAttr_Colour(thr, obj, TOVA_HTML_ATTR_TEXT, v, read ? tova_true : tova_false) == TOVA_E_OK ? 1 : 0;
    Node node;
    if (kind == TOVA_DOM1_IF_HTMLOPTIONELEMENT) {
        if (!NodeOf(thr, obj, &node))
            return 0;
        // Replaces the option's children with the value as plain text. A read collects the text of
        // the whole subtree, so it also covers text inside nested elements.
        if (!read)
            return ReplaceContent(thr, node, v, false, true);
        if (TDOMBind_BreakOnOpenItem(thr, node.fDoc, node.fItem))
            return 0;
        return WrittenMarkup(thr, node, TOVA_OUTLINEWRITE_TEXTONLY | TOVA_OUTLINEWRITE_RAWTEXT |
                                            TOVA_OUTLINEWRITE_BARECDATA, false, v);
    }
    if (kind == TOVA_DOM1_IF_HTMLTITLEELEMENT && NodeOf(thr, obj, &node)) {
        // While the page is parsed, a title already read is the pane's; one
        // the parser has not closed yet waits for it.
        const int32_t limit = node.Outline()->fDOMReadableLimit;
        // INT_MAX means the outline sets no limit on what script may read, and the title is then
        // handled like other text below. With a limit of 40, a title with serial 40 waits for the
        // parser, while one with serial 39 is answered from the pane's title.
        if (limit != INT_MAX) {
            if (TPageOutline_ItemSerial(node.Outline(), node.fItem) >= limit) {
                TDOMBind_BreakForParser(thr);
                return 0;
            }
            TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
            TBrowserPane* pane = window ? window->fPane : nullptr;
            return pane && TDOMAttr_DocumentTitle(bind, thr, pane, v, read ? tova_true : tova_false) == 0 ? 1 : 0;
        }
    }
    if (!read && kind == TOVA_DOM1_IF_HTMLSCRIPTELEMENT && NodeOf(thr, obj, &node) &&
        !TPageOutline_IsAncestorOf(node.Outline(), TPageOutline_Root(node.Outline()), node.fItem)) {
        // A script not yet in the page takes it as the text it runs once put
        // in; not taken, the text was lost and the script ran nothing. One in
        // the page has run or is being run: its text stays.
        return ChildrenBecomeText(thr, node, v);
    }
    if (!read)
        return kind == TOVA_DOM1_IF_HTMLTITLEELEMENT ? 1 : NotServed(bind, interface_id, record);
    // What is left is a read, answered with the element's first text.
    return TDOMAttr_FirstText(thr, obj, v) == TOVA_E_OK ? 1 : 0;
}

TDOMArgTextOf::TDOMArgTextOf(TJSThread* thr, const TJSValue* v)
{
    // A failed conversion leaves fText nil. Callers test exactly that and return 0; fLength means
    // something only when fText is set.
    fString = TJSBuiltin_ToString(thr, v, &fLength);
    fText = fString ? TJSList_Lock(fString) : nullptr;
}

TDOMArgTextOf::~TDOMArgTextOf()
{
    // The text is locked for the life of this object, so fText must not be kept beyond it. The
    // unlock comes before the release, which may be the string's last reference, and a failed
    // conversion has neither to undo.
    if (fString) {
        TJSString_Unlock(fString);
        TJSString_Release(fString, -1);
    }
}
