// Front end: the widget global context as the host layer uses it (its least form).
//
// The main loop, focus navigation, the UI event router and the virtual
// pointer with its plate adaptor are the front end's own (tova/libsk); this
// record stands in for the widget toolkit's context until the host moves over.
#pragma once

#include "tova/libsk/sk_browser_aux.h"
#include "tova/libsk/sk_browser_focus.h"
#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libsk/sk_browser_uievent.h"
#include "tova/libwww/browser/tova_browser.h"

// ---- Widget global context -------------------------------------------------------------
using TPWSNotifyProc = void (*)(void* data, void* plate, void* widget);
struct TPWSFileParam {
    int32_t fValues[3];
    int32_t fSettings[4];
    char fLabel[32];
};
struct TPLToolkit;
struct TPWSGlobalContext {
    TBrowser* fBrowser;
    // The toolkit whose window contexts the browser's windows get (pltoolkit.h).
    TPLToolkit* fToolkit;
    void* fDisplay;
    void* fEmbed;
    int32_t fSetUp;
    int32_t fDefaultStyle;
    TPWSNotifyProc fNotify;
    void* fNotifyData;
    void* fHooks;
    void* fHookData;
    TPWSFileParam fFileParam;
    int32_t fHasFileParam;
};
// A new context in fixed memory of the tank, with the browser's toolkit
// started in it; none (nothing left) without memory. The host's display
// record takes its own panes, not plates: its windows get their toolkit
// contexts and no plates, and the core keeps drawing through that record.
TPWSGlobalContext* TPWSGlobalContext_New(TBrowser* browser);
void TPWSGlobalContext_SetInterfaces(TPWSGlobalContext* context, void* display, void* embed);
tova_bool TPWSGlobalContext_Setup(TPWSGlobalContext* context);
void TPWSGlobalContext_SetHooks(TPWSGlobalContext* context, void* hooks, void* data);
void TPWSGlobalContext_SetDefaultStyle(TPWSGlobalContext* context);
void TPWSGlobalContext_SetNotifyProc(TPWSGlobalContext* context, TPWSNotifyProc proc, void* data);
void TPWSGlobalContext_SetFileParam(TPWSGlobalContext* context, const TPWSFileParam* param);
void TPWSGlobalContext_Delete(TPWSGlobalContext* context);
void TPWSFileParam_Initialize(TPWSFileParam* param, int32_t a, int32_t b, int32_t c);

// The host window object attached to a pane, none when unset.
void* TPLPlate_GetHostWindow(TBrowserPane* pane);
void TPLPlate_SetHostWindow(TBrowserPane* pane, void* hostWindow);
