// The level-0 methods (Window, History, Location, Navigator, PluginArray,
// Crypto and the shared toString and valueOf) and what stands behind them:
// script timers, the dialogs alert, confirm and prompt, the window's open,
// and the navigation requests scripts send to the browser, each tagged with
// the request origin of the calling script.
//
// Nothing here blocks: a dialog or a window open posts its command to the
// browser and puts the calling state into would-block; the retried statement
// takes the answer the browser's continuation stored.
#pragma once

#include "tova/libwww/dom/tova_dom0_attr.h"

namespace tova2 {

inline constexpr int32_t TOVA_DOM0_METHOD_COUNT = 38;
const TDOMMethodRecord* DOM0_LookupMethod(const char* name, int32_t length, int32_t id);

// ---- Request origins --------------------------------------------------------------------------
enum : int32_t {
    TOVA_DOM_ORIGIN_NONE = -1,
    TOVA_DOM_ORIGIN_PAGE = 1,
    TOVA_DOM_ORIGIN_SCRIPT_URL = 2,
    TOVA_DOM_ORIGIN_SCRIPT_URL_EVENTS = 3,
    TOVA_DOM_ORIGIN_HANDLER = 4,
    TOVA_DOM_ORIGIN_TIMER = 5,
};
// The origin kind of the calling state, its event mask into *out_mask.
int32_t TDOMBind_RequestOrigin(TJSThread* state, TJSObject object, uint32_t* out_mask);

// ---- Loading ----------------------------------------------------------------------------------
// Load flags.
enum : uint32_t {
    TOVA_DOM_LOAD_RELOAD_FORCED = 2048,
    TOVA_DOM_LOAD_RELOAD = 3072,
    TOVA_DOM_LOAD_SCRIPT = 0x100000,
    TOVA_DOM_LOAD_REPLACE = 0x20000000,
};
// Resolves the URL text against the base (nil: none) and asks the browser to
// load it into the pane; 1 when asked, 0 when the text does not resolve
// (after the memory error when memory ran out).
int32_t TDOMBind_LoadURL(TJSThread* state, TJSObject object, TDOMPane* pane, TDOMPane* self_pane, const char* base,
                         uint32_t flags, const char* text, int32_t length);
// The pane navigates to the text of the value, resolved against the calling page.
int32_t TDOMUtil_NavigatePane(TJSThread* state, TJSObject object, TDOMPane* pane, const TDOMValue* value);

// ---- Timers -----------------------------------------------------------------------------------
enum : uint8_t {
    TOVA_DOM_TIMER_ONCE = 1,
    TOVA_DOM_TIMER_REPEAT = 2,
    TOVA_DOM_TIMER_FUNCTION = 4,
    TOVA_DOM_TIMER_TEXT = 8,
    TOVA_DOM_TIMER_CANCELLED = 16,
};
struct TDOMTimer {
    TDOMBind* fBind;
    TJSThread* fEngine;  // the state running the code, nil when idle
    int32_t fRemaining;
    uint8_t fFlags;
    uint16_t fRunning;
    int32_t fInterval;
    int32_t fId;
    TJSObject fFunction;  // a function timer's code, one collector lock
    TJSString fText;      // a text timer's code
    TDOMTimer* fNext;     // nearest first
};
// One timer step: starts at most one due timer and retires at most one
// finished; the milliseconds to the nearest timer (2147483647 when none).
int32_t TDOMBind_TimerStep(TDOMBindClass* klass);
void TDOMBind_RemoveTimers(TDOMBindClass* klass, TDOMBind* bind);

// ---- Dialogs ----------------------------------------------------------------------------------
enum : int32_t {
    TOVA_DOM_DIALOG_ALERT = 0,
    TOVA_DOM_DIALOG_CONFIRM = 1,
    TOVA_DOM_DIALOG_PROMPT = 2,
    TOVA_DOM_DIALOG_OPEN = 3,
};
enum : uint32_t {
    TOVA_DOM_DIALOG_WAITING = 1,
    TOVA_DOM_DIALOG_ANSWERED = 2,
};
// The dialog parameter of a binding (at most one).
struct TDOMDialogParam {
    TDOMBind* fBind;
    int32_t fKind;
    uint32_t fFlags;
    TJSThread* fState;
    intptr_t fAnswer;  // confirm: 0 or 1; prompt: a TJSString or 0; open: the new pane or 0
    TDOMDialogParam* fNext;
};
// The stored answer; replaced by `answer` when `replace` (the browser's continuations).
intptr_t TDOMBind_DialogSwapAnswer(TDOMBind* bind, intptr_t answer, tova_bool replace);
// The continuation the browser runs when the user answered: confirm's
// boolean, prompt's text (nil: cancelled), open's new pane in `answer`.
void TDOMBind_DialogAnswered(TDOMBind* bind, intptr_t answer, const char* text, int32_t length);
// Drops a pending dialog (the depot stops the page's scripts).
void TDOMBind_AbandonDialog(TDOMBind* bind);
// Drops the dialog a run's state waits for or was answered for when that
// state ends first: a dialog kept for a state that is gone would hold the
// page's later dialogs waiting for ever.
void TDOMBind_AbandonDialogOf(TDOMBind* bind, const TJSThread* state);
tova_bool TDOMBind_IsWaitForDialog(const TDOMBind* bind);
tova_bool TDOMBind_IsReturnFromAlertDialog(const TDOMBind* bind);
tova_bool TDOMBind_IsReturnFromConfirmDialog(const TDOMBind* bind);
tova_bool TDOMBind_IsReturnFromPromptDialog(const TDOMBind* bind);

}  // namespace tova2
