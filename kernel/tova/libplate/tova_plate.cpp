// Front end: the widget context (least form) and the host window of a pane.
#include "tova/libplate/tova_plate.h"

#include "tova/libplate/pltoolkit.h"
#include "tova/libplate/tova_plate_components.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"

#include <cstring>

namespace {
constexpr uint32_t kMemoryFrom_Plate = TOVA_MEMFROM_TIDE_WND;
}  // namespace

// ---- Widget global context -------------------------------------------------------------

TPWSGlobalContext* TPWSGlobalContext_New(TBrowser* browser)
{
    TovaMemoryFromScope from(kMemoryFrom_Plate);
    auto* context = static_cast<TPWSGlobalContext*>(tova_std_memory_zeroalloc(sizeof(TPWSGlobalContext)));
    if (!context)
        return nullptr;
    context->fBrowser = browser;
    if (!TPLToolkit_New(&context->fToolkit, browser)) {
        tova_std_memory_free(context);
        return nullptr;
    }
    TPLToolkit_MakeContextsOnly(browser);
    return context;
}

void TPWSGlobalContext_SetInterfaces(TPWSGlobalContext* context, void* display, void* embed)
{
    context->fDisplay = display;
    context->fEmbed = embed;
}

tova_bool TPWSGlobalContext_Setup(TPWSGlobalContext* context)
{
    context->fSetUp = 1;
    return tova_true;
}

void TPWSGlobalContext_SetHooks(TPWSGlobalContext* context, void* hooks, void* data)
{
    context->fHooks = hooks;
    context->fHookData = data;
}

void TPWSGlobalContext_SetDefaultStyle(TPWSGlobalContext* context)
{
    // The built-in style gives the controls their skins and scroll bars.
    if (TPLToolkit_UseDefaultStyle(context->fToolkit))
        context->fDefaultStyle = 1;
}

void TPWSGlobalContext_SetNotifyProc(TPWSGlobalContext* context, TPWSNotifyProc proc, void* data)
{
    context->fNotify = proc;
    context->fNotifyData = data;
}

void TPWSGlobalContext_SetFileParam(TPWSGlobalContext* context, const TPWSFileParam* param)
{
    context->fFileParam = *param;
    context->fHasFileParam = 1;
    // The host's start-up values reach the toolkit here: its text fields,
    // lists, file selects and panes read them from the toolkit alone. An
    // empty label keeps the toolkit's own caption.
    const std::size_t length = strnlen(param->fLabel, sizeof(param->fLabel));
    const TPLHostSettings settings{param->fValues[0],   param->fValues[1],   param->fValues[2],
                                   param->fSettings[0], param->fSettings[1], param->fSettings[2],
                                   param->fSettings[3],
                                   length > 0 && length < sizeof(param->fLabel) ? param->fLabel : nullptr};
    TPLToolkit_ApplyHostSettings(context->fToolkit, &settings);
}

void TPWSGlobalContext_Delete(TPWSGlobalContext* context)
{
    if (!context)
        return;
    TPLToolkit_Delete(&context->fToolkit);
    tova_std_memory_free(context);
}

void TPWSFileParam_Initialize(TPWSFileParam* param, int32_t a, int32_t b, int32_t c)
{
    std::memset(param, 0, sizeof(*param));
    param->fValues[0] = a;
    param->fValues[1] = b;
    param->fValues[2] = c;
}

void* TPLPlate_GetHostWindow(TBrowserPane* pane)
{
    return pane ? pane->fHostWindow : nullptr;
}

void TPLPlate_SetHostWindow(TBrowserPane* pane, void* hostWindow)
{
    if (pane)
        pane->fHostWindow = hostWindow;
}
