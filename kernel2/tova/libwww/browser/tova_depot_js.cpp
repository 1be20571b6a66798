// The script engine's page procedures (see tova_depot_js.h).
#include "tova/libwww/browser/tova_depot_js.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "script/tjs_builtin.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_parse.h"
#include "script/tjs_scope.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_engine.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

// One record per browser serves both as a depot module and as the holder of the script engine.
// TDepotJS_NewClass makes it, and the slot procedures get back to it from the module pointer
// through ClassOf.
struct TDepotJSClass {
    TPageDepotModule fModule;  // first: the depot reaches the record through it
    TDOMScriptEngine fEngine;
};

namespace {

// The page's side of the engine: the DOM's page record first, so that its
// hooks reach the rest, then its browser fields and the binding.
// A URL script compiled on its state, its call not started: URL scripts
// start one at a time in the order they were met, since the engine runs
// every started state in each step.
struct TDepotJSPending {
    // Started by the compile but with no call on it yet. The entry does not end the thread:
    // whoever unlinks the entry either starts the call or flushes the thread.
    TJSThread* fThread;
    TJSObject fCode;  // one lock
    TDepotJSPending* fNext;
};
// Lives from Activate to TidyState, with its address in the module state's fData[0]. The DOM sees
// only fPane, and PageOf casts that pointer back to the whole record.
struct TDepotJSPage {
    TDOMPane fPane;
    TDOMPaneBrowser fBrowser;
    TDOMPageScriptEngine fBinding;
    // Nil when the page was activated without a pane; FindScriptEvent then finds no event.
    TPageDepot* fDepot;
    TDepotJSPending* fPending;  // oldest first
    // Only compared and tested here, never followed. EndScheme clears it, which lets the next
    // waiting script start.
    TJSThread* fRunningScheme;  // started and not ended yet, nil none
    char* fURL;                 // the page's URL the DOM's origin rules read, nil none
};
static_assert(offsetof(TDepotJSPage, fPane) == 0, "the DOM's page record opens the page's record");

TDepotJSClass* ClassOf(TPageDepotModule* module) { return reinterpret_cast<TDepotJSClass*>(module); }
TDepotJSPage* PageOf(TPageDepotModuleState* state)
{
    // fData[0] is 0 again after TidyState, so the procedures that start from a state must expect a
    // nil page and answer with their empty result.
    return state ? reinterpret_cast<TDepotJSPage*>(state->fData[0]) : nullptr;
}
TDepotJSPage* PageOf(TDOMPane* pane) { return reinterpret_cast<TDepotJSPage*>(pane); }

// ---- Slots 64 to 70: the engine instance and a page's binding ---------------------------------
tova_bool Attach(TPageDepotModule* module, intptr_t, intptr_t, intptr_t)
{
    return TDOMBind_ClassInitialize(&ClassOf(module)->fEngine, nullptr, nullptr);
}
tova_bool UserAgent(TPageDepotModule* module, const char* text)
{
    return TDOMBind_ClassSetFixedText(&ClassOf(module)->fEngine, text);
}
tova_bool Text1(TPageDepotModule* module, const char* text)
{
    return TDOMBind_ClassSetText1(&ClassOf(module)->fEngine, text);
}
tova_bool Text2(TPageDepotModule* module, const char* text)
{
    return TDOMBind_ClassSetText2(&ClassOf(module)->fEngine, text);
}
void Finalize(TPageDepotModule* module) { TDOMBind_ClassFinalize(&ClassOf(module)->fEngine); }

void PaneNotice(TPageDepotModule* module, TBrowserPane* pane, int32_t flag)
{
    // The page is read from the pane's first module state, so this module's state has to be the
    // one at index 0. A state that was not activated has no page to invalidate.
    TPageDepotModuleState* state = pane ? &pane->fPageDepot.fModuleStates[0] : nullptr;
    if (TDepotJSPage* page = state && state->fActivated ? PageOf(state) : nullptr)
        TDOMBind_ClassInvalidatePane(&ClassOf(module)->fEngine.fClass, &page->fPane, flag);
}

// The DOM asks which queued event a running state belongs to.
tova_bool FindScriptEvent(TDOMPane* pane, TJSThread* state, uint32_t type_mask, int32_t* out_type,
                          TDOMPageScriptWords* out_script)
{
    // The depot looks events up by the thread's address, the same number CompileScheme and
    // CompileHandler handed out as the script's code.
    TPageDepot* depot = PageOf(pane)->fDepot;
    TPageScript script;
    if (!depot || !TPageDepot_FindScriptEvent(depot, reinterpret_cast<intptr_t>(state), type_mask, out_type,
                                    &script))
        return tova_false;
    *out_script = TDOMPageScriptWords{script.fType, 0, 0};
    // The request words are read from uScheme only for a URL script; for other script types they
    // stay 0.
    if (script.fType == TOVA_PAGESCRIPT_SCHEME) {
        out_script->fNoRequest = script.uScheme.fNoRequest;
        out_script->fRequestWord = uint32_t(script.uScheme.fRequestWord);
    }
    return tova_true;
}

// Takes the thread's entry off the list (nil when it has none).
TDepotJSPending* TakePending(TDepotJSPage* page, const TJSThread* thread)
{
    // Walking the links instead of the entries lets the first entry and a later one be unlinked by
    // the same assignment. The entry then belongs to the caller, who must pass it to DropPending.
    for (TDepotJSPending** link = &page->fPending; *link; link = &(*link)->fNext)
        if ((*link)->fThread == thread) {
            TDepotJSPending* entry = *link;
            *link = entry->fNext;
            return entry;
        }
    return nullptr;
}
void DropPending(TDepotJSPage* page, TDepotJSPending* entry)
{
    // Gives back the lock CompileScheme's compile left on the code. The thread is untouched, so a
    // caller that needs it afterwards must copy it out of the entry first.
    TJSObject_AddGCLock(page->fBinding.fOwner->fEngine, entry->fCode, -1);
    tova_std_memory_free(entry);
}

// Also the way out of a failed Activate, so it can meet a page whose URL or binding was not made
// yet; the value-initialized record has an empty pending list then.
void DeletePage(TDepotJSPage* page)
{
    // Scripts that never started are ended here while the binding still exists, since both the
    // lock and the flush go through it.
    while (TDepotJSPending* entry = page->fPending) {
        page->fPending = entry->fNext;
        TJSThread* thread = entry->fThread;
        DropPending(page, entry);
        TDOMBind_PageEngineFlush(&page->fBinding, thread);
    }
    // The binding goes before the browser fields and the URL text because its pane record points
    // at both.
    TDOMBind_PageEngineDelete(&page->fBinding);
    TDOMPaneBrowser_Finalize(&page->fBrowser);
    if (page->fURL)
        tova_std_memory_free(page->fURL);
    page->~TDepotJSPage();
    tova_std_memory_free(page);
}

tova_bool Activate(TPageDepotModuleState* state, void* doc_tree, intptr_t, TBrowserPane* pane)
{
    TDepotJSClass* cls = ClassOf(state->fModule);
    // The memory comes from the depot's allocator and the object is built in place, which is why
    // DeletePage calls the destructor itself before freeing.
    void* memory = tova_std_memory_alloc(int32_t(sizeof(TDepotJSPage)));
    if (!memory)
        return tova_false;
    auto* page = new (memory) TDepotJSPage{};
    page->fDepot = pane ? &pane->fPageDepot : nullptr;
    page->fPane.fOutline = static_cast<TPageOutline*>(doc_tree);
    if (const TFixedString url = pane && pane->fContent ? TContent_URL(pane->fContent) : TFixedString{}) {
        const int32_t length = TFixedString_Length(url);
        // One byte more than the URL for the terminator: a URL of 20 characters takes 21 bytes and
        // gets its zero at index 20. A page without a pane, content or URL keeps fURL nil.
        page->fURL = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!page->fURL) {
            DeletePage(page);
            return tova_false;
        }
        tova_format_fixed_string(page->fURL, url);
        page->fURL[length] = '\0';
        page->fPane.fURL = page->fURL;
    }
    // The pane is filled in completely, hook included, before the binding is made on it.
    page->fPane.fBrowser = &page->fBrowser;
    page->fBrowser.fFindScriptEvent = FindScriptEvent;
    if (!TDOMBind_PageEngineNew(&page->fBinding, &cls->fEngine, &page->fPane)) {
        DeletePage(page);
        return tova_false;
    }
    // Stored only after every step has succeeded, so a failed activation never leaves the state
    // pointing at a deleted page.
    state->fData[0] = reinterpret_cast<intptr_t>(page);
    return tova_true;
}

