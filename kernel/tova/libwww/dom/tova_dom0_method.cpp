// DOM bindings: the level-0 methods of a window.
#include "tova/libwww/dom/tova_dom0_method.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/dom/tova_dom_bind.h"

#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_timer.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"

int32_t DOM0_Method_setTimeout(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return TDOMBind_SetTimer(thr, self, regs, tova_false);
}

int32_t DOM0_Method_setInterval(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return TDOMBind_SetTimer(thr, self, regs, tova_true);
}

int32_t DOM0_Method_clearTimeout(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return TDOMBind_ClearTimer(thr, self, regs);
}

namespace {

TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

// A method pages written for desktop browsers call and a handset does not
// offer: the host hears of it (after hearing of too few arguments), and the
// page gets what such pages expect.
struct NotOffered {
    const char* fDisplay;
    int32_t fMinimum;
    enum : int8_t { kUndefined, kTrue, kNotAFunction } fAnswer;
};

template <const NotOffered& M>
int32_t NotOfferedMethod(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, M.fDisplay, M.fMinimum);
    TDOMBind_NotifyUnsupported(thr, self, M.fDisplay);
    switch (M.fAnswer) {
    case NotOffered::kTrue: return TJSThread_ReturnBool(thr, true) ? 0 : -1;
    case NotOffered::kNotAFunction: {
        char name[40];
        const int32_t length = int32_t(std::strlen(M.fDisplay)) - 2;
        std::snprintf(name, sizeof name, "%.*s", length, M.fDisplay);
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "%s is not a function.", reinterpret_cast<uintptr_t>(name));
        return -1;
    }
    default: return TJSThread_ReturnUndefined(thr) ? 0 : -1;
    }
}

constexpr NotOffered kBlur{"blur()", 0, NotOffered::kUndefined};
constexpr NotOffered kCaptureEvents{"captureEvents()", 0, NotOffered::kUndefined};
constexpr NotOffered kHandleEvent{"handleEvent()", 0, NotOffered::kUndefined};
constexpr NotOffered kPrint{"print()", 0, NotOffered::kUndefined};
constexpr NotOffered kReleaseEvent{"releaseEvent()", 0, NotOffered::kUndefined};
constexpr NotOffered kRouteEvent{"routeEvent()", 0, NotOffered::kUndefined};
constexpr NotOffered kFind{"find()", 3, NotOffered::kTrue};
constexpr NotOffered kMoveBy{"moveBy()", 2, NotOffered::kNotAFunction};
constexpr NotOffered kMoveTo{"moveTo()", 2, NotOffered::kNotAFunction};
constexpr NotOffered kResizeBy{"resizeBy()", 2, NotOffered::kNotAFunction};
constexpr NotOffered kResizeTo{"resizeTo()", 2, NotOffered::kNotAFunction};
constexpr NotOffered kDisableExternalCapture{"disableExternalCapture()", 0, NotOffered::kNotAFunction};
constexpr NotOffered kEnableExternalCapture{"enableExternalCapture()", 0, NotOffered::kNotAFunction};
constexpr NotOffered kPreference{"preference()", 1, NotOffered::kUndefined};
constexpr NotOffered kSavePreferences{"savePreferences()", 0, NotOffered::kUndefined};

// "[object " and the object's class name: the host's, else its interface's.
template <int32_t Interface>
int32_t ObjectText(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "toString()", 0);
    return TDOMBind_ReturnObjectText(thr, self, Interface) ? 0 : -1;
}

int32_t TaintEnabled(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "taintEnabled()", 0);
    return TJSThread_ReturnBool(thr, false) ? 0 : -1;
}

// Whether the plug-in host has an enabled handler of Java applets.
int32_t JavaEnabled(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "javaEnabled()", 0);
    TDOMBindClass* klass = ClassOf(thr);
    TNSPlugin* plugins = klass ? klass->fPlugins : nullptr;
    const tova_pix entry = plugins ? TNSPlugin_FindMIMEEntryInAll(plugins, "application/x-java", -1) : tova_pix_nil;
    return TJSThread_ReturnBool(thr, entry != tova_pix_nil && TNSPlugin_IsEntryEnabled(plugins, entry)) ? 0 : -1;
}

int32_t Close(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "close()", 0);
    const TJSObject window = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    if (TDOMBind_CloseWindow(thr, window) != TOVA_E_OK)
        return -1;
    return TJSThread_ReturnUndefined(thr) ? 0 : -1;
}

int32_t Version(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "version()", 0);
    return TJSThread_ReturnText(thr, "3.4", 3) ? 0 : -1;
}

