// DOM bindings: the binding core: binding class, window entries, bindings and the entry table.
#include "tova/libwww/dom/tova_dom_bind.h"

#include <cstring>
#include <initializer_list>

#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_debug.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/dom/tova_dom_xmlhttprequest.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Every block comes back zeroed and counted under this module's memory tag; callers set only the
// fields that differ from zero, so a new window entry starts with no flags, binding or successor.
// Nil without memory; given back with tova_std_memory_free.
void* NewBlock(int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
    return tova_std_memory_zeroalloc(size);
}

// A binding may have no class, and a class no hook; either way the event is dropped silently, so
// callers need no test of their own.
void Event(TDOMBind* bind, int32_t code, uintptr_t first = 0, uintptr_t second = 0)
{
    if (bind->fClass && bind->fClass->fEventHook)
        bind->fClass->fEventHook(bind, code, first, second);
}

// The text goes through "%s" rather than as the format itself, so a percent sign in it is printed
// and not interpreted.
void Print(TDOMBind* bind, const char* text)
{
    if (bind->fClass && bind->fClass->fDebugPrint) {
        bind->fClass->fDebugPrint("%s", text);
        bind->fClass->fDebugPrint("\r\n");
    }
}

// Both ends of the range count, so the accessors below depend on the DOM class ids keeping their
// order. Object 0 belongs to no class.
bool IsDOMClass(TJSClass* engine, TJSObject object, int32_t first, int32_t last)
{
    const TJSClassOps* ops = object ? TJSObject_Class(engine, object) : nullptr;
    return ops && ops->fClassId >= first && ops->fClassId <= last;
}

int32_t ClassId(TJSClass* engine, TJSObject object)
{
    const TJSClassOps* ops = object ? TJSObject_Class(engine, object) : nullptr;
    return ops ? ops->fClassId : -1;
}

// Only the INVALID flag decides here: a window that is merely discarded still passes, and callers
// that must leave those out test that flag themselves.
bool WindowValid(const TDOMWindowEntry* window)
{
    return window && !(window->fFlags & TOVA_DOM_WINDOW_INVALID);
}

// The origin text of a document URL: scheme, "//", host and ":" port; for a
// URL without authority the URL up to the end of its path. Nil (and true)
// when it has neither scheme nor host; false when memory is short.
bool MakeOrigin(const URLSchemeInfo* schemes, const char* text, int32_t length, TFixedString* out)
{
    *out = tova_handle_nil;
    // The parsed parts are ranges into `text`, not copies, so the text must stay in place until
    // the origin string has been made.
    TURLStringParts p;
    URLSchemeInfo_ParseURL(schemes, text, length, &p, nullptr, nullptr, nullptr, nullptr);
    const TURLRange* r = p.fPart;
    if (r[TOVA_URLPART_SCHEME].fLength == 0 && r[TOVA_URLPART_HOST].fLength == 0)
        return true;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
    // The scheme is not empty here, since the host is and the test above has returned when both
    // are. The origin is one slice from the scheme's start to the path's end, which keeps whatever
    // stands between them and leaves out anything after the path.
    if (r[TOVA_URLPART_AUTHORITY].fLength == 0 && r[TOVA_URLPART_HOST].fLength == 0) {
        const TURLRange& path = r[TOVA_URLPART_PATH];
        const char* end = path.fText + path.fLength;
        *out = FixedString_NewSS(r[TOVA_URLPART_SCHEME].fText, int32_t(end - r[TOVA_URLPART_SCHEME].fText));
        return bool(*out);
    }
    char buffer[512];
    int32_t n = 0;
    const auto append = [&](const char* s, int32_t k) {
        // A piece that does not fit is not copied at all, and the && chains then skip the rest.
        // Exactly 512 bytes still fit, because the string is made from a length and needs no
        // terminator.
        if (n + k > int32_t(sizeof buffer))
            return false;
        std::memcpy(buffer + n, s, size_t(k));
        n += k;
        return true;
    };
    bool fits = append(r[TOVA_URLPART_SCHEME].fText, r[TOVA_URLPART_SCHEME].fLength) && append("//", 2) &&
                append(r[TOVA_URLPART_HOST].fText, r[TOVA_URLPART_HOST].fLength);
    // Only a port written in the URL is added; an URL without one gives an origin that ends with
    // the host.
    if (fits && r[TOVA_URLPART_PORT].fLength > 0)
        fits = append(":", 1) && append(r[TOVA_URLPART_PORT].fText, r[TOVA_URLPART_PORT].fLength);
    if (!fits)
        return true;  // a host past any real one's length has no origin to share
    *out = FixedString_NewSS(buffer, n);
    return bool(*out);
}

// The origin of a document URL, with whether it is about:blank.
bool AddressOrigin(TFixedString url, TFixedString* out, bool* blank)
{
    // The text pointer holds only while the handle is locked, so both the comparison and the
    // making of the origin come before the unlock. The comparison is exact: "about:blank#a" has 13
    // characters and does not count as blank. The origin is a new string that the caller has to
    // delete.
    const char* text = static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT;
    const int32_t length = TFixedString_Length(url);
    *blank = length == 11 && std::memcmp(text, "about:blank", 11) == 0;
    const bool made = MakeOrigin(nullptr, text, length, out);
    tova_std_handle_unlock(url);
    return made;
}

// A zero name is skipped and a released one is set to zero, so releasing the same field twice does
// nothing the second time. TDOMBind_ReleaseKey relies on this for keys whose strings have moved
// into an entry.
void ReleaseFixed(TJSFixed* name)
{
    if (*name)
        TJSCore_FixedRelease(*name);
    *name = 0;
}

void ReleaseString(TJSString* s)
{
    if (*s)
        TJSString_Release(*s, -1);
    *s = 0;
}

}  // namespace

// ---- Interface modules ------------------------------------------------------------------
tova_bool DOMNameTable_TestBit(const uint32_t* set, int32_t index)
{
    // The set packs 32 bits to a word: index 37 is word 1 (37 >> 5), bit 5 (37 & 31). The set
    // carries no length, so the caller must keep the index inside it.
    if (!set || index < 0)
        return tova_false;
    return tova_bool(set[index >> 5] & (1u << (index & 31)));
}

// An interface id holds a module number and an index within that module. A negative id, a missing
// class or a number past the installed modules gives nil, which the lookups below pass on; the
// index is left for them to check against the module's count.
const TDOMIfModule* DOMIF_Module(const TDOMBindClass* klass, int32_t interface_id)
{
    const int32_t number = DOMIF_GetModuleNum(interface_id);
    if (!klass || interface_id < 0 || number >= klass->fModules)
        return nullptr;
    return klass->fModule[number];
}

const TDOMIfInfo* DOMIF_Info(const TDOMBindClass* klass, int32_t interface_id)
{
    const TDOMIfModule* module = DOMIF_Module(klass, interface_id);
    const int32_t index = DOMIF_GetIndex(interface_id);
    return module && index < module->fInterfaceCount ? &module->fInfo[index] : nullptr;
}

