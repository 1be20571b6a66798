// DOM bindings: window named properties and element constructors.
#include "tova/libwww/dom/tova_dom_factory.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

constexpr int32_t kDOMNotSupported = 9;

// The key of the window's Option constructor among its binding's entries.
const char kOptionConstructor[] = "Option";

bool Named(const char* name, int32_t length, const char* text)
{
    return int32_t(std::strlen(text)) == length && std::memcmp(name, text, size_t(length)) == 0;
}

bool ArgBool(const TJSThread* thread, const TJSRegArray* regs, int32_t i)
{
    if (i >= TJSBuiltin_Argc(thread))
        return false;
    TJSValue v;
    TJSBuiltin_Arg(thread, regs, i, &v);
    return TJSValue_ToBoolean(&v);
}

// The option's text as its only child.
bool AppendText(TNetDoc* doc, tova_pix element, const char* text, int32_t length)
{
    const tova_pix item = TNetDoc_CreateText(doc, text, length, 0);
    if (!item)
        return false;
    TTree* tree = &doc->fOutline.fTree;
    if (TTree_IsChained(tree, item))
        TTree_Unchain(tree, item);
    TTree_ChainChildAfter(tree, element, TTree_LastChild(tree, element), item);
    return true;
}

}  // namespace

int32_t TDOMFactory_WindowProperty(TJSThread* thread, TJSObject window, const char* name, int32_t length,
                                   TJSValue* out)
{
    if (!TDOMAccess_Check(thread, window, nullptr, TOVA_DOM_MODE_READ))
        return TOVA_E_NOTFOUND;
    // There is no such processor: the marker only lets scripts that test
    // for one find it.
    if (Named(name, length, "XSLTProcessor")) {
        TJSValue_SetBool(out, true);
        return TOVA_E_OK;
    }
    if (!Named(name, length, "Option"))
        return TOVA_E_NOTFOUND;
    if (!TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thread->fClass, window)))
        return TOVA_E_NOTFOUND;
    // One constructor per binding, kept as its methods are: Option is Option.
    TDOMBind* bind = TDOMObj_GetBind(thread->fClass, window);
    if (!bind)
        return TOVA_E_NOTFOUND;
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_METHOD;
    key.fWords[0] = reinterpret_cast<uintptr_t>(&kOptionConstructor);
    TJSObject constructor = TDOMBind_FindEntry(bind, &key);
    if (!constructor) {
        const TJSFixed fixed = TJSCore_FixedNew(name, length, kTJSCategory_JS);
        constructor = fixed ? TJSObject_NewNativeFunction(thread, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeConstructorClass,
                                                          TDOMFactory_OptionConstructor, 4, fixed)
                            : 0;
        if (fixed)
            TJSCore_FixedRelease(fixed);
        if (constructor && !TDOMBind_AddEntry(bind, &key, constructor, nullptr)) {
            TJSObject_AdjustGCLock(thread->fClass, constructor, -1);
            constructor = 0;
        }
        if (!constructor) {
            TJSThread_SetMemoryError(thread);
            return TOVA_E_NOMEM;
        }
    }
    TJSValue_SetObject(out, thread->fClass, constructor);
    return TOVA_E_OK;
}

int32_t TDOMFactory_OptionConstructor(TJSThread* thread, TJSValue*, TJSObject, TJSRegArray* regs)
{
    TDOMArgText text, value;
    const bool has_value = TJSBuiltin_Argc(thread) >= 2;
    if (!text.Read(thread, regs, 0, false) || (has_value && !value.Read(thread, regs, 1, false)))
        return TJSBuiltin_Pending(thread);
    const bool default_selected = ArgBool(thread, regs, 2);
    const bool selected = ArgBool(thread, regs, 3);

    TDOMBind* bind = TDOMBind_OfThread(thread);
    TDOMWindowEntry* window = bind ? bind->fSelfWindowPix : nullptr;
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    TBrowserPane* pane = bind ? bind->fSelfPane : nullptr;
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!doc || !depot || !pane->fParts) {
        DOM_ThrowDOMException(thread, kDOMNotSupported);
        return -1;
    }
    tova_pix element = tova_pix_nil;
    if (TNetDoc_CreateElement(doc, "option", 6, 0, &element) != TOVA_E_OK || !element) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, tova_pix_nil, thread->fContext->fCharSet);
    info.fElement = element;
    info.fInputType = TOVA_PAGEINPUT_OPTION;
    info.fValue = has_value ? value.fText : nullptr;
    info.fValueLength = has_value ? value.fLength : -1;
    info.fLabel = text.fText;
    info.fLabelLength = text.fLength;
    info.fOptionText = text.fText;
    info.fOptionTextLength = text.fLength;
    info.fSelected = default_selected;
    // Without a select yet the option waits in the default form, whose
    // records go with the page.
    const tova_pix form = TPageDepot_DefaultForm(depot);
    const tova_pix option = form ? TPageDepot_NewPageOption(depot, &info) : tova_pix_nil;
    if (!option) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    TTree* tree = &depot->fTree;
    TTree_ChainChildAfter(tree, form, TTree_LastChild(tree, form), option);
    // The default and the current selection are apart from here on.
    TPageInput record = TPageDepot_ReadInput(depot, option);
    record.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_SELECTED | TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED);
    if (default_selected)
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED;
    if (selected)
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_SELECTED;
    TPageDepot_WriteInput(depot, option, record);
    if (!AppendText(doc, element, text.fText, text.fLength)) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    THTMLPageMaker_SetElementWord(&pane->fParts->fPageMaker, element, TOVA_HTML_WORD(uControlElement.fPageInput),
                                  uintptr_t(option));
    TJSValue result;
    const TJSObject node = TDOMBind_CreateNodeObj(bind->fClass, thread, window, element, tova_false, -1, &result);
    if (!node)
        return -1;
    return TJSThread_ReturnObject(thread, node) ? 0 : -1;
}