// ---- Slots 71 to 81 -------------------------------------------------------------------------
TDOMPageScriptEngine* BindingOf(TPageDepotModuleState* state)
{
    TDepotJSPage* page = PageOf(state);
    return page ? &page->fBinding : nullptr;
}
TJSThread* ThreadOf(intptr_t code) { return reinterpret_cast<TJSThread*>(code); }

// Compiles a URL script and queues it without running it. The thread's address is the code the
// depot later passes to IsRunnable and EndScheme; 0 means nothing was queued.
intptr_t CompileScheme(TPageDepotModuleState* state, const char* text, int32_t length, intptr_t, const intptr_t*)
{
    TDepotJSPage* page = PageOf(state);
    if (!page || !text)
        return 0;
    TJSObject code = 0;
    TJSThread* thread = TDOMBind_PageEngineCompile(&page->fBinding, text, length, &code);
    if (!thread)
        return 0;
    auto* entry = static_cast<TDepotJSPending*>(tova_std_memory_alloc(int32_t(sizeof(TDepotJSPending))));
    if (!entry) {
        // Without a list entry nothing would remember the lock or the thread, so both are given up
        // before reporting failure.
        TJSObject_AddGCLock(page->fBinding.fOwner->fEngine, code, -1);
        TDOMBind_PageEngineFlush(&page->fBinding, thread);
        return 0;
    }
    *entry = TDepotJSPending{thread, code, nullptr};
    // Appending at the end keeps the list oldest first, the order StartNextScheme relies on when
    // it takes the head.
    TDepotJSPending** link = &page->fPending;
    while (*link)
        link = &(*link)->fNext;
    *link = entry;
    return reinterpret_cast<intptr_t>(thread);
}