const char* DOMIF_Name(const TDOMBindClass* klass, int32_t interface_id)
{
    const TDOMIfModule* module = DOMIF_Module(klass, interface_id);
    const int32_t index = DOMIF_GetIndex(interface_id);
    return module && index < module->fInterfaceCount ? module->fNames[index] : nullptr;
}

// Asks whether `b` is `a` or derives from it; the order matters, as it is a's set of derived
// interfaces that is searched for b's index. Interfaces of different modules are never related,
// and equal ids answer true without any lookup.
tova_bool DOMIF_IsKindOf(const TDOMBindClass* klass, int32_t b, int32_t a)
{
    if (a < 0 || b < 0 || DOMIF_GetModuleNum(a) != DOMIF_GetModuleNum(b))
        return tova_false;
    if (a == b)
        return tova_true;
    const TDOMIfModule* module = DOMIF_Module(klass, a);
    const TDOMIfInfo* info = DOMIF_Info(klass, a);
    return module && info && module->fIsMember(info->fDerived, DOMIF_GetIndex(b));
}

// An id that names no known interface gives 0, the same as a record whose node type is 0.
int32_t DOMBind_GetNodeType(const TDOMBindClass* klass, int32_t interface_id)
{
    const TDOMIfInfo* info = DOMIF_Info(klass, interface_id);
    return info ? info->fNodeType : 0;
}

// ---- The binding class ------------------------------------------------------------------
int32_t TDOMBindClass_Create(TDOMBindClass* klass, TBrowser* browser, int32_t modules,
                             const TDOMIfModule* const* module_records, uint32_t host_value, uint32_t host_value2,
                             TJSClass* engine)
{
    if (!TDOMBindClass_Initialize(klass, browser, nullptr))
        return 0;
    // The count is held between 0 and 4, so a caller passing 6 gets the first four records
    // installed. Only the pointers are kept: the module records must live as long as the class.
    klass->fModules = modules < 0 ? 0 : modules > 4 ? 4 : modules;
    for (int32_t i = 0; i < klass->fModules; ++i)
        klass->fModule[i] = module_records[i];
    klass->fHostValue = host_value;
    klass->fHostValue2 = host_value2;
    klass->fScriptEngineClass = engine;
    // This word is the way back from the script engine to the class, read by
    // TDOMBindClass_OfEngine, so nothing else may use the engine's host data meanwhile.
    if (engine)
        engine->fHostData = reinterpret_cast<uintptr_t>(klass);
    DOM_XMLHttpRequest_InstallClass(klass);
    return 1;
}

void TDOMBindClass_Destroy(TDOMBindClass* klass)
{
    // Windows and timers have to be gone before the class is: releasing a window entry later would
    // still walk this class's list.
    TOVA_ASSERT_MSG(klass->fWindowList == nullptr, "the window list is empty");
    TOVA_ASSERT_MSG(klass->fTimerList == nullptr, "the timer list is empty");
    // The word is cleared only while it still names this class; another class created over the
    // same engine may have put itself there since.
    if (klass->fScriptEngineClass && klass->fScriptEngineClass->fHostData == reinterpret_cast<uintptr_t>(klass))
        klass->fScriptEngineClass->fHostData = 0;
    TDOMBindClass_Finalize(klass);
}

TDOMBindClass* TDOMBindClass_OfEngine(TJSClass* engine)
{
    return engine ? reinterpret_cast<TDOMBindClass*>(engine->fHostData) : nullptr;
}

int32_t TDOMBindClass_SetNavigatorString(TDOMBindClass* klass, int32_t slot, const char* text)
{
    if (slot < 0 || slot > TOVA_DOM0_NAVIGATOR_LAST) {
        TOVA_ASSERT_MSG(tova_false, "a navigator slot");
        return 1;
    }
    // This slot takes a fixed string, the others an ordinary string handle, so the two kinds of id
    // must not be mixed. It also needs a text: nil is refused with 0.
    if (slot == TOVA_DOM0_NAVIGATOR_USER_AGENT) {
        if (!text)
            return 0;
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        const TFixedString fixed = FixedString_NewCS(text);
        if (!fixed)
            return 0;
        const tova_bool kept = TDOMBindClass_SetNavigatorValue(klass, slot, fixed.fId);
        (void)TFixedString_Delete(fixed);
        return kept ? 1 : 0;
    }
    // For these slots nil text is accepted and passes a zero handle on. An empty text is
    // different: it makes a string of length 0.
    TString copy{};
    if (text) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        copy = String_NewSS(text, int32_t(std::strlen(text)));
        if (!copy)
            return 0;
    }
    const tova_bool kept = TDOMBindClass_SetNavigatorValue(klass, slot, copy.fId);
    if (copy)
        tova_std_vhandle_free(copy);
    return kept ? 1 : 0;
}

void TDOMBindClass_InstallDebugHooks(TDOMBindClass* klass, TDOMBindDebugPrint print, TDOMBindEventHook hook)
{
    klass->fDebugPrint = print;
    klass->fEventHook = hook;
}

// Only reports to the event hook, with the object `self` names (0 when it is not an object) and
// the address of the text; no script error is raised here.
void TDOMBind_TooFewArguments(TDOMBind* bind, TJSValue* self, const char* text)
{
    if (bind)
        Event(bind, TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS,
              self && self->fKind == JS_PRM_OBJECT ? uintptr_t(uint32_t(self->fWord1)) : 0,
              reinterpret_cast<uintptr_t>(text));
}

// Entries are only marked, never freed here, because DOM objects may still hold references to
// them; each goes when its count reaches zero. The walk does not stop at the first match, as a
// pane can have several entries, older closed ones among them.
void TDOMBindClass_ClosePaneWindows(TDOMBindClass* klass, TBrowserPane* pane, tova_bool gone)
{
    for (TDOMWindowEntry* window = klass->fWindowList; window; window = window->fNext) {
        if (window->fPane != pane)
            continue;
        // The dump has to come before the flag is set, and the test keeps a second call for the
        // same pane from dumping again.
        if (window->fBind && !(window->fFlags & TOVA_DOM_WINDOW_INVALID))
            TDOMBind_DumpBindingTable(window->fBind);
        window->fFlags |= TOVA_DOM_WINDOW_INVALID;
        // GONE goes further than INVALID: TDOMObj_GetPane then stops handing out the pane pointer,
        // and redirect objects stop being valid too.
        if (gone)
            window->fFlags |= TOVA_DOM_WINDOW_GONE;
    }
}

namespace {

// A window still open that a binding serves for the document.
TDOMBind* OpenBindingOf(const TDOMWindowEntry* window, const TNetDoc* document)
{
    if (window->fDocument != document || (window->fFlags & (TOVA_DOM_WINDOW_INVALID | TOVA_DOM_WINDOW_DISCARDED)))
        return nullptr;
    return window->fBind;
}

}  // namespace

