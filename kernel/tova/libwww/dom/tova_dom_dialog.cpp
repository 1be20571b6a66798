// DOM bindings: script dialogs and the waits for the host.
#include "tova/libwww/dom/tova_dom_dialog.h"

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_redirect.h"

namespace {

void ReleasePromptAnswer(TDOMDialogRecord* record)
{
    if (record->fAnswer)
        tova_std_vhandle_free(TString{uint32_t(record->fAnswer)});
    record->fAnswer = 0;
}

TDOMDialogRecord* RecordOrReport(TDOMBind* bind)
{
    TDOMDialogRecord* record = TDOMBind_DialogRecord(bind);
    TOVA_ASSERT_MSG(record != nullptr, "pix != tova_pix_nil");
    return record;
}

// The browser's answer to the binding's dialog: a confirm's reply, a
// prompt's entered text (the binding takes it). A record no longer there
// (the script went) lets the answer go.
void SwapAnswer(TDOMBind* bind, int32_t code, const void* value)
{
    TDOMDialogRecord* record = TDOMBind_DialogRecord(bind);
    if (code == TOVA_BROWSER_CMD_PROMPT) {
        const TString entered = *static_cast<const TString*>(value);
        if (record && record->fKind == TOVA_DOM_DIALOG_PROMPT) {
            ReleasePromptAnswer(record);
            record->fAnswer = entered.fId;
        } else if (entered) {
            tova_std_vhandle_free(entered);
        }
        return;
    }
    if (record && code == TOVA_BROWSER_CMD_CONFIRM)
        record->fAnswer = static_cast<const TBrowserReply*>(value)->fAnswer != 0 ? 1 : 0;
    // The new window is kept by its number, not its pane: the host may close
    // it before the waiting script runs again to take it.
    if (record && code == TOVA_BROWSER_CMD_OPENWINDOW && record->fKind == TOVA_DOM_DIALOG_OPEN)
        record->fAnswer = uintptr_t(uint32_t(TBrowserPane_ReplyHandle(static_cast<const TBrowserPane*>(value))));
}

void Resume(TDOMBind* bind, int32_t stage, int32_t)
{
    if (stage == 2 && TDOMBind_DialogRecord(bind)) {
        TDOMBind_SetDialogFlags(bind, TOVA_DOM_DIALOG_WAITING, tova_false);
        TDOMBind_SetDialogFlags(bind, TOVA_DOM_DIALOG_ANSWERED, tova_true);
    }
}

// A dialog the browser dropped unanswered ends as if the user had declined.
void CancelDialog(TBrowserCommand* command)
{
    if (TDOMBind* bind = command->u.fScript.fBinding)
        Resume(bind, 2, 1);
}

// An open-window request dropped unanswered opened no window.
void CancelOpen(TBrowserCommand* command)
{
    if (TDOMBind* bind = command->u.fOpenWindow.fScriptWindow)
        Resume(bind, 2, 1);
}

int32_t Undefined(TJSThread* thr) { return TJSThread_ResultUndefined(thr) ? 0 : -1; }

// The answered dialog's result, the record removed.
int32_t Answer(TJSThread* thr, TDOMBind* bind)
{
    TDOMDialogRecord* record = TDOMBind_DialogRecord(bind);
    int32_t result = 0;
    switch (record->fKind) {
    case TOVA_DOM_DIALOG_CONFIRM:
        result = TJSThread_ResultBool(thr, record->fAnswer != 0) ? 0 : -1;
        break;
    case TOVA_DOM_DIALOG_PROMPT:
        if (!record->fAnswer) {
            result = TJSThread_ResultNull(thr) ? 0 : -1;
        } else {
            const TString answer{uint32_t(record->fAnswer)};
            const int32_t length = TString_Length(answer);
            // A copy first: the engine's string may move the tank's blocks.
            TJSString s = TJSString_New(static_cast<const char*>(tova_std_vhandle_lock(answer)), length);
            tova_std_vhandle_unlock(answer);
            if (!s) {
                TJSThread_SetMemoryError(thr);
                result = -1;
            } else {
                result = TJSThread_ResultString(thr, s) ? 0 : -1;
                TJSString_Release(s, -1);
            }
        }
        break;
    default:
        result = Undefined(thr);
        break;
    }
    TDOMBind_RemoveDialogRecord(bind);
    return result;
}

// A confirm's message and its two further texts at most.
constexpr int32_t kDialogTexts = 3;
struct Texts {
    TJSValue fValue[kDialogTexts];
    int32_t fCount = 0;
    ~Texts()
    {
        for (int32_t i = 0; i < fCount; ++i)
            TJSValue_Release(&fValue[i]);
    }
};

// The texts as the kernel's strings, the arguments converted to text; false
// while a conversion runs.
bool ArgTexts(TJSThread* thr, TJSRegArray* regs, int32_t count, Texts* texts)
{
    for (int32_t i = 0; i < count && i < kDialogTexts; ++i) {
        if (!TJSBuiltin_ArgString(thr, regs, i, &texts->fValue[i]))
            return false;
        ++texts->fCount;
    }
    return true;
}

// Posts the dialog with the texts: the record added, the thread waiting.
int32_t Post(TJSThread* thr, TDOMBind* bind, int32_t kind, Texts* texts)
{
    TBrowser* browser = TBrowserPane_Browser(bind->fPane);
    if (!TDOMBind_AddDialogRecord(bind, thr, kind, kind == TOVA_DOM_DIALOG_PROMPT)) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    const char* text[kDialogTexts] = {nullptr, nullptr, nullptr};
    int32_t length[kDialogTexts] = {0, 0, 0};
    for (int32_t i = 0; i < texts->fCount; ++i) {
        text[i] = TJSList_Lock(TJSString(texts->fValue[i].fWord1));
        length[i] = texts->fValue[i].fWords.fWord2;
    }
    // The host learns which script asks, as for every request a script makes.
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thr, &origin);
    int32_t posted = 0;
    if (kind == TOVA_DOM_DIALOG_ALERT)
        posted = TBrowser_PostAlert(browser, bind, text[0], length[0], &origin, CancelDialog);
    else if (kind == TOVA_DOM_DIALOG_CONFIRM)
        posted = TBrowser_PostConfirm(browser, bind, text[0], length[0], text[1], length[1], text[2], length[2],
                                      &origin, CancelDialog);
    else
        posted = TBrowser_PostPrompt(browser, bind, text[0], length[0], text[1], length[1], &origin, CancelDialog);
    for (int32_t i = 0; i < texts->fCount; ++i)
        TJSString_Unlock(TJSString(texts->fValue[i].fWord1));
    if (!posted) {
        TDOMBind_RemoveDialogRecord(bind);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TJSThread_RequestIOSleep(thr);
    return 0;
}

// The exchange of one dialog, run again until the host has answered.
int32_t Dialog(TJSThread* thr, TJSValue* self, TJSRegArray* regs, int32_t kind)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    const int32_t argc = TJSBuiltin_Argc(thr);
    static const char* const kTexts[] = {"alert()", "confirm()", "prompt()"};
    // A call run again while its dialog waits, or to take the answer, was
    // traced when it began: one line a call, not one a slice.
    if (argc == 0 || !TDOMBind_DialogRecord(bind))
        (void)TDOM1_MethodBegin(thr, self, kTexts[kind], 0);
    if (argc == 0) {
        TDOMBind_TooFewArguments(bind, self, kTexts[kind]);
        return kind == TOVA_DOM_DIALOG_CONFIRM ? (TJSThread_ResultBool(thr, true) ? 0 : -1) : Undefined(thr);
    }
    if (!bind || !bind->fClass || !bind->fPane || (bind->fClass->fFlags & TOVA_DOM_CLASS_NO_DIALOGS))
        return Undefined(thr);
    // The host may take long: the thread sleeps between its looks.
    if (TDOMBind_IsWaitForDialog(bind) || TDOMBind_IsDialogOfOtherThread(bind, thr)) {
        TJSThread_RequestIOSleep(thr);
        return 0;
    }
    if (TDOMBind_DialogKindIfFlagged(bind, TOVA_DOM_DIALOG_ANSWERED) >= 0)
        return Answer(thr, bind);
    // A window that shows in no pane any more has no one to ask.
    const TJSObject window = TDOMObj_Self(self);
    if (!TDOMObj_GetPane(thr->fClass, window))
        return Undefined(thr);
    Texts texts;
    const int32_t wanted = kind == TOVA_DOM_DIALOG_ALERT ? 1 : kind == TOVA_DOM_DIALOG_PROMPT ? 2 : argc;
    if (!ArgTexts(thr, regs, wanted, &texts))
        return TJSBuiltin_Pending(thr);
    return Post(thr, bind, kind, &texts);
}

}  // namespace

