// DOM bindings: the document's stream methods and createEvent.
#include "tova/libwww/dom/tova_dom_stream.h"

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// The browser's script option that lets document.open() take its type.
constexpr uint32_t kScriptOptionOpenTakesType = 0x4;

// The document a stream method works on and the running script's record
// when that script writes into it (else nil: the text goes after what the
// parser has). A document node works on its own window's document; the
// window's stand-in, which is no node, on the one its script writes to.
// Another window's stand-in stands for a page not yet ready for scripts: it
// has no document to give, and writing into the caller's would put the text
// in the wrong page. False, with the refused-operation error raised, without
// a document.
bool StreamOf(TJSThread* thr, TJSValue* self, void** out_script, TNetDoc** out_doc)
{
    TPageScriptContext* context = TDOMBind_PageScriptContext(thr);
    TPageThread* page = context ? TPageDepot_FindPageThread(context, thr) : nullptr;
    TNetDoc* written = TDOMBind_WrittenDocument(context, page);
    TNetDoc* doc = written;
    const TJSObject obj = TDOMObj_Self(self);
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    // A document whose page went while a call on it waited has nothing to write to.
    if (obj && TJSObject_Class(thr->fClass, obj) == &kTDOMDetachedClass)
        doc = nullptr;
    else if (obj && TDOMObj_IsValidDOMObj(thr->fClass, obj)) {
        TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, obj);
        // The script's own window keeps the document its script element
        // writes to, which the window may not show yet.
        if (!bind || window != bind->fSelfWindowPix)
            doc = window ? TDOMBind_DocumentOfWindow(nullptr, window) : nullptr;
    } else if (obj && !TDOMBind_IsOwnWindowOrDocument(thr, obj)) {
        doc = nullptr;
    }
    *out_script = page && doc == written ? page->fScriptThread : nullptr;
    *out_doc = doc;
    if (doc)
        return true;
    DOM_ThrowInhibitedError(thr);
    return false;
}

int32_t Write(TJSThread* thr, TJSValue* self, TJSRegArray* regs, bool newline)
{
    if (!TDOM1_MethodBegin(thr, self, newline ? "writeln()" : "write()", 1))
        return TDOM1_Undefined(thr);
    void* script;
    TNetDoc* doc;
    if (!StreamOf(thr, self, &script, &doc))
        return TJSBuiltin_Fail(thr);
    return TDOMBind_WriteToDocument(thr, doc, script, regs, newline);
}

// Resume slots of document.close: set once the stream is closed, and the
// content its pane then loads (only compared, never read: it may be gone).
enum : int32_t { kCloseDone = 0, kCloseContent = 1 };

// The pane of the running script's browser window that loads or shows the
// content; nil once none does (the load is over, or its pane went).
TBrowserPane* PaneWithContent(TJSThread* thr, const TContent* content)
{
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    TBrowserWindow* window = bind && bind->fSelfPane ? bind->fSelfPane->fWindow : nullptr;
    TBrowserPane* found = nullptr;
    if (window)
        TBrowserPane_EachDown(&window->fRootPane, [&found, content](TBrowserPane* pane) {
            if (!found && (pane->fNextContent == content || pane->fPageContent == content))
                found = pane;
        });
    return found;
}

}  // namespace

TNetDoc* TDOMBind_WrittenDocument(TPageScriptContext* context, const TPageThread* page)
{
    if (page && page->fNetDoc)
        return page->fNetDoc;
    TBrowserPane* pane = context ? context->fPane : nullptr;
    return pane && pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
}