// Looks through every open window on the document and, in each binding, tries the writable object
// before the read-only one. Nothing is created: 0 means no script has an object for the item yet,
// and the flag is then 1, otherwise 0.
TJSObject TDOMBindClass_FindNodeObject(TDOMBindClass* klass, TNetDoc* document, tova_pix item, int32_t* out_flag)
{
    TJSObject found = 0;
    for (TDOMWindowEntry* window = klass->fWindowList; window && !found; window = window->fNext) {
        if (TDOMBind* bind = OpenBindingOf(window, document))
            for (const tova_bool readonly : {tova_false, tova_true})
                if (!found)
                    found = TDOMBind_FindNodeEntry(bind, item, window, readonly);
    }
    if (out_flag)
        *out_flag = found ? 0 : 1;
    return found;
}

// Discarded windows are included here, unlike in TDOMBindClass_FindNodeObject: only an invalid
// window, or one without a binding, is passed over.
void TDOMBindClass_OutlineWillChange(TDOMBindClass* klass, TNetDoc* document, tova_pix item, tova_pix second)
{
    // A repeated item is dropped so that the lists are not checked twice for the same change.
    if (second == item)
        second = tova_pix_nil;
    // A document of no pane (a response's, a parsed text's) has lists of its
    // own, which go stale as a pane's would.
    for (TDOMWindowEntry* window = klass->fWindowList; window; window = window->fNext)
        if (window->fDocument == document && window->fBind && !(window->fFlags & TOVA_DOM_WINDOW_INVALID))
            TDOMList_InvalidateLists(window->fBind, &document->fOutline, item, second);
}

// ---- Window entries ---------------------------------------------------------------------
TDOMWindowEntry* TDOMBind_FindOrCreateWindowEntry(TDOMBindClass* klass, TBrowserPane* pane)
{
    // The entry comes back with one reference that belongs to the caller, whether it was found
    // (count raised) or created (count 1); it is given back with TDOMBind_WindowEntryReference and
    // -1. A closed or discarded entry is never revived, so its pane gets a new one.
    for (TDOMWindowEntry* window = klass->fWindowList; window; window = window->fNext) {
        if (window->fPane == pane && !(window->fFlags & (TOVA_DOM_WINDOW_INVALID | TOVA_DOM_WINDOW_DISCARDED))) {
            ++window->fRefCount;
            return window;
        }
    }
    return TDOMBind_CreateWindowEntry(klass, pane);
}

TDOMWindowEntry* TDOMBind_CreateWindowEntry(TDOMBindClass* klass, TBrowserPane* pane)
{
    auto* window = static_cast<TDOMWindowEntry*>(NewBlock(int32_t(sizeof(TDOMWindowEntry))));
    if (!window)
        return nullptr;
    window->fPane = pane;
    window->fRefCount = 1;
    // New entries go to the end of the list, so a walk that stops at the first match finds the
    // oldest one.
    TDOMWindowEntry** link = &klass->fWindowList;
    while (*link)
        link = &(*link)->fNext;
    *link = window;
    return window;
}

// Adds `delta` to the count. When that brings it to zero, the entry is released, unlinked and
// freed, so a caller that passes -1 must not touch the window afterwards.
void TDOMBind_WindowEntryReference(TDOMBindClass* klass, TDOMWindowEntry* window, int32_t delta)
{
    if (!window)
        return;
    window->fRefCount += delta;
    TOVA_ASSERT_MSG(window->fRefCount >= 0, "a window entry's count below zero");
    if (window->fRefCount != 0)
        return;
    // The release function runs while the entry is still linked and whole, so it can read its
    // fields; it must leave the freeing to the code below.
    if (window->fRelease)
        window->fRelease(window);
    for (TDOMWindowEntry** link = &klass->fWindowList; *link; link = &(*link)->fNext) {
        if (*link == window) {
            *link = window->fNext;
            break;
        }
    }
    tova_std_memory_free(window);
}

TDOMBind* TDOMBind_BindingOfWindow(TDOMBindClass*, TDOMWindowEntry* window)
{
    if (!window)
        return nullptr;
    // Answers with what is there when the window is already bound or cannot be opened. A closed
    // window therefore still gives its old binding, if it has one, but never gets a new engine.
    if (window->fBind || !WindowValid(window) || !window->fPane)
        return window->fBind;
    // A window that no script has run in yet gets its engine now: opening it
    // binds the pane's window, and with it this entry.
    if (!TDOMBind_OpenPaneEngine(window->fPane))
        return nullptr;
    TOVA_ASSERT_MSG(window->fBind == window->fPane->fScriptContext->fDOMBind,
                    "the opened engine's binding serves the window");
    return window->fBind;
}

tova_bool TDOMBind_OpenPaneEngine(TBrowserPane* pane)
{
    TPageScriptContext* context = pane ? pane->fScriptContext : nullptr;
    if (context && context->fDOMBind)
        return tova_true;
    // An outline gives the character set its texts are kept in; a pane without one opens its
    // engine with UTF-8. The engine is opened only in the READY state, and the && order keeps a
    // nil context from being asked.
    const TPageOutline* outline = pane ? TBrowserPane_Outline(pane) : nullptr;
    return context && TPageDepot_ScriptEngineState(context) == TOVA_PAGEDEPOT_ENGINE_READY &&
                   TPageDepot_ScriptOpenEngine(context, outline ? outline->fCharSet : TOVA_CHARSET_UTF_8)
               ? tova_true
               : tova_false;
}

// A document whose tree is not ready counts as none, so callers never walk a half-made tree. A nil
// or invalid window gives nil too.
TNetDoc* TDOMBind_DocumentOfWindow(TDOMBindClass*, TDOMWindowEntry* window)
{
    TNetDoc* document = WindowValid(window) ? window->fDocument : nullptr;
    return document && (document->fOutline.fFlag & TOVA_OUTLINE_DOCTREEREADY) ? document : nullptr;
}

// Waiting makes sense only while the item is still retained and the parser is not itself held up
// by this thread. Were the parser waiting for this very script, a wait here would leave both
// standing still.
tova_bool TDOMBind_WaitsForParser(const TJSThread* thread, TNetDoc* doc, tova_pix item)
{
    return doc && TNetDoc_IsItemRetained(doc, item) && !TNetDoc_MustParserWaitFor(doc, thread) ? tova_true
                                                                                               : tova_false;
}

void TDOMBind_BreakForParser(TJSThread* thread)
{
    // Another read of the same statement may have asked for the break already.
    if (!TJSThread_CheckBreakProgress(thread))
        TJSThread_RequestBreak(thread);
    // The parser may be held by a script queued behind this one: that one
    // must run meanwhile, or neither would ever go on. What the parser reads
    // next comes with the page's data, whose arrival wakes the browser, or
    // with a step the parser itself asks for: looking again at every round
    // meanwhile would only break again.
    if (TPageScriptContext* scripts = TDOMBind_PageScriptContext(thread)) {
        TPageDepot_ScriptWaitsForParser(scripts, thread);
        TPageDepot_ScriptRestsFor(scripts, thread, TOVA_PAGESCRIPT_WAIT_MS);
    }
}

