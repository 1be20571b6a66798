#include "tova/libwww/dom/tova_dom1_neighbours.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"

namespace tova2 {

tova_bool TDOMMethod_SharedToString(TJSThread* state, TJSObject object, TDOMValue* out)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(state->fClass);
    const char* name = klass && klass->fClassNameOverride ? klass->fClassNameOverride(state->fClass, object) : nullptr;
    if (!name) {
        const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(state->fClass, object));
        name = info ? info->fClassName : "Object";
    }
    char text[96];
    const int32_t n = std::snprintf(text, sizeof text, "[object %s]", name);
    const TJSString s = TDOMBind_NewString(state, text, n);
    if (!s) {
        TJSValue_SetUndefined(out);
        return tova_false;
    }
    TJSValue_SetString(out, s, n);
    return tova_true;
}

}  // namespace tova2
