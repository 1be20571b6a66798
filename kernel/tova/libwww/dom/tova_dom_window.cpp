// DOM bindings: the window global and its document.
#include "tova/libwww/dom/tova_dom_window.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_listener.h"
#include "tova/libwww/dom/tova_dom_location.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_progress.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/dom/tova_dom_stream.h"
#include "tova/libwww/dom/tova_dom_timer.h"
#include "tova/libwww/dom/tova_dom_xmlhttprequest.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// The document's "all" is there for scripts that use it, but a test of it
// finds nothing, so that such scripts take the standard path.
const TJSClassOps kAllClass = [] {
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "HTMLCollection";
    ops.fUndetectable = true;
    return ops;
}();

// A window that no binding serves, or whose page had no document tree for
// scripts when its engine came, has a stand-in document carrying the few
// methods its scripts may call; a bound window's document node is its
// interface's `document`. A bound window keeps its stand-in in its binding,
// not as a member of its own, which would hide the document node its
// interface gives once the page has its tree.
bool MakeStandInDocument(TJSThread* thr, TJSObject window, TDOMBind* bind)
{
    const TJSObject document = TDOMBind_NewPermanentObject(thr, nullptr);
    if (!document)
        return false;
    bool ok = TDOMBind_PutMethod(thr, document, "write", DOM1_write) &&
              TDOMBind_PutMethod(thr, document, "writeln", DOM1_writeln) &&
              TDOMBind_PutMethod(thr, document, "close", DOM1_close) &&
              TDOMBind_PutMethod(thr, document, "createEvent", DOM1_createEvent, 1) &&
              TDOMBind_PutMethod(thr, document, "createElement", TDOM1_DocumentCreateElement) &&
              TDOMBind_PutMethod(thr, document, "createTextNode", TDOM1_DocumentCreateTextNode) &&
              TDOMBind_PutMethod(thr, document, "getElementById", TDOM1_DocumentGetElementById) &&
              TDOMBind_PutMethod(thr, document, "getElementsByTagName", TDOM1_DocumentGetElementsByTagName) &&
              TDOMBind_PutListenerMethods(thr, document);
    // The stand-in's `all` holds nothing; a document node's lists its elements.
    const TJSObject all = ok ? TDOMBind_NewPermanentObject(thr, &kAllClass) : 0;
    ok = all && TDOMBind_PutMemberObject(thr, document, "all", all);
    if (all)
        TJSObject_AddGCLock(thr->fClass, all, -1);
    if (ok && bind) {
        bind->fStandInDocument = document;
        return true;
    }
    ok = ok && TDOMBind_PutMemberObject(thr, window, "document", document);
    TJSObject_AddGCLock(thr->fClass, document, -1);
    return ok;
}

}  // namespace

int32_t TDOMBind_DocumentObjectOfWindow(TDOMBindClass* klass, TJSThread* thr, TDOMWindowEntry* window, TJSValue* out)
{
    // The page the window shows now is about to go: the statement waits for
    // the next one. A pane under the script's own is not waited for, as its
    // load goes on only once the script lets its page's parser go on.
    TBrowserPane* pane = window && !(window->fFlags & TOVA_DOM_WINDOW_GONE) ? window->fPane : nullptr;
    if (pane && TDOMBind_PaneLoadPending(pane) && !TDOMBind_IsUnderOwnPane(thr, pane)) {
        // Another read of the same statement may have asked for the break already.
        if (!TJSThread_CheckBreakProgress(thr))
            TJSThread_RequestBreak(thr);
        return TOVA_E_WOULDBLOCK;
    }
    TNetDoc* doc = window ? TDOMBind_DocumentOfWindow(klass, window) : nullptr;
    if (!doc) {
        TJSValue_SetNull(out);
        return 1;
    }
    if (!(doc->fFlag & TOVA_NETDOC_DOM_TREE)) {
        DOM_ThrowDOMException(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
        return TOVA_E_NOTSUPPORTED;
    }
    return TDOMBind_CreateNodeObj(klass, thr, window, TPageOutline_Root(&doc->fOutline), tova_true,
                                  TOVA_DOM1_IF_HTMLDOCUMENT, out)
               ? 1
               : 0;
}

int32_t TDOMBind_WindowDocument(TDOMBindClass* klass, TJSThread* thr, TDOMWindowEntry* window, TJSValue* out)
{
    const TDOMBind* bind = window && !TDOMBind_DocumentOfWindow(klass, window) ? TDOMBind_BindingOfWindow(klass, window)
                                                                               : nullptr;
    if (bind && bind->fStandInDocument) {
        TJSValue_SetObject(out, thr->fClass, TJSObject(bind->fStandInDocument));
        return 1;
    }
    return TDOMBind_DocumentObjectOfWindow(klass, thr, window, out);
}

bool TDOMBind_IsOwnWindowOrDocument(TJSThread* thr, TJSObject object)
{
    const TJSObject global = TJSContext_GlobalObject(thr->fContext);
    if (!global || !object)
        return false;
    if (object == global)
        return true;
    // The stand-in stays its window's after the page has its tree.
    if (const TDOMBind* own = TDOMBind_OfThread(thr); own && own->fStandInDocument && object == own->fStandInDocument)
        return true;
    TJSValue document;
    if (!TJSObject_GetCS(thr, global, "document", &document))
        return false;
    const bool same = document.fKind == JS_PRM_OBJECT && TJSObject(document.fWord1) == object;
    TJSValue_Release(&document);
    return same;
}

bool TDOMBind_PutMemberObject(TJSThread* thr, TJSObject owner, const char* name, TJSObject object)
{
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, object);
    return TJSBuiltin_PutMember(thr, owner, name, &v, JS_ATTR_DONTDELETE);
}