// True means that a break has been requested, not that it has happened: control returns to the
// caller, which has to give up its read. False means nothing was requested and the item can be
// read now.
tova_bool TDOMBind_BreakOnOpenItem(TJSThread* thread, TNetDoc* doc, tova_pix item)
{
    if (!TDOMBind_WaitsForParser(thread, doc, item))
        return tova_false;
    TDOMBind_BreakForParser(thread);
    return tova_true;
}

// ---- Bindings ---------------------------------------------------------------------------
tova_bool TDOMBind_AddressOrigin(TFixedString url, TFixedString* out)
{
    *out = tova_handle_nil;
    bool blank = false;
    // No URL is no failure: the answer is true with a nil origin. False is left for a shortage of
    // memory, so callers have to look at both the result and `out`.
    if (!url)
        return tova_true;
    if (!AddressOrigin(url, out, &blank))
        return tova_false;
    // A blank page ends up with no origin here, while TDOMBind_Initialize keeps the one that was
    // made and marks the binding with a flag instead.
    if (blank && *out) {
        (void)TFixedString_Delete(*out);
        *out = tova_handle_nil;
    }
    return tova_true;
}

// Sets the fields one by one, as the binding's memory comes from the caller and need not be
// zeroed. On 0 no string handle is left behind, and neither the event hook nor the life hook has
// heard of the binding.
int32_t TDOMBind_Initialize(TDOMBind* bind, TDOMBindClass* klass, TJSClass* engine, TJSContext* context,
                            TFixedString url, void* owner)
{
    bind->fFlags = 0;
    bind->fClass = klass;
    bind->fScriptEngineClass = engine;
    bind->fScriptContext = context;
    bind->fOwner = owner;
    for (TDOMBindEntry*& head : bind->fBuckets)
        head = nullptr;
    bind->fSplitBuckets = nullptr;
    bind->fSplits = 0;
    bind->fEntryCount = 0;
    bind->fLists = nullptr;
    bind->fOrigin = tova_handle_nil;
    bind->fURL = tova_handle_nil;
    if (url) {
        bool blank = false;
        TFixedString origin;
        if (!AddressOrigin(url, &origin, &blank))
            return 0;
        if (blank)
            bind->fFlags |= TOVA_DOM_BIND_ABOUT_BLANK;
        // The URL is kept only together with an origin, so both are nil or both are set. The
        // binding takes a reference of its own on it, given back in TDOMBind_Finalize or in the
        // failure path below.
        if (origin) {
            bind->fOrigin = origin;
            bind->fURL = url;
            (void)TFixedString_AddRefCount(url, 1);
        }
    }
    // One empty string is held for the binding's whole life. Without it the binding cannot be
    // used, so the origin and URL taken above are given back before failing.
    bind->fEmptyString = TJSString_New("", 0);
    if (!bind->fEmptyString) {
        if (bind->fOrigin)
            (void)TFixedString_Delete(bind->fOrigin);
        if (bind->fURL)
            (void)TFixedString_Delete(bind->fURL);
        bind->fOrigin = bind->fURL = tova_handle_nil;
        return 0;
    }
    bind->fLocalParams = nullptr;
    bind->fSelfWindowPix = nullptr;
    bind->fSelfPane = nullptr;
    bind->fXMLHttpRequestPrototype = 0;
    bind->fDebugPrintObject = 0;
    bind->fStandInDocument = 0;
    Print(bind, "==== DOM binding Initialize ====");
    Event(bind, TOVA_DOM_EVENT_INITIALIZED);
    // The life hook is called with 1 once the binding is complete, and its answer is ignored;
    // TDOMBind_Finalize calls it with 0 and does use the answer.
    if (klass && klass->fLifeHook)
        (void)klass->fLifeHook(bind, 1, klass->fLifeUser);
    return 1;
}

// Takes the binding apart while its engine and class still exist, as releasing entries, locks and
// the window needs both. Returns the binding, or whatever the life hook answers in its place.
TDOMBind* TDOMBind_Finalize(TDOMBind* bind)
{
    Print(bind, "==== DOM binding Finalize ====");
    TOVA_ASSERT_MSG(TDOMBind_FindLocalParam(bind, TOVA_DBLCPRM_DIALOG) == nullptr, "a script dialog is still awaited");
    TJSClass* engine = bind->fScriptEngineClass;
    for (int32_t chain = 0; chain < TDOMBind_ChainCount(bind); ++chain) {
        TDOMBindEntry*& head = *TDOMBind_ChainAt(bind, chain);
        while (TDOMBindEntry* entry = head) {
            // The chain moves on before the entry is released and freed, because the link lies
            // inside the entry.
            head = entry->fLink;
            // The script may keep an object longer than its binding lives, so the object is
            // detached before its entry is freed. This has to come before TDOMBind_ReleaseEntry,
            // which clears fObj. Method entries are left out: TDOMBind_AddEntry never tied their
            // objects to the entry.
            if (entry->fKey.fType != TOVA_DOM_BIND_TYPE_METHOD && entry->fObj)
                TDOMClass_Detach(engine, entry->fObj);
            TDOMBind_ReleaseEntry(entry, bind);
            tova_std_memory_free(entry);
            --bind->fEntryCount;
        }
    }
    if (bind->fSplitBuckets)
        tova_std_memory_free(bind->fSplitBuckets);
    bind->fSplitBuckets = nullptr;
    bind->fSplits = 0;
    // The list chain runs through the same entries that were freed above, so it is only dropped
    // here, not walked.
    bind->fLists = nullptr;
    // Only the records are freed. Their values are plain words, and whatever one points to stays
    // the business of the code that set it.
    while (TDOMLocalParam* param = bind->fLocalParams) {
        bind->fLocalParams = param->fNext;
        tova_std_memory_free(param);
    }
    // These objects are held by garbage-collector locks rather than by table entries, so each lock
    // is taken off here; without that the engine could never collect them.
    for (TJSObject* kept : {&bind->fXMLHttpRequestPrototype, &bind->fDebugPrintObject, &bind->fStandInDocument}) {
        if (*kept)
            TJSObject_AddGCLock(engine, *kept, -1);
        *kept = 0;
    }
    TOVA_ASSERT_MSG(bind->fEntryCount == 0, "the entry store is empty");
    if (bind->fEmptyString)
        TJSString_Release(bind->fEmptyString, -1);
    bind->fEmptyString = 0;
    if (bind->fOrigin)
        (void)TFixedString_Delete(bind->fOrigin);
    if (bind->fURL)
        (void)TFixedString_Delete(bind->fURL);
    bind->fOrigin = bind->fURL = tova_handle_nil;
    Event(bind, TOVA_DOM_EVENT_FINALIZED);
    // Another binding attached to the same pane may have taken the window over, so its pointer is
    // cleared only while it still names this one. The reference is dropped last, as that may free
    // the entry.
    if (bind->fSelfWindowPix) {
        if (bind->fSelfWindowPix->fBind == bind)
            bind->fSelfWindowPix->fBind = nullptr;
        TDOMBind_WindowEntryReference(bind->fClass, bind->fSelfWindowPix, -1);
    }
    bind->fSelfWindowPix = nullptr;
    TDOMBind* result = bind;
    if (bind->fClass && bind->fClass->fLifeHook)
        result = bind->fClass->fLifeHook(bind, 0, bind->fClass->fLifeUser);
    bind->fSelfPane = nullptr;
    return result;
}

