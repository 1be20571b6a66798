// DOM bindings: box objects.
#include "tova/libwww/dom/tova_dom_box.h"

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libwww/dom/tova_dom_bind.h"

TJSObject DOM_NewBoxObject(TJSThread* thr, TJSObject global, int32_t x, int32_t y, int32_t screen_x, int32_t screen_y,
                           int32_t width, int32_t height)
{
    TJSClass* engine = thr->fClass;
    // Another window's global makes the box of that window's context.
    const TDOMBind* bind = global ? TDOMObj_GetBind(engine, global) : nullptr;
    TJSContext* context = bind ? TDOMBind_ScriptContext(bind) : thr->fContext;
    const TJSObject box = TJSObject_NewInCategory(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!box) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    // It comes made with the one lock it goes back with.
    if (context && context->fObjectPrototype)
        TJSObject_SetPrototype(engine, box, context->fObjectPrototype);
    const struct {
        const char* fName;
        int32_t fValue;
    } fields[] = {{"x", x}, {"y", y}, {"screenX", screen_x}, {"screenY", screen_y}, {"width", width}, {"height", height}};
    for (const auto& field : fields) {
        TJSValue v;
        TJSValue_SetInt(&v, field.fValue);
        if (!TJSBuiltin_PutMember(thr, box, field.fName, &v, JS_ATTR_READONLY)) {
            TJSObject_AddGCLock(engine, box, -1);
            return 0;
        }
    }
    return box;
}