bool TDOMBind_PutMethod(TJSThread* thr, TJSObject owner, const char* name, TJSNative routine, int32_t length)
{
    const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(strlen(name)), kTJSCategory_JS);
    if (!fixed)
        return false;
    const TJSObject method =
        TJSObject_NewNativeFunction(thr, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeFunctionClass, routine, length, fixed);
    TJSCore_FixedRelease(fixed);
    if (!method)
        return false;
    const bool ok = TDOMBind_PutMemberObject(thr, owner, name, method);
    TJSObject_AddGCLock(thr->fClass, method, -1);
    return ok;
}

// A plain object of the context, in the permanent generation, with one lock.
TJSObject TDOMBind_NewPermanentObject(TJSThread* thr, const TJSClassOps* ops)
{
    const TJSObject object = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (object && ops)
        TJSObject_SetClass(thr->fClass, object, ops);
    if (object)
        TJSObject_AddGCLock(thr->fClass, object, 1);
    return object;
}

tova_bool TDOMBind_OpenScriptContext(TPageScriptContext* context, TJSThread* setup)
{
    TJSContext* ctx = context->fJSContext;
    ctx->fHostData = reinterpret_cast<uintptr_t>(context);
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        context->fDOMBind = static_cast<TDOMBind*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMBind))));
    }
    if (!context->fDOMBind)
        return tova_false;
    TBrowserPane* pane = context->fPane;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    TDOMBindClass* klass = browser ? &browser->fScriptEngineClass.fBind : nullptr;
    if (klass)
        setup->fClass->fHostData = reinterpret_cast<uintptr_t>(klass);
    // The browser asks the bindings before it runs a javascript: URL.
    if (browser)
        browser->fPaneClass.fScriptURL = TDOMBind_JavascriptURLFilter;
    TDOM1_InstallModules(klass);
    const TContent* content = pane ? pane->fPageContent : nullptr;
    const TFixedString url = content ? TContent_URL(content) : tova_handle_nil;
    if (!TDOMBind_Initialize(context->fDOMBind, klass, setup->fClass, ctx, url, context)) {
        tova_std_memory_free(context->fDOMBind);
        context->fDOMBind = nullptr;
        return tova_false;
    }
    context->fDOMBind->fPane = pane;
    const TJSObject window = TJSGlobal_Create(ctx, setup);
    if (!window)
        return tova_false;
    // A bound window's attributes and methods are its interface's; one no
    // binding serves carries its methods itself.
    const bool bound = pane && klass;
    if (bound &&
        !TDOMBind_BindGlobalObject(context->fDOMBind, setup, window, pane, TDOMBind_WrittenDocument(context, nullptr)))
        return tova_false;
    if (bound ? !TDOMBind_DocumentOfWindow(klass, context->fDOMBind->fSelfWindowPix) &&
                    !MakeStandInDocument(setup, window, context->fDOMBind)
              : !MakeStandInDocument(setup, window, nullptr) || !TDOMBind_PutLocationAndHistory(setup, window) ||
                    !TDOMBind_PutWindowMethods(setup, window))
        return tova_false;
    TDOMBind_InstallDialogProcs(context->fDOMBind);
    return tova_true;
}

void TDOMBind_CloseScriptContext(TPageScriptContext* context)
{
    if (!context->fDOMBind)
        return;
    TDOMBindClass_RemoveTimers(context->fDOMBind->fClass, context->fDOMBind);
    TDOMBind_FinishAllProgressEntries(context->fDOMBind, -1);
    TDOMBind_StopPageEngine(context->fDOMBind);
    (void)TDOMBind_Finalize(context->fDOMBind);
    tova_std_memory_free(context->fDOMBind);
    context->fDOMBind = nullptr;
}

TPageScriptContext* TDOMBind_PageScriptContext(const TJSThread* thread)
{
    const TJSContext* ctx = thread ? thread->fContext : nullptr;
    auto* context = ctx ? reinterpret_cast<TPageScriptContext*>(ctx->fHostData) : nullptr;
    return context && context->fJSContext == ctx ? context : nullptr;
}