tova_bool TDOMBind_AttachWindow(TDOMBind* bind, TBrowserPane* pane, TNetDoc* document)
{
    if (!bind->fClass)
        return tova_false;
    // The new reference is taken before the old one is dropped. When the pane's entry is the one
    // already attached, its count goes from 1 to 2 and back to 1; the other way round it would
    // reach zero and the entry would be freed in between.
    TDOMWindowEntry* window = TDOMBind_FindOrCreateWindowEntry(bind->fClass, pane);
    if (!window)
        return tova_false;
    if (bind->fSelfWindowPix)
        TDOMBind_WindowEntryReference(bind->fClass, bind->fSelfWindowPix, -1);
    window->fBind = bind;
    window->fDocument = document;
    bind->fSelfWindowPix = window;
    bind->fSelfPane = pane;
    return tova_true;
}

TJSContext* TDOMBind_ScriptContext(const TDOMBind* bind) { return bind->fScriptContext; }

TJSObject TDOMBind_GlobalObject(const TDOMBind* bind) { return TJSContext_GlobalObject(bind->fScriptContext); }

// Goes from the thread to its script context and on to the page's context in the host word. The
// page's context must point back at the same script context, otherwise the answer is nil.
TDOMBind* TDOMBind_OfThread(const TJSThread* thread)
{
    const TJSContext* ctx = thread ? thread->fContext : nullptr;
    auto* context = ctx ? reinterpret_cast<TPageScriptContext*>(ctx->fHostData) : nullptr;
    return context && context->fJSContext == ctx ? context->fDOMBind : nullptr;
}

// Nil tells an absent parameter from one whose value is 0, so callers should test the record and
// not its value.
TDOMLocalParam* TDOMBind_FindLocalParam(TDOMBind* bind, int32_t id)
{
    for (TDOMLocalParam* param = bind->fLocalParams; param; param = param->fNext)
        if (param->fId == id)
            return param;
    return nullptr;
}

void TDOMBind_RemoveLocalParam(TDOMBind* bind, int32_t id)
{
    for (TDOMLocalParam** link = &bind->fLocalParams; *link; link = &(*link)->fNext) {
        if ((*link)->fId == id) {
            TDOMLocalParam* param = *link;
            *link = param->fNext;
            tova_std_memory_free(param);
            return;
        }
    }
}

// There is one record for each id: setting it again replaces the value and cannot fail. False
// comes only when a new record finds no memory, and then nothing has changed.
tova_bool TDOMBind_SetLocalParam(TDOMBind* bind, int32_t id, uintptr_t value)
{
    TDOMLocalParam* param = TDOMBind_FindLocalParam(bind, id);
    if (!param) {
        param = static_cast<TDOMLocalParam*>(NewBlock(int32_t(sizeof(TDOMLocalParam))));
        if (!param)
            return tova_false;
        param->fId = id;
        param->fNext = bind->fLocalParams;
        bind->fLocalParams = param;
    }
    param->fValue = value;
    return tova_true;
}

// ---- Bind entries -----------------------------------------------------------------------
int32_t TDOMBind_Bucket(const TDOMBindKey* key)
{
    // The type fills the low 16 bits and the flags the high ones: type 1, flags 0 and a first word
    // of 0x100 add up to 257, taken modulo the bucket count. Only fields that TDOMBind_SameKey
    // compares for every type may go in here; with the second word added, equal style keys could
    // land in different buckets.
    const uint32_t head = uint32_t(uint16_t(key->fType)) | (uint32_t(key->fFlags) << 16);
    return int32_t((head + uint32_t(key->fWords[0])) % uint32_t(TOVA_DOM_BIND_BUCKETS));
}

// Before the first growth a bucket is a single chain in fBuckets; afterwards each bucket owns
// fSplits neighbouring chains in fSplitBuckets, and fBuckets is no longer read.
int32_t TDOMBind_ChainCount(const TDOMBind* bind)
{
    return bind->fSplitBuckets ? TOVA_DOM_BIND_BUCKETS * bind->fSplits : TOVA_DOM_BIND_BUCKETS;
}

// Gives the address of the chain's head, so that a caller can unlink through it. It holds only
// until the table grows, which replaces the array.
TDOMBindEntry** TDOMBind_ChainAt(TDOMBind* bind, int32_t chain)
{
    return bind->fSplitBuckets ? &bind->fSplitBuckets[chain] : &bind->fBuckets[chain];
}

// The inverse of the layout in ChainIn: with 4 splits, chains 8 to 11 belong to bucket 2.
int32_t TDOMBind_ChainBucket(const TDOMBind* bind, int32_t chain)
{
    return bind->fSplitBuckets ? chain / bind->fSplits : chain;
}