// The oldest URL script starts once the one before it has ended.
void StartNextScheme(TDepotJSPage* page)
{
    // With scripts A and B queued, the first step starts A. B stays in the list through later
    // steps until EndScheme has cleared A from fRunningScheme, and the step after that starts B.
    if (page->fRunningScheme || !page->fPending)
        return;
    TDepotJSPending* entry = page->fPending;
    page->fPending = entry->fNext;
    TJSThread* thread = entry->fThread;
    // A call that cannot start leaves its state ready: it is not runnable and ends.
    (void)TJSThread_CallFunction(thread, 0, entry->fCode);
    // The code's lock is dropped only after the call was set up, so the code cannot be collected
    // in between. This also frees the entry, hence the copy of the thread above.
    DropPending(page, entry);
    // Set even when the call could not start, so the next script still waits for the depot to end
    // this one.
    page->fRunningScheme = thread;
}

int32_t Progress(TPageDepotModuleState* state, int32_t)
{
    TDepotJSPage* page = PageOf(state);
    if (!page)
        return TOVA_DEPOT_NO_WAIT;
    // Must come before the engine's step, so that a script whose turn has come already runs in
    // this step.
    StartNextScheme(page);
    const int32_t delay = TDOMBind_PageEngineProgress(&page->fBinding, tova_false);
    // A URL script still waiting for its start wants the next step at once.
    return page->fPending ? 0 : delay;
}
int32_t Run(TPageScriptEngine* state) { return Progress(state, 0); }
void EndScheme(TPageScriptEngine* state, intptr_t code)
{
    TDepotJSPage* page = PageOf(state);
    if (!page)
        return;
    TJSThread* thread = ThreadOf(code);
    // A script may be ended before its turn came. It is then still in the list, and leaving it
    // there would let StartNextScheme call a flushed thread.
    if (TDepotJSPending* entry = TakePending(page, thread))
        DropPending(page, entry);
    if (page->fRunningScheme == thread)
        page->fRunningScheme = nullptr;
    TDOMBind_PageEngineFlush(&page->fBinding, thread);
}
void TidyState(TPageDepotModuleState* state)
{
    if (TDepotJSPage* page = PageOf(state))
        DeletePage(page);
    // With the word cleared, later calls on this state find no page instead of the deleted one.
    state->fData[0] = 0;
}

