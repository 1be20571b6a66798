// DOM bindings: the level-0 methods of a window.
#include "tova/libwww/dom/tova_dom0_method.h"

#include "tova/libwww/depot/tova_page_depot_frame.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_listener.h"
#include "tova/libwww/dom/tova_dom_location.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/dom/tova_dom_timer.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/dom/tova_dom_xmlhttprequest.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline_write.h"
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"

int32_t DOM0_Method_setTimeout(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "setTimeout()", 0);
    return TDOMBind_SetTimer(thr, self, regs, tova_false);
}

int32_t DOM0_Method_setInterval(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "setInterval()", 0);
    return TDOMBind_SetTimer(thr, self, regs, tova_true);
}

int32_t DOM0_Method_clearTimeout(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "clearTimeout()", 0);
    return TDOMBind_ClearTimer(thr, self, regs);
}

namespace {

int32_t ClearInterval(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "clearInterval()", 0);
    return TDOMBind_ClearTimer(thr, self, regs);
}

TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

// A method pages written for desktop browsers call and a handset does not
// offer: the host hears of it (after hearing of too few arguments), and the
// page gets what such pages expect.
struct NotOffered {
    const char* fDisplay;
    int32_t fMinimum;
    enum : int8_t { kUndefined, kTrue, kNotAFunction } fAnswer;
    // The BREK08-2nd handsets answer undefined in place of the error.
    bool fOlderUndefined = false;
};

template <const NotOffered& M>
int32_t NotOfferedMethod(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, M.fDisplay, M.fMinimum);
    TDOMBind_NotifyUnsupported(thr, self, M.fDisplay);
    switch (M.fAnswer) {
    case NotOffered::kTrue: return TJSThread_ResultBool(thr, true) ? 0 : -1;
    case NotOffered::kNotAFunction: {
        const TDOMBindClass* klass = ClassOf(thr);
        if (M.fOlderUndefined && klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS))
            return TJSThread_ResultUndefined(thr) ? 0 : -1;
        char name[40];
        const int32_t length = int32_t(std::strlen(M.fDisplay)) - 2;
        std::snprintf(name, sizeof name, "%.*s", length, M.fDisplay);
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "%s is not a function.", reinterpret_cast<uintptr_t>(name));
        return -1;
    }
    default: return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
}

constexpr NotOffered kBlur{"blur()", 0, NotOffered::kUndefined};
constexpr NotOffered kCaptureEvents{"captureEvents()", 0, NotOffered::kUndefined};
constexpr NotOffered kHandleEvent{"handleEvent()", 0, NotOffered::kUndefined};
constexpr NotOffered kPrint{"print()", 0, NotOffered::kUndefined};
constexpr NotOffered kReleaseEvent{"releaseEvent()", 0, NotOffered::kUndefined};
constexpr NotOffered kRouteEvent{"routeEvent()", 0, NotOffered::kUndefined};
constexpr NotOffered kFind{"find()", 3, NotOffered::kTrue};
constexpr NotOffered kMoveBy{"moveBy()", 2, NotOffered::kNotAFunction, true};
constexpr NotOffered kMoveTo{"moveTo()", 2, NotOffered::kNotAFunction, true};
constexpr NotOffered kResizeBy{"resizeBy()", 2, NotOffered::kNotAFunction, true};
constexpr NotOffered kResizeTo{"resizeTo()", 2, NotOffered::kNotAFunction, true};
constexpr NotOffered kDisableExternalCapture{"disableExternalCapture()", 0, NotOffered::kNotAFunction};
constexpr NotOffered kEnableExternalCapture{"enableExternalCapture()", 0, NotOffered::kNotAFunction};
constexpr NotOffered kPreference{"preference()", 1, NotOffered::kUndefined};
constexpr NotOffered kSavePreferences{"savePreferences()", 0, NotOffered::kUndefined};

// Methods only a desktop's objects offer: the host hears of them (the
// favourites of the external object write no trace line).
constexpr NotOffered kGenEnrollReq{"genEnrollReq()", 0, NotOffered::kUndefined};
constexpr NotOffered kKeyGen{"keyGen()", 0, NotOffered::kUndefined};
constexpr NotOffered kSignText{"signText()", 0, NotOffered::kUndefined};
constexpr NotOffered kRandom{"random()", 1, NotOffered::kUndefined};

