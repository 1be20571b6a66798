// DOM bindings: documents of no pane.
#include "tova/libwww/dom/tova_dom_detached.h"

#include "script/tjs_interp.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Bounded so that a document that never finishes cannot hold the script.
constexpr int32_t kStepsPerCall = 64;

// Called by TDOMDetached_Drop and also set as the entry's fRelease routine; the fields are cleared
// on the way, so a second run finds nothing left to free.
void ReleaseWindow(TDOMWindowEntry* window)
{
    if (TNetDoc* doc = window->fOwnDocument) {
        TNetDoc_Tidy(doc);
        TNetDoc_Release(doc);
    }
    window->fOwnDocument = nullptr;
    window->fDocument = nullptr;
    // Only once the document no longer reads it.
    if (TContent* content = window->fOwnContent) {
        window->fOwnContent = nullptr;
        TContent_Delete(content);
    }
}

bool IsElement(TPageOutline* outline, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

}  // namespace

// The window comes back with its document constructed but fDocument still nil; TDOMDetached_Start
// sets that.
TDOMWindowEntry* TDOMDetached_Make(TDOMBindClass* klass, TBrowserPane* pane, TDOMBind* bind)
{
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    TNetDocClass* docs = TBrowser_NetDocClass(browser);
    if (!docs || !TBrowser_DetachedDocumentHandler(browser))
        return nullptr;
    // Not from the class's reserved records: those are the panes'.
    auto* doc = static_cast<TNetDoc*>(tova_std_memory_alloc(int32_t(sizeof(TNetDoc))));
    if (!doc)
        return nullptr;
    doc->fFlag = TOVA_NETDOC_USED | TOVA_NETDOC_ALLOCATED;
    TNetDoc_Construct(doc, docs, nullptr);
    TDOMWindowEntry* window = TDOMBind_CreateWindowEntry(klass, pane);
    if (!window) {
        // No entry exists yet to own the document, so it is released here.
        TNetDoc_Release(doc);
        return nullptr;
    }
    window->fFlags = TOVA_DOM_WINDOW_DISCARDED;
    window->fBind = bind;
    window->fOwnDocument = doc;
    window->fRelease = ReleaseWindow;
    return window;
}

// A window starts at most once, since a set fDocument is refused. The field is set only after
// TNetDoc_Initialize succeeds, so after a failure TDOMDetached_Step and TDOMDetached_Root still
// find no document, while fOwnDocument keeps it for the release.
bool TDOMDetached_Start(TDOMWindowEntry* window, TContent* content)
{
    TNetDoc* doc = window ? window->fOwnDocument : nullptr;
    if (!doc || !content || window->fDocument)
        return false;
    const TContentHandler* handler = TBrowser_DetachedDocumentHandler(TBrowserPane_Browser(window->fPane));
    if (!TNetDoc_Initialize(doc, content, handler))
        return false;
    window->fDocument = doc;
    return true;
}

bool TDOMDetached_StartWithText(TDOMWindowEntry* window, int32_t mime_type, int32_t charset, const char* text,
                                int32_t length)
{
    const TURLString url = FixedString_NewCS("about:blank");
    TContent* content = nullptr;
    const bool made = url && Content_NewForWriting(nullptr, url, mime_type, charset, TOVA_CONTENT_BY_PROGRAM,
                                                   &content) == TOVA_E_OK && content;
    if (url)
        TFixedString_AddRefCount(url, -1);
    if (!made)
        return false;
    // Stored before anything is written, so that after a failure below ReleaseWindow deletes the
    // content when the caller drops the window.
    window->fOwnContent = content;
    // Empty text is no error: the write is skipped and the content is still ended. All the text is
    // in place before the document is started on it.
    if (length > 0 && !TContent_WriteData(content, text, length))
        return false;
    TContent_EndWrite(content);
    return TDOMDetached_Start(window, content);
}

TDOMWindowEntry* TDOMDetached_FromText(TDOMBindClass* klass, TBrowserPane* pane, TDOMBind* bind, int32_t mime_type,
                                       int32_t charset, const char* text, int32_t length)
{
    TDOMWindowEntry* window = TDOMDetached_Make(klass, pane, bind);
    if (window && !TDOMDetached_StartWithText(window, mime_type, charset, text, length)) {
        TDOMDetached_Drop(klass, window);
        return nullptr;
    }
    return window;
}

// Gives 1 when the document is done, -1 when it failed, was never started or is invalid, and 0
// when it should be called again. Zero comes both from a waiting document and from 64 steps used
// up.
int32_t TDOMDetached_Step(TDOMWindowEntry* window)
{
    TNetDoc* doc = window ? window->fDocument : nullptr;
    if (!doc || (window->fFlags & TOVA_DOM_WINDOW_INVALID))
        return -1;
    for (int32_t step = 0; step < kStepsPerCall; ++step) {
        const uint32_t state = TNetDoc_Progress(doc, nullptr);
        if (state == TOVA_NETDOC_STATE_DONE)
            return 1;
        if (state == TOVA_NETDOC_STATE_FAILED)
            return -1;
        if (state == TOVA_NETDOC_STATE_WAITING)
            return 0;
    }
    return 0;
}

void TDOMDetached_Drop(TDOMBindClass* klass, TDOMWindowEntry* window)
{
    if (!window)
        return;
    // Objects of its nodes may outlive the request: they find the entry
    // invalid and the tree gone, never a freed one.
    window->fFlags |= TOVA_DOM_WINDOW_INVALID;
    // The document goes now and not with the entry's last reference, which may be held for longer.
    ReleaseWindow(window);
    TDOMBind_WindowEntryReference(klass, window, -1);
}

// Nil until the outline is parsed, and also for a parsed document with no element directly under
// its root: a lone comment gives nil, a comment followed by an element gives the root.
tova_pix TDOMDetached_Root(TDOMWindowEntry* window)
{
    TNetDoc* doc = window && !(window->fFlags & TOVA_DOM_WINDOW_INVALID) ? window->fDocument : nullptr;
    if (!doc || !(doc->fOutline.fFlag & TOVA_OUTLINE_PARSED))
        return tova_pix_nil;
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix at = root ? TTree_FirstChild(&outline->fTree, root) : tova_pix_nil; at;
         at = TTree_Next(&outline->fTree, at))
        if (IsElement(outline, at))
            return root;
    return tova_pix_nil;
}

// Null with a true result means there is no usable tree; false is left for a node object that
// could not be made. A non-nil root also proves that fDocument is set, which is why it is used
// unchecked below.
bool TDOMDetached_DocumentValue(TDOMWindowEntry* window, TJSThread* thread, TJSValue* out)
{
    const tova_pix root = TDOMDetached_Root(window);
    if (!root || !window->fBind) {
        TJSValue_SetNull(out);
        return true;
    }
    // Scripts may read the tree only once it is whole.
    window->fDocument->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    // Kept as the pane's own document node is, so that parentNode finds it.
    return TDOMBind_CreateNodeObj(window->fBind->fClass, thread, window, root, tova_true, -1, out) != 0;
}