// The script object that stands for a document item (the document for the root).
TJSObject ItemObject(TDOMPageScriptEngine* binding, TJSThread* thread, tova_pix item)
{
    TDOMBind* bind = &binding->fDOMBind;
    const TJSObject global = TJSContext_GlobalObject(binding->fContext);
    // Nodes are made for the window of the page's global object; without a global object the
    // window is nil. A result of 0 is treated as failure by the callers.
    TDOMWindowRecord* window = global ? TDOMObj_GetWindowPix(thread->fClass, global) : nullptr;
    TDOMValue made;
    TJSValue_SetUndefined(&made);
    return TDOMBind_NewNodeObj(bind, thread, window, item, 0, -1, &made);
}

TPageOutline* OutlineOf(TDOMPageScriptEngine* binding) { return binding->fPane ? binding->fPane->fOutline : nullptr; }
tova_pix DocumentItem(TDOMPageScriptEngine* binding)
{
    TPageOutline* outline = OutlineOf(binding);
    return outline ? outline->fTree.fRootPix : tova_pix_nil;
}
tova_pix ElementOrDocument(TDOMPageScriptEngine* binding, uintptr_t element)
{
    // An element of 0 stands for the document, so handlers set on the document need no item of
    // their own.
    return element ? tova_pix(element) : DocumentItem(binding);
}

intptr_t TargetObject(TPageDepotModuleState* state, uintptr_t element)
{
    TDOMPageScriptEngine* binding = BindingOf(state);
    // Without its document a page has no object of any item.
    const tova_pix item = binding && OutlineOf(binding) ? ElementOrDocument(binding, element) : tova_pix_nil;
    if (!item)
        return 0;
    TJSClass* engine = binding->fOwner->fEngine;
    // Making a node object needs a started thread, so a short-lived one is made for this call
    // alone.
    TJSThread* thread = TJSThread_New(engine, binding->fContext);
    if (!thread)
        return 0;
    TJSObject object = TJSThread_Start(thread) ? ItemObject(binding, thread, item) : 0;
    // The depot holds its own lock, dropped by slot 76.
    if (object)
        TJSObject_AddGCLock(engine, object, 1);
    // The thread goes only after the depot's lock was added, since that lock is what keeps the
    // object once the thread no longer does.
    TJSThread_Finalize(thread);
    return intptr_t(object);
}
void ReleaseTargetObject(TPageDepotModuleState* state, intptr_t object)
{
    if (TDOMPageScriptEngine* binding = BindingOf(state))
        TDOMBind_PageEngineRelease(binding, TJSObject(object));
}

intptr_t CompileHandler(TPageDepotModuleState* state, const TPageScriptEvent* record, const char* text, int32_t length,
                        intptr_t function, tova_pix)
{
    TDOMPageScriptEngine* binding = BindingOf(state);
    int32_t line = 1;
    return binding ? reinterpret_cast<intptr_t>(
                         TDepotJS_CompileHandler(binding, record, text, length, &line, uintptr_t(function)))
                   : 0;
}
tova_bool EndHandler(TPageDepotModuleState* state, intptr_t code)
{
    TDOMPageScriptEngine* binding = BindingOf(state);
    return binding ? TDepotJS_EndHandler(binding, ThreadOf(code)) : tova_false;
}
tova_bool IsRunnable(TPageScriptEngine* state, intptr_t code)
{
    TDepotJSPage* page = PageOf(state);
    if (!page)
        return tova_false;
    // A waiting URL script has no call on its thread yet, so the thread's own activity would make
    // it look finished. It counts as runnable while it is queued, except on a frozen page.
    for (const TDepotJSPending* entry = page->fPending; entry; entry = entry->fNext)
        if (entry->fThread == ThreadOf(code))
            return (page->fPane.fFlags & TOVA_DOM_PANE_FROZEN) ? tova_false : tova_true;
    return TDepotJS_IsRunnable(&page->fBinding, ThreadOf(code));
}
void ReleaseListenerScript(TPageDepotModuleState* state, void* procedure)
{
    if (TDOMPageScriptEngine* binding = BindingOf(state))
        TDepotJS_ReleaseFunction(binding, reinterpret_cast<uintptr_t>(procedure));
}
void ReleaseFunction(TPageScriptEngine* state, intptr_t function)
{
    ReleaseListenerScript(state, reinterpret_cast<void*>(function));
}
void Reset(TPageDepotModuleState* state)
{
    if (TDOMPageScriptEngine* binding = BindingOf(state))
        TDepotJS_Tidy(binding);
}