int32_t AddFavorite(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMBind_NotifyUnsupported(thr, self, "AddFavorite()");
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

// "[object " and the object's class name: the host's, else its
// interface's; a location gives its URL. `valueOf` is the same under its
// own name.
template <const char* Display>
int32_t ObjectText(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, Display, 0);
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, TDOMObj_Self(self));
    if (interface_id == TOVA_DOM0_IF_LOCATION)
        return DOM0_LocationText(thr, self, function, regs);
    return TDOMBind_ReturnObjectText(thr, self, interface_id) ? 0 : -1;
}

constexpr char kToString[] = "toString()";
constexpr char kValueOf[] = "valueOf()";

int32_t TaintEnabled(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "taintEnabled()", 0);
    return TJSThread_ResultBool(thr, false) ? 0 : -1;
}

// Whether the plug-in host has an enabled handler of Java applets.
int32_t JavaEnabled(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "javaEnabled()", 0);
    TDOMBindClass* klass = ClassOf(thr);
    TNSPlugin* plugins = klass ? klass->fPlugins : nullptr;
    const tova_pix entry = plugins ? TNSPlugin_FindMIMEEntryInAll(plugins, "application/x-java", -1) : tova_pix_nil;
    return TJSThread_ResultBool(thr, entry != tova_pix_nil && TNSPlugin_IsEntryEnabled(plugins, entry)) ? 0 : -1;
}

// The browser windows whose pages show a plug-in instance load again.
void ReloadPluginPages(TBrowser* browser)
{
    for (TBrowserWindow* window = browser ? browser->fWindows : nullptr; window; window = window->fBrowserNext) {
        bool shows = false;
        TBrowserPane_EachDown(&window->fRootPane, [&shows](TBrowserPane* pane) {
            TPageDepot* depot = TBrowserPane_PageDepot(pane);
            if (shows || !depot || !depot->fEmbedRoot)
                return;
            for (tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot); embed && !shows;
                 embed = TTree_Next(&depot->fTree, embed))
                shows = TPageDepot_EmbedInstance(depot, embed) != tova_pix_nil;
        });
        if (shows)
            (void)TBrowser_WindowReload(browser, window, 0);
    }
}

// The plug-in list is not read again, but with an argument whose number is
// not zero the pages that show plug-ins are reloaded: a text that is no
// number ("yes") is not zero either. The host hears of the call either way
// (after too few arguments).
int32_t Refresh(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (TDOM1_MethodBegin(thr, self, "refresh()", 1)) {
        TJSValue arg, number;
        TJSBuiltin_Arg(thr, regs, 0, &arg);
        TJSBuiltin_ToNumber(thr, &arg, &number);
        const double value = TJSBuiltin_Double(&number);
        const TDOMBindClass* klass = ClassOf(thr);
        if (value != 0 && klass)
            ReloadPluginPages(klass->fBrowser);
    }
    TDOMBind_NotifyUnsupported(thr, self, "refresh()");
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t Close(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "close()", 0);
    if (TDOMBind_CloseWindow(thr, TDOMObj_Self(self)) != TOVA_E_OK)
        return -1;
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t Version(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "version()", 0);
    return TJSThread_ReturnText(thr, "3.4", 3) ? 0 : -1;
}

// The window's pane and every pane below it stop loading.
int32_t Stop(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "stop()", 0);
    TBrowserPane_StopTree(TDOMObj_GetPane(thr->fClass, TDOMObj_Self(self)), TOVA_PANE_ABORT);
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

// The browser window's focus goes to the window's pane, no element of it.
int32_t Focus(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "focus()", 0);
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, TDOMObj_Self(self));
    if (pane && pane->fWindow)
        (void)TBrowserWindow_ChangeFocus(pane->fWindow, pane, nullptr, 0, 0,
                                         kChangeFocus_ScrollIntoView | kChangeFocus_ScrollEnclosing);
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