TDOMDialogRecord* TDOMBind_DialogRecord(TDOMBind* bind)
{
    const TDOMLocalParam* param = bind ? TDOMBind_FindLocalParam(bind, TOVA_DBLCPRM_DIALOG) : nullptr;
    return param ? reinterpret_cast<TDOMDialogRecord*>(param->fValue) : nullptr;
}

int32_t TDOMBind_AddDialogRecord(TDOMBind* bind, TJSThread* thread, int32_t kind, tova_bool owns_answer)
{
    TOVA_ASSERT_MSG(TDOMBind_DialogRecord(bind) == nullptr, "pix == tova_pix_nil");
    TDOMDialogRecord* record;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        record = static_cast<TDOMDialogRecord*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMDialogRecord))));
    }
    if (!record)
        return 0;
    record->fId = TOVA_DBLCPRM_DIALOG;
    record->fRelease = owns_answer ? ReleasePromptAnswer : nullptr;
    record->fKind = kind;
    record->fFlags = TOVA_DOM_DIALOG_WAITING;
    record->fThread = thread;
    if (!TDOMBind_SetLocalParam(bind, TOVA_DBLCPRM_DIALOG, reinterpret_cast<uintptr_t>(record))) {
        if (record->fRelease)
            record->fRelease(record);
        tova_std_memory_free(record);
        return 0;
    }
    return 1;
}