// The one table of the class record's procedures, slots 64 to 81. The
// depot's pending item (slots 73 and 79 as the depot core calls them) is a
// tree item, never a code of this engine: URL script codes end through
// their script records.
const TPageDepotModuleProcs kProcedures = {
    Attach,        UserAgent,      Text1,     Text2,          Finalize,         PaneNotice,
    Activate,      CompileScheme,  Progress,  nullptr,        TidyState,        TargetObject,
    ReleaseTargetObject, CompileHandler, EndHandler, nullptr, ReleaseListenerScript, Reset,
};
// Only the number of slots is checked, not their order. UserAgent, Text1 and Text2 have the same
// signature, so swapping two of them would still compile and pass.
static_assert(sizeof kProcedures == TOVA_DEPOTJS_PROCEDURES * sizeof(void (*)()), "slots 64 to 81");

// Slots 71 to 81 as the depot's script records call them.
const TPageScriptClass kPageScripts = {
    CompileScheme, Run, EndScheme, TargetObject, ReleaseTargetObject, CompileHandler,
    EndHandler,    IsRunnable, ReleaseFunction, Reset,
};

}  // namespace

// ---- The class record -----------------------------------------------------------------------
void TDepotJS_InitClass(TDepotJSClass* cls, TBrowser* browser)
{
    TPageDepotModule_Initialize(&cls->fModule, reinterpret_cast<intptr_t>(browser), 0, &kProcedures);
    // This pointer is global, not per browser. Each class sets the same constant table, so making
    // several classes does not change it.
    gTova2PageScriptClass = &kPageScripts;
}

TPageDepotModule* TDepotJS_Module(TDepotJSClass* cls) { return &cls->fModule; }
TDOMScriptEngine* TDepotJS_Engine(TDepotJSClass* cls) { return &cls->fEngine; }

TDepotJSClass* TDepotJS_NewClass(TBrowser* browser)
{
    void* memory = tova_std_memory_alloc(int32_t(sizeof(TDepotJSClass)));
    if (!memory)
        return nullptr;
    auto* cls = new (memory) TDepotJSClass{};
    TDepotJS_InitClass(cls, browser);
    return cls;
}

void TDepotJS_DeleteClass(TDepotJSClass* cls)
{
    if (!cls)
        return;
    // Its engine goes even when no depot class lists it any more.
    TDOMBind_ClassFinalize(&cls->fEngine);
    cls->~TDepotJSClass();
    tova_std_memory_free(cls);
}

tova_bool TDepotJS_NewBrowserClass(TBrowser* browser)
{
    TDepotJSClass* cls = TDepotJS_NewClass(browser);
    if (!cls)
        return tova_false;
    // The browser gets the class only once the depot class lists it; when the listing fails the
    // record is deleted and fScriptClass is left as it was.
    if (!TPageDepotClass_AddModule(&browser->fDepotClass, &cls->fModule, 0, 0, 0)) {
        TDepotJS_DeleteClass(cls);
        return tova_false;
    }
    browser->fScriptClass = cls;
    return tova_true;
}

void TDepotJS_DeleteBrowserClass(TBrowser* browser)
{
    // A browser without a class passes nil, which TDepotJS_DeleteClass ignores, and clearing the
    // field lets this be called again.
    TDepotJS_DeleteClass(browser->fScriptClass);
    browser->fScriptClass = nullptr;
}

TDOMPageScriptEngine* TDepotJS_Binding(TPageScriptEngine* state) { return BindingOf(state); }