// The window loads the browser's home page for the calling page, as a URL
// of its own (no base); without one set nothing happens.
int32_t Home(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "home()", 0);
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, TDOMObj_Self(self));
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (browser && browser->fHomePageURL) {
        const TFixedStringNilText url(browser->fHomePageURL);
        if (TDOMBind_Navigate(thr, TDOMObj_Self(self), browser, pane, tova_handle_nil, 0, url.Text(), url.Length()) ==
            TOVA_E_NOMEM)
            return -1;
    }
    // The older handsets go home and still tell the host of the method.
    const TDOMBindClass* klass = ClassOf(thr);
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS))
        TDOMBind_NotifyUnsupported(thr, self, "home()");
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

// The node and its subtree as XML markup; a node still being parsed is
// waited for.
int32_t SerializeToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "serializeToString()", 1);
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, 0, &arg);
    TJSClass* engine = thr->fClass;
    const TJSObject node = arg.fKind == JS_PRM_OBJECT ? TJSObject(arg.fWord1) : 0;
    const int32_t interface_id = node && TDOMObj_IsValidDOMObj(engine, node) ? TDOMObj_GetInterface(engine, node) : -1;
    const tova_pix item = interface_id >= 0 ? TDOMObj_GetItem(engine, node) : tova_pix_nil;
    TNetDoc* doc = item ? TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(engine, node)) : nullptr;
    if (!doc || DOMIF_IsKindOf(ClassOf(thr), interface_id, TOVA_DOM1_IF_ATTR)) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "serializeToString: the argument is no node", 0);
        return -1;
    }
    // The parser's own scripts write what there is: the parser waits for them.
    if (TDOMBind_BreakOnOpenItem(thr, doc, TPageOutline_Root(&doc->fOutline)))
        return 0;
    TString text = tova_vhandle_nil;
    if (TDOMAttr_WriteMarkup(thr, doc, item, TOVA_OUTLINEWRITE_OUTER, tova_true, &text) != TOVA_E_OK) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    const int32_t length = TString_Length(text);
    // A copy first: the engine's string may move the tank's blocks.
    std::string copy(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(length));
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return TJSThread_ReturnText(thr, copy.data(), int32_t(copy.size())) ? 0 : -1;
}

// `scroll` is `scrollTo` under its older name.
int32_t Scroll(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "scroll()", 0);
    return TDOMBind_Scroll(thr, TDOMObj_Self(self), regs, tova_false);
}

// ---- The method table -----------------------------------------------------------------------
// The interfaces by their bits (tova_dom_bind.h).
constexpr uint32_t kW = 1u << TOVA_DOM0_IF_WINDOW;
constexpr uint32_t kH = 1u << TOVA_DOM0_IF_HISTORY;
constexpr uint32_t kL = 1u << TOVA_DOM0_IF_LOCATION;
constexpr uint32_t kN = 1u << TOVA_DOM0_IF_NAVIGATOR;
constexpr uint32_t kC = 1u << TOVA_DOM0_IF_CRYPTO;
constexpr uint32_t kE = 1u << TOVA_DOM0_IF_EXTERNAL;
constexpr uint32_t kP = 1u << TOVA_DOM0_IF_PLUGINARRAY;
constexpr uint32_t kS = 1u << TOVA_DOM0_IF_SKYLOOM;
constexpr uint32_t kD = 1u << 16;
constexpr uint32_t kX = 1u << TOVA_DOM0_IF_XMLSERIALIZER;
constexpr uint32_t kAll = (1u << 17) - 1;