namespace {

// Which of its bucket's chains a key goes to: its first key word spread over
// the high bits, since node items and objects differ mostly in their low ones
// and equal keys share that word.
int32_t SplitOf(const TDOMBindKey* key, int32_t splits)
{
    // Masking with splits - 1 stands in for a remainder only because the number of splits is a
    // power of two: 16 splits give a mask of 15 and results from 0 to 15.
    const uint64_t spread = uint64_t(key->fWords[0]) * 0x9E3779B97F4A7C15ull;
    return int32_t(uint32_t(spread >> 32) & uint32_t(splits - 1));
}

TDOMBindEntry** ChainIn(TDOMBindEntry** chains, int32_t splits, const TDOMBindKey* key)
{
    // Bucket 2 with 4 splits and split 3 is chain 2 * 4 + 3 = 11.
    return &chains[TDOMBind_Bucket(key) * splits + SplitOf(key, splits)];
}

// Four times as many chains once they hold four entries each on average; without
// the memory the chains stay as they are, only longer.
void GrowWhenCrowded(TDOMBind* bind)
{
    const int32_t chains = TDOMBind_ChainCount(bind);
    // With 100 chains the table stays as it is at 400 entries and grows at 401. The upper limit
    // also keeps the size below in range: at most 4194304 chains become 16777216, which at 8 bytes
    // a pointer is 134217728 and still fits an int32_t.
    if (bind->fEntryCount <= 4 * chains || chains > (1 << 22))
        return;
    // A table not yet split counts as one split, so the steps are 4, 16, 64 and so on, which keeps
    // the power of two that SplitOf needs.
    const int32_t splits = (bind->fSplitBuckets ? bind->fSplits : 1) * 4;
    auto* grown = static_cast<TDOMBindEntry**>(
        NewBlock(int32_t(sizeof(TDOMBindEntry*)) * TOVA_DOM_BIND_BUCKETS * splits));
    if (grown == nullptr)
        return;
    // Entries are relinked, not copied, so the pointers that DOM objects and the list chain hold
    // to them stay good. Their order within a chain may change, which does not matter as no key is
    // in the table twice.
    for (int32_t chain = 0; chain < chains; ++chain) {
        TDOMBindEntry*& head = *TDOMBind_ChainAt(bind, chain);
        while (TDOMBindEntry* entry = head) {
            head = entry->fLink;
            TDOMBindEntry** to = ChainIn(grown, splits, &entry->fKey);
            entry->fLink = *to;
            *to = entry;
        }
    }
    if (bind->fSplitBuckets)
        tova_std_memory_free(bind->fSplitBuckets);
    // The binding is switched over only now, because TDOMBind_ChainAt had to go on reading the old
    // chains during the move.
    bind->fSplitBuckets = grown;
    bind->fSplits = splits;
}

}  // namespace

TDOMBindEntry** TDOMBind_ChainOf(TDOMBind* bind, const TDOMBindKey* key)
{
    return bind->fSplitBuckets ? ChainIn(bind->fSplitBuckets, bind->fSplits, key)
                               : &bind->fBuckets[TDOMBind_Bucket(key)];
}

// Which fields count depends on the type; the rest are ignored. Whatever the type, equal keys
// agree in type, flags and first word, and TDOMBind_Bucket and SplitOf rely on that to find them
// in one chain.
tova_bool TDOMBind_SameKey(const TDOMBindKey* a, const TDOMBindKey* b)
{
    if (a->fType != b->fType || a->fFlags != b->fFlags || a->fType < 0 || a->fType > 13)
        return tova_false;
    const bool first = a->fWords[0] == b->fWords[0];
    const bool both = first && a->fWords[1] == b->fWords[1];
    switch (a->fType) {
    // One word identifies these, so a lookup may leave the second word and the strings unset.
    case TOVA_DOM_BIND_TYPE_METHOD:
    case TOVA_DOM_BIND_TYPE_CLASS:
    case TOVA_DOM_BIND_TYPE_PROTOTYPE:
    case TOVA_DOM_BIND_TYPE_STYLE:
        return first;
    case TOVA_DOM_BIND_TYPE_ATTR_NODE:
        // An attribute node's key without a local name or value matches nothing, not even itself.
        // URI, prefix and local name are compared as handles, the value by its text.
        if (!a->fLocalName || !b->fLocalName || !a->fValue || !b->fValue) {
            TOVA_ASSERT_MSG(tova_false, "an attribute node's key has its local name and value");
            return tova_false;
        }
        // Word 1 is the owner node object, which must be there.
        return a->fWords[1] && both && a->fURI == b->fURI && a->fPrefix == b->fPrefix &&
               a->fLocalName == b->fLocalName && TJSString_Equal(a->fValue, b->fValue);
    case TOVA_DOM_BIND_TYPE_TAGNAME_LIST:
        return both && a->fURI == b->fURI && a->fLocalName == b->fLocalName;
    case TOVA_DOM_BIND_TYPE_SIMPLE_LIST:
        return both && a->fArgument == b->fArgument;
    // The value is optional here: two keys without one match, one with and one without do not, and
    // the texts are compared only when the handles differ.
    case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT:
    case TOVA_DOM_BIND_TYPE_COMPLEX_LIST:
        return both && (a->fValue == b->fValue || (a->fValue && b->fValue && TJSString_Equal(a->fValue, b->fValue)));
    default:  // 1, 4, 7, 8, 13
        return both;
    }
}

TJSObject TDOMBind_FindEntry(TDOMBind* bind, const TDOMBindKey* key)
{
    for (TDOMBindEntry* entry = *TDOMBind_ChainOf(bind, key); entry; entry = entry->fLink)
        if (TDOMBind_SameKey(&entry->fKey, key))
            return entry->fObj;
    return 0;
}

// The window is part of the key, so the same item seen through two windows has two objects, and
// the read-only flag makes a further one. The key has to be built just as in TDOMBind_NodeObject,
// or existing objects would not be found.
TJSObject TDOMBind_FindNodeEntry(TDOMBind* bind, tova_pix item, TDOMWindowEntry* window, tova_bool readonly)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_NODE;
    key.fFlags = readonly ? TOVA_DOM_BIND_FLAG_READONLY : 0;
    key.fWords[0] = uintptr_t(item);
    key.fWords[1] = reinterpret_cast<uintptr_t>(window);
    return TDOMBind_FindEntry(bind, &key);
}

// On success the key's strings pass to the entry and are cleared in the caller's key; on false the
// caller still owns them. Either way the caller can run TDOMBind_ReleaseKey afterwards without
// releasing anything twice.
tova_bool TDOMBind_AddEntry(TDOMBind* bind, TDOMBindKey* key, TJSObject object, TDOMWindowEntry* window)
{
    TOVA_ASSERT_MSG(TDOMBind_FindEntry(bind, key) == 0, "the key is not in the table yet");
    auto* entry = static_cast<TDOMBindEntry*>(NewBlock(int32_t(sizeof(TDOMBindEntry))));
    if (entry == nullptr)
        return tova_false;
    entry->fKey = *key;
    // The strings are the entry's now.
    key->fURI = key->fPrefix = key->fLocalName = 0;
    key->fValue = 0;
    entry->fObj = object;
    TDOMBindEntry*& head = *TDOMBind_ChainOf(bind, &entry->fKey);
    entry->fLink = head;
    head = entry;
    // List entries are also linked through fNextList, a second chain from fLists, so that they can
    // be reached without searching the whole table.
    if (TDOMBind_IsListType(entry->fKey.fType)) {
        entry->fNextList = bind->fLists;
        bind->fLists = entry;
    }
    ++bind->fEntryCount;
    // Growing may free the array that `head` refers into, so `head` must not be used past this
    // point; `entry` itself does not move.
    GrowWhenCrowded(bind);
    // The object learns its entry and window, and the entry holds one reference on the window for
    // as long as it lives. TDOMBind_FreeEntryOfObject undoes this under the same test on the type,
    // and the two must stay alike or the window's count goes wrong.
    if (entry->fKey.fType != TOVA_DOM_BIND_TYPE_METHOD) {
        TJSClass* engine = bind->fScriptEngineClass;
        TDOMObj_SetWindowPix(engine, object, window);
        TDOMObj_SetBindPix(engine, object, entry);
        if (window)
            TDOMBind_WindowEntryReference(bind->fClass, window, 1);
    }
    Event(bind, TOVA_DOM_EVENT_ENTRY_ADDED, reinterpret_cast<uintptr_t>(entry));
    return tova_true;
}