// ---- Handlers -------------------------------------------------------------------------------
namespace {

void TraceObject(TDOMPageScriptEngine* binding, const char* label, TJSObject object, tova_pix item)
{
    char line[64];
    // The longest line, with "this_obj" and two numbers of eight hex digits, has 43 characters and
    // fits; a longer label would be cut, not overrun the buffer.
    std::snprintf(line, sizeof line, "%s = %x, outline_pix = %x", label, unsigned(object), unsigned(item));
    TDOMBind_Trace(&binding->fOwner->fClass, line);
}

// Load and unload of the document are the window's: their handlers run with it as "this".
tova_bool UsesGlobalThis(intptr_t event_id)
{
    return event_id == TOVA_DOM_EVENT_LOAD || event_id == TOVA_DOM_EVENT_UNLOAD ? tova_true : tova_false;
}

// Decides how far the scope chain climbs: the root belongs to it, and so do HTML and anonymous
// elements. The first item that does not belong ends the climb, even if HTML elements lie above
// it.
bool ScopeMember(TPageOutline* outline, tova_pix item)
{
    const int32_t kind = TPageOutline_KindOf(outline, item);
    if (kind == TOVA_OUTLINE_TYPEID_ROOT)
        return true;
    if (kind != TOVA_OUTLINE_TYPEID_ELEMENT)
        return false;
    TOutlineElement element;
    // The element is copied out under the lock, so its name can be read after the item is
    // unlocked.
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    return element.fName.fLanguage == cTova_LangHTML || element.fName.fLanguage == cTova_LangAnonymous;
}

// this, the element's ancestors that belong to the chain, the global object.
TJSScope ScopeChain(TDOMPageScriptEngine* binding, TJSThread* thread, TJSObject self, tova_pix item, TJSObject global)
{
    TJSScope head = 0;
    TJSScope tail = 0;
    auto add = [&](TJSObject object) {
        // The first object makes the chain and later ones are hung on its tail, so names are
        // looked up in the order of the add calls. A failed append leaves head valid for the
        // release below.
        tail = head ? TJSScope_NewTail(tail, object) : TJSScope_New(object, 0);
        if (!head)
            head = tail;
        return tail != 0;
    };
    bool ok = true;
    if (self != global) {
        ok = add(self);
        TPageOutline* outline = OutlineOf(binding);
        // For an input in a div in a form, the chain is the input, the form, the form's ancestors
        // and the global object; the div is skipped. When self is the global object the chain is
        // that object alone.
        for (tova_pix p = outline ? TDepotJS_ScopeParent(outline, item) : tova_pix_nil;
             ok && p && ScopeMember(outline, p); p = TDepotJS_ScopeParent(outline, p)) {
            const TJSObject object = ItemObject(binding, thread, p);
            ok = object && add(object);
            if (ok)
                TraceObject(binding, "js_obj", object, p);
        }
    }
    ok = ok && add(global);
    if (ok) {
        char line[32];
        std::snprintf(line, sizeof line, "global_obj = %x", unsigned(global));
        TDOMBind_Trace(&binding->fOwner->fClass, line);
    }
    // A chain that broke off midway is released here, so the caller gets either a whole chain with
    // one reference to drop or 0.
    if (!ok && head) {
        TJSScope_AddRef(head, -1);
        head = 0;
    }
    return head;
}

// The event object of the handler's event (aimed at `target`), one lock the
// caller's; nil for an event the scripts have no type of.
TJSObject NewEventObject(TDOMPageScriptEngine* binding, TJSThread* thread, intptr_t event_id, TJSObject target,
                         bool* out_ok)
{
    *out_ok = true;
    // An unknown event is no failure: *out_ok stays true, and the handler runs with an undefined
    // argument and an undefined global "event".
    if (event_id < 0 || event_id >= TOVA_DOM_EVENT_TYPES)
        return 0;
    const TDOMEventType* type = &kTDOMEventTypes[event_id];
    TDOMPageEvent page_event{};
    page_event.fType = type;
    page_event.fFlags = type->fFlags;
    const uint32_t group = TDOMEvent_GroupOf(type->fName, int32_t(std::strlen(type->fName)));
    const TJSObject event = TDOMEvent_New(thread, group, &binding->fDOMBind);
    *out_ok = event && TDOMEvent_DefineBasic(thread, event, &page_event, target);
    // When filling in the event fails, its lock is dropped here. When the event could not be made
    // at all, the function returns 0 with *out_ok false.
    if (!*out_ok && event) {
        TJSObject_Unlock(thread->fClass, event, true);
        return 0;
    }
    return event;
}

bool SetGlobalEvent(TJSThread* thread, TJSObject global, TJSObject event)
{
    TJSValue value;
    if (event)
        TJSValue_SetObject(&value, thread->fClass, event);
    else
        TJSValue_SetUndefined(&value);
    // Passing 0 as the event sets the member to undefined, which is how the global is cleared
    // after a handler or a failed start.
    return TJSBuiltin_PutMember(thread, global, "event", &value, 0);
}

}  // namespace