// Sorted by byte value, capitals first.
struct Method {
    const char* fName;
    uint32_t fInterfaces;
    int32_t fArgs;
    TJSNative fRoutine;
};
constexpr Method kMethods[] = {
    {"AddFavorite", kE, 1, AddFavorite},
    {"addEventListener", kW, 3, DOM_Method_addEventListener},
    {"alert", kW, 1, DOM0_Method_alert},
    {"assign", kL, 1, DOM0_Method_assign},
    {"attachEvent", kW, 2, DOM_Method_attachEvent},
    {"back", kW | kH, 0, DOM0_Method_back},
    {"blur", kW, 0, NotOfferedMethod<kBlur>},
    {"captureEvents", kW, 0, NotOfferedMethod<kCaptureEvents>},
    {"clearInterval", kW, 1, ClearInterval},
    {"clearTimeout", kW, 1, DOM0_Method_clearTimeout},
    {"close", kW, 0, Close},
    {"confirm", kW, 1, DOM0_Method_confirm},
    {"detachEvent", kW, 2, DOM_Method_detachEvent},
    {"disableExternalCapture", kW, 0, NotOfferedMethod<kDisableExternalCapture>},
    {"enableExternalCapture", kW, 0, NotOfferedMethod<kEnableExternalCapture>},
    {"find", kW, 3, NotOfferedMethod<kFind>},
    {"focus", kW, 0, Focus},
    {"forward", kW | kH, 0, DOM0_Method_forward},
    {"genEnrollReq", kC, 8, NotOfferedMethod<kGenEnrollReq>},
    {"go", kH, 1, DOM0_Method_go},
    {"handleEvent", kW, 0, NotOfferedMethod<kHandleEvent>},
    {"home", kW, 0, Home},
    {"javaEnabled", kN, 0, JavaEnabled},
    {"keyGen", kC, 7, NotOfferedMethod<kKeyGen>},
    {"moveBy", kW, 2, NotOfferedMethod<kMoveBy>},
    {"moveTo", kW, 2, NotOfferedMethod<kMoveTo>},
    {"open", kW, 3, DOM0_Method_open},
    {"parseFromString", kD, 2, DOM_Method_parseFromString},
    {"preference", kN, 1, NotOfferedMethod<kPreference>},
    {"print", kW, 0, NotOfferedMethod<kPrint>},
    {"prompt", kW, 1, DOM0_Method_prompt},
    {"random", kC, 1, NotOfferedMethod<kRandom>},
    {"refresh", kP, 1, Refresh},
    {"releaseEvent", kW, 0, NotOfferedMethod<kReleaseEvent>},
    {"reload", kL, 0, DOM0_Method_reload},
    {"removeEventListener", kW, 3, DOM_Method_removeEventListener},
    {"replace", kL, 1, DOM0_Method_replace},
    {"resizeBy", kW, 2, NotOfferedMethod<kResizeBy>},
    {"resizeTo", kW, 2, NotOfferedMethod<kResizeTo>},
    {"routeEvent", kW, 0, NotOfferedMethod<kRouteEvent>},
    {"savePreferences", kN, 0, NotOfferedMethod<kSavePreferences>},
    {"scroll", kW, 2, Scroll},
    {"scrollBy", kW, 2, DOM0_Method_scrollBy},
    {"scrollTo", kW, 2, DOM0_Method_scrollTo},
    {"serializeToString", kX, 1, SerializeToString},
    {"setInterval", kW, 6, DOM0_Method_setInterval},
    {"setTimeout", kW, 6, DOM0_Method_setTimeout},
    {"signText", kC, 2, NotOfferedMethod<kSignText>},
    {"stop", kW, 0, Stop},
    {"taintEnabled", kN, 0, TaintEnabled},
    {"toString", kAll, 0, ObjectText<kToString>},
    {"valueOf", kAll, 0, ObjectText<kValueOf>},
    {"version", kS, 0, Version},
};
constexpr int32_t kMethodCount = int32_t(std::size(kMethods));
static_assert(kMethodCount == 53);

template <size_t... I>
constexpr auto MethodTable(std::index_sequence<I...>)
{
    const TDOM0MethodToken rows[] = {
        {{0, 0, 0, int16_t(I), 0}, kMethods[I].fArgs, kMethods[I].fInterfaces}...};
    constexpr const char* names[] = {kMethods[I].fName...};
    return TToken_Generate<23, TToken_PoolBytes(names), false>(names, rows);
}
constexpr auto kMethodTable = MethodTable(std::make_index_sequence<size_t(kMethodCount)>());