// document.open(type): the document is opened for writing as HTML, or with
// the browser's script option as the type named (a name nobody registered
// opens as type -1).
int32_t DOM1_open(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOM1_MethodBegin(thr, self, "open()", 0);
    const TJSObject obj = TDOMObj_Self(self);
    const bool bound = obj && TDOMObj_IsValidDOMObj(thr->fClass, obj);
    if (!bound)
        return TDOM1_Undefined(thr);
    void* script;
    TNetDoc* doc;
    if (!StreamOf(thr, self, &script, &doc))
        return TJSBuiltin_Fail(thr);
    int32_t type = TOVA_MIMEID_TEXT_HTML;
    TBrowserPane* pane = TNetDoc_Pane(doc);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (browser && (browser->fScriptOptions & kScriptOptionOpenTakesType) && TJSThread_ArgCount(thr) > 0) {
        TDOMArgText name;
        if (!name.Read(thr, regs, 0, false))
            return TJSBuiltin_Pending(thr);
        type = MIMEInfo_IDFindByX(&browser->fMIMEInfo, name.fText, name.fLength, TOVA_MIMEFIND_NAME);
    }
    const int32_t err = TDOMBind_OpenDocument(thr, doc, script, type);
    if (err == TOVA_E_NOTSUPPORTED || err == TOVA_E_NOMEM)
        return -1;
    return TDOM1_Undefined(thr);
}

// document.write and writeln: the texts of the arguments, one after the
// other, go to the parser at the script's place. A script written there runs
// before this call returns, so the call waits for it.
int32_t DOM1_write(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs) { return Write(thr, self, regs, false); }
int32_t DOM1_writeln(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs) { return Write(thr, self, regs, true); }

// document.close: what a script wrote after the page was parsed becomes the
// page now, not after the write delay. A pane that loads what was written
// is waited for, and the call entered again after the wait does not close
// the stream a second time.
int32_t DOM1_close(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TBrowserPane* pane = nullptr;
    if (!TJSThread_FrameUserData(thr, kCloseDone)) {
        TDOM1_MethodBegin(thr, self, "close()", 0);
        void* script;
        TNetDoc* doc;
        if (!StreamOf(thr, self, &script, &doc))
            return TJSBuiltin_Fail(thr);
        TContent* loading = nullptr;
        const int32_t err = TDOMBind_CloseDocument(thr, doc, script, &loading);
        if (err == TOVA_E_NOMEM || err == TOVA_E_NOTSUPPORTED)
            return -1;
        if (!loading)
            return TDOM1_Undefined(thr);
        TJSThread_SetFrameUserData(thr, kCloseDone, 1);
        TJSThread_SetFrameUserData(thr, kCloseContent, uintptr_t(loading));
        pane = TNetDoc_Pane(doc);
    }
    // Entered again, the call looks for the pane by what it loads: the load
    // may have replaced the receiver's page, and its pane may be gone.
    const auto* content = reinterpret_cast<const TContent*>(TJSThread_FrameUserData(thr, kCloseContent));
    if (!pane)
        pane = PaneWithContent(thr, content);
    if (TDOMBind_WaitForPaneLoad(thr, pane, content) == TOVA_E_WOULDBLOCK)
        return 0;
    return TDOM1_Undefined(thr);
}

// document.createEvent: an event of the module's kind for the script to
// give a type with initEvent.
int32_t DOM1_createEvent(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    // Without an argument the module is "undefined", which no event has.
    TDOM1_MethodBegin(thr, self, "createEvent()", 0);
    TDOMArgText module;
    if (!module.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    int32_t kind = TPageDepot_EventKindOfModule(module.fText, module.fLength);
    // The BREK08-2nd handsets know the three plural module names only; any
    // other name gives an event that no initEvent can give a type.
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    const bool older = klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_EVENTS);
    if (older && (kind == TOVA_SCRIPTEVENT_KIND_NONE || kind == TOVA_SCRIPTEVENT_KIND_GENERIC ||
                  module.fText[module.fLength - 1] != 's'))
        kind = TOVA_SCRIPTEVENT_KIND_UNTYPED;
    if (kind == TOVA_SCRIPTEVENT_KIND_NONE) {
        DOM_ThrowDOMException(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
        return -1;
    }
    const TJSObject event = TPageDepot_ScriptMakeEventObject(thr, kind);
    if (!event)
        return TJSBuiltin_Fail(thr);
    return TJSBuiltin_AnswerObject(thr, event);
}
