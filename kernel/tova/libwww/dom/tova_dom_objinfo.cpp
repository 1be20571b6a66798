// DOM bindings: the accessors of DOM objects that read more than one word.
#include "tova/libwww/dom/tova_dom_objinfo.h"

#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Both ends belong to the range, so equal ends test for a single class, as TDOMObj_GetDocument
// does. A nil object, or one without a class, fails here before a caller reads any of its words.
bool OfClasses(TJSClass* engine, TJSObject object, int32_t first, int32_t last)
{
    const TJSClassOps* ops = object ? TJSObject_Class(engine, object) : nullptr;
    return ops && ops->fClassId >= first && ops->fClassId <= last;
}

// Reads the object's interface, so callers settle the object's class with OfClasses first.
bool IsKind(TJSClass* engine, TJSObject object, int32_t base)
{
    return DOMIF_IsKindOf(TDOMBindClass_OfEngine(engine), TDOMObj_GetInterface(engine, object), base) != 0;
}

}  // namespace

// The answer speaks of the object's class alone. Both outputs are written either way, and true
// does not promise that they are non-nil, which is why TDOMObj_SetNodePix tests each of them
// again.
tova_bool TDOMObj_GetBindAndBindPix(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                    TDOMBindEntry** out_entry)
{
    const bool bound = OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_PROTOTYPE);
    *out_bind = bound ? TDOMObj_GetBind(engine, object) : nullptr;
    *out_entry = bound ? TDOMObj_GetBindPix(engine, object) : nullptr;
    return bound ? tova_true : tova_false;
}

tova_bool TDOMObj_GetBindAndInterface(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                      int32_t* out_interface)
{
    const bool bound = OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_PROTOTYPE);
    *out_bind = bound ? TDOMObj_GetBind(engine, object) : nullptr;
    *out_interface = bound ? TDOMObj_GetInterface(engine, object) : -1;
    return bound ? tova_true : tova_false;
}

void TDOMObj_SetNodePix(TJSClass* engine, TJSObject object, tova_pix item)
{
    TDOMBind* bind = nullptr;
    TDOMBindEntry* entry = nullptr;
    if (!TDOMObj_GetBindAndBindPix(engine, object, &bind, &entry) || !bind || !entry ||
        entry->fKey.fType != TOVA_DOM_BIND_TYPE_NODE) {
        TOVA_ASSERT_MSG(tova_false, "the object is a node object");
        return;
    }
    // The item is a key word: the entry moves to the bucket of its new key.
    TDOMBind_RemoveEntryFromHash(bind, entry);
    // The key changes between the two chain steps: the entry leaves its chain while the key still
    // names the old item, and ChainOf picks the new chain from the changed key. Changed any
    // earlier, the entry would be taken out under a key it was not filed by.
    entry->fKey.fWords[0] = uintptr_t(item);
    // A reference to the head of the chain, so that storing through it puts the entry in front of
    // those already there.
    TDOMBindEntry*& head = *TDOMBind_ChainOf(bind, &entry->fKey);
    entry->fLink = head;
    head = entry;
}

tova_bool TDOMObj_GetDocumentAndItem(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                     tova_pix* out_item)
{
    *out_document = TDOMObj_GetDocument(engine, object);
    *out_item = *out_document ? TDOMObj_GetItem(engine, object) : tova_pix_nil;
    // True means that there is a document; the item may still be nil, and callers that need one
    // test it themselves.
    return *out_document ? tova_true : tova_false;
}

TNetDoc* TDOMObj_GetDocument(TJSClass* engine, TJSObject object)
{
    // Narrower than the range the binding accessors take: a prototype object has a binding but
    // gives no document here.
    if (!OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_OBJECT))
        return nullptr;
    return TDOMBind_DocumentOfWindow(TDOMBindClass_OfEngine(engine), TDOMObj_GetWindowPix(engine, object));
}

tova_bool TDOMObj_GetDocumentItemAndBase(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                         tova_pix* out_item)
{
    // The class test stands first so that the interface is read only from an object of the right
    // class.
    if (OfClasses(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_OBJECT) &&
        IsKind(engine, object, TOVA_DOM1_IF_NODE))
        return TDOMObj_GetDocumentAndItem(engine, object, out_document, out_item);
    *out_document = nullptr;
    *out_item = tova_pix_nil;
    return tova_false;
}

tova_bool TDOMObj_GetFirstAndLastItem(TJSClass* engine, TJSObject object, TNetDoc** out_document,
                                      tova_pix* out_first, tova_pix* out_last)
{
    tova_pix item = tova_pix_nil;
    *out_first = *out_last = tova_pix_nil;
    // An attribute node, or a node without an item, fails after the document has been written, so
    // a caller must go by the answer and not by a non-nil document.
    if (!TDOMObj_GetDocumentItemAndBase(engine, object, out_document, &item) || !item ||
        IsKind(engine, object, TOVA_DOM1_IF_ATTR))
        return tova_false;
    // A fragment with children A, B and C gives A and C, and one with the single child A gives A
    // twice. An empty fragment still answers true, so the first item has to be tested before use.
    if (IsKind(engine, object, TOVA_DOM1_IF_DOCUMENTFRAGMENT)) {
        TTree* tree = &(*out_document)->fOutline.fTree;
        *out_first = TTree_FirstChild(tree, item);
        *out_last = TTree_LastChild(tree, item);
    } else {
        *out_first = *out_last = item;
    }
    return tova_true;
}

// Without a pane, a current document, an item or a depot the answer is 0 with both outputs nil, so
// callers test the depot as well as the answer. While the document is still being read, a nil form
// may only mean that it is too early, and two separate tests below decide whether to wait.
int32_t TDOMObj_GetForm(TJSThread* thread, TJSObject object, TPageDepot** out_depot, tova_pix* out_form)
{
    *out_depot = nullptr;
    *out_form = tova_pix_nil;
    TBrowserPane* pane = TDOMObj_GetPane(thread->fClass, object);
    const tova_pix item = TDOMObj_GetItem(thread->fClass, object);
    TNetDoc* doc = pane && pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!doc || !item || !depot)
        return 0;
    // The depot is not handed out yet: this -2 leaves both outputs nil.
    if (TNetDoc_State(doc) == TOVA_NETDOC_STATE_MORE && !TNetDoc_MustParserWaitFor(doc, thread)) {
        TDOMBind_BreakForParser(thread);
        return -2;
    }
    *out_depot = depot;
    TPageOutline* outline = &doc->fOutline;
    if (item == TPageOutline_Root(outline))
        *out_form = TPageDepot_DefaultForm(depot);
    else
        *out_form = tova_pix(THTMLPageMaker_ElementWord(&pane->fParts->fPageMaker, item,
                                                        TOVA_HTML_WORD(uFormElement.fPageForm)));
    // A script the parser waits for may run before the page maker has met
    // the form above it: the statement waits and runs again once it has,
    // as it does for a control not made yet.
    if (!*out_form && TNetDoc_State(doc) == TOVA_NETDOC_STATE_MORE && TDOMList_IsElementNamed(outline, item, "form") &&
        TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), item)) {
        // Only a form element in the live tree gets here. A detached one, or any element of a
        // finished document, answers 0 with a nil form at once, since no form would come for it.
        // The depot is already set on this -2, unlike the earlier one.
        TJSThread_RequestBreak(thread);
        return -2;
    }
    return 0;
}