// Every released string is set to zero, so a key can be released again or after its strings were
// handed over. The key words are plain values and stay as they are.
void TDOMBind_ReleaseKey(TDOMBindKey* key)
{
    ReleaseFixed(&key->fURI);
    ReleaseFixed(&key->fPrefix);
    ReleaseFixed(&key->fLocalName);
    ReleaseString(&key->fValue);
}

// Gives back what the entry owns, which depends on its type, and clears its object. The entry is
// neither unlinked nor freed: callers take it out of its chain before and free it after.
void TDOMBind_ReleaseEntry(TDOMBindEntry* entry, TDOMBind* bind)
{
    switch (entry->fKey.fType) {
    // For these types the table gives back a garbage-collector lock on the object; no strings are
    // released for them.
    case TOVA_DOM_BIND_TYPE_METHOD:
    case TOVA_DOM_BIND_TYPE_CLASS:
    case TOVA_DOM_BIND_TYPE_PROTOTYPE:
        if (entry->fObj)
            TJSObject_AddGCLock(bind->fScriptEngineClass, entry->fObj, -1);
        break;
    case TOVA_DOM_BIND_TYPE_ATTR_NODE:
        TDOMBind_ReleaseKey(&entry->fKey);
        // Word 1 names the owner node's object, which this entry does not hold on to, so it is
        // cleared along with the strings.
        entry->fKey.fWords[0] = entry->fKey.fWords[1] = 0;
        break;
    case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT:
    case TOVA_DOM_BIND_TYPE_SIMPLE_LIST:
    case TOVA_DOM_BIND_TYPE_TAGNAME_LIST:
    case TOVA_DOM_BIND_TYPE_COMPLEX_LIST:
        // The items are released from the whole entry, so this comes before the key's strings are
        // cleared.
        TDOMClass_ReleaseListItems(entry);
        TDOMBind_ReleaseKey(&entry->fKey);
        break;
    default:
        break;
    }
    entry->fObj = 0;
}

bool TDOMBind_IsListType(int32_t type)
{
    // Goes by the numeric order of the types: any type numbered between these two is treated as a
    // list and put on the fLists chain.
    return type >= TOVA_DOM_BIND_TYPE_SIMPLE_LIST && type <= TOVA_DOM_BIND_TYPE_COMPLEX_LIST;
}

// Unlinks the entry from the list chain, when it is on it, and from its hash chain; releasing and
// freeing are left to the caller. The fields the key is found by must still be as they were when
// the entry was added.
void TDOMBind_RemoveEntryFromHash(TDOMBind* bind, TDOMBindEntry* entry)
{
    if (TDOMBind_IsListType(entry->fKey.fType)) {
        for (TDOMBindEntry** link = &bind->fLists; *link; link = &(*link)->fNextList) {
            if (*link == entry) {
                *link = entry->fNextList;
                break;
            }
        }
    }
    for (TDOMBindEntry** link = TDOMBind_ChainOf(bind, &entry->fKey); *link; link = &(*link)->fLink) {
        if (*link == entry) {
            *link = entry->fLink;
            return;
        }
    }
    TOVA_ASSERT_MSG(tova_false, "a DOM object's entry is not in its binding");
}

// Starts from the object and finds its binding and entry in its user words. When either is zero
// nothing happens, and the entry word is cleared below, so a second call for the same object does
// no harm.
void TDOMBind_FreeEntryOfObject(TJSClass* engine, TJSObject object)
{
    auto* bind = reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND));
    auto* entry = reinterpret_cast<TDOMBindEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX));
    if (!bind || !entry)
        return;
    // Sent while the entry is still whole, so that the hook can read its key and object.
    Event(bind, TOVA_DOM_EVENT_ENTRY_REMOVED, reinterpret_cast<uintptr_t>(entry));
    // Read now, because the entry has been freed by the time the answer is needed.
    const bool drops_window = entry->fKey.fType != TOVA_DOM_BIND_TYPE_METHOD;
    // Out of the table first: its bucket is found by the key that releasing clears.
    TDOMBind_RemoveEntryFromHash(bind, entry);
    TDOMBind_ReleaseEntry(entry, bind);
    tova_std_memory_free(entry);
    --bind->fEntryCount;
    TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX, 0);
    auto* window = reinterpret_cast<TDOMWindowEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX));
    // The object's word is cleared before the reference is dropped, as the drop may free the
    // window and the object must not go on pointing at it.
    if (drops_window && window) {
        TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX, 0);
        TDOMBind_WindowEntryReference(bind->fClass, window, -1);
    }
}

// ---- DOM objects ------------------------------------------------------------------------
tova_bool TDOMObj_IsDOMObjX(TJSClass* engine, TJSObject object)
{
    return ClassId(engine, object) == TOVA_DOM_CLASS_OBJECT;
}

tova_bool TDOMObj_IsRedirectObj(TJSClass* engine, TJSObject object)
{
    return ClassId(engine, object) == TOVA_DOM_CLASS_REDIRECT;
}

tova_bool TDOMObj_IsAnyClassObj(TJSClass* engine, TJSObject object)
{
    return ClassId(engine, object) == TOVA_DOM_CLASS_CLASS;
}

// Besides answering, this reports to the event hook when a DOM object is used after its window was
// closed; the tests for the other kinds below stay silent.
tova_bool TDOMObj_IsValidDOMObj(TJSClass* engine, TJSObject object)
{
    if (ClassId(engine, object) != TOVA_DOM_CLASS_OBJECT)
        return tova_false;
    if (WindowValid(TDOMObj_GetWindowPix(engine, object)))
        return tova_true;
    if (TDOMBind* bind = TDOMObj_GetBind(engine, object))
        Event(bind, TOVA_DOM_EVENT_WINDOW_INVALID, object);
    return tova_false;
}

tova_bool TDOMObj_IsValidClassObj(TJSClass* engine, TJSObject object)
{
    return ClassId(engine, object) == TOVA_DOM_CLASS_CLASS && WindowValid(TDOMObj_GetWindowPix(engine, object));
}

tova_bool TDOMObj_IsValidPrototypeObj(TJSClass* engine, TJSObject object)
{
    return ClassId(engine, object) == TOVA_DOM_CLASS_PROTOTYPE && WindowValid(TDOMObj_GetWindowPix(engine, object));
}

// A redirect object lasts longer than the others: a closed window leaves it valid until the window
// is marked GONE.
tova_bool TDOMObj_IsValidRedirectObj(TJSClass* engine, TJSObject object)
{
    const TDOMWindowEntry* window =
        ClassId(engine, object) == TOVA_DOM_CLASS_REDIRECT ? TDOMObj_GetWindowPix(engine, object) : nullptr;
    return window && !(window->fFlags & TOVA_DOM_WINDOW_GONE);
}