tova_pix TDepotJS_ScopeParent(TPageOutline* outline, tova_pix item)
{
    if (TPageOutline_KindOf(outline, item) == TOVA_OUTLINE_TYPEID_ELEMENT) {
        switch (TOutlineItem_GetHTMLElementInfo(outline, item)->fToken.fID) {
        case TOVA_TOKEN_HTEL_button:
        case TOVA_TOKEN_HTEL_input:
        case TOVA_TOKEN_HTEL_select:
        case TOVA_TOKEN_HTEL_textarea:
            // A form control sees its form next, past whatever lies between them. A control
            // outside an open form falls through to its tree parent.
            if (const tova_pix form = TPageOutline_FindOpenForm(outline, item))
                return form;
            break;
        default: break;
        }
    }
    return TTree_Parent(&outline->fTree, item);
}

// Sets the handler up on a new thread but does not run it; the engine's steps do that, and
// TDepotJS_EndHandler ends it. Either text or an existing function is needed, and text wins when
// both are given.
TJSThread* TDepotJS_CompileHandler(TDOMPageScriptEngine* binding, const TPageScriptEvent* record, const char* text,
                                   int32_t length, int32_t* inout_line, uintptr_t function)
{
    if ((!text && !function) || !OutlineOf(binding))
        return nullptr;
    TJSClass* engine = binding->fOwner->fEngine;
    TJSThread* thread = TJSThread_New(engine, binding->fContext);
    if (!thread)
        return nullptr;
    thread->fName = "Event";
    const TJSObject global = TJSContext_GlobalObject(binding->fContext);
    const tova_pix document = DocumentItem(binding);
    const tova_pix item = ElementOrDocument(binding, record->fTargetItem);
    if (!TJSThread_Start(thread)) {
        TJSThread_Finalize(thread);
        return nullptr;
    }
    bool ok = global != 0;
    TJSObject self = 0;
    // On the document, load and unload get the global object as "this". Otherwise the target
    // object held by the depot is used, and a new object is made only when the record has none.
    if (ok && item == document && UsesGlobalThis(record->fEventWord))
        self = global;
    else if (ok && item)
        self = record->fTargetObject ? TJSObject(record->fTargetObject) : ItemObject(binding, thread, item);
    ok = ok && self;
    if (ok)
        TraceObject(binding, "this_obj", self, item);
    TJSObject code = 0;
    if (ok && text) {
        const TJSScope scope = ScopeChain(binding, thread, self, item, global);
        code = scope ? TJSFunction_Compile(thread, TOVA_JSGC_GEN_TEMPORARY, scope, text, length, *inout_line,
                                           JS_CODETYPE_DECLARATION)
                     : 0;
        // The chain was needed by this function only for the compile, so its reference is dropped
        // whether or not the compile succeeded.
        if (scope)
            TJSScope_AddRef(scope, -1);
        ok = code && JSParse_ParseParameters(thread, TJSFunction_Code(engine, code), "event", 5);
    } else if (ok) {
        code = TJSObject(function);
        // The function belongs to its listener. The extra lock balances the common release further
        // down, which would otherwise take the listener's own lock.
        TJSObject_AddGCLock(engine, code, 1);
    }
    TJSObject event = 0;
    if (ok)
        event = NewEventObject(binding, thread, record->fEventWord, self, &ok);
    TJSValue argument;
    TJSValue_SetUndefined(&argument);
    if (event)
        TJSValue_SetObject(&argument, engine, event);
    // The event reaches the handler in two ways, as the global "event" and as the only argument.
    // The global is set first, so it is in place when the code begins.
    ok = ok && SetGlobalEvent(thread, global, event) && TJSThread_CallFunction(thread, self, code, &argument, 1);
    // The global "event" and the call's frame keep both from here.
    if (event)
        TJSObject_AddGCLock(engine, event, -1);
    if (code)
        TJSObject_AddGCLock(engine, code, -1);
    if (!ok) {
        // What the failed start made goes with the thread.
        if (event && global)
            (void)SetGlobalEvent(thread, global, 0);
        TDOMBind_PageEngineFlush(binding, thread);
        return nullptr;
    }
    return thread;
}