void TDOMBind_SetDialogFlags(TDOMBind* bind, uint32_t mask, tova_bool set)
{
    if (TDOMDialogRecord* record = RecordOrReport(bind))
        record->fFlags = set ? record->fFlags | mask : record->fFlags & ~mask;
}

void TDOMBind_RemoveDialogRecord(TDOMBind* bind)
{
    TDOMDialogRecord* record = RecordOrReport(bind);
    if (!record)
        return;
    if (record->fRelease)
        record->fRelease(record);
    TDOMBind_RemoveLocalParam(bind, TOVA_DBLCPRM_DIALOG);
    tova_std_memory_free(record);
}

int32_t TDOMBind_DialogKindIfFlagged(TDOMBind* bind, uint32_t mask)
{
    const TDOMDialogRecord* record = TDOMBind_DialogRecord(bind);
    return record && (record->fFlags & mask) ? record->fKind : -1;
}

tova_bool TDOMBind_IsDialogOfOtherThread(TDOMBind* bind, const TJSThread* thread)
{
    const TDOMDialogRecord* record = TDOMBind_DialogRecord(bind);
    return record && record->fThread != thread ? tova_true : tova_false;
}

uintptr_t TDOMBind_SwapDialogAnswer(TDOMBind* bind, uintptr_t answer)
{
    TDOMDialogRecord* record = RecordOrReport(bind);
    if (!record)
        return 0;
    const uintptr_t old = record->fAnswer;
    if (answer)
        record->fAnswer = answer;
    return old;
}

tova_bool TDOMBind_IsWaitForDialog(TDOMBind* bind)
{
    return TDOMBind_DialogKindIfFlagged(bind, TOVA_DOM_DIALOG_WAITING) >= 0 ? tova_true : tova_false;
}

