// DOM bindings: the level-0 methods of a window.
#include "tova/libwww/dom/tova_dom0_method.h"

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/dom/tova_dom_bind.h"

#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_timer.h"
#include "tova/libwww/dom/tova_dom_window.h"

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
};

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
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, navigator);
    ok = ok && TJSBuiltin_PutMember(thr, window, "navigator", &v, JS_ATTR_DONTDELETE);
    TJSObject_AdjustGCLock(thr->fClass, navigator, -1);
    return ok ? tova_true : tova_false;
}

tova_bool TDOMBind_PutWindowMethods(TJSThread* thr, TJSObject window)
{
    for (const WindowMethod& method : kWindowMethods)
        if (!TDOMBind_PutMethod(thr, window, method.fName, method.fRoutine, method.fLength))
            return tova_false;
    return tova_true;
}