// The answer is inverted: true means that the handler returned false. The thread is flushed in
// either case and must not be used afterwards.
tova_bool TDepotJS_EndHandler(TDOMPageScriptEngine* binding, TJSThread* thread)
{
    if (!thread)
        return tova_false;
    bool returned_false = false;
    if (TJSThread_IsReady(thread) && (thread->fCType == JS_C_NORMAL || thread->fCType == JS_C_RETURN)) {
        TJSValue answer;
        TJSThread_CompletionValue(thread, &answer);
        // Only the boolean false counts: "return false" gives true here, while "return 0" or no
        // return value gives false.
        returned_false = answer.fKind == JS_PRM_BOOL && answer.fWord1 == 0;
    }
    // A thread stopped midway is finished first, to be ready for the last put.
    if (!TJSThread_IsReady(thread)) {
        TJSThread_Finish(thread);
        (void)TJSThread_Start(thread);
    }
    // The global "event" is cleared before the flush because the put needs this thread; otherwise
    // later scripts would still see the old event.
    if (TJSThread_IsReady(thread))
        (void)SetGlobalEvent(thread, TJSContext_GlobalObject(binding->fContext), 0);
    TDOMBind_PageEngineFlush(binding, thread);
    return returned_false ? tova_true : tova_false;
}

tova_bool TDepotJS_IsRunnable(TDOMPageScriptEngine* binding, TJSThread* thread)
{
    // A frozen pane holds back all its scripts without ending them. A thread that ran out of
    // memory is not runnable even if it is still active.
    if (!thread || (binding->fPane && (binding->fPane->fFlags & TOVA_DOM_PANE_FROZEN)))
        return tova_false;
    return TJSThread_IsActive(thread) && thread->fCType != JS_C_MEMORYERROR ? tova_true : tova_false;
}

void TDepotJS_ReleaseFunction(TDOMPageScriptEngine* binding, uintptr_t function)
{
    if (function)
        TJSObject_AddGCLock(binding->fOwner->fEngine, TJSObject(function), -1);
}

void TDepotJS_Tidy(TDOMPageScriptEngine* binding)
{
    // Timers and dialogs hang on a bound context; a binding that has none has nothing to take
    // back.
    if (!binding->fContext || !binding->fBound)
        return;
    TDOMBind_RemoveTimers(&binding->fOwner->fClass, &binding->fDOMBind);
    TDOMBind_AbandonDialog(&binding->fDOMBind);
}

// ---- Editor preferences ---------------------------------------------------------------------
namespace {

// A compact-mode window's page whose document has no base URL places and
// shows every element in the flow.
bool FlowOnly(TPageEditor* editor)
{
    const TBrowserPane* pane = editor ? editor->fPane : nullptr;
    constexpr int32_t kCompactMode = 2;
    // All the conditions must hold, and a missing editor, pane, window or document means normal
    // layout.
    return pane && pane->fWindow && pane->fWindow->fBrowsingMode == kCompactMode && pane->fDocument &&
           !pane->fDocument->fBaseURL;
}

}  // namespace

void TPageEditorPref_Initialize(TPageEditorPref* pref)
{
    *pref = TPageEditorPref{};
    // Position and visibility are asked through these two procedures, so the editor can be given
    // values that differ from the page's style.
    pref->fPosition = TPageEditorPref_Position;
    pref->fVisibility = TPageEditorPref_Visibility;
    pref->fEditorMaxStayTimeFG = TOVA_EDITOR_DEFAULT_STAY_TIME;
    pref->fEditorMaxStayTimeBG = TOVA_EDITOR_DEFAULT_STAY_TIME;
}

int32_t TPageEditorPref_Position(const TPageEditorPref*, TPageEditor* editor, const TElementStyleView* style)
{
    // An element styled as absolute is reported as static on a flow-only page, so it takes its
    // place among its neighbours; elsewhere the style decides.
    return FlowOnly(editor) ? int32_t(TOVA_STYLE_ENUM_STATIC) : TElementStyle_Position(style);
}

int32_t TPageEditorPref_Visibility(const TPageEditorPref*, TPageEditor* editor, const TElementStyleView* style)
{
    // On a flow-only page an element styled as hidden is reported as visible.
    return FlowOnly(editor) ? int32_t(TOVA_STYLE_ENUM_VISIBLE) : TElementStyle_Visibility(style);
}

}  // namespace tova2
