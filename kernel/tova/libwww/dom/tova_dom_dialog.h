// DOM bindings: script dialogs and the waits for the host's answer. A
// script that calls alert, confirm or prompt cannot wait inside the call:
// the call posts the dialog to the browser, keeps the exchange in the
// binding's dialog record and makes the thread wait; run again once the host
// has answered, it takes the answer and removes the record.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TJSRegArray;

enum : int32_t {
    TOVA_DOM_DIALOG_ALERT = 0,
    TOVA_DOM_DIALOG_CONFIRM = 1,
    TOVA_DOM_DIALOG_PROMPT = 2,
    TOVA_DOM_DIALOG_OPEN = 3,
};
enum : uint32_t {
    TOVA_DOM_DIALOG_WAITING = 0x1,
    TOVA_DOM_DIALOG_ANSWERED = 0x2,
};

// The record behind the binding's local parameter TOVA_DBLCPRM_DIALOG.
struct TDOMDialogRecord {
    int32_t fId;
    void (*fRelease)(TDOMDialogRecord* record);  // frees an answer it owns
    int32_t fKind;
    uint32_t fFlags;
    TJSThread* fThread;  // the thread that asked
    uintptr_t fAnswer;   // confirm 0 or 1; prompt a string handle or nil
};

TDOMDialogRecord* TDOMBind_DialogRecord(TDOMBind* bind);
// No record may exist yet: 1, or 0 (the release run) when it cannot be added.
int32_t TDOMBind_AddDialogRecord(TDOMBind* bind, TJSThread* thread, int32_t kind, tova_bool owns_answer);
void TDOMBind_SetDialogFlags(TDOMBind* bind, uint32_t mask, tova_bool set);
void TDOMBind_RemoveDialogRecord(TDOMBind* bind);
// The kind when a record's flags meet the mask, else -1.
int32_t TDOMBind_DialogKindIfFlagged(TDOMBind* bind, uint32_t mask);
tova_bool TDOMBind_IsDialogOfOtherThread(TDOMBind* bind, const TJSThread* thread);
// The answer word; a new answer (non-zero) is stored in its place.
uintptr_t TDOMBind_SwapDialogAnswer(TDOMBind* bind, uintptr_t answer);
tova_bool TDOMBind_IsWaitForDialog(TDOMBind* bind);
tova_bool TDOMBind_IsReturnFromAlertDialog(TDOMBind* bind);
tova_bool TDOMBind_IsReturnFromConfirmDialog(TDOMBind* bind);
tova_bool TDOMBind_IsReturnFromPromptDialog(TDOMBind* bind);

// The binding takes the browser's answers to its dialogs (the answer, then
// the resume), a late one for a record no longer there ignored.
void TDOMBind_InstallDialogProcs(TDOMBind* bind);
// The binding goes: a dialog it still waits for is cancelled and its record removed.
void TDOMBind_EndDialogs(TDOMBind* bind);
// A script thread ends: a dialog it still waits for ends with it.
void TDOMBind_DialogThreadEnds(TDOMBind* bind, const TJSThread* thread);

// The window's alert, confirm and prompt.
int32_t DOM0_Method_alert(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_confirm(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_prompt(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// window.open: a window of the name is returned (loading the URL when one
// is given); else the host is asked for a new window, which the call,
// run again once the host has answered, returns (null for none).
int32_t DOM0_Method_open(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// The window object's browser window is asked to close (as a script asks);
// a window whose pane is gone asks nothing. 0, or -6 with the memory error
// when the request cannot be posted.
int32_t TDOMBind_CloseWindow(TJSThread* thread, TJSObject window);