// Detached objects are outside the range accepted here and in TDOMObj_GetBindPix: asking for
// theirs asserts and gives nil. Interface and window can still be read from them, since those two
// accessors accept one class more.
TDOMBind* TDOMObj_GetBind(TJSClass* engine, TJSObject object)
{
    const bool ok = IsDOMClass(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_PROTOTYPE);
    TOVA_ASSERT_MSG(ok, "self");
    return ok ? reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND)) : nullptr;
}

TDOMBindEntry* TDOMObj_GetBindPix(TJSClass* engine, TJSObject object)
{
    const bool ok = IsDOMClass(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_PROTOTYPE);
    TOVA_ASSERT_MSG(ok, "self");
    return ok ? reinterpret_cast<TDOMBindEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX))
              : nullptr;
}

int32_t TDOMObj_GetInterface(TJSClass* engine, TJSObject object)
{
    const bool ok = IsDOMClass(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_DETACHED);
    TOVA_ASSERT_MSG(ok, "self");
    // The field holds 16 bits and is widened again with its sign: -1 is stored as 0xFFFF and read
    // back as -1, so "no interface" survives the trip.
    return ok ? int32_t(int16_t(TJSObject_UserField(engine, object))) : -1;
}

TDOMWindowEntry* TDOMObj_GetWindowPix(TJSClass* engine, TJSObject object)
{
    const bool ok = IsDOMClass(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_DETACHED);
    TOVA_ASSERT_MSG(ok, "self");
    return ok ? reinterpret_cast<TDOMWindowEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX))
              : nullptr;
}

void TDOMObj_SetInterface(TJSClass* engine, TJSObject object, int32_t interface_id)
{
    TJSObject_SetUserField(engine, object, uint16_t(interface_id));
}

void TDOMObj_SetBind(TJSClass* engine, TJSObject object, TDOMBind* bind)
{
    TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND, reinterpret_cast<uintptr_t>(bind));
}

void TDOMObj_SetBindPix(TJSClass* engine, TJSObject object, TDOMBindEntry* entry)
{
    TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX, reinterpret_cast<uintptr_t>(entry));
}

void TDOMObj_SetWindowPix(TJSClass* engine, TJSObject object, TDOMWindowEntry* window)
{
    TJSObject_SetUserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX, reinterpret_cast<uintptr_t>(window));
}

// Finds the outline item behind a DOM object, following a style or attribute node to the node it
// belongs to. For an attribute of item 42, word 1 gives the owner's object, whose own entry has 42
// in word 0. Lists, other types and objects without an entry give 0.
tova_pix TDOMObj_GetItem(TJSClass* engine, TJSObject object)
{
    if (!IsDOMClass(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_OBJECT))
        return 0;
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(engine, object);
    if (!entry)
        return 0;
    switch (entry->fKey.fType) {
    case TOVA_DOM_BIND_TYPE_NODE: return tova_pix(entry->fKey.fWords[0]);
    case TOVA_DOM_BIND_TYPE_STYLE: return TDOMObj_GetItem(engine, TJSObject(entry->fKey.fWords[0]));
    case TOVA_DOM_BIND_TYPE_ATTR_NODE:
        return entry->fKey.fWords[1] ? TDOMObj_GetItem(engine, TJSObject(entry->fKey.fWords[1])) : 0;
    default: return 0;
    }
}

// A window that is only invalid still gives its pane; once it is marked GONE the pointer is no
// longer handed out. Detached, class and prototype objects have no pane here unless their class id
// lies within the tested range.
TBrowserPane* TDOMObj_GetPane(TJSClass* engine, TJSObject object)
{
    if (!IsDOMClass(engine, object, TOVA_DOM_CLASS_OBJECT, TOVA_DOM_CLASS_REDIRECT))
        return nullptr;
    const TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, object);
    return window && !(window->fFlags & TOVA_DOM_WINDOW_GONE) ? window->fPane : nullptr;
}

namespace {

// What the pane shows now: the content its page was made from.
const TContent* CurrentContent(TJSClass* engine, TJSObject object)
{
    const TBrowserPane* pane = TDOMObj_GetPane(engine, object);
    return pane ? pane->fPageContent : nullptr;
}

}  // namespace

// Loading is asked first, so a pane with a load pending is LOADING even while its old document is
// still there. The pane is handed out for LOADING and READY and stays nil for NONE.
int32_t TDOMObj_GetPaneWithLoadState(TJSClass* engine, TJSObject object, TBrowserPane** out_pane)
{
    *out_pane = nullptr;
    TBrowserPane* pane = TDOMObj_GetPane(engine, object);
    if (!pane)
        return TOVA_DOM_PANE_NONE;
    // The same question the window's redirects and documents ask before they wait.
    if (TDOMBind_PaneLoadPending(pane)) {
        *out_pane = pane;
        return TOVA_DOM_PANE_LOADING;
    }
    // READY also needs a valid window whose document tree is complete; a pane without that counts
    // as NONE although it exists.
    TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    if (!klass || !TDOMBind_DocumentOfWindow(klass, TDOMObj_GetWindowPix(engine, object)))
        return TOVA_DOM_PANE_NONE;
    *out_pane = pane;
    return TOVA_DOM_PANE_READY;
}

TURLString TDOMObj_GetCurrentURL(TJSClass* engine, TJSObject object)
{
    const TContent* content = CurrentContent(engine, object);
    return content ? TContent_URL(content) : tova_handle_nil;
}

TURLString TDOMObj_GetCurrentURLUnlessPlaceholder(TJSClass* engine, TJSObject object)
{
    const TContent* content = CurrentContent(engine, object);
    // Content written by a program gives nil, just like a pane without content, so callers cannot
    // tell the two apart from this answer.
    return content && !(content->fFlag & TOVA_CONTENT_FLAG_PROGRAM_WRITTEN) ? TContent_URL(content) : tova_handle_nil;
}

TString TDOMObj_GetCurrentFragment(TJSClass* engine, TJSObject object)
{
    const TContent* content = CurrentContent(engine, object);
    return content ? TContent_Fragment(content) : tova_vhandle_nil;
}

// The flags stay zero, so this finds or creates only the writable object of an item, never the
// read-only one. The key has no strings, so nothing needs releasing afterwards, whatever the
// outcome.
TJSObject TDOMBind_NodeObject(TDOMBind* bind, TJSThread* thread, tova_pix item, TDOMWindowEntry* window,
                              int32_t interface_id, TJSValue* out)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_NODE;
    key.fWords[0] = uintptr_t(item);
    key.fWords[1] = reinterpret_cast<uintptr_t>(window);
    return TDOMClass_FindOrCreateObject(bind, thread, &key, window, interface_id, out);
}