namespace {
tova_bool IsReturnFrom(TDOMBind* bind, int32_t kind)
{
    return TDOMBind_DialogKindIfFlagged(bind, TOVA_DOM_DIALOG_ANSWERED) == kind ? tova_true : tova_false;
}
}  // namespace

tova_bool TDOMBind_IsReturnFromAlertDialog(TDOMBind* bind) { return IsReturnFrom(bind, TOVA_DOM_DIALOG_ALERT); }
tova_bool TDOMBind_IsReturnFromConfirmDialog(TDOMBind* bind) { return IsReturnFrom(bind, TOVA_DOM_DIALOG_CONFIRM); }
tova_bool TDOMBind_IsReturnFromPromptDialog(TDOMBind* bind) { return IsReturnFrom(bind, TOVA_DOM_DIALOG_PROMPT); }

void TDOMBind_InstallDialogProcs(TDOMBind* bind)
{
    bind->fSwapProc = SwapAnswer;
    bind->fResumeProc = Resume;
}

namespace {

tova_bool IsDialogOfBinding(const TBrowserCommand* command, uintptr_t key)
{
    const auto* bind = reinterpret_cast<const TDOMBind*>(key);
    switch (command->fType) {
    case TOVA_BROWSER_CMD_ALERT:
    case TOVA_BROWSER_CMD_CONFIRM:
    case TOVA_BROWSER_CMD_PROMPT:
        return command->u.fScript.fBinding == bind ? tova_true : tova_false;
    case TOVA_BROWSER_CMD_OPENWINDOW:
        return command->u.fOpenWindow.fScriptWindow == bind ? tova_true : tova_false;
    default:
        return tova_false;
    }
}

}  // namespace

void TDOMBind_EndDialogs(TDOMBind* bind)
{
    if (!TDOMBind_DialogRecord(bind))
        return;
    // The queued command names the binding: it must not outlive it, nor
    // answer a record another script makes later. The page's other requests
    // are not the dialog's to take along.
    if (TBrowser* browser = bind->fPane ? TBrowserPane_Browser(bind->fPane) : nullptr) {
        const TBrowserCommandMatcher matcher{6, reinterpret_cast<uintptr_t>(bind),
                                             reinterpret_cast<uintptr_t>(IsDialogOfBinding), 0};
        TBrowser_CommandCancel(browser, &matcher);
    }
    if (TDOMBind_DialogRecord(bind))
        TDOMBind_RemoveDialogRecord(bind);
}

void TDOMBind_DialogThreadEnds(TDOMBind* bind, const TJSThread* thread)
{
    const TDOMDialogRecord* record = TDOMBind_DialogRecord(bind);
    // Stopped while it waited: nobody runs the call again to take the answer,
    // and the record would hold every later dialog of the window.
    if (record && record->fThread == thread)
        TDOMBind_EndDialogs(bind);
}

int32_t DOM0_Method_alert(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return Dialog(thr, self, regs, TOVA_DOM_DIALOG_ALERT);
}

int32_t DOM0_Method_confirm(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return Dialog(thr, self, regs, TOVA_DOM_DIALOG_CONFIRM);
}

int32_t DOM0_Method_prompt(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return Dialog(thr, self, regs, TOVA_DOM_DIALOG_PROMPT);
}