constexpr auto kMethodRecords = [] {
    std::array<TDOMMethodRecord, kMethodCount> r{};
    for (int32_t i = 0; i < kMethodCount; ++i)
        r[size_t(i)] = {kMethods[i].fName, i, &kMethodTable.fEntries[i].fInterfaces, kMethods[i].fArgs};
    return r;
}();

// The common call entry: `this` must be a level-0 object (a window
// redirect stands for its pane's current window), and another window's
// object must let the running script call the method.
template <size_t Id>
int32_t CommonCall(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs)
{
    TJSClass* engine = thr->fClass;
    TJSObject obj = TDOMObj_Self(self);
    TJSValue resolved;
    if (obj && TDOMObj_IsRedirectObj(engine, obj)) {
        TJSObject global = 0;
        const int32_t err = TDOMBind_ResolveRedirect(thr, obj, &global);
        if (err == TOVA_E_NOMEM)
            return -1;
        // The window's page is on its way: the call runs again once it is there.
        if (err == TOVA_E_WOULDBLOCK)
            return 0;
        if (err != TOVA_E_OK) {
            DOM_ThrowInternalError(thr, 5);
            return -1;
        }
        obj = global;
        TJSValue_SetObject(&resolved, engine, obj);
        self = &resolved;
    }
    if (!TDOMAccess_MethodCallCheck(thr, obj, 0, kMethods[Id].fName))
        return -1;
    return kMethods[Id].fRoutine(thr, self, function, regs);
}
template <size_t... I>
constexpr auto CallEntries(std::index_sequence<I...>)
{
    return std::array<TJSNative, kMethodCount>{CommonCall<I>...};
}
constexpr auto kCallEntries = CallEntries(std::make_index_sequence<size_t(kMethodCount)>());

template <size_t N>
bool PutMethods(TJSThread* thr, TJSObject owner, const Method (&methods)[N], uint32_t interfaces)
{
    for (const Method& method : methods)
        if (method.fRoutine && (method.fInterfaces & interfaces) &&
            !TDOMBind_PutMethod(thr, owner, method.fName, method.fRoutine, method.fArgs))
            return false;
    return true;
}

}  // namespace

const TDOM0MethodToken* DOM0_FindMethodToken(const char* name, int32_t length)
{
    return kMethodTable.EntryOf(kMethodTable.FindSS(name, length));
}

const TDOMMethodRecord* DOM0_MethodLookup(const TDOMIfModule*, const char* name, int32_t length,
                                          TJSNative* out_routine)
{
    const int32_t id = DOMIF_LookupIndex(DOM0_FindMethodToken, name, length, kMethodCount);
    if (id < 0)
        return nullptr;
    *out_routine = kMethods[id].fRoutine ? kCallEntries[size_t(id)] : nullptr;
    return &kMethodRecords[size_t(id)];
}

tova_bool TDOMBind_PutWindowMethods(TJSThread* thr, TJSObject window)
{
    return PutMethods(thr, window, kMethods, 1u << TOVA_DOM0_IF_WINDOW) ? tova_true : tova_false;
}

void TDOMBind_NotifyUnsupported(TJSThread* thr, TJSValue* self, const char* display)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    TDOMBindClass* klass = ClassOf(thr);
    if (bind && klass && klass->fEventHook)
        klass->fEventHook(bind, TOVA_DOM_EVENT_NO_METHOD,
                          self && self->fKind == JS_PRM_OBJECT ? uintptr_t(uint32_t(self->fWord1)) : 0,
                          reinterpret_cast<uintptr_t>(display));
}

tova_bool TDOMBind_ReturnObjectText(TJSThread* thr, TJSValue* self, int32_t interface_id)
{
    const TDOMBindClass* klass = ClassOf(thr);
    const TJSObject obj = TDOMObj_Self(self);
    const char* name = klass && klass->fClassNameHook && obj ? klass->fClassNameHook(thr->fClass, obj) : nullptr;
    if (!name)
        name = DOMIF_Name(klass, interface_id);
    // The host's name may be of any length.
    const std::string text = std::string("[object ") + (name ? name : "") + "]";
    return TJSThread_ReturnText(thr, text.data(), int32_t(text.size())) ? tova_true : tova_false;
}
