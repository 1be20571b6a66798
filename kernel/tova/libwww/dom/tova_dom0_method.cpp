// DOM bindings: the level-0 methods of a window.
#include "tova/libwww/dom/tova_dom0_method.h"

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

}  // namespace

tova_bool TDOMBind_PutWindowMethods(TJSThread* thr, TJSObject window)
{
    for (const WindowMethod& method : kWindowMethods)
        if (!TDOMBind_PutNativeMethod(thr, window, method.fName, method.fRoutine, method.fLength))
            return tova_false;
    return tova_true;
}