int32_t TDOMBind_CloseWindow(TJSThread* thread, TJSObject window)
{
    TBrowserPane* pane = window ? TDOMObj_GetPane(thread->fClass, window) : nullptr;
    if (!pane || !pane->fWindow)
        return TOVA_E_OK;
    const TDOMBind* self = TDOMBind_OfThread(thread);
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thread, &origin);
    constexpr int32_t kAskedByScript = 2;
    if (!TBrowser_PostCloseWindow(TBrowserPane_Browser(pane), self && self->fPane ? self->fPane : pane, pane->fWindow,
                                  kAskedByScript, &origin)) {
        TJSThread_SetMemoryError(thread);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

namespace {

// The answered open: the new window as the script sees it, or null when
// the host opened none or has closed it since; a window the script cannot
// be given is closed again.
int32_t OpenAnswer(TJSThread* thr, TDOMBind* bind)
{
    const auto handle = int32_t(TDOMBind_SwapDialogAnswer(bind, 0));
    TDOMBind_RemoveDialogRecord(bind);
    TBrowser* browser = bind->fClass ? bind->fClass->fBrowser : nullptr;
    TBrowserPane* pane = browser ? TBrowser_PaneFromReplyHandle(browser, handle) : nullptr;
    if (!pane)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    TJSValue window;
    if (!TDOMBind_WindowObjectOfPane(bind, thr, pane, &window)) {
        TRequestOrigin origin;
        TDOMBind_RequestOrigin(thr, &origin);
        (void)TBrowser_PostCloseWindow(TBrowserPane_Browser(pane), bind->fSelfPane, pane->fWindow, 2, &origin);
        return -1;
    }
    return TJSBuiltin_Answer(thr, &window);
}

}  // namespace

int32_t DOM0_Method_open(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const int32_t argc = TJSBuiltin_Argc(thr);
    TDOMArgText args[3];
    for (int32_t i = 0; i < argc && i < 3; ++i)
        if (!args[i].Read(thr, regs, i, false))
            return TJSBuiltin_Pending(thr);
    const TJSObject window = TDOMObj_Self(self);
    TDOMBind* bind = TDOMBind_OfThread(thr);
    if (!window || !bind || !bind->fClass)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    if (TDOMBind_IsWaitForDialog(bind) || TDOMBind_IsDialogOfOtherThread(bind, thr)) {
        TJSThread_RequestIOSleep(thr);
        return 0;
    }
    if (TDOMBind_DialogKindIfFlagged(bind, TOVA_DOM_DIALOG_ANSWERED) == TOVA_DOM_DIALOG_OPEN)
        return OpenAnswer(thr, bind);
    (void)TDOM1_MethodBegin(thr, self, "open()", 0);
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, window);
    if (!pane || TDOMBind_PaneBeingReplaced(pane))
        return TJSThread_ResultNull(thr) ? 0 : -1;
    const char* name = argc >= 2 && args[1].fLength > 0 ? args[1].fText : nullptr;
    TBrowserPane* target = name ? TBrowserWindow_FindTargetPane(pane->fWindow, pane, name) : nullptr;
    const bool has_url = argc >= 1 && args[0].fLength > 0;
    // A window of that name is used as it is, loading the URL when one is
    // given: resolved against the calling script's page, as assign() does.
    if (target) {
        TJSValue found;
        if (!TDOMBind_WindowObjectOfPane(bind, thr, target, &found))
            return -1;
        if (has_url) {
            TBrowserPane* own = bind->fSelfPane ? bind->fSelfPane : pane;
            const int32_t err = TDOMBind_Navigate(thr, window, TBrowserPane_Browser(target), target,
                                                  TDOMBind_BaseURLOfPane(own), 0, args[0].fText, args[0].fLength);
            if (err == TOVA_E_NOMEM || err == TOVA_E_WOULDBLOCK)
                return err == TOVA_E_WOULDBLOCK ? TJSBuiltin_Pending(thr) : -1;
        }
        return TJSBuiltin_Answer(thr, &found);
    }
    if (argc == 0)
        TDOMBind_TooFewArguments(bind, self, "open()");
    const char* features = argc >= 3 ? args[2].fText : nullptr;
    if (!TDOMBind_AddDialogRecord(bind, thr, TOVA_DOM_DIALOG_OPEN, tova_false)) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    const int32_t err = TDOMBind_PostOpenWindow(thr, bind, pane, name, features, has_url ? args[0].fText : nullptr,
                                                has_url ? args[0].fLength : 0, CancelOpen);
    if (err != TOVA_E_OK) {
        TDOMBind_RemoveDialogRecord(bind);
        return err == TOVA_E_NOMEM ? -1 : (TJSThread_ResultNull(thr) ? 0 : -1);
    }
    // The host's answer completes the call when it runs again.
    TJSThread_RequestIOSleep(thr);
    return 0;
}