struct WindowMethod {
    const char* fName;
    TJSNative fRoutine;
    int32_t fLength;
};
constexpr WindowMethod kWindowMethods[] = {
    {"alert", DOM0_Method_alert, 1},
    {"clearInterval", DOM0_Method_clearTimeout, 1},
    {"clearTimeout", DOM0_Method_clearTimeout, 1},
    {"confirm", DOM0_Method_confirm, 1},
    {"prompt", DOM0_Method_prompt, 1},
    {"setInterval", DOM0_Method_setInterval, 6},
    {"setTimeout", DOM0_Method_setTimeout, 6},
    {"blur", NotOfferedMethod<kBlur>, 0},
    {"captureEvents", NotOfferedMethod<kCaptureEvents>, 0},
    {"close", Close, 0},
    {"disableExternalCapture", NotOfferedMethod<kDisableExternalCapture>, 0},
    {"enableExternalCapture", NotOfferedMethod<kEnableExternalCapture>, 0},
    {"find", NotOfferedMethod<kFind>, 3},
    {"handleEvent", NotOfferedMethod<kHandleEvent>, 0},
    {"moveBy", NotOfferedMethod<kMoveBy>, 2},
    {"moveTo", NotOfferedMethod<kMoveTo>, 2},
    {"print", NotOfferedMethod<kPrint>, 0},
    {"releaseEvent", NotOfferedMethod<kReleaseEvent>, 0},
    {"resizeBy", NotOfferedMethod<kResizeBy>, 2},
    {"resizeTo", NotOfferedMethod<kResizeTo>, 2},
    {"routeEvent", NotOfferedMethod<kRouteEvent>, 0},
    {"toString", ObjectText<TOVA_DOM0_IF_WINDOW>, 0},
    {"valueOf", ObjectText<TOVA_DOM0_IF_WINDOW>, 0},
};
constexpr WindowMethod kNavigatorMethods[] = {
    {"javaEnabled", JavaEnabled, 0},
    {"preference", NotOfferedMethod<kPreference>, 1},
    {"savePreferences", NotOfferedMethod<kSavePreferences>, 0},
    {"taintEnabled", TaintEnabled, 0},
    {"toString", ObjectText<TOVA_DOM0_IF_NAVIGATOR>, 0},
    {"valueOf", ObjectText<TOVA_DOM0_IF_NAVIGATOR>, 0},
};
constexpr WindowMethod kSkyloomMethods[] = {
    {"version", Version, 0},
    {"toString", ObjectText<TOVA_DOM0_IF_SKYLOOM>, 0},
    {"valueOf", ObjectText<TOVA_DOM0_IF_SKYLOOM>, 0},
};

template <size_t N>
bool PutMethods(TJSThread* thr, TJSObject owner, const WindowMethod (&methods)[N])
{
    for (const WindowMethod& method : methods)
        if (!TDOMBind_PutMethod(thr, owner, method.fName, method.fRoutine, method.fLength))
            return false;
    return true;
}

// The navigator's texts by their slots in the binding class.
constexpr const char* kNavigatorNames[TOVA_DOM0_NAVIGATOR_LAST + 1] = {
    "userAgent", "appCodeName",     "appName",        "appVersion",   "appMinorVersion", "oscpu",
    "cpuClass",  "platform",        "language",       "browserLanguage", "systemLanguage", "userLanguage",
    "vendor",    "vendorSub",       "product",        "productSub",
};

bool PutText(TJSThread* thr, TJSObject owner, const char* name, const char* text, int32_t length)
{
    TJSValue v;
    if (!TJSBuiltin_TextValue(thr, text, length, &v))
        return false;
    const bool ok = TJSBuiltin_PutMember(thr, owner, name, &v, JS_ATTR_READONLY | JS_ATTR_DONTDELETE);
    TJSValue_Dispose(&v);
    return ok;
}

}  // namespace

tova_bool TDOMBind_PutNavigator(TJSThread* thr, TJSObject window, const TDOMBindClass* klass)
{
    const TJSObject navigator = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!navigator)
        return tova_false;
    TJSObject_AdjustGCLock(thr->fClass, navigator, 1);
    bool ok = true;
    for (int32_t slot = 0; ok && slot <= TOVA_DOM0_NAVIGATOR_LAST; ++slot) {
        char text[1024];
        int32_t length = klass ? TDOMBindClass_NavigatorValue(klass, slot, text, int32_t(sizeof text)) : -1;
        // A slot the host never set is no property, except the user agent,
        // which reads as an empty text until the host sets one.
        if (length < 0 && slot != TOVA_DOM0_NAVIGATOR_USER_AGENT)
            continue;
        if (length < 0)
            length = 0;
        if (length > int32_t(sizeof text) - 1)
            length = int32_t(sizeof text) - 1;
        ok = PutText(thr, navigator, kNavigatorNames[slot], text, length);
    }
    ok = ok && PutMethods(thr, navigator, kNavigatorMethods);
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, navigator);
    ok = ok && TJSBuiltin_PutMember(thr, window, "navigator", &v, JS_ATTR_DONTDELETE);
    TJSObject_AdjustGCLock(thr->fClass, navigator, -1);
    return ok ? tova_true : tova_false;
}

tova_bool TDOMBind_PutWindowMethods(TJSThread* thr, TJSObject window)
{
    if (!PutMethods(thr, window, kWindowMethods))
        return tova_false;
    // The engine object, whose one method tells its version.
    const TJSObject skyloom = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!skyloom)
        return tova_false;
    // Its one lock from its making goes once the window holds it.
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, skyloom);
    const bool ok = PutMethods(thr, skyloom, kSkyloomMethods) &&
                    TJSBuiltin_PutMember(thr, window, "skyloom", &v, JS_ATTR_DONTDELETE);
    TJSObject_AdjustGCLock(thr->fClass, skyloom, -1);
    return ok ? tova_true : tova_false;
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
    const TJSObject obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    const char* name = klass && klass->fClassNameHook && obj ? klass->fClassNameHook(thr->fClass, obj) : nullptr;
    if (!name)
        name = DOMIF_Name(klass, interface_id);
    char text[96];
    const int32_t length = std::snprintf(text, sizeof text, "[object %s]", name ? name : "");
    return TJSThread_ReturnText(thr, text, length) ? tova_true : tova_false;
}
